/*
 * Shows the sales invoices of a period in a table with a biller drop-down, totals and receipt
 * reprints. _salesList() fetches the period into m_periodSales, the biller filter copies the
 * matching sales into the shared globalSalesList, and the cells, row count and totals are read
 * from that shared list. Code here that changes the shared list goes through showSales(), which
 * recomputes totals and columns before the table is shown again. A reprint runs from the confirm
 * dialog through _salesListById(), which fetches the lines of the sale, to reprintSaleLines(),
 * which picks paper and layout.
 */
#include "sales_report/sales_list.h"

#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/receipt_layout.h"
#include "sales_report/sales_invoice_details.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

namespace {

PeriodListShape salesListShape(const QString& customerId, const QString& customerName)
{
    PeriodListShape shape;
    shape.objectName = QStringLiteral("SalesList");
    shape.title = L10n::pick(QStringLiteral("Sales Invoices"), QStringLiteral("فواتير البيع"));
    shape.partyId = customerId;
    shape.partyName = customerName;
    shape.partyCaption = L10n::pick(QStringLiteral("Customer"), QStringLiteral("العميل")) + QStringLiteral(": ");
    shape.partyLineName = QStringLiteral("customerLine");
    // An empty customerId means the list covers every customer and opens on today; the list of one
    // customer opens on the start of the month.
    shape.firstDate = customerId.isEmpty() ? DefaultFirstDate::Today : DefaultFirstDate::MonthStart;
    shape.listName = L10n::pick(QStringLiteral("sales list"), QStringLiteral("قائمة المبيعات"));
    shape.tableName = QStringLiteral("salesTable");
    shape.defaultColumnWidth = 110;
    shape.rowHeaderWidth = 60;
    shape.rowHeight = 52;
    shape.columnWidths = {200, 130, 170, 200};
    return shape;
}

}  // namespace

SalesList::SalesList(const QString& customerId, const QString& customerName, QWidget* parent)
    : PeriodList(salesListShape(customerId, customerName), parent)
{
    m_biller = new QComboBox(this);
    m_biller->setObjectName(QStringLiteral("billerBox"));
    m_biller->setMinimumWidth(200);
    addBesideTitle(m_biller);
    fillBillers();
    // activated comes from a choice made by the user, not from setCurrentIndex(). Row 0 is ALL
    // USERS, which shifts the users by one: row 3 is users.at(2), and row 0 or a row past the
    // users clears the biller.
    connect(m_biller, &QComboBox::activated, this, [this](int index) {
        const QList<UserListModel>& users = appData().globalUsers;
        if (index <= 0 || index > users.size())
            selectUser(std::nullopt);
        else
            selectUser(users.at(index - 1));
    });
    m_reports = addFootButton(
        QStringLiteral("grid"),
        L10n::pick(QStringLiteral("REPORTS"), QStringLiteral("التقارير")),
        QStringLiteral("reportsButton"));
    connect(m_reports, &QPushButton::clicked, this, [this] { _salesReportOption(); });

    // Rows left in the shared list by another screen must not show before the first answer. The
    // columns are set before open() because columnCount() and cellData() read m_columns.
    appData().globalSalesList.clear();
    m_columns = SalesListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    open();
    refresh();
}

SalesList::~SalesList()
{
    appData().globalSalesList.clear();
}

int SalesList::recordCount() const
{
    return int(appData().globalSalesList.size());
}

QVariant SalesList::cellData(int row, int column, int role) const
{
    // Row and column must lie within recordCount() and columnCount(), since at() does not recover
    // from an index outside the list.
    const SalesListModel& sale = appData().globalSalesList.at(row);
    const SalesColumn kind = m_columns.at(column);
    if (role == Qt::DisplayRole)
        return SalesListRules::cell(sale, kind);
    if (role == Qt::DecorationRole && kind == SalesColumn::Invoice) {
        // The icon turns red when the role is exactly "Admin" and totaliGst is above zero. A sale
        // with totaliGst 18 is red for that role and blue for another.
        const bool interState = appData().globalUserRole == QLatin1String("Admin") && sale.totaliGst > 0;
        return QIcon(homeIcon(QStringLiteral("receipt"), 18, interState ? QColor(0xE53935) : QColor(0x1E88E5)));
    }
    if (role == Qt::ForegroundRole && kind == SalesColumn::Invoice)
        return QColor(0x1E88E5);
    return {};
}

QString SalesList::columnHeader(int column) const
{
    return SalesListRules::header(m_columns.at(column));
}

QVariant SalesList::rowHeaderIcon() const
{
    return QIcon(homeIcon(QStringLiteral("printer"), 16, home_colors::primary));
}

void SalesList::refresh()
{
    // Neither task is awaited, so the answers may arrive in either order. The box and the filter
    // both work from _selectedUser, which a reload does not touch.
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
        // The users may have been reloaded, so the biller is found again by name and mobile
        // together, not by position. The user at i sits in row i + 1, below ALL USERS.
        if (_selectedUser && user.displayName == _selectedUser->displayName && user.mobile == _selectedUser->mobile)
            selected = i + 1;
    }
    m_biller->setCurrentIndex(selected);
}

QString SalesList::footText() const
{
    return summaryHtml(summaryCells());
}

void SalesList::rebuilt()
{
    m_reports->setEnabled(!appData().globalSalesList.isEmpty());
}

QList<SummaryCell> SalesList::summaryCells() const
{
    // The count is read live from the shared list while the sums come from m_totals, so the two
    // agree only when the totals were recomputed after the last change of that list.
    const AppData& data = appData();
    return SalesListRules::summary(
        m_totals, int(data.globalSalesList.size()), data.globalUserRole, data.globalTaxSystem, data.globalCessRate);
}

void SalesList::_calculateFilteredSales()
{
    m_totals = SalesListTotals::of(appData().globalSalesList);
}

void SalesList::showSales()
{
    _calculateFilteredSales();
    m_columns = SalesListRules::columns(appData().globalUserRole, appData().globalTaxSystem);
    showRecords();
}

void SalesList::selectUser(std::optional<UserListModel> user)
{
    // Filters the period already held, without a new fetch. Starting from m_periodSales rather
    // than the shown rows lets a change from one biller to another bring back sales the first
    // filter had dropped.
    _selectedUser = std::move(user);
    appData().globalSalesList = SalesListRules::byBiller(m_periodSales, _selectedUser);
    fillBillers();
    showSales();
}

QString
SalesList::periodKey(const QString& startDate, const QString& endDate, const QString& customerId, const QString& search)
{
    // The separator keeps neighbouring fields from running together: customer "12" with search "3"
    // gives another key than customer "1" with search "23".
    return QStringList{startDate, endDate, customerId, search}.join(QChar(0x1f));
}

QCoro::Task<> SalesList::_salesList()
{
    // Search and key are taken before the wait, because the user can change the fields while the
    // answer is on its way and the key must describe what was asked for.
    const QString search = searchField()->text();
    const QString key = periodKey(dateFilter()->startDate(), dateFilter()->endDate(), customerId(), search);
    std::optional<QList<SalesListModel>> sales = co_await fetchPeriod<SalesListModel>(
        SalesListRules::salesBody(search, dateFilter()->startDate(), dateFilter()->endDate(), customerId()),
        QStringLiteral("nv-get-sales"),
        ListWait::Report);
    if (!sales)
        co_return;
    // The list keeps what it fetched: another screen's load of the shared list (the
    // dashboard's) does not change this list's period.
    m_periodSales = std::move(*sales);
    // Changes together with m_periodSales, so that fetchRanking() can tell which dates, customer
    // and search these sales belong to.
    m_periodKey = key;
    AppData& data = appData();
    data.globalPeriodSales = m_periodSales;
    // The drop-down keeps its biller, and so does the table.
    data.globalSalesList = SalesListRules::byBiller(m_periodSales, _selectedUser);
    showSales();
}

QCoro::Task<> SalesList::_userList()
{
    const Mounted mounted(this);
    ListAnswer<UserListModel> users =
        co_await fetchRecords<UserListModel>(SalesListRules::usersBody(), QStringLiteral("nv-get-users"));
    // A failed load keeps the former users, and with them the entries of the box.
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
    // The callback is held by the pushed page and may be called after this list is gone, hence the
    // guarded pointer.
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
    // The id is kept before the question is asked: a reload during the wait may move the rows, and
    // the sale to print must stay the one that was tapped.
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

// Takes the lines by value, so the coroutine has its own list while printing is awaited, even if
// the shared invoice is replaced meanwhile.
QCoro::Task<> reprintSaleLines(QList<SalesInvoiceListModel> lines)
{
    if (lines.isEmpty())
        co_return;
    const std::optional<escpos::Paper> paper = SalesListRules::paper(globalPrinters().globalBtPrinterPaperSize);
    if (!paper)
        co_return;
    // The first line speaks for the whole sale: its payment method, in capitals ("cash" becomes
    // "CASH"), and its tax preference apply to the full receipt.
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
    beginWork();
    ListAnswer<SalesInvoiceListModel> lines = co_await fetchRecords<SalesInvoiceListModel>(
        SalesListRules::salesByIdBody(salesId), QStringLiteral("nv-get-sales-id"));
    // Tested before endWork() or a toast, since both need a list that still exists. The shared
    // invoice is replaced only after a successful answer.
    if (!mounted)
        co_return false;
    endWork();
    if (!lines) {
        ShowToast::warning(this, noListNotice(lines));
        co_return false;
    }
    appData().globalSalesInvoice = std::move(lines.records);
    co_return true;
}

}  // namespace nv

#include "moc_sales_list.cpp"
