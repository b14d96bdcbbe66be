/*
 * Lists the purchase invoices of a period, for one supplier or for all, opens one of them and
 * exports the list as a PDF report. The records are kept in AppData::globalPurchases, not in the
 * widget: _purchaseList fetches and stores them, then works out the totals and the columns, and
 * the cell, header and foot functions read these whenever PeriodList draws. The list is emptied
 * when the screen is destroyed.
 */
#include "purchases/purchase_list.h"

#include "documents/pdf_report_export.h"
#include "models/purchase_list_model.h"
#include "purchases/purchase_invoice_list.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/home_icons.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

namespace {

PeriodListShape purchaseListShape(const QString& vendorId, const QString& vendorName)
{
    PeriodListShape shape;
    shape.objectName = QStringLiteral("PurchaseList");
    shape.title = L10n::pick("Purchase Invoices", "فواتير الشراء");
    shape.centredTitle = true;
    shape.partyId = vendorId;
    shape.partyName = vendorName;
    shape.partyCaption = L10n::pick("Supplier", "المورد") + QStringLiteral(": ");
    shape.partyLineName = QStringLiteral("vendorLine");
    // Without a supplier the list opens on today only; with one it goes back to the start of the
    // month, so opened on the 18th it covers the 1st to the 18th.
    shape.firstDate = vendorId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart;
    shape.listName = L10n::pick("purchase list", "قائمة المشتريات");
    shape.tableName = QStringLiteral("purchasesTable");
    shape.defaultColumnWidth = 110;
    shape.rowHeaderWidth = 60;
    shape.rowHeight = 52;
    shape.columnWidths = {200, 170, 190};
    shape.holdsBackWhileBusy = true;
    return shape;
}

}  // namespace

PurchaseList::PurchaseList(const QString& vendorId, const QString& vendorName, QWidget* parent)
    : PeriodList(purchaseListShape(vendorId, vendorName), parent)
{
    m_export =
        addFootButton(QStringLiteral("receipt"), L10n::pick("Export", "التصدير"), QStringLiteral("exportButton"));
    connect(m_export, &QPushButton::clicked, this, &PurchaseList::_generatePurchaseReport);

    // Set before open(), as cellData and columnHeader look their column up in m_columns. The
    // totals are still empty at this point, so the load works the columns out again.
    m_columns = PurchaseListRules::columns(appData().globalTaxSystem, m_totals);
    open();
    _purchaseList();
}

PurchaseList::~PurchaseList()
{
    appData().globalPurchases.clear();
}

int PurchaseList::recordCount() const
{
    return int(appData().globalPurchases.size());
}

QVariant PurchaseList::cellData(int row, int column, int role) const
{
    // Row and column must lie within the stored list and m_columns, as at() does not allow for
    // others. Only the id column has its own icon, colour and font; an empty value leaves the rest
    // to the view's defaults.
    const PurchaseListModel& p = appData().globalPurchases.at(row);
    const PurchaseColumn kind = m_columns.at(column);
    if (role == Qt::DisplayRole)
        return PurchaseListRules::cell(p, kind);
    if (role == Qt::DecorationRole && kind == PurchaseColumn::PurchaseId)
        // Red for an inter-state purchase.
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, p.totaliGst > 0 ? QColor(0xE53935) : QColor(0x1E88E5)));
    if (role == Qt::ForegroundRole && kind == PurchaseColumn::PurchaseId)
        return QColor(0x1E88E5);
    if (role == Qt::FontRole && kind == PurchaseColumn::PurchaseId) {
        QFont small;
        small.setPixelSize(11);
        return small;
    }
    return {};
}

QString PurchaseList::columnHeader(int column) const
{
    return PurchaseListRules::header(m_columns.at(column));
}

QString PurchaseList::footText() const
{
    return summaryHtml(summaryCells());
}

void PurchaseList::rebuilt()
{
    // The same two conditions are tested again in _generatePurchaseReport, so a call that does not
    // come through the button is held to them too.
    m_export->setEnabled(!isLoading() && !appData().globalPurchases.isEmpty());
}

QList<SummaryCell> PurchaseList::summaryCells() const
{
    return PurchaseListRules::summary(m_totals, int(appData().globalPurchases.size()), appData().globalTaxSystem);
}

void PurchaseList::refresh()
{
    _purchaseList();
}

QCoro::Task<> PurchaseList::_purchaseList()
{
    std::optional<QList<PurchaseListModel>> list = co_await fetchPeriod<PurchaseListModel>(
        PurchaseListRules::listBody(
            searchField()->text(), dateFilter()->startDate(), dateFilter()->endDate(), vendorId()),
        QStringLiteral("nv-get-purchase"));
    // A fetch that brings no list leaves the former records, totals and columns as they were,
    // still matching each other.
    if (!list)
        co_return;
    // Totals are taken from the stored records and columns from the totals, so this order is
    // needed. There is no wait between the steps, so the table cannot draw new records under old
    // columns.
    appData().globalPurchases = std::move(*list);
    m_totals = PurchaseListTotals::of(appData().globalPurchases);
    m_columns = PurchaseListRules::columns(appData().globalTaxSystem, m_totals);
    showRecords();
}

void PurchaseList::openInvoice(int row)
{
    const QList<PurchaseListModel>& list = appData().globalPurchases;
    // Covers a row of -1 and one beyond the end, such as row 5 of a list of 5.
    if (row < 0 || row >= list.size())
        return;
    const PurchaseListModel& p = list.at(row);
    // The invoice screen calls back after a return or a deletion, by when this list may be gone;
    // the guarded pointer is then null and nothing is refreshed.
    QPointer<PurchaseList> self = this;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new PurchaseInvoiceList(p.purchaseID, p.purchaseDate, [self] {
            if (self)
                self->refresh();
        })));
}

void PurchaseList::_generatePurchaseReport()
{
    const AppData& d = appData();
    if (isLoading() || d.globalPurchases.isEmpty())
        return;
    // Taken now: the report is made from the list as it stands when Export is pressed.
    PurchaseReportInput in;
    // The rows and totals are copied into the input, and the function below holds that input by
    // value. The report therefore reads neither this widget nor AppData, and a later refresh
    // cannot mix new rows with old totals.
    in.purchases = d.globalPurchases;
    in.totals = m_totals;
    in.vendorName = vendorName();
    in.startDate = dateFilter()->range().ctrTxtStartDate;
    in.endDate = dateFilter()->range().ctrTxtEndDate;
    in.taxSystem = d.globalTaxSystem;
    in.footerText = PdfReportExport::standardFooter();
    // The report is the list's own work: the list is busy, and Export waits, until it is made.
    PdfReportExport::start(ReportHost{this, busyMark(false)}, [in] { return purchase_report::purchaseReport(in); });
}

}  // namespace nv

#include "moc_purchase_list.cpp"
