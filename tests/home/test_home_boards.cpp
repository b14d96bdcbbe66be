/*
 * Checks the tile boards of the More and Settings screens: which tiles a role and a set of rights
 * bring up, which page a tile opens, and how quantity badges, the e-way bill link and the Arabic
 * layout behave. Role, rights and quantities are written to appData() before a screen is built.
 * Tests that navigate push the screen onto the navigator of a test::StackWindow, click a tile and
 * look at the type of the current page. The record, the current launcher and the language are
 * shared by the whole process, so init() resets the first and cleanup() the other two.
 */
#include "business_screen/tax_screen/sales_tax_screen.h"
#include "business_screen/shop_list.h"
#include "customers_screen/customer_receipts.h"
#include "printing/invoice_settings/invoice_settings.h"
#include "printing/printer_settings/printer_list.h"
#include "purchases/purchase_list.h"
#include "purchases/vendor_screen/vendor_list.h"
#include "purchases/vendor_screen/vendor_payments.h"
#include "sales_report/sales_dashboard.h"
#include "sales_report/sales_list.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "home/home_board.h"
#include "home/more_screen.h"
#include "home/settings_screen.h"
#include "shell/utils/url_launcher.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"
#include "user_screens/user_list.h"

#include <QTest>
#include <QToolButton>

using namespace nv;

namespace {

// Takes the place of the desktop's browser: it notes each address instead of opening it, and with
// can set to false it acts as a desktop that cannot open any.
struct FakeLauncher : UrlLauncher {
    bool can = true;
    QList<QUrl> opened;
    bool canLaunch(const QUrl& url) const override { return can && UrlLauncher::canLaunch(url); }
    bool launch(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

using Rights = QList<bool AppData::*>;

// Leaves exactly the listed rights set among those in AppData::userRights(): the first loop clears
// the whole table, the second sets the given members. An empty list therefore takes every one of
// those rights away.
void grant(const Rights& rights)
{
    for (const UserRight& right : AppData::userRights())
        appData().*right.member = false;
    for (bool AppData::*member : rights)
        appData().*member = true;
}

}  // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace; addColumn<Rights>() needs it.
Q_DECLARE_METATYPE(Rights)

class TestHomeBoards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { appData().reset(); }
    void cleanup()
    {
        // ewayBillPortal() installs a launcher from its own stack, which is gone once the function
        // returns. Clearing it here also covers a function that a failed check ended early.
        UrlLauncher::setCurrent(nullptr);
        // The Arabic tests change the language for the whole process, and the other tests compare
        // English labels.
        loadLanguage(QLocale(QLocale::English));
    }

    // The expected lists are in board order, and the comparison covers that order as well as the
    // names.
    void moreTiles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<QStringList>("tiles");
        const Rights all{&AppData::globalUserReportSalesInvoices, &AppData::globalUserReportReturnSalesInvoices,
                         &AppData::globalUserReportPurchaseInvoices, &AppData::globalUserReportReturnPurchaseInvoices,
                         &AppData::globalUserAddSupplier, &AppData::globalUserEditSupplier,
                         &AppData::globalUserRecordSupplierPayments};
        // Estimates, Customers and Receipts need neither a role nor a right, so they appear in
        // every row.
        QTest::newRow("User without rights") << "User" << Rights{} << QStringList{"Estimates", "Customers", "Receipts"};
        QTest::newRow("Admin with every right")
            << "Admin" << all
            << QStringList{"Dashboard", "Invoices", "Estimates", "Customers", "Returns",
                           "Receipts", "Purchases", "Purchase Returns", "Suppliers", "Payments"};
        // Dashboard hangs on the role and the other optional tiles on rights: an Admin without
        // rights gets Dashboard but neither Invoices nor Purchases.
        QTest::newRow("Admin without rights") << "Admin" << Rights{}
                                              << QStringList{"Dashboard", "Estimates", "Customers", "Receipts"};
        QTest::newRow("sales reports") << "User"
                                       << Rights{&AppData::globalUserReportSalesInvoices,
                                                 &AppData::globalUserReportReturnSalesInvoices}
                                       << QStringList{"Invoices", "Estimates", "Customers", "Returns", "Receipts"};
        QTest::newRow("purchase reports") << "User"
                                          << Rights{&AppData::globalUserReportPurchaseInvoices,
                                                    &AppData::globalUserReportReturnPurchaseInvoices}
                                          << QStringList{"Estimates", "Customers", "Receipts", "Purchases", "Purchase Returns"};
        // Adding or editing is enough on its own for the Suppliers tile, as this row and the next
        // show one right at a time.
        QTest::newRow("adds suppliers") << "User" << Rights{&AppData::globalUserAddSupplier}
                                        << QStringList{"Estimates", "Customers", "Receipts", "Suppliers"};
        QTest::newRow("edits suppliers") << "User" << Rights{&AppData::globalUserEditSupplier}
                                         << QStringList{"Estimates", "Customers", "Receipts", "Suppliers"};
        // Recording payments brings up Payments but not Suppliers; the two tiles follow separate
        // rights.
        QTest::newRow("pays suppliers") << "User" << Rights{&AppData::globalUserRecordSupplierPayments}
                                        << QStringList{"Estimates", "Customers", "Receipts", "Payments"};
    }
    void moreTiles()
    {
        QFETCH(QString, role);
        QFETCH(Rights, rights);
        QFETCH(QStringList, tiles);
        // Role and rights have to be in place before the screen is constructed, since the test
        // reads the board straight afterwards.
        appData().globalUserRole = role;
        grant(rights);
        MoreScreen more;
        QCOMPARE(more.board()->labels(), tiles);
        // The purchase cart shows for "Admin" whatever the purchase right.
        QCOMPARE(more.appBar()->cartButton()->isVisibleTo(&more), role == QLatin1String("Admin"));
        QVERIFY(!more.onBackPressed());
    }

    void moreTilesInArabic()
    {
        loadLanguage(QLocale(QLocale::Arabic));
        grant({&AppData::globalUserAddSupplier});
        MoreScreen more;
        // labels() gives the translated captions. The order is that of the "adds suppliers" row:
        // Estimates, Customers, Receipts, Suppliers.
        QCOMPARE(more.board()->labels(), (QStringList{"عروض الأسعار", "العملاء", "المقبوضات", "الموردين"}));
    }

    void moreTileOpensItsScreen()
    {
        appData().globalUserRole = QStringLiteral("Admin");
        // Just the rights needed for the tiles clicked below; Dashboard comes with the role, and
        // Receipts needs nothing.
        grant(
            {&AppData::globalUserReportSalesInvoices,
             &AppData::globalUserAddSupplier,
             &AppData::globalUserRecordSupplierPayments,
             &AppData::globalUserReportPurchaseInvoices});
        test::StackWindow window;
        // Stays on the stack beneath each page it opens, so the pointer can be used again after
        // every pop().
        auto* more = new MoreScreen;
        window.nav->push(more);

        QTest::mouseClick(more->board()->button("Dashboard"), Qt::LeftButton);
        QVERIFY(qobject_cast<Dashboard*>(window.nav->currentPage()));
        // Each opened page is taken off again, so that the next click starts from the More screen
        // and currentPage() cannot report the previous page.
        window.nav->pop();
        QTest::mouseClick(more->board()->button("Invoices"), Qt::LeftButton);
        auto* sales = qobject_cast<SalesList*>(window.nav->currentPage());
        // Stops the function on a wrong page type before the null pointer from the cast is used.
        QVERIFY(sales);
        // An empty id and name mean that the list is opened for no particular customer.
        QCOMPARE(sales->customerId(), QString());
        QCOMPARE(sales->customerName(), QString());
        window.nav->pop();
        QTest::mouseClick(more->board()->button("Receipts"), Qt::LeftButton);
        auto* receipts = qobject_cast<CustomerReceipts*>(window.nav->currentPage());
        QVERIFY(receipts);
        // The page gets a complete customer record with empty values, not an empty map, so all
        // five keys must be there.
        const QMap<QString, QString> everyCustomer{
            {"customer_id", ""}, {"name", ""}, {"address", ""}, {"contact_no", ""}, {"email", ""}};
        QCOMPARE(receipts->customer(), everyCustomer);
        window.nav->pop();
        QTest::mouseClick(more->board()->button("Payments"), Qt::LeftButton);
        auto* payments = qobject_cast<VendorPayments*>(window.nav->currentPage());
        QVERIFY(payments);
        // Only the keys are compared, in alphabetical order; a supplier is identified by
        // "vendor_id" where a customer has "customer_id".
        QCOMPARE(payments->supplier().keys(), (QStringList{"address", "contact_no", "email", "name", "vendor_id"}));
        window.nav->pop();
        QTest::mouseClick(more->board()->button("Suppliers"), Qt::LeftButton);
        QVERIFY(qobject_cast<VendorList*>(window.nav->currentPage()));
        window.nav->pop();
        QTest::mouseClick(more->board()->button("Purchases"), Qt::LeftButton);
        auto* purchases = qobject_cast<PurchaseList*>(window.nav->currentPage());
        QVERIFY(purchases);
        QCOMPARE(purchases->supplierId(), QString());
        // Pushed with the slide; the back key takes it away again.
        QVERIFY(window.nav->transition());
        // The slide is brought to its end first, so that the back key meets a settled page.
        window.nav->finishTransition();
        // The key press below is meant for the window in use, so the test waits until it is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&window.root));
        QTest::keyClick(&window.root, Qt::Key_Escape);
        // Going back slides as well; the current page is compared only once that has ended.
        window.nav->finishTransition();
        QCOMPARE(window.nav->currentPage(), more);
    }

    void quantityBadges_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // A quantity of zero hides the badge altogether, so no text is expected.
        QTest::newRow("empty") << 0.0 << false << QString();
        // Quantities show three decimals: 2.5 becomes "2.500".
        QTest::newRow("2.5") << 2.5 << true << "2.500";
        QTest::newRow("large") << 123456.0 << true << "123456.000";
    }
    void quantityBadges()
    {
        QFETCH(double, quantity);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        // The purchase cart shows for an Admin, and a badge inside a hidden button would not count
        // as visible whatever its quantity.
        appData().globalUserRole = QStringLiteral("Admin");
        // Basket and purchases get the same quantity, so one loop can hold both badges to the same
        // expectations.
        appData().globalBasketQuantity = Decimal::fromDouble(quantity);
        appData().globalPurchaseQuantity = Decimal::fromDouble(quantity);
        SettingsScreen settings(std::make_shared<PrinterListKey>());
        for (CountBadge* badge : {settings.appBar()->basketBadge(), settings.appBar()->cartBadge()}) {
            // The screen is never shown, so isVisible() would be false in every row; isVisibleTo()
            // tells whether the badge would appear along with the screen.
            QCOMPARE(badge->isVisibleTo(&settings), shown);
            if (shown) {
                QCOMPARE(badge->text(), text);
                // The upper limit matters for the "large" row, where the ten characters of
                // "123456.000" must not make the badge wider than 50.
                QVERIFY(badge->width() >= 14 && badge->width() <= 50);
                QVERIFY(badge->height() >= 14);
            }
        }
        QCOMPARE(settings.appBar()->basketButton()->toolTip(), QStringLiteral("Total quantity in the basket"));
    }

    void settingsTiles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("User") << "User" << QStringList{"Users", "Business", "E-Way Bill", "Printer"};
        // Before sign-in has set a role the board is the same as for "User", so the Admin tiles do
        // not appear early.
        QTest::newRow("no role yet") << "" << QStringList{"Users", "Business", "E-Way Bill", "Printer"};
        // The four extra tiles, Tax, Cess, Set Invoice and Loyalty, are placed among the common
        // ones rather than added at the end.
        QTest::newRow("Admin") << "Admin"
                               << QStringList{"Users", "Business", "Tax", "Cess", "E-Way Bill", "Printer", "Set Invoice", "Loyalty"};
    }
    void settingsTiles()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, tiles);
        appData().globalUserRole = role;
        test::StackWindow window;
        // Shared between test and screen, so that the test can see which printer list the screen
        // registers under it.
        auto key = std::make_shared<PrinterListKey>();
        auto* settings = new SettingsScreen(key);
        window.nav->push(settings);
        QCOMPARE(settings->board()->labels(), tiles);
        QVERIFY(!settings->onBackPressed());

        // Printer opens the printer list, keyed for the main frame, whatever comes before it.
        QTest::mouseClick(settings->board()->button("Printer"), Qt::LeftButton);
        auto* printers = qobject_cast<PrinterList*>(window.nav->currentPage());
        QVERIFY(printers);
        // The key must point to the very list that was opened, not merely to some printer list.
        QCOMPARE(key->state.data(), printers);
        window.nav->finishTransition();
        window.nav->pop();
        window.nav->finishTransition();
        QTest::mouseClick(settings->board()->button("Users"), Qt::LeftButton);
        QVERIFY(qobject_cast<UserList*>(window.nav->currentPage()));
        window.nav->pop();
        QTest::mouseClick(settings->board()->button("Business"), Qt::LeftButton);
        QVERIFY(qobject_cast<ShopList*>(window.nav->currentPage()));
        window.nav->pop();
        // Tax and Set Invoice are on the board for an Admin only, so other roles have no such
        // buttons to click.
        if (role == QLatin1String("Admin")) {
            QTest::mouseClick(settings->board()->button("Tax"), Qt::LeftButton);
            QVERIFY(qobject_cast<SalesTaxScreen*>(window.nav->currentPage()));
            window.nav->pop();
            QTest::mouseClick(settings->board()->button("Set Invoice"), Qt::LeftButton);
            QVERIFY(qobject_cast<InvoiceSettings*>(window.nav->currentPage()));
        }
    }

    void ewayBillPortal()
    {
        // Declared before the window and therefore destroyed after it, so the launcher outlives
        // the screens that may use it.
        FakeLauncher launcher;
        UrlLauncher::setCurrent(&launcher);
        test::StackWindow window;
        auto* settings = new SettingsScreen(std::make_shared<PrinterListKey>());
        window.nav->push(settings);
        QTest::mouseClick(settings->board()->button("E-Way Bill"), Qt::LeftButton);
        // Comparing the whole list also proves that one click opens the portal once.
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(ProgramSettings::instance().ewayBillPortal())}));
        QVERIFY(launcher.opened.first().path().endsWith("login.aspx"));
        // The portal opens outside the program, so no page is pushed.
        QCOMPARE(window.nav->currentPage(), settings);

        // No browser: nothing visible happens.
        launcher.can = false;
        // The static function returns the error text to its caller; the click on the tile below
        // must drop it without a dialog.
        QCOMPARE(SettingsScreen::openEwayBillPortal(),
                 std::optional<QString>(QStringLiteral("Could not launch ") + ProgramSettings::instance().ewayBillPortal()));
        QTest::mouseClick(settings->board()->button("E-Way Bill"), Qt::LeftButton);
        // Still the one address from the first click: canLaunch() refused, so launch() was not
        // called again.
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(window.nav->currentPage(), settings);
        QVERIFY(!ModalOverlay::top(&window.root));
    }

    void launcherOpensWebAddressesOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://portal.example/login.aspx" << true;
        QTest::newRow("http") << "http://portal.example/login.aspx" << true;
        // A file address could start a local program, so only http and https are accepted.
        QTest::newRow("local file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
        // Three slashes leave the host empty: scheme and path are fine, yet there is no server to
        // go to.
        QTest::newRow("no host") << "https:///login.aspx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void launcherOpensWebAddressesOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // Uses the real launcher but only asks it, so no browser opens during the test.
        QCOMPARE(UrlLauncher().canLaunch(QUrl(address)), opens);
    }

    void tilesRightToLeftUnderArabic()
    {
        loadLanguage(QLocale(QLocale::Arabic));
        test::StackWindow window;
        auto* settings = new SettingsScreen(std::make_shared<PrinterListKey>());
        window.nav->push(settings);
        // Lets the event loop run so that the layout places the tiles; before that their positions
        // say nothing about the order.
        QTest::qWait(20);
        QCOMPARE(settings->layoutDirection(), Qt::RightToLeft);
        // button() finds a tile by its English name even under Arabic, while labels() returns the
        // translation. Both corners are mapped to the window, so their x values share one origin.
        const QPoint users = settings->board()->button("Users")->mapTo(&window.root, QPoint());
        const QPoint business = settings->board()->button("Business")->mapTo(&window.root, QPoint());
        // Users comes first on the board, so in a right-to-left layout it must lie to the right of
        // Business.
        QVERIFY(users.x() > business.x());
    }
};

// As the Q_OBJECT class stands in this .cpp file, its moc output is included right after the
// generated main().
QTEST_MAIN(TestHomeBoards)
#include "test_home_boards.moc"
