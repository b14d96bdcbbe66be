#include "returned_sales/sales_returned_list.h"

#include "models/returned_sales_list_model.h"
#include "returned_sales/core/returned_sale_rules.h"
#include "returned_sales/return_sales_invoice.h"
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
#include "platform/decimal/number_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace nv {

namespace {

enum Column { Invoice, Date, Qty, Refund, ColumnCount };

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

void ReturnedSalesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ReturnedSalesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalReturnedSales.size());
}

int ReturnedSalesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReturnedSalesTableModel::data(const QModelIndex& index, int role) const
{
    const QList<ReturnedSalesListModel>& list = appData().globalReturnedSales;
    if (!index.isValid() || index.row() >= list.size())
        return {};
    const ReturnedSalesListModel& r = list.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Invoice:
            return r.invoiceNo;
        case Date:
            return ReturnedSalesRules::dateCell(r.returnDate);
        case Qty:
            return NumberFormat::quantity(r.rtndQty);
        case Refund:
            return NumberFormat::money(r.refundAmount);
        }
    }
    if (role == Qt::DecorationRole && index.column() == Invoice)
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, QColor(0x1E88E5)));
    if (role == Qt::TextAlignmentRole && (index.column() == Qty || index.column() == Refund))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReturnedSalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(rowCount() - section);
    switch (section) {
    case Invoice:
        return pick("INVOICE#", "رقم الفاتورة");
    case Date:
        return pick("DATE", "تاريخ");
    case Qty:
        return pick("QTY", "كمية");
    case Refund:
        return pick("REFUND", "استرداد");
    }
    return {};
}

SalesReturnedList::SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent)
    : Page(parent),
      m_customerId(customerId),
      m_customerName(customerName)
{
    setObjectName(QStringLiteral("SalesReturnedList"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);
    auto* title = new QLabel(pick("Sales Returns", "مرتجعات البيع"), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (!m_customerName.isEmpty()) {
        auto* customer = new QLabel(pick("Customer", "العميل") + QStringLiteral(": ") + m_customerName, this);
        customer->setObjectName(QStringLiteral("customerLine"));
        customer->setAlignment(Qt::AlignCenter);
        layout->addWidget(customer);
    }
    auto* search = new TextField(this);
    search->setInputLimit(75);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(pick("Search Bill ID / Scan Barcode", "البحث عن رقم الفاتورة / مسح الباركود"));
    connect(m_search, &QLineEdit::returnPressed, this, &SalesReturnedList::submitSearch);
    QPointer<SalesReturnedList> self = this;
    m_dates = new DateRangeFilter(
        {DefaultFirstDate::MonthStart,
         [self] {
             if (self)
                 self->_salesReturnList();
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
    m_model = new ReturnedSalesTableModel(this);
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
        if (column == Invoice)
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
    _salesReturnList();
}

bool SalesReturnedList::onBackPressed()
{
    return !appData().globalIsLoading;
}

void SalesReturnedList::rebuild()
{
    m_progress->setVisible(m_isInitialLoad || m_isLoading);
    m_spinner->setVisible(m_isInitialLoad);
    m_table->setVisible(!m_isInitialLoad);
    m_totals->setText(summaryHtml(ReturnedSalesRules::totals(appData().globalReturnedSales)));
}

void SalesReturnedList::_setLoadingFalse()
{
    m_isInitialLoad = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

void SalesReturnedList::submitSearch()
{
    if (m_search->text().size() > 3)
        _salesReturnList();
}

QCoro::Task<> SalesReturnedList::_salesReturnList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    const json::Json body =
        ReturnedSalesRules::listBody(m_search->text(), m_dates->startDate(), m_dates->endDate(), m_customerId);
    ListAnswer<ReturnedSalesListModel> list =
        co_await fetchRecords<ReturnedSalesListModel>(body, QStringLiteral("nv-get-returned-sales"));
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running())
        _setLoadingFalse();
    if (!newest)
        co_return;
    if (!list) {
        QPointer<SalesReturnedList> self = this;
        tellListStatus(
            this, list, L10n::pick(QStringLiteral("returns list"), QStringLiteral("قائمة المرتجعات")), [self] {
                if (self)
                    self->_salesReturnList();
            });
        co_return;
    }
    appData().globalReturnedSales = std::move(list.records);
    m_model->reload();
    rebuild();
}

void SalesReturnedList::openReturn(int row)
{
    const QList<ReturnedSalesListModel>& list = appData().globalReturnedSales;
    if (row < 0 || row >= list.size())
        return;
    const ReturnedSalesListModel& r = list.at(row);
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new ReturnSalesInvoiceDetails(
            r.salesId, r.invoiceNo, r.returnDate, m_dates->startDate(), m_dates->endDate())));
}

}  // namespace nv
