#include "sales_report/sales_list.h"

#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/receipt_layout.h"
#include "sales_report/date_range_filter.h"
#include "sales_report/sales_invoice_details.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

SalesTableModel::SalesTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

void SalesTableModel::reload()
{
    beginResetModel();
    m_columns = SalesListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    endResetModel();
}

int SalesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(appData().globalSalesList.size());
}

int SalesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SalesTableModel::data(const QModelIndex& index, int role) const
{
    const QList<SalesListModel>& sales = appData().globalSalesList;
    if (!index.isValid() || index.row() >= sales.size() || index.column() >= m_columns.size())
        return {};
    const SalesListModel& sale = sales.at(index.row());
    const SalesColumn column = m_columns.at(index.column());
    if (role == Qt::DisplayRole)
        return SalesListRules::cell(sale, column);
    if (role == Qt::DecorationRole && column == SalesColumn::Invoice) {
        const bool interState = appData().globalUserRole == QLatin1String("Admin") && sale.totaliGst > 0;
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, interState ? QColor(0xE53935) : QColor(0x1E88E5)));
    }
    if (role == Qt::ForegroundRole && column == SalesColumn::Invoice)
        return QColor(0x1E88E5);
    return {};
}

QVariant SalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString::number(rowCount() - section);
        if (role == Qt::DecorationRole)
            return QIcon(homeIcon(QStringLiteral("printer"), 16, home_colors::primary));
        return {};
    }
    if (role == Qt::DisplayRole && section < m_columns.size())
        return SalesListRules::header(m_columns.at(section));
    return {};
}

SalesList::SalesList(const QString& customerId, const QString& customerName, QWidget* parent)
    : Page(parent),
      m_customerId(customerId),
      m_customerName(customerName)
{
    setObjectName(QStringLiteral("SalesList"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 4);
    auto* titleColumn = new QVBoxLayout;
    auto* title = new QLabel(L10n::pick(QStringLiteral("Sales Invoices"), QStringLiteral("فواتير البيع")), this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    title->setFont(heading);
    titleColumn->addWidget(title);
    if (!m_customerName.isEmpty()) {
        auto* customer = new QLabel(
            L10n::pick(QStringLiteral("Customer"), QStringLiteral("العميل")) + QStringLiteral(": ") + m_customerName,
            this);
        customer->setObjectName(QStringLiteral("customerLine"));
        titleColumn->addWidget(customer);
    }
    titleRow->addLayout(titleColumn);
    titleRow->addStretch();
    m_biller = new QComboBox(this);
    m_biller->setObjectName(QStringLiteral("billerBox"));
    m_biller->setMinimumWidth(200);
    titleRow->addWidget(m_biller);
    layout->addLayout(titleRow);
    fillBillers();
    connect(m_biller, &QComboBox::activated, this, [this](int index) {
        const QList<UserListModel>& users = appData().globalUsers;
        if (index <= 0 || index > users.size())
            selectUser(std::nullopt);
        else
            selectUser(users.at(index - 1));
    });

    auto* search = new TextField(this);
    search->setInputLimit(75);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(L10n::pick(
        QStringLiteral("Search Bill ID / Scan Barcode"), QStringLiteral("البحث عن رقم الفاتورة / مسح الباركود")));
    m_search->addAction(
        QIcon(homeIcon(QStringLiteral("receipt"), 18, home_colors::primary)), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::returnPressed, this, &SalesList::submitSearch);

    QPointer<SalesList> self = this;
    m_dates = new DateRangeFilter(
        {m_customerId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart,
         [self] {
             if (self)
                 self->_salesList();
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
    m_model = new SalesTableModel(this);
    m_table = new DataTable(this);
    m_table->setObjectName(QStringLiteral("salesTable"));
    m_table->setCornerText(L10n::pick(QStringLiteral("SL#"), QStringLiteral("رقم متسلسل")));
    m_table->setDefaultColumnWidth(110);
    m_table->setRowHeaderWidth(60);
    m_table->setRowHeight(52);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    m_table->setColumnWidths({200, 130, 170, 200});
    layout->addWidget(m_table, 1);
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { _printReceiptDialog(row); });
    connect(m_table, &DataTable::cellTapped, this, [this](int row, int column) {
        if (column >= 0 && column < m_model->columns().size() && m_model->columns().at(column) == SalesColumn::Invoice)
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
    m_reports = new QPushButton(
        QIcon(homeIcon(QStringLiteral("grid"), 18, Qt::white)),
        L10n::pick(QStringLiteral("REPORTS"), QStringLiteral("التقارير")),
        foot);
    m_reports->setObjectName(QStringLiteral("reportsButton"));
    m_reports->setStyleSheet(QStringLiteral("QPushButton { background: #465866; color: white; padding: 6px 14px;"
                                            " border-radius: 4px; } QPushButton:disabled { background: #B0BEC5; }"
                                            " QPushButton:focus { border: 2px solid #3FC6F3; }"));
    connect(m_reports, &QPushButton::clicked, this, [this] { _salesReportOption(); });
    footRow->addWidget(m_reports);
    layout->addWidget(foot);

    appData().globalSalesList.clear();
    m_dates->setDate();
    m_model->reload();
    rebuild();
    refresh();
}

SalesList::~SalesList()
{
    appData().globalSalesList.clear();
}

void SalesList::refresh()
{
    _userList();
    _salesList();
}

void SalesList::fillBillers()
{
    const QSignalBlocker block(m_biller);
    m_biller->clear();
    m_biller->addItem(
        QIcon(homeIcon(QStringLiteral("group"), 18, home_colors::primary)),
        L10n::pick(QStringLiteral("ALL USERS"), QStringLiteral("جميع المستخدمين")));
    int selected = 0;
    const QList<UserListModel>& users = appData().globalUsers;
    for (int i = 0; i < users.size(); ++i) {
        const UserListModel& user = users.at(i);
        const bool admin = user.role.toLower() == QLatin1String("admin");
        m_biller->addItem(
            QIcon(homeIcon(admin ? QStringLiteral("gear") : QStringLiteral("people"), 18, home_colors::primary)),
            user.displayName);
        if (_selectedUser && user.displayName == _selectedUser->displayName && user.mobile == _selectedUser->mobile)
            selected = i + 1;
    }
    m_biller->setCurrentIndex(selected);
}

void SalesList::rebuild()
{
    m_progress->setVisible(m_isInitialLoad || m_isLoading || m_isReportLoading);
    m_spinner->setVisible(m_isInitialLoad);
    m_table->setVisible(!m_isInitialLoad);
    m_summary->setText(summaryHtml(summaryCells()));
    m_reports->setEnabled(!appData().globalSalesList.isEmpty());
}

QList<SummaryCell> SalesList::summaryCells() const
{
    const AppData& data = appData();
    return SalesListRules::summary(
        m_totals, int(data.globalSalesList.size()), data.globalUserRole, data.globalTaxSystem, data.globalCessRate);
}

void SalesList::_setLoadingFalse()
{
    m_isInitialLoad = false;
    m_isLoading = false;
    settleBusy();
}

void SalesList::settleBusy()
{
    if (m_isLoading || m_isReportLoading)
        rebuild();
    else
        m_loading.setLoadingFalse({});
}

void SalesList::_calculateFilteredSales()
{
    m_totals = SalesListTotals::of(appData().globalSalesList);
}

void SalesList::selectUser(std::optional<UserListModel> user)
{
    _selectedUser = std::move(user);
    AppData& data = appData();
    data.globalSalesList = SalesListRules::byBiller(m_periodSales, _selectedUser);
    _calculateFilteredSales();
    fillBillers();
    m_model->reload();
    rebuild();
}

void SalesList::submitSearch()
{
    if (SalesListRules::searchSubmits(m_search->text()))
        _salesList();
}

QString SalesList::periodKey(const QString& startDate, const QString& endDate, const QString& customerId,
                             const QString& search)
{
    return QStringList{startDate, endDate, customerId, search}.join(QChar(0x1f));
}

QCoro::Task<> SalesList::_salesList()
{
    const Mounted mounted(this);
    const int ticket = m_loads.begin();
    m_loading.setLoading({&m_isLoading});
    const json::Json body =
        SalesListRules::salesBody(m_search->text(), m_dates->startDate(), m_dates->endDate(), m_customerId);
    const QString key = periodKey(m_dates->startDate(), m_dates->endDate(), m_customerId, m_search->text());
    ListAnswer<SalesListModel> sales =
        co_await fetchRecords<SalesListModel>(body, QStringLiteral("nv-get-sales"), ListWait::Report);
    if (!mounted)
        co_return;
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running() && m_fetches == 0)
        _setLoadingFalse();
    if (!newest)
        co_return;  // a later load's answer counts
    if (!sales) {
        QPointer<SalesList> self = this;
        tellListStatus(this, sales, L10n::pick(QStringLiteral("sales list"), QStringLiteral("قائمة المبيعات")), [self] {
            if (self)
                self->_salesList();
        });
        co_return;
    }
    AppData& data = appData();
    // The list keeps what it fetched: another screen's load of the shared list (the
    // dashboard's) does not change this list's period.
    m_periodSales = std::move(sales.records);
    m_periodKey = key;
    data.globalPeriodSales = m_periodSales;
    // The drop-down keeps its biller, and so does the table.
    data.globalSalesList = SalesListRules::byBiller(m_periodSales, _selectedUser);
    _calculateFilteredSales();
    m_model->reload();
    rebuild();
}

QCoro::Task<> SalesList::_userList()
{
    const Mounted mounted(this);
    ListAnswer<UserListModel> users =
        co_await fetchRecords<UserListModel>(SalesListRules::usersBody(), QStringLiteral("nv-get-users"));
    if (!mounted || !users)
        co_return;
    appData().globalUsers = std::move(users.records);
    fillBillers();
}

void SalesList::openInvoice(int row)
{
    const QList<SalesListModel>& sales = appData().globalSalesList;
    if (row < 0 || row >= sales.size())
        return;
    QPointer<SalesList> self = this;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new InvoiceList(sales.at(row), [self] {
            if (self)
                self->refresh();
        })));
}

QCoro::Task<> SalesList::_printReceiptDialog(int row)
{
    const QList<SalesListModel>& sales = appData().globalSalesList;
    if (row < 0 || row >= sales.size())
        co_return;
    _selectedSalesId = sales.at(row).salesId;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick(QStringLiteral("Print Receipt"), QStringLiteral("اطبع الايصال"));
    options.message =
        L10n::pick(QStringLiteral("Do you need to print the receipt?"), QStringLiteral("هل تحتاج إلى طباعة الإيصال؟"));
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    if (!globalPrinters().globalPrinterConnected) {
        ShowToast::warning(this, L10n::pick(QStringLiteral("Select the Printer"), QStringLiteral("حدد حجم الورق")));
        co_return;
    }
    co_await doReceiptPrint();
}

QCoro::Task<> SalesList::doReceiptPrint()
{
    if (_selectedSalesId.isEmpty())
        co_return;
    const Mounted mounted(this);
    const bool fetched = co_await _salesListById(_selectedSalesId);
    if (!mounted || !fetched)
        co_return;
    co_await reprintSaleLines(appData().globalSalesInvoice);
}

QCoro::Task<> reprintSaleLines(QList<SalesInvoiceListModel> lines)
{
    if (lines.isEmpty())
        co_return;
    const std::optional<escpos::Paper> paper = SalesListRules::paper(globalPrinters().globalBtPrinterPaperSize);
    if (!paper)
        co_return;
    const QString mode = lines.first().paymentMethod.toUpper();
    GlobalThermalPrintService& print = globalThermalPrint();
    const std::optional<ReceiptLayout> layout =
        receiptLayoutFor(lines.first().taxPreference, appData().globalTaxSystem, appData().globalBusinessCountryCode);
    if (!layout)
        co_return;
    switch (*layout) {
    case ReceiptLayout::NonTax:
        co_await print.salesNonTaxReceipt(lines, *paper, mode);
        break;
    case ReceiptLayout::IndiaGst:
        co_await print.salesIndiaGstReceipt(lines, *paper, mode);
        break;
    case ReceiptLayout::OverseasGst:
        co_await print.salesGlobalGstReceipt(lines, *paper, mode);
        break;
    case ReceiptLayout::Vat:
        co_await print.salesVatReceipt(lines, *paper, mode);
        break;
    }
}

QCoro::Task<bool> SalesList::_salesListById(QString salesId)
{
    const Mounted mounted(this);
    ++m_fetches;
    m_loading.setLoading({&m_isLoading});
    std::optional<QList<SalesInvoiceListModel>> lines = co_await fetchRecords<SalesInvoiceListModel>(
        SalesListRules::salesByIdBody(salesId), QStringLiteral("nv-get-sales-id"));
    if (!mounted)
        co_return false;
    --m_fetches;
    if (!m_loads.running() && m_fetches == 0)
        _setLoadingFalse();
    if (!lines) {
        ShowToast::warning(this, L10n::pick(QStringLiteral("NO INTERNET"), QStringLiteral("لا يوجد اتصال بالإنترنت")));
        co_return false;
    }
    appData().globalSalesInvoice = std::move(*lines);
    co_return true;
}

}  // namespace nv
