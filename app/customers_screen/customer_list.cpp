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
#include "sales_report/sales_list.h"
#include "returned_sales/sales_returned_list.h"
#include "shell/api/call_api.h"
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
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

constexpr int kTileHeight = 210;

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

QToolButton* letterButton(const QString& text, const QString& colour, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setFixedSize(35, 25);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; font-weight: bold; border: none;"
                                    " border-radius: 3px; }")
                         .arg(colour));
    return b;
}

QLabel* plain(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // A Latin name keeps to the reading side of an Arabic tile, as the Arabic lines do.
    l->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

CustomerList::CustomerList(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("CustomerList"));
    QVBoxLayout* layout = pageColumn(this);
    QHBoxLayout* barRow = nullptr;
    layout->addWidget(pageAppBar(this, appData().globalAppName, &barRow));
    if (appData().globalUserAddCustomer) {
        m_add = new QToolButton(this);
        m_add->setObjectName(QStringLiteral("addCustomer"));
        m_add->setIcon(QIcon(homeIcon(QStringLiteral("people"), 26, Qt::white)));
        m_add->setIconSize(QSize(26, 26));
        m_add->setAutoRaise(true);
        m_add->setToolTip(t("Add a new customer", "إضافة عميل جديد"));
        connect(m_add, &QToolButton::clicked, this, [this] {
            QPointer<CustomerList> self = this;
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new AddCustomer([self] {
                    if (self)
                        self->refresh();
                })));
        });
        barRow->addWidget(m_add);
    }
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    layout->addWidget(strip);

    auto* title = new QLabel(t("Customer Accounts", "حسابات العملاء"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding: 8px; background: #ECEFF1;"));
    layout->addWidget(title);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 6, 12, 6);
    m_searchField = new TextField(this);
    m_searchField->setObjectName(QStringLiteral("search"));
    m_searchField->setPlaceholderText(t("Search", "بحث"));
    m_searchField->setInputLimit(75);
    m_searchField->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        customer_rules::assign(m_search, text);
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (customer_rules::submit(m_search, m_searchField->text()))
            _fetchCustomers();
    });
    searchRow->addWidget(m_searchField, 1);
    m_clearSearch = new QToolButton(this);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setIcon(QIcon(homeIcon(QStringLiteral("clear"), 20, home_colors::primary)));
    m_clearSearch->setAutoRaise(true);
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_searchField->clear();
            m_search = {};
            _fetchCustomers();
            m_searchField->clearFocus();
        });
    });
    searchRow->addWidget(m_clearSearch);
    m_refreshButton = new QToolButton(this);
    m_refreshButton->setObjectName(QStringLiteral("refreshSearch"));
    m_refreshButton->setIcon(QIcon(homeIcon(QStringLiteral("replay"), 20, home_colors::primary)));
    m_refreshButton->setAutoRaise(true);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] {
        if (m_searchField->text().isEmpty()) {
            m_searchField->clear();
            m_search = {};
        }
        _fetchCustomers();
        m_searchField->clearFocus();
    });
    searchRow->addWidget(m_refreshButton);
    layout->addLayout(searchRow);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_tiles = new TileList(kTileHeight, this);
    m_tiles->setObjectName(QStringLiteral("tiles"));
    m_tiles->setBuilder([this](int index, QWidget* parent) { return makeTile(index, parent); });
    layout->addWidget(m_tiles, 1);

    layout->addWidget(customer_screen::bottomStrip(this, &m_export, &m_totalsLabel));
    m_totalsLabel->setObjectName(QStringLiteral("totals"));
    connect(m_export, &QPushButton::clicked, this, &CustomerList::_exportPdfCustomerList);

    AccountPaymentEntry::Host host;
    host.screen = this;
    host.reload = [this]() { return _fetchCustomers(); };
    host.setBusy = [this](bool busy) { setBusy(busy); };
    m_payment = new AccountPaymentEntry(AccountPaymentProfile::customer(), std::move(host));

    _removeCashCustomers();
    rebuild();
    _fetchCustomers();
}

bool CustomerList::onBackPressed()
{
    return !appData().globalIsLoading;
}

void CustomerList::refresh()
{
    _fetchCustomers();
}

void CustomerList::_removeCashCustomers()
{
    customer_rules::removeCashCustomers(appData().globalCustomers);
}

void CustomerList::_setLoadingFalse()
{
    m_listLoading = false;
    m_loading.setLoadingFalse({&m_busy});
}

void CustomerList::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

QCoro::Task<> CustomerList::_fetchCustomers()
{
    Mounted mounted(this);
    m_loading.setLoading({&m_busy});
    const nv::json::Json body = customer_rules::listBody(appData(), m_search);
    ListAnswer<CustomerListModel> list =
        co_await fetchRecords<CustomerListModel>(body, QStringLiteral("nv-get-customers"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!list) {
        QPointer<CustomerList> self = this;
        tellListStatus(this, list, t("customer list", "قائمة العملاء"), [self] {
            if (self)
                self->_fetchCustomers();
        });
        co_return;
    }
    m_totals = customer_rules::totals(list.records);
    appData().globalCustomers = std::move(list.records);
    m_tiles->setCount(int(appData().globalCustomers.size()));
    rebuild();
}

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
    if (m_busy || appData().globalCustomers.isEmpty())
        return;
    // What the document shows is taken now: a load that ends meanwhile does not mix into it.
    const QList<CustomerListModel> rows = appData().globalCustomers;
    const customer_rules::Totals totals = m_totals;
    const QString footer = PdfReportExport::standardFooter();
    const ReportHost host = customer_screen::busyHost(this, &m_loading, &m_busy);
    PdfReportExport::start(host, [rows, totals, footer] {
        return customer_documents::customerList(
            rows, totals.balance, totals.dues, QDateTime::currentDateTime(), footer);
    });
}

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
    const nv::json::Json map = customer_rules::editMap(list[index], index, AppLocalizations::of().lbl_loyalty_points());
    QPointer<CustomerList> self = this;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new EditCustomer(map, [self] {
            if (self)
                self->refresh();
        })));
}

void CustomerList::openReceipts(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new CustomerReceipts(customer_rules::receiptsMap(list[index]))));
}

void CustomerList::openRedeemed(int index)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size())
        return;
    const CustomerListModel& c = list[index];
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new LoyaltyRedeemed(c.loyaltyPoints, c.name, c)));
}

QWidget* CustomerList::makeTile(int index, QWidget* parent)
{
    const QList<CustomerListModel>& list = appData().globalCustomers;
    if (index < 0 || index >= list.size())
        return nullptr;
    const CustomerListModel& c = list[index];
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("customerTile"));
    tile->setStyleSheet(QStringLiteral("#customerTile { background: white; border-bottom: 1px solid #CFD8DC; }"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 12, 6);
    auto* avatar = new QLabel(c.name.isEmpty() ? QString() : c.name.left(1).toUpper(), tile);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    const bool retailCategory = c.wholesaleCustomerCategory == QLatin1String("na");
    avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: bold;")
                              .arg(retailCategory ? QStringLiteral("#607D8B") : QStringLiteral("#03A9F4")));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    auto* head = new QHBoxLayout;
    auto* name = plain(c.name, tile, "name");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    head->addWidget(name, 1);
    auto* chat = new QToolButton(tile);
    chat->setObjectName(QStringLiteral("reminder"));
    chat->setToolTip(QStringLiteral("Send payment request to customer"));
    if (QLabel* icon = whatsApp(tile)) {
        if (!icon->pixmap().isNull())
            chat->setIcon(QIcon(icon->pixmap()));
        delete icon;
    }
    chat->setAutoRaise(true);
    connect(chat, &QToolButton::clicked, this, [this, index] {
        const QList<CustomerListModel>& l = appData().globalCustomers;
        if (index < l.size())
            _sendWhatsAppWelcomeMessage(l[index]);
    });
    head->addWidget(chat, 0, Qt::AlignTop);
    col->addLayout(head);
    if (!c.companyName.isEmpty()) {
        auto* company = plain(QFontMetrics(font()).elidedText(c.companyName, Qt::ElideRight, 240), tile, "company");
        col->addWidget(company);
    }
    col->addWidget(plain(t("Type", "النوع") + QStringLiteral(": ") + customer_rules::typeLine(c), tile, "type"));
    auto* address = plain(t("Address", "العنوان") + QStringLiteral(": ") + c.address, tile, "address");
    address->setWordWrap(true);
    col->addWidget(address);
    col->addWidget(plain(t("Phone", "الهاتف") + QLatin1Char(' ') + c.contactNo, tile, "phone"));
    if (!c.email.isEmpty())
        col->addWidget(plain(t("Email", "البريد الإلكتروني") + QStringLiteral(": ") + c.email, tile, "email"));
    auto* balances = new QLabel(tile);
    balances->setObjectName(QStringLiteral("balances"));
    balances->setTextFormat(Qt::RichText);
    balances->setText(
        QStringLiteral("<span style='color:#2E7D32'>%1: %2</span> &nbsp; <span style='color:#D32F2F'>%3: %4</span>")
            .arg(
                t("Payable", "المستحق الدفع"),
                NumberFormat::money(c.creditBalance),
                t("Receivable", "المستحق القبض"),
                NumberFormat::money(c.dueAmount)));
    col->addWidget(balances);
    if (c.loyaltyPoints > 0) {
        auto* loyalRow = new QHBoxLayout;
        auto* icon = new QLabel(tile);
        icon->setPixmap(homeIcon(QStringLiteral("loyalty"), 16, home_colors::primary));
        loyalRow->addWidget(icon);
        loyalRow->addWidget(plain(
            QLatin1Char(' ') + AppLocalizations::of().lbl_loyalty_points() + QStringLiteral(": ")
                + NumberFormat::money(c.loyaltyPoints),
            tile,
            "loyalty"));
        loyalRow->addStretch();
        auto* redeemed = new QToolButton(tile);
        redeemed->setObjectName(QStringLiteral("redeemedList"));
        redeemed->setText(t("Redeemed List", "قائمة المستبدلة"));
        redeemed->setAutoRaise(true);
        redeemed->setStyleSheet(QStringLiteral("QToolButton { text-decoration: underline; color: #1565C0; }"));
        connect(redeemed, &QToolButton::clicked, this, [this, index] { openRedeemed(index); });
        loyalRow->addWidget(redeemed);
        col->addLayout(loyalRow);
    }
    auto* buttons = new QHBoxLayout;
    auto* sales = letterButton(QStringLiteral("S"), QStringLiteral("#1E88E5"), tile);
    sales->setObjectName(QStringLiteral("sales"));
    auto* estimates = letterButton(QStringLiteral("E"), QStringLiteral("#29B6F6"), tile);
    estimates->setObjectName(QStringLiteral("estimates"));
    auto* returns = letterButton(QStringLiteral("R"), QStringLiteral("#FFB300"), tile);
    returns->setObjectName(QStringLiteral("returns"));
    auto* receipts = letterButton(QStringLiteral("R"), QStringLiteral("#43A047"), tile);
    receipts->setObjectName(QStringLiteral("receipts"));
    const QString id = c.customerId;
    const QString customerName = c.name;
    auto push = [this](QWidget* page) {
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(page));
    };
    connect(sales, &QToolButton::clicked, this, [push, id, customerName] { push(new SalesList(id, customerName)); });
    connect(estimates, &QToolButton::clicked, this, [push, id, customerName] {
        push(new EstimateList(id, customerName, [] {}));
    });
    connect(returns, &QToolButton::clicked, this, [push, id, customerName] {
        push(new SalesReturnedList(id, customerName));
    });
    connect(receipts, &QToolButton::clicked, this, [this, index] { openReceipts(index); });
    for (QToolButton* b : {sales, estimates, returns, receipts})
        buttons->addWidget(b);
    buttons->addStretch();
    if (appData().globalUserRecordCustomerPayments) {
        auto* pay = new QPushButton(t("PAYMENT", "دفعة"), tile);
        pay->setObjectName(QStringLiteral("payment"));
        pay->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; font-weight: bold;"
                                          " padding: 3px 10px; }"));
        connect(pay, &QPushButton::clicked, this, [this, index] { openPayment(index); });
        buttons->addWidget(pay);
    }
    if (appData().globalUserEditCustomer) {
        auto* edit = new QToolButton(tile);
        edit->setObjectName(QStringLiteral("edit"));
        edit->setIcon(
            style()->standardIcon(layoutDirection() == Qt::RightToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, [this, index] { openEdit(index); });
        buttons->addWidget(edit);
    }
    col->addLayout(buttons);
    col->addStretch();
    row->addLayout(col, 1);
    return tile;
}

void CustomerList::rebuild()
{
    const AppData& d = appData();
    m_progress->setVisible(m_listLoading || m_busy);
    m_spinner->setVisible(m_listLoading);
    m_tiles->setVisible(!m_listLoading);
    if (m_tiles->count() != d.globalCustomers.size())
        m_tiles->setCount(int(d.globalCustomers.size()));
    m_export->setEnabled(!m_busy && !d.globalCustomers.isEmpty());
    using customer_screen::summaryCell;
    m_totalsLabel->setText(
        QStringLiteral("<table><tr>") + summaryCell(t("NOS", "العدد"), QString::number(d.globalCustomers.size()), false)
        + summaryCell(t("BALANCE", "الرصيد"), NumberFormat::money(m_totals.balance))
        + summaryCell(t("DUES", "المستحقات"), NumberFormat::money(m_totals.dues)) + QStringLiteral("</tr></table>"));
}

}  // namespace nv
