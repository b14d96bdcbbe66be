#include "purchases/purchase_list.h"

#include "documents/pdf_report_export.h"
#include "models/purchase_list_model.h"
#include "purchases/purchase_invoice_list.h"
#include "sales_report/date_range_filter.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void PurchasesTableModel::reload(const PurchaseListTotals& totals)
{
    beginResetModel();
    m_columns = PurchaseListRules::columns(appData().globalTaxSystem, totals);
    endResetModel();
}

int PurchasesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalPurchases.size());
}

int PurchasesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PurchasesTableModel::data(const QModelIndex& index, int role) const
{
    const QList<PurchaseListModel>& list = appData().globalPurchases;
    if (!index.isValid() || index.row() >= list.size() || index.column() >= m_columns.size())
        return {};
    const PurchaseListModel& p = list.at(index.row());
    const PurchaseColumn column = m_columns.at(index.column());
    if (role == Qt::DisplayRole)
        return PurchaseListRules::cell(p, column);
    if (role == Qt::DecorationRole && column == PurchaseColumn::PurchaseId)
        // Red for an inter-state purchase.
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, p.totaliGst > 0 ? QColor(0xE53935) : QColor(0x1E88E5)));
    if (role == Qt::ForegroundRole && column == PurchaseColumn::PurchaseId)
        return QColor(0x1E88E5);
    if (role == Qt::FontRole && column == PurchaseColumn::PurchaseId) {
        QFont small;
        small.setPixelSize(11);
        return small;
    }
    return {};
}

QVariant PurchasesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(rowCount() - section);
    return section < m_columns.size() ? PurchaseListRules::header(m_columns.at(section)) : QVariant();
}

PurchaseList::PurchaseList(const QString& vendorId, const QString& vendorName, QWidget* parent)
    : Page(parent),
      m_vendorId(vendorId),
      m_vendorName(vendorName)
{
    setObjectName(QStringLiteral("PurchaseList"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* title = new QLabel(pick("Purchase Invoices", "فواتير الشراء"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (!m_vendorName.isEmpty()) {
        m_vendorLine = new QLabel(pick("Supplier", "المورد") + QStringLiteral(": ") + m_vendorName, this);
        m_vendorLine->setObjectName(QStringLiteral("vendorLine"));
        m_vendorLine->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_vendorLine);
    }

    auto* search = new TextField(this);
    search->setInputLimit(75);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(pick("Search Bill ID / Scan Barcode", "البحث عن رقم الفاتورة / مسح الباركود"));
    m_search->addAction(
        QIcon(homeIcon(QStringLiteral("receipt"), 18, home_colors::primary)), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::returnPressed, this, &PurchaseList::submitSearch);
    QPointer<PurchaseList> self = this;
    m_dates = new DateRangeFilter(
        {m_vendorId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart,
         [self] {
             if (self)
                 self->_purchaseList();
         },
         m_search},
        this);
    layout->addWidget(m_dates);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 4, 16, 4);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = new PurchasesTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("purchasesTable"));
    m_table->setCornerText(pick("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(110);
    m_table->setRowHeaderWidth(60);
    m_table->setRowHeight(52);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({200, 170, 190});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < m_model->columns().size()
            && m_model->columns().at(column) == PurchaseColumn::PurchaseId)
            openInvoice(row);
    });

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("summaryRow"));
    foot->setStyleSheet(QStringLiteral("#summaryRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    m_summary = new QLabel(foot);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    m_summary->setTextFormat(Qt::RichText);
    footRow->addWidget(m_summary, 1);
    m_export =
        new QPushButton(QIcon(homeIcon(QStringLiteral("receipt"), 18, Qt::white)), pick("Export", "التصدير"), foot);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 6px 14px;"
                                           " border-radius: 4px; } QPushButton:disabled { background: #B0BEC5; }"
                                           " QPushButton:focus { border: 2px solid #263238; }"));
    connect(m_export, &QPushButton::clicked, this, &PurchaseList::_generatePurchaseReport);
    footRow->addWidget(m_export);
    layout->addWidget(foot);

    m_dates->setDate();
    m_model->reload(m_totals);
    rebuild();
    _purchaseList();
}

PurchaseList::~PurchaseList()
{
    appData().globalPurchases.clear();
}

bool PurchaseList::onBackPressed()
{
    return !appData().globalIsLoading;
}

void PurchaseList::rebuild()
{
    m_progress->setVisible(m_isFirstLoad || m_isLoading);
    m_spinner->setVisible(m_isFirstLoad);
    m_table->setVisible(!m_isFirstLoad);
    m_summary->setText(summaryHtml(summaryCells()));
    m_export->setEnabled(!m_isLoading && !appData().globalPurchases.isEmpty());
}

QList<SummaryCell> PurchaseList::summaryCells() const
{
    return PurchaseListRules::summary(m_totals, int(appData().globalPurchases.size()), appData().globalTaxSystem);
}

void PurchaseList::_setLoadingFalse()
{
    m_isFirstLoad = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

void PurchaseList::refresh()
{
    _purchaseList();
}

void PurchaseList::submitSearch()
{
    if (PurchaseListRules::searchSubmits(m_search->text()))
        _purchaseList();
}

QCoro::Task<> PurchaseList::_purchaseList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    const json::Json body =
        PurchaseListRules::listBody(m_search->text(), m_dates->startDate(), m_dates->endDate(), m_vendorId);
    std::optional<QList<PurchaseListModel>> list =
        co_await fetchRecords<PurchaseListModel>(body, QStringLiteral("nv-get-purchase"));
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running())
        _setLoadingFalse();
    if (!newest)
        co_return;  // a later load's answer counts
    if (!list) {
        QPointer<PurchaseList> self = this;
        globalNoConnectivity(this, [self] {
            if (self)
                self->_purchaseList();
        });
        co_return;
    }
    appData().globalPurchases = std::move(*list);
    m_totals = PurchaseListTotals::of(appData().globalPurchases);
    m_model->reload(m_totals);
    rebuild();
}

void PurchaseList::openInvoice(int row)
{
    const QList<PurchaseListModel>& list = appData().globalPurchases;
    if (row < 0 || row >= list.size())
        return;
    const PurchaseListModel& p = list.at(row);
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
    if (m_isLoading || d.globalPurchases.isEmpty())
        return;
    // Taken now: the report is made from the list as it stands when Export is pressed.
    PurchaseReportInput in;
    in.purchases = d.globalPurchases;
    in.totals = m_totals;
    in.vendorName = m_vendorName;
    in.startDate = m_dates->range().ctrTxtStartDate;
    in.endDate = m_dates->range().ctrTxtEndDate;
    in.taxSystem = d.globalTaxSystem;
    in.footerText = PdfReportExport::standardFooter();
    QPointer<PurchaseList> self = this;
    PdfReportExport::start(
        ReportHost{
            this,
            [self](bool busy) {
                if (!self)
                    return;
                if (busy)
                    self->m_loading.setLoading({&self->m_isLoading});
                else
                    self->_setLoadingFalse();
            }},
        [in] { return purchase_report::purchaseReport(in); });
}

}  // namespace nv
