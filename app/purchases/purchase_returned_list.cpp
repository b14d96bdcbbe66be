/*
 * Lists the purchase returns of a period on top of PeriodList, which supplies the search field,
 * the dates and the table. _purchaseReturnList fetches the records into AppData, and the overrides
 * then read rows, columns and totals from there through PurchaseReturnsRules. The list in AppData
 * outlives the screen, so m_loaded marks whether this screen has filled it itself.
 */
#include "purchases/purchase_returned_list.h"

#include "models/returned_purchase_list_model.h"
#include "purchases/return_purchase_invoice_details.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/home_icons.h"

#include <QIcon>
#include <QLineEdit>

namespace nv {

namespace {

using Column = PurchaseReturnsRules::Column;

PeriodListShape purchaseReturnsShape(const QString& vendorId, const QString& vendorName)
{
    PeriodListShape shape;
    shape.objectName = QStringLiteral("PurchaseReturnedList");
    shape.title = L10n::pick("Purchase Returns", "مرتجعات الشراء");
    shape.centredTitle = true;
    shape.partyId = vendorId;
    shape.partyName = vendorName;
    shape.partyCaption = L10n::pick("Supplier", "المورد") + QStringLiteral(": ");
    shape.partyLineName = QStringLiteral("vendorLine");
    shape.firstDate = DefaultFirstDate::MonthStart;
    shape.listName = L10n::pick("purchase returns list", "قائمة مرتجعات الشراء");
    shape.tableName = QStringLiteral("returnsTable");
    shape.defaultColumnWidth = 130;
    shape.rowHeight = 52;
    shape.columnWidths = {200, 150};
    shape.foot = PeriodListShape::Foot::Totals;
    shape.holdsBackWhileBusy = true;
    return shape;
}

}  // namespace

PurchaseReturnedList::PurchaseReturnedList(const QString& vendorId, const QString& vendorName, QWidget* parent)
    : PeriodList(purchaseReturnsShape(vendorId, vendorName), parent)
{
    // Both calls stand in this class's constructor body, so the virtual methods they reach are
    // already the overrides below. The load is started without waiting for it, and the constructor
    // returns while the request runs.
    open();
    _purchaseReturnList();
}

int PurchaseReturnedList::recordCount() const
{
    // Before the first load these are the rows an earlier visit left, if there were any.
    return int(appData().globalReturnedPurchases.size());
}

int PurchaseReturnedList::columnCount() const
{
    return int(PurchaseReturnsRules::columns().size());
}

QVariant PurchaseReturnedList::cellData(int row, int column, int role) const
{
    // The column index is turned into its kind first, so looks and alignment follow the kind when
    // the order of columns() changes.
    const Column kind = PurchaseReturnsRules::columns().at(column);
    if (role == Qt::DisplayRole)
        return PurchaseReturnsRules::cell(appData().globalReturnedPurchases.at(row), kind);
    if (role == Qt::DecorationRole && kind == Column::PurchaseId)
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, QColor(0x1E88E5)));
    // QColor takes a plain RGB number as opaque: 0x1E88E5 is red 30, green 136, blue 229.
    if (role == Qt::ForegroundRole && kind == Column::PurchaseId)
        return QColor(0x1E88E5);
    // Qt expects the alignment as an int in the variant; right (2) with vertical centre (128)
    // gives 130.
    if (role == Qt::TextAlignmentRole && (kind == Column::Qty || kind == Column::Refund))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString PurchaseReturnedList::columnHeader(int column) const
{
    return PurchaseReturnsRules::header(PurchaseReturnsRules::columns().at(column));
}

QList<SummaryCell> PurchaseReturnedList::totalsCells() const
{
    // The totals come with this screen's loads, not with what an earlier visit left.
    return PurchaseReturnsRules::totals(
        m_loaded ? appData().globalReturnedPurchases : QList<ReturnedPurchaseListModel>());
}

QString PurchaseReturnedList::footText() const
{
    return summaryHtml(totalsCells());
}

QCoro::Task<> PurchaseReturnedList::_purchaseReturnList()
{
    std::optional<QList<ReturnedPurchaseListModel>> list = co_await fetchPeriod<ReturnedPurchaseListModel>(
        PurchaseListRules::listBody(searchField()->text(), dateFilter()->startDate(), dateFilter()->endDate(), vendorId()),
        QStringLiteral("nv-get-returned-purchase"));
    // Without a result the earlier list and m_loaded stay as they were. An empty list is a result
    // and goes on, so the totals are then worked out over no records.
    if (!list)
        co_return;
    // Replaced before showRecords, since recordCount and cellData read this list when the table is
    // drawn.
    appData().globalReturnedPurchases = std::move(*list);
    m_loaded = true;
    showRecords();
}

void PurchaseReturnedList::openReturn(int row)
{
    // A reload can leave fewer rows than the table had when it was tapped, so the index is checked
    // against the present list. The details page also gets the dates now set in the filter.
    const QList<ReturnedPurchaseListModel>& list = appData().globalReturnedPurchases;
    if (row < 0 || row >= list.size())
        return;
    const ReturnedPurchaseListModel& r = list.at(row);
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new ReturnPurchaseInvoiceDetails(
            r.purchaseID, r.returnDate, dateFilter()->startDate(), dateFilter()->endDate())));
}

}  // namespace nv

#include "moc_purchase_returned_list.cpp"
