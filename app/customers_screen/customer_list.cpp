/*
 * Shows the customers as tiles over the shared list appData().globalCustomers and opens their
 * payments, edits, receipts and reports. Two numberings meet here: a tile number counts the shown
 * rows, while a list index is a position in globalCustomers, and shownRows leads from the first to
 * the second by leaving out the cash parties. A tile's buttons keep the customer's id, and those
 * that need the record find its index with listed at the moment of the click. _fetchCustomers
 * loads the list, takes the totals and calls rebuild.
 */
#include "customers_screen/customer_list.h"

#include "customers_screen/account_payment_entry.h"
#include "customers_screen/core/customer_documents.h"
#include "customers_screen/customer_forms.h"
#include "customers_screen/customer_receipts.h"
#include "customers_screen/loyalty_redeemed.h"
#include "customers_screen/screen_parts.h"
#include "customers_screen/tile_list.h"
#include "documents/pdf_report_export.h"
#include "models/record_table.h"
#include "platform/decimal/number_format.h"
#include "estimate_report/estimate_list.h"
#include "sales_report/core/sales_list_rules.h"
#include "sales_report/sales_list.h"
#include "returned_sales/sales_returned_list.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/program_settings.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/app_images.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/url_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// One height for all tiles, whichever optional lines they have; the stretch at the end of makeTile
// takes up what is left over.
constexpr int kTileHeight = 210;

}  // namespace

// The customers already in the shared list are drawn at once, and the load is started last to
// replace them. The designated initialisers must keep the order in which the base's struct
// declares its members, as C++20 demands.
CustomerList::CustomerList(QWidget* parent)
    : AccountListPage(
        {.objectName = "CustomerList",
         .title = L10n::pick("Customer Accounts", "حسابات العملاء"),
         .addTip = appData().globalUserAddCustomer ? L10n::pick("Add a new customer", "إضافة عميل جديد") : QString(),
         .addName = "addCustomer",
         .tileHeight = kTileHeight,
         .payments = &AccountPaymentProfile::customer(),
         .listName = L10n::pick("customer list", "قائمة العملاء")},
        parent)
{
    if (m_add)
        connect(m_add, &QToolButton::clicked, this, [this] {
            // The add form holds this callback and may finish after the list has been closed, so
            // the callback goes through a QPointer.
            QPointer<CustomerList> self = this;
            push(new AddCustomer([self] {
                if (self)
                    self->refresh();
            }));
        });

    // Sets m_export and m_totalsLabel through the pointers. It must come before rebuild, because
    // rebuildMore uses both without a null test.
    column()->addWidget(customer_screen::bottomStrip(this, &m_export, &m_totalsLabel));
    m_totalsLabel->setObjectName(QStringLiteral("totals"));
    connect(m_export, &QPushButton::clicked, this, &CustomerList::_exportPdfCustomerList);

    _removeCashCustomers();
    rebuild();
    _fetchCustomers();
}

// Changes the shared list itself, not a copy. shownRows filters the cash parties as well, since
// they can return to the list later.
void CustomerList::_removeCashCustomers()
{
    customer_rules::removeCashCustomers(appData().globalCustomers);
}

// When the load fails, the totals and the tiles stay as they were. On success the totals are taken
// before rebuild, so that the strip shows the amounts of the new list.
QCoro::Task<> CustomerList::_fetchCustomers()
{
    QCoro::Task<bool> loading = fetchInto(appData().globalCustomers, QStringLiteral("nv-get-customers"));
    if (!co_await std::move(loading))
        co_return;
    m_totals = customer_rules::totals(appData().globalCustomers);
    rebuild();
}

// Opens a payment reminder for the customer, whatever the name says. It returns false when there
// is no link or the launcher cannot open it; StrictMode makes a malformed link an invalid URL
// instead of repairing it.
bool CustomerList::_sendWhatsAppWelcomeMessage(const CustomerListModel& customer)
{
    const QString link = customer_rules::reminderLink(ProgramSettings::instance().chatLink(), customer, appData());
    if (link.isEmpty())
        return false;
    const QUrl url(link, QUrl::StrictMode);
    UrlLauncher& launcher = UrlLauncher::current();
    return launcher.canLaunch(url) && launcher.launch(url);
}

void CustomerList::_exportPdfCustomerList()
{
    // The same two conditions disable the button in rebuildMore. m_busy is also handed to busyHost
    // below by address, which ties this test to the running export.
    if (m_busy || shownRows().isEmpty())
        return;
    // What the document shows is taken now: a load that ends meanwhile does not mix into it.
    QList<CustomerListModel> rows;
    for (int at : shownRows())
        rows.push_back(appData().globalCustomers[at]);
    // Copied together with the rows, as a later load replaces m_totals. The lambda holds copies
    // only and reaches neither the page nor the shared list.
    const customer_rules::Totals totals = m_totals;
    const QString footer = PdfReportExport::standardFooter();
    const ReportHost host = customer_screen::busyHost(this, &m_loading, &m_busy);
    PdfReportExport::start(host, [rows, totals, footer] {
        return customer_documents::customerList(
            rows, totals.balance, totals.dues, QDateTime::currentDateTime(), footer);
    });
}

// index is a position in globalCustomers, not a tile number. It may be -1, which is what listed
// returns for a customer who has gone, and then nothing happens. The permission is tested here
// too, although makeTile leaves the button out without it.
void CustomerList::openPayment(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size() || !appData().globalUserRecordCustomerPayments)
        return;
    const CustomerListModel& c = list[index];
    m_payment->_generatePaymentId();
    m_payment->paymentDialog(PaymentParty{c.customerId, c.name, c.contactNo});
}

void CustomerList::openEdit(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size() || !appData().globalUserEditCustomer)
        return;
    // The form works on a map built from the record as it is now, so it does not depend on the
    // list element staying in place while it is open.
    const nv::json::Json map = customer_rules::editMap(list[index], index, AppLocalizations::of().lbl_loyalty_points());
    QPointer<CustomerList> self = this;
    push(new EditCustomer(map, [self] {
        if (self)
            self->refresh();
    }));
}

void CustomerList::openReceipts(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size())
        return;
    push(new CustomerReceipts(customer_rules::receiptsMap(list[index])));
}

// Like openReceipts, this takes a list index and ignores -1, but asks for no permission.
void CustomerList::openRedeemed(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size())
        return;
    const CustomerListModel& c = list[index];
    push(new LoyaltyRedeemed(c.loyaltyPoints, c.name, c));
}

// Where the customer stands in the list now, or -1: the counter may put the cash parties back
// at its head while the tiles stand, and a tile's buttons act for the customer it shows.
int CustomerList::listed(const QString& customerId)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].customerId == customerId)
            return i;
    return -1;
}

// Gives the list indexes of the customers to show and keeps them until the list's buffer or length
// changes. With customers A and B the rows are {0, 1}; once a cash party is put at the head the
// length goes from 2 to 3 and the rows become {1, 2}, so tile 0 still shows A.
const QList<int>& CustomerList::shownRows() const
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (m_shownFrom != list.constData() || m_shownOf != list.size()) {
        m_shownRows.clear();
        for (int i = 0; i < list.size(); ++i)
            if (!CustomerListModel::isCashParty(list[i].customerId))
                m_shownRows.push_back(i);
        m_shownFrom = list.constData();
        m_shownOf = list.size();
    }
    return m_shownRows;
}

// index is a tile number, and one outside the shown rows gives a null tile. The record c is a
// reference into the shared list and holds only during this call, so the button handlers capture
// copies of the id and the name.
QWidget* CustomerList::makeTile(int index, QWidget* parent)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    const QList<int>& rows = shownRows();
    if (index < 0 || index >= rows.size())
        return nullptr;
    const CustomerListModel& c = list[rows[index]];
    const bool retailCategory = c.wholesaleCustomerCategory == QLatin1String("na");
    const customer_screen::AccountTile parts = customer_screen::accountTile(
        parent,
        "customerTile",
        c.name.isEmpty() ? QString() : c.name.left(1).toUpper(),
        retailCategory ? QStringLiteral("#607D8B") : QStringLiteral("#03A9F4"));
    QFrame* tile = parts.frame;
    QVBoxLayout* col = parts.column;
    auto* head = new QHBoxLayout;
    auto* name = customer_screen::tileLine(c.name, tile, "name");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    head->addWidget(name, 1);
    auto* chat = new QToolButton(tile);
    chat->setObjectName(QStringLiteral("reminder"));
    chat->setToolTip(QStringLiteral("Send payment request to customer"));
    // Only the picture of this label is wanted. The label is a child of the tile and would stay in
    // it as a stray widget if it were not deleted.
    if (QLabel* icon = whatsApp(tile)) {
        if (!icon->pixmap().isNull())
            chat->setIcon(QIcon(icon->pixmap()));
        delete icon;
    }
    chat->setAutoRaise(true);
    const QString id = c.customerId;
    connect(chat, &QToolButton::clicked, this, [this, id] {
        const QList<CustomerListModel>& l = appData().globalCustomers;
        // Looked up at the click, since the list may have changed after the tile was made; -1
        // means the customer has gone and the click does nothing.
        const int at = listed(id);
        if (at >= 0)
            _sendWhatsAppWelcomeMessage(l[at]);
    });
    head->addWidget(chat, 0, Qt::AlignTop);
    col->addLayout(head);
    if (!c.companyName.isEmpty()) {
        auto* company = customer_screen::tileLine(
            QFontMetrics(font()).elidedText(c.companyName, Qt::ElideRight, 240), tile, "company");
        col->addWidget(company);
    }
    col->addWidget(customer_screen::tileLine(
        L10n::pick("Type", "النوع") + QStringLiteral(": ") + customer_rules::typeLine(c), tile, "type"));
    auto* address = customer_screen::tileLine(
        L10n::pick("Address", "العنوان") + QStringLiteral(": ") + customer_screen::isolated(c.address),
        tile,
        "address");
    address->setWordWrap(true);
    col->addWidget(address);
    col->addWidget(customer_screen::tileLine(
        L10n::pick("Phone", "الهاتف") + QLatin1Char(' ') + customer_screen::isolated(c.contactNo), tile, "phone"));
    if (!c.email.isEmpty())
        col->addWidget(customer_screen::tileLine(
            L10n::pick("Email", "البريد الإلكتروني") + QStringLiteral(": ") + customer_screen::isolated(c.email),
            tile,
            "email"));
    col->addWidget(customer_screen::balancesLine(
        L10n::pick("Payable", "المستحق الدفع"),
        c.creditBalance,
        L10n::pick("Receivable", "المستحق القبض"),
        c.dueAmount,
        tile));
    // The points and the way to the redeemed list appear only above 0, so a customer with no
    // points left has neither.
    if (c.loyaltyPoints > 0) {
        auto* loyalRow = new QHBoxLayout;
        auto* icon = new QLabel(tile);
        icon->setPixmap(homeIcon(QStringLiteral("loyalty"), 16, home_colors::primary));
        loyalRow->addWidget(icon);
        loyalRow->addWidget(customer_screen::tileLine(
            QLatin1Char(' ') + AppLocalizations::of().lbl_loyalty_points() + QStringLiteral(": ")
                + NumberFormat::money(c.loyaltyPoints),
            tile,
            "loyalty"));
        loyalRow->addStretch();
        auto* redeemed = new QToolButton(tile);
        redeemed->setObjectName(QStringLiteral("redeemedList"));
        redeemed->setText(L10n::pick("Redeemed List", "قائمة المستبدلة"));
        redeemed->setAutoRaise(true);
        redeemed->setStyleSheet(QStringLiteral("QToolButton { text-decoration: underline; color: #1565C0; }"));
        connect(redeemed, &QToolButton::clicked, this, [this, id] { openRedeemed(listed(id)); });
        loyalRow->addWidget(redeemed);
        col->addLayout(loyalRow);
    }
    auto* buttons = new QHBoxLayout;
    // Returns and receipts both carry the letter R; their colours and object names tell them
    // apart.
    auto* sales = customer_screen::letterButton(QStringLiteral("S"), QStringLiteral("#1E88E5"), tile);
    sales->setObjectName(QStringLiteral("sales"));
    auto* estimates = customer_screen::letterButton(QStringLiteral("E"), QStringLiteral("#29B6F6"), tile);
    estimates->setObjectName(QStringLiteral("estimates"));
    auto* returns = customer_screen::letterButton(QStringLiteral("R"), QStringLiteral("#FFB300"), tile);
    returns->setObjectName(QStringLiteral("returns"));
    auto* receipts = customer_screen::letterButton(QStringLiteral("R"), QStringLiteral("#43A047"), tile);
    receipts->setObjectName(QStringLiteral("receipts"));
    const QString customerName = c.name;
    // Sales, estimates and returns need just the id and the name, so they open without a lookup,
    // even for a customer who has left the list. The name is the one the tile was made with.
    connect(sales, &QToolButton::clicked, this, [this, id, customerName] { push(new SalesList(id, customerName)); });
    connect(estimates, &QToolButton::clicked, this, [this, id, customerName] {
        push(new EstimateList(id, customerName, [] {}));
    });
    connect(returns, &QToolButton::clicked, this, [this, id, customerName] {
        push(new SalesReturnedList(id, customerName));
    });
    connect(receipts, &QToolButton::clicked, this, [this, id] { openReceipts(listed(id)); });
    for (QToolButton* b : {sales, estimates, returns, receipts})
        buttons->addWidget(b);
    buttons->addStretch();
    // The payment and edit buttons are left out, not disabled, for a user without the right. That
    // is settled when the tile is made.
    if (appData().globalUserRecordCustomerPayments) {
        QPushButton* pay = customer_screen::paymentButton(L10n::pick("PAYMENT", "دفعة"), tile);
        connect(pay, &QPushButton::clicked, this, [this, id] { openPayment(listed(id)); });
        buttons->addWidget(pay);
    }
    if (appData().globalUserEditCustomer) {
        QToolButton* edit = customer_screen::editArrow(tile, QString());
        connect(edit, &QToolButton::clicked, this, [this, id] { openEdit(listed(id)); });
        buttons->addWidget(edit);
    }
    col->addLayout(buttons);
    col->addStretch();
    return tile;
}

// Has to count the shown rows and not globalCustomers, as makeTile accepts tile numbers in that
// range only.
qsizetype CustomerList::listSize() const
{
    return shownRows().size();
}

// The number of customers is counted afresh on each call, while the balance and the dues come from
// m_totals and so from the last load that succeeded.
void CustomerList::rebuildMore()
{
    m_export->setEnabled(!m_busy && !shownRows().isEmpty());
    m_totalsLabel->setText(summaryHtml(
        {{L10n::pick("NOS", "العدد"), QString::number(shownRows().size())},
         {L10n::pick("BALANCE", "الرصيد"), NumberFormat::money(m_totals.balance)},
         {L10n::pick("DUES", "المستحقات"), NumberFormat::money(m_totals.dues)}}));
}

}  // namespace nv

#include "moc_customer_list.cpp"
