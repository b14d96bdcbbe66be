#include "purchases/purchase_returned_list.h"

#include "models/returned_purchase_list_model.h"
#include "purchases/return_purchase_invoice_details.h"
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
#include <QVBoxLayout>

namespace nv {

namespace {

using Column = PurchaseReturnsRules::Column;

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void ReturnedPurchasesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ReturnedPurchasesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalReturnedPurchases.size());
}

int ReturnedPurchasesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(PurchaseReturnsRules::columns().size());
}

QVariant ReturnedPurchasesTableModel::data(const QModelIndex& index, int role) const
{
    const QList<ReturnedPurchaseListModel>& list = appData().globalReturnedPurchases;
    const QList<Column> columns = PurchaseReturnsRules::columns();
    if (!index.isValid() || index.row() >= list.size() || index.column() >= columns.size())
        return {};
    const Column column = columns.at(index.column());
    if (role == Qt::DisplayRole)
        return PurchaseReturnsRules::cell(list.at(index.row()), column);
    if (role == Qt::DecorationRole && column == Column::PurchaseId)
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, QColor(0x1E88E5)));
    if (role == Qt::ForegroundRole && column == Column::PurchaseId)
        return QColor(0x1E88E5);
    if (role == Qt::TextAlignmentRole && (column == Column::Qty || column == Column::Refund))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReturnedPurchasesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(rowCount() - section);
    const QList<Column> columns = PurchaseReturnsRules::columns();
    return section < columns.size() ? PurchaseReturnsRules::header(columns.at(section)) : QVariant();
}

PurchaseReturnedList::PurchaseReturnedList(const QString& vendorId, const QString& vendorName, QWidget* parent)
    : Page(parent),
      m_vendorId(vendorId),
      m_vendorName(vendorName)
{
    setObjectName(QStringLiteral("PurchaseReturnedList"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* title = new QLabel(pick("Purchase Returns", "مرتجعات الشراء"), this);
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
    connect(m_search, &QLineEdit::returnPressed, this, &PurchaseReturnedList::submitSearch);
    QPointer<PurchaseReturnedList> self = this;
    m_dates = new DateRangeFilter(
        {DefaultFirstDate::MonthStart,
         [self] {
             if (self)
                 self->_purchaseReturnList();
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
    m_model = new ReturnedPurchasesTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("returnsTable"));
    m_table->setCornerText(pick("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(130);
    m_table->setRowHeight(52);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({200, 150});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column == 0)
            openReturn(row);
    });
    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 8);
    footRow->addStretch();
    m_totals = new QLabel(foot);
    m_totals->setObjectName(QStringLiteral("totalsText"));
    m_totals->setTextFormat(Qt::RichText);
    footRow->addWidget(m_totals);
    layout->addWidget(foot);

    m_dates->setDate();
    rebuild();
    _purchaseReturnList();
}

bool PurchaseReturnedList::onBackPressed()
{
    return !appData().globalIsLoading;
}

QList<SummaryCell> PurchaseReturnedList::totalsCells() const
{
    // The totals come with this screen's loads, not with what an earlier visit left.
    return PurchaseReturnsRules::totals(
        m_loaded ? appData().globalReturnedPurchases : QList<ReturnedPurchaseListModel>());
}

void PurchaseReturnedList::rebuild()
{
    m_progress->setVisible(m_isFirstLoad || m_isLoading);
    m_spinner->setVisible(m_isFirstLoad);
    m_table->setVisible(!m_isFirstLoad);
    m_totals->setText(summaryHtml(totalsCells()));
}

void PurchaseReturnedList::_setLoadingFalse()
{
    m_isFirstLoad = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

void PurchaseReturnedList::submitSearch()
{
    if (PurchaseListRules::searchSubmits(m_search->text()))
        _purchaseReturnList();
}

QCoro::Task<> PurchaseReturnedList::_purchaseReturnList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    const json::Json body =
        PurchaseListRules::listBody(m_search->text(), m_dates->startDate(), m_dates->endDate(), m_vendorId);
    std::optional<QList<ReturnedPurchaseListModel>> list =
        co_await fetchRecords<ReturnedPurchaseListModel>(body, QStringLiteral("nv-get-returned-purchase"));
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running())
        _setLoadingFalse();
    if (!newest)
        co_return;
    if (!list) {
        QPointer<PurchaseReturnedList> self = this;
        globalNoConnectivity(this, [self] {
            if (self)
                self->_purchaseReturnList();
        });
        co_return;
    }
    appData().globalReturnedPurchases = std::move(*list);
    m_loaded = true;
    m_model->reload();
    rebuild();
}

void PurchaseReturnedList::openReturn(int row)
{
    const QList<ReturnedPurchaseListModel>& list = appData().globalReturnedPurchases;
    if (row < 0 || row >= list.size())
        return;
    const ReturnedPurchaseListModel& r = list.at(row);
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(
            new ReturnPurchaseInvoiceDetails(r.purchaseID, r.returnDate, m_dates->startDate(), m_dates->endDate())));
}

}  // namespace nv
