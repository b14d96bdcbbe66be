// The main frame's refresh against the local service's demo business, driven by a fake
// connectivity monitor: once per connection, the lists it fills, the order of the item list,
// the cess total, the loyalty settings and the refused background sign-in.
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "models/product_category_model.h"
#include "models/vendor_list_model.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/main_screen.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "platform/sqlite/sqlite_db.h"
#include "pos/core/basket.h"
#include "pos/core/scan_lookup.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/signed_in_store.h"
#include "sync/core/connectivity_monitor.h"
#include "home/main_screen_sync.h"
#include "shell/api/call_api.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "user_screens/login_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

namespace {

// The service names its business in plain characters, while appData() and the storage take a
// QString, so it is converted once here.
const QString kBusiness = QString::fromLatin1(service::kDemoBusinessId);

// Reduces a product view to its item names in view order, so a comparison checks order and content
// at once.
QStringList itemsOf(const ProductView& view)
{
    QStringList items;
    for (const InventoryListModel& p : view)
        items << p.item;
    return items;
}

// Builds the text of the offline queue: one sale with two lines, p0 and p1, which share the sales
// id. Each line costs 10.0 and carries the bill of the whole sale, 20.0. The service stores a
// record per line, so a successful upload adds 2.
QString queuedSales(const QString& salesId)
{
    QList<OfflineSalesModel> lines(2);
    for (int i = 0; i < lines.size(); ++i) {
        OfflineSalesModel& l = lines[i];
        // Taken from appData() at the time of the call, so signIn() has to come first. Otherwise
        // the lines would carry no client.
        l.auth = appData().globalAuth;
        l.clientId = appData().globalClientId;
        l.businessId = kBusiness;
        l.salesId = salesId;
        l.productId = QStringLiteral("p%1").arg(i);
        l.customerId = QStringLiteral("1001");
        l.invoiceNo = QStringLiteral("0");
        l.salesDate = QStringLiteral("2025/01/02 10:11:12 AM");
        l.itemQty = 1;
        l.unitPrice = 10.0;
        l.billAmt = 20.0;
        l.paidAmount = 20.0;
    }
    return QString::fromStdString(json::dump(OfflineSalesModel::encodeToJson(lines)));
}

}  // namespace

// Runs one local service for the whole class and looks at it from both sides: what the client
// asked, through the request log, and what the service holds, through its records. Faults set on a
// route delay or replace its answer. Records stay from case to case, while faults and log are
// cleared by init().
class TestMainScreenSync : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_service;
    // Opened anew by init(), so no stored list or queue is carried into the next row.
    test::FreshStore m_store;
    // Starts without a network, so a frame makes no refresh until the case sets a state.
    FakeConnectivityMonitor m_monitor{ConnectivityResult::None};

    // Counts requests logged since init(), and a request is logged before its answer has been
    // applied. Checks on what the answer filled therefore need a wait of their own.
    size_t count(const char* route) const { return m_service->service().log().count(route); }
    // Gives the field names of the latest body sent to a route, in the order they were sent.
    // Comparing the list catches a field added, dropped or moved.
    std::vector<std::string> lastKeys(const char* route) const
    {
        std::vector<std::string> keys;
        // A route not asked yet has no entry. The empty list then fails the comparison instead of
        // crashing the test.
        const auto entry = m_service->service().log().last(route);
        if (!entry)
            return keys;
        const json::Json body = json::Json::parse(entry->body);
        for (const auto& [key, value] : body.items())
            keys.push_back(key);
        return keys;
    }
    std::string demoMobile() const { return m_service->service().config().demoMobile; }
    // Counts the sale records of the demo business. The service keeps them between rows, so
    // callers compare with a count taken beforehand.
    size_t salesOnService()
    {
        return m_service->service().db().records().count(demoMobile(), kBusiness.toStdString(), "sales");
    }

    // The demo owner signed in on the demo business, as the splash screen leaves it.
    void signIn(const QString& password)
    {
        // The password is only stored here and not checked. The refresh sends it later in its
        // background sign-in, which lets a case store a wrong one and have it refused there.
        QVERIFY(test::storeSignIn(QString::fromStdString(demoMobile()), password));
        QVERIFY(test::storeBusiness(kBusiness));
        // appData() is filled by hand as well, because no splash screen runs here. The owner is
        // his own client, so both ids are the same number.
        AppData& d = appData();
        d.globalUserId = QString::fromStdString(demoMobile());
        d.globalClientId = d.globalUserId;
        d.globalBusinessId = kBusiness;
        d.globalTaxSystem = QStringLiteral("GST");
    }
    QString demoPassword() const { return QString::fromStdString(m_service->service().config().demoPassword); }

private Q_SLOTS:
    // Starts the service once, as the cases can share it. The monitor is a member and stays valid
    // for as long as it is installed.
    void initTestCase()
    {
        m_service = test::startLocalService();
        ConnectivityMonitor::install(&m_monitor);
    }

    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    // The order counts: the store has to be open before anything reads it, and the access string
    // is set after reset(), which would wipe it. signIn() and queuedSales() rely on that string.
    void init()
    {
        QVERIFY(m_store.open());
        appData().reset();
        appData().globalAuth = QString::fromStdString(m_service->service().config().accessString);
        // The case before may have left the monitor connected, and a new frame would then start
        // its refresh at once.
        m_monitor.setState(ConnectivityResult::None);
        m_service->service().clearFaults();
        // Cleared last, so the counts of a case begin at 0.
        m_service->service().log().clear();
    }

    // No refresh without a network; the first state of a connection starts it, a change of
    // kind within the connection starts nothing, the next connection starts it again.
    void refreshOncePerConnection()
    {
        // The counts below are sums, and the test depends on the order. The counter's own requests
        // must have been made before the network comes, so that the refresh adds exactly one to
        // each of them.
        signIn(demoPassword());
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        QTRY_COMPARE(frame->connectionStatus(), QStringLiteral("none"));
        QCOMPARE(count("get-inventory-count"), size_t(0));

        // The counter asks for the items, categories and customers on its own at start.
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-get-customers"), size_t(1), 15000);
        // Up to here the counter has asked for customers once. The refresh asks again, hence the 2
        // for the routes they share and the 1 for those the refresh alone uses.
        m_monitor.setState(ConnectivityResult::Wifi);
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-get-product-category"), size_t(2), 15000);
        QTRY_COMPARE(count("get-inventory"), size_t(2));
        QCOMPARE(count("get-inventory-count"), size_t(1));
        QCOMPARE(count("get-cess"), size_t(1));
        QCOMPARE(count("nv-get-customers"), size_t(2));
        QCOMPARE(count("nv-get-vendors"), size_t(1));
        QCOMPARE(count("nv-client-login"), size_t(1));
        // The request bodies are part of the contract with the service, so their fields are
        // compared by name and order.
        QCOMPARE(lastKeys("get-inventory-count"), (std::vector<std::string>{"auth", "user_id", "business_id"}));
        QCOMPARE(lastKeys("get-cess"), (std::vector<std::string>{"auth", "user_id", "business_id"}));
        QCOMPARE(
            lastKeys("nv-get-vendors"),
            (std::vector<std::string>{"auth", "user_id", "business_id", "name", "contact_number"}));
        QCOMPARE(lastKeys("nv-client-login"), (std::vector<std::string>{"auth", "mobile", "password"}));
        QCOMPARE(lastKeys("nv-get-product-category"), (std::vector<std::string>{"auth", "client_id", "business_id"}));
        // get-inventory was asked twice, by the counter and by the refresh, and either may be the
        // later one. So the whole log is searched for the body that has "current_count". The text
        // comparison also shows that the two counts go out as numbers and not as quoted text.
        bool refreshBody = false;
        for (const service::LoggedRequest& entry : m_service->service().log().entries())
            if (entry.route == "get-inventory" && json::Json::parse(entry.body).contains("current_count"))
                refreshBody = json::dump(json::Json::parse(entry.body))
                                  .find(
                                      R"("business_id":")" + kBusiness.toStdString()
                                      + R"(","current_count":0,"end_count":100000,"item_name":"","barcode":""})")
                    != std::string::npos;
        QVERIFY(refreshBody);

        // What the refresh filled: its lists, the count and the stored copies.
        AppData& d = appData();
        // Waited for, because the request counts above say nothing about whether the answers have
        // been taken in.
        QTRY_COMPARE(d.globalVendors.size(), 5);  // the demo suppliers
        QCOMPARE(d.globalInventoryCount, qint64(320));
        QTRY_COMPARE(d.globalProducts.size(), qsizetype(320));
        QTRY_COMPARE(d.globalProductCategories.size(), 8);
        QTRY_COMPARE(d.globalCategoryList.size(), 8);
        QTRY_VERIFY(d.globalCustomers.size() >= 5);
        QCOMPARE(d.globalCustomers.at(0).customerId, QStringLiteral("1001"));
        // These copies are what the next start reads when there is no network.
        for (const char* key : {"customers", "vendors", "product_categories", "inventory", "cesses", "user_role"})
            QVERIFY2(localStorage().containsKey(QLatin1String(key)), key);
        QVERIFY(d.globalUserEnablePurchase);

        // From Wifi to Ethernet the device stays connected. The final counts of 2, not 3, show
        // that this change asked for nothing.
        m_monitor.setState(ConnectivityResult::Ethernet);
        QCOMPARE(frame->connectionStatus(), QStringLiteral("ethernet"));
        // The connection has to be lost in between: after None, the next state of any kind counts
        // as a new connection.
        m_monitor.setState(ConnectivityResult::None);
        QVERIFY(!d.globalDataConnected);
        m_monitor.setState(ConnectivityResult::Mobile);
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-client-login"), size_t(2), 15000);
        QCOMPARE(count("get-inventory-count"), size_t(2));
        QCOMPARE(count("get-cess"), size_t(2));
    }

    // The item list and its two views come out in plain code-unit order of "item", both from
    // the stored copy at start and from the service's answer.
    void itemListSortedByCodeUnits_data()
    {
        // Each row isolates one way in which an alphabetical or locale-aware sort would differ
        // from the plain comparison of 16-bit units.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("sorted");
        // "Z" is 0x5A and "a" is 0x61, so both capitalised names come before both small ones.
        QTest::newRow("upper case first")
            << QStringList{"apple", "Zebra", "banana", "Apple"} << QStringList{"Apple", "Zebra", "apple", "banana"};
        // "É" is 0xC9, beyond "z" at 0x7A. A dictionary order would put it next to "Eclair".
        QTest::newRow("accented after z") << QStringList{QStringLiteral("Éclair"), "zest", "Eclair"}
                                          << QStringList{"Eclair", "zest", QStringLiteral("Éclair")};
        // A character beyond the 16-bit range goes by its first code unit (0xD83D < 0xFF01).
        QTest::newRow("surrogates by code unit")
            << QStringList{QStringLiteral("\uFF01"), QString::fromUtf8("\xF0\x9F\x98\x80")}
            << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("\uFF01")};
        // Where one name is the beginning of another, the shorter one comes first. The last two
        // names differ only late, at "1" against "5", so a sort on a shortened key would fail
        // here.
        QTest::newRow("long names, same head")
            << QStringList{"Basmati Rice 5 kg", "Basmati Rice 1 kg", "Basmati", "Basmati Rice"}
            << QStringList{"Basmati", "Basmati Rice", "Basmati Rice 1 kg", "Basmati Rice 5 kg"};
        // Arabic letters start above 0x0600, beyond the Latin ones, and the two spellings of milk
        // are ordered by their first letter.
        QTest::newRow("arabic after latin") << QStringList{QStringLiteral("حليب"), "milk", "Milk"}
                                            << QStringList{"Milk", "milk", QStringLiteral("حليب")};
    }
    // Calls the loader by itself, without a frame or a counter that could fill or reorder the list
    // in between.
    void itemListSortedByCodeUnits()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, sorted);
        json::Json list = json::Json::array();
        int n = 0;
        // Running ids keep the records apart, so that none can replace another in the list.
        for (const QString& item : items)
            list.push_back({{"product_id", "p" + std::to_string(++n)}, {"item", item.toStdString()}});
        QVERIFY(localStorage().setString("inventory", QString::fromStdString(json::dump(list))));
        // The saved list is read for the business signed in.
        appData().globalBusinessId = QStringLiteral("B1");

        test::ScreenFixture<Page> f;
        // Declared after the fixture and therefore destroyed before it, so the screen outlives the
        // object working for it.
        MainScreenSync sync(f.screen);
        sync.fetchLocalInventory();
        // The list is loaded in the background, so its size is waited for. The three views are
        // then expected to be in order already.
        QTRY_COMPARE(appData().globalProducts.size(), qsizetype(items.size()));
        QCOMPARE(itemsOf(appData().globalProducts.inventoryList()), sorted);
        QCOMPARE(itemsOf(appData().globalProducts.stockList()), sorted);
        QCOMPARE(itemsOf(appData().globalProducts.drawerProducts()), sorted);
    }

    // "get-cess" into the cess list and the business rate, the sum written with two decimals.
    void cessSummedToTwoDecimals_data()
    {
        // Each row tests one hazard of summing and rounding in binary floating point. The rates
        // are texts, as the service sends them.
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<double>("total");
        // 1.125 + 2.00 is 3.125, which binary holds exactly. As a true half it goes up to 3.13,
        // where rounding to even would give 3.12.
        QTest::newRow("half up") << QStringList{"1.125", "2.00"} << 3.13;
        QTest::newRow("empty list") << QStringList{} << 0.0;
        QTest::newRow("below a cent") << QStringList{"0.004"} << 0.0;
        // In binary 0.1 + 0.2 gives slightly more than 0.3; writing the sum with two decimals
        // removes the rest.
        QTest::newRow("binary tenths") << QStringList{"0.1", "0.2"} << 0.3;
        // The double nearest to 2.675 lies just below it, so rounding its binary value would give
        // 2.67. The expected 2.68 follows the decimal text.
        QTest::newRow("half below in binary") << QStringList{"2.675"} << 2.68;
    }
    // Seeds the rates as records of the service and lets getCess() fetch them, so the whole way
    // from the answer to the global rate is covered.
    void cessSummedToTwoDecimals()
    {
        QFETCH(QStringList, rates);
        QFETCH(double, total);
        signIn(demoPassword());
        // Each row on a business of its own, so earlier rows' entries stay out of it.
        const std::string business = "cess-" + std::string(QTest::currentDataTag());
        // Has to follow signIn(), which sets the demo business.
        appData().globalBusinessId = QString::fromStdString(business);
        json::Json records = json::Json::array();
        int n = 0;
        for (const QString& rate : rates)
            records.push_back(
                {{"cess_id", std::to_string(++n)}, {"cess_name", "C"}, {"cess_rate", rate.toStdString()}});
        // The field list names the record key, and the running cess_id keeps rates of one row
        // apart.
        m_service->service().db().records().seed(demoMobile(), business, "cess", {"cess_id"}, records);
        // A value that no row expects. For the rows ending in 0.0 it shows that the rate was
        // written and not merely left at its default.
        appData().globalCessRate = 99.0;

        test::ScreenFixture<Page> f;
        MainScreenSync sync(f.screen);
        sync.getCess();
        // The stored copy is the sign to wait for, since the size of the list would tell nothing
        // in the row without rates. List and rate are in place by the time it appears.
        QTRY_VERIFY(localStorage().containsKey("cesses"));
        QCOMPARE(appData().globalCessList.size(), rates.size());
        QCOMPARE(appData().globalCessRate, total);
    }

    // A stored reduction rate of 0 asks the service at every start; another value never does.
    void loyaltySettings_data()
    {
        // The reduction rate alone decides whether the service is asked. The programme can be
        // complete in every other field and is still fetched while this one is 0.
        QTest::addColumn<double>("storedReduction");
        QTest::addColumn<bool>("asks");
        QTest::newRow("none stored") << 0.0 << true;
        QTest::newRow("stored") << 1.5 << false;
    }
    // Both rows have the same programme waiting on the service, so the second row also shows that
    // stored values are not overwritten by it.
    void loyaltySettings()
    {
        QFETCH(double, storedReduction);
        QFETCH(bool, asks);
        signIn(demoPassword());
        // The amounts are texts in the record and have to arrive as numbers: "0.25" becomes 0.25
        // in appData() and in the storage.
        m_service->service().db().records().seed(
            demoMobile(),
            kBusiness.toStdString(),
            "loyalty_settings",
            {"loyalty_id"},
            json::Json::array(
                {{{"loyalty_id", "L1"},
                  {"loyalty_programme_name", "Stars"},
                  {"loyalty_start_date", "2024/04/01"},
                  {"loyalty_expiry_date", "2025/03/31"},
                  {"loyalty_points_threshold", "100.00"},
                  {"loyalty_points_reduction", "0.25"},
                  {"maximum_points", "500.00"},
                  {"loyalty_maximum_amount", "2000.00"}}}));
        // The row with 0.0 stores nothing at all, so a missing key is treated like a stored 0.
        if (storedReduction != 0.0) {
            QVERIFY(localStorage().setDouble("loyalty_points_reduction", storedReduction));
            QVERIFY(localStorage().setString("loyalty_expiry_date", "2030/01/01"));
        }
        test::ScreenFixture<Page> f;
        MainScreenSync sync(f.screen);
        sync.getLoyaltySettings();
        AppData& d = appData();
        if (asks) {
            // Waits for the maximum amount and then reads the other fields without waiting, as one
            // answer fills them together.
            QTRY_COMPARE(d.globalLoyaltyMaximumAmount, 2000.0);
            QCOMPARE(count("nv-get-loyalty-settings"), size_t(1));
            QCOMPARE(d.globalLoyaltyProgrammeName, QStringLiteral("Stars"));
            QCOMPARE(d.globalLoyaltyPointsReduction, 0.25);
            QCOMPARE(localStorage().getDouble("loyalty_points_reduction"), std::optional<double>(0.25));
            QCOMPARE(localStorage().getString("loyalty_start_date"), std::optional<QString>("2024/04/01"));
        } else {
            // No wait here: stored values are in place when getLoyaltySettings() returns. The date
            // differs from the seeded one, which tells the two sources apart.
            QCOMPARE(d.globalLoyaltyPointsReduction, storedReduction);
            QCOMPARE(d.globalLoyaltyExpiryDate, QStringLiteral("2030/01/01"));
            QCOMPARE(count("nv-get-loyalty-settings"), size_t(0));
        }
    }

    // A refused background sign-in uploads the queues before the store goes; what the service
    // does not take stays stored and the sign-in screen says that it waits.
    void refusedSignInUploadsFirst_data()
    {
        // The first column chooses how the sign-in is refused, the second whether the waiting sale
        // gets through before the store is cleared.
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("serviceTakesSales");
        QTest::newRow("refused, uploaded") << false << true;
        QTest::newRow("blocked, uploaded") << true << true;
        QTest::newRow("refused, upload refused too") << false << false;
    }
    // Losing the sign-in clears the store, and a sale that was not uploaded would be lost with it.
    // So the upload comes first, and a queue that fails to go out is the one thing kept.
    void refusedSignInUploadsFirst()
    {
        QFETCH(bool, blocked);
        QFETCH(bool, serviceTakesSales);
        // The wrong password makes the service refuse by itself. The blocked row replaces that
        // answer with a fault.
        signIn(QStringLiteral("not-the-password"));
        // The row's name makes the id unique, since the service keeps sales from earlier rows.
        const QString salesId = QStringLiteral("SALE-REFUSED-%1").arg(QTest::currentDataTag());
        QVERIFY(localStorage().setString("last_offline_sales", queuedSales(salesId)));
        // An ordinary setting, present to show that the clearing takes it away in all three rows.
        QVERIFY(localStorage().setString("printer_name", "Counter"));
        QVERIFY(localStorage().setString("last_estimate", ""));
        // Earlier cases have left sales on the service, so the growth is checked and not the
        // total.
        const size_t before = salesOnService();
        if (blocked)
            m_service->service().faults().set(
                "nv-client-login",
                service::Fault::rawBody(R"({"response":"blocked","message":"Your account has been blocked."})"));
        // A "failed" answer keeps the sale in the queue. Otherwise the answer is held back for 600
        // ms, which gives the refused sign-in a chance to meet an upload that is still under way.
        if (!serviceTakesSales)
            m_service->service().faults().set(
                "nv-post-sales", service::Fault::rawBody(R"({"response":"failed","message":"Not now"})"));
        else  // the refusal comes while the connection's upload still waits
            m_service->service().faults().set("nv-post-sales", service::Fault::delayed(std::chrono::milliseconds(600)));

        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        // The counter's own start-up requests are over before the connection comes.
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-get-customers"), size_t(1), 15000);
        // Starts the upload and the refresh together. The refresh leads to the background sign-in,
        // whose refusal ends on the login screen.
        m_monitor.setState(ConnectivityResult::Wifi);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(window.nav->currentPage()), 15000);
        QVERIFY(count("nv-post-sales") >= 1);
        auto* message = window.nav->currentPage()->findChild<QLabel*>(QStringLiteral("loginMessage"));
        QVERIFY(message);
        // Compares the beginning only, because a further sentence may follow when a queue has
        // stayed behind.
        QVERIFY(message->text().startsWith(
            QStringLiteral("Authentication failed: You are required to LOGIN again with valid credentials.")));
        if (serviceTakesSales) {
            // The connection's own upload and the refusal's one after it: posted once.
            QCOMPARE(count("nv-post-sales"), size_t(1));
            // Both lines of the sale arrived, and neither arrived twice.
            QCOMPARE(salesOnService(), before + 2);
            // With nothing left to upload the store is emptied completely, the queue's key
            // included.
            QCOMPARE(localStorage().getKeys(), QStringList());
            QVERIFY(!message->text().contains(QStringLiteral("stays on this device")));
        } else {
            QCOMPARE(localStorage().getKeys(), QStringList{QStringLiteral("last_offline_sales")});
            // The id stands once in each of the two lines. A count of 2 shows that the queue was
            // kept whole and not appended to itself.
            QCOMPARE(localStorage().getString("last_offline_sales").value_or(QString()).count(salesId), 2);
            QVERIFY(message->text().contains(QStringLiteral("stays on this device")));
        }
    }

    // A connection that drops and comes back while the upload of the first one waits starts
    // the refresh again but not a second upload.
    void reconnectDuringUpload()
    {
        // A queue that is sent again while its first upload is still unanswered would be posted
        // twice. The refresh has no such limit and starts with each connection.
        signIn(demoPassword());
        QVERIFY(localStorage().setString("last_offline_sales", queuedSales(QStringLiteral("SALE-RECONNECT"))));
        // Holds the upload open for 800 ms, long enough to drop the connection and bring it back
        // while the answer is pending.
        m_service->service().faults().set("nv-post-sales", service::Fault::delayed(std::chrono::milliseconds(800)));
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        m_monitor.setState(ConnectivityResult::Wifi);
        // The request has reached the service by now, so the change of state that follows falls
        // into the delay.
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-post-sales"), size_t(1), 15000);
        m_monitor.setState(ConnectivityResult::None);
        m_monitor.setState(ConnectivityResult::Wifi);
        // The second refresh does not wait for the upload: its count request goes out at once.
        QTRY_COMPARE(count("get-inventory-count"), size_t(2));
        // An emptied queue and a removed key both pass, since value_or() gives an empty text for
        // the latter.
        QTRY_COMPARE_WITH_TIMEOUT(localStorage().getString("last_offline_sales").value_or(QString()), QString(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-client-login"), size_t(2), 15000);
        // Checked last, when both sign-ins are through and a second upload would have shown.
        QCOMPARE(count("nv-post-sales"), size_t(1));
        QCOMPARE(count("get-last-sales-invoice-no"), size_t(1));
    }

    // Queues waiting when the connection comes up: the item count is still read whole while
    // the upload that starts beside it parses them.
    void countReadBesideTheUpload()
    {
        // Two answers are worked on at the same time here, the item count and the queue's upload.
        // The queue has to be stored before the connection comes, or no upload would start beside
        // the count.
        signIn(demoPassword());
        QVERIFY(localStorage().setString("last_offline_sales", queuedSales(QStringLiteral("SALE-COUNT"))));
        test::StackWindow window;
        auto* frame = new MainScreen;
        window.nav->push(frame, QStringLiteral("/home"));
        m_monitor.setState(ConnectivityResult::Wifi);
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-post-sales"), size_t(1), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(count("nv-client-login"), size_t(1), 15000);
        // The demo business has 320 items. Another number would mean that the two pieces of work
        // disturbed each other.
        QCOMPARE(appData().globalInventoryCount, qint64(320));
    }

    // A background sign-in that cannot be read or reached shows the no-connection dialog and
    // changes nothing; its Retry starts the refresh again.
    void backgroundSignInFailure_data()
    {
        // One row answers with an error status. The other reports success but leaves out the
        // user's rights, which must not be taken as rights that are switched off.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("status 500") << 500 << QString();
        QTest::newRow("a right is missing")
            << 200
            << QStringLiteral(
                   R"({"response":"success","message":"ok","role":"User","display_name":"X","parent":"p","email":"e","referral_code":"r"})");
    }
    // A failed background sign-in is not a refusal: the user stays signed in and the stored values
    // stay, so work can go on offline.
    void backgroundSignInFailure()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        signIn(demoPassword());
        // The row without a body gets the bare status; the other gets its text as the answer.
        m_service->service().faults().set(
            "nv-client-login",
            body.isEmpty() ? service::Fault::answering(status) : service::Fault::rawBody(body.toStdString()));
        test::ScreenFixture<Page> f;
        MainScreenSync sync(f.screen);
        sync.userLogin();
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        QVERIFY(appData().globalUserRole.isEmpty());
        // The role that storeSignIn() put there is still stored, although the second row's answer
        // names "User".
        QCOMPARE(localStorage().getString("user_role"), std::optional<QString>(QStringLiteral("Admin")));
        QCOMPARE(localStorage().getString("email"), std::optional<QString>(QString()));
        // The categories are asked for after a successful sign-in, so 0 shows that the refresh
        // stopped here.
        QCOMPARE(count("nv-get-product-category"), size_t(0));
        QPushButton* retry = nullptr;
        for (QPushButton* b : ModalOverlay::top(&f.root)->panel()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Retry"))
                retry = b;
        QVERIFY(retry);
        retry->click();
        // The test called userLogin() directly, so this first count request can only come from
        // Retry, which starts the refresh from its beginning.
        QTRY_COMPARE(count("get-inventory-count"), size_t(1));
        // One sign-in from the test and one from Retry. The fault is still set, so the second
        // fails as well.
        QTRY_COMPARE(count("nv-client-login"), size_t(2));
    }

    // After five wrong passwords for the number the service makes it wait: the background
    // sign-in with the right one hears 429, which is no connection. Nothing of the store goes.
    void waitingSignInLeavesTheStore()
    {
        // A user of its own takes the wrong passwords. With the demo owner, the waiting time would
        // spoil the sign-in of the cases that follow.
        service::UserRecord clerk;
        clerk.mobile = "9300000042";
        clerk.parent = demoMobile();
        clerk.name = clerk.displayName = "Waiting Clerk";
        clerk.rights = service::allRights(true);
        m_service->service().db().users().put(clerk, "right-pass");
        json::Json wrong{
            {"auth", m_service->service().config().accessString}, {"mobile", clerk.mobile}, {"password", "wrong"}};
        // Each attempt is waited for before the next is sent, so the service has counted all five
        // when the right password comes.
        for (int i = 0; i < 5; ++i)
            QVERIFY(test::waitFor(CallApi().postData(wrong, QStringLiteral("nv-client-login"))));
        QVERIFY(test::storeSignIn(QString::fromStdString(clerk.mobile), QStringLiteral("right-pass")));
        QVERIFY(test::storeBusiness(kBusiness));
        // Taken before the sign-in, to show afterwards that no key was removed or added.
        const QStringList keys = localStorage().getKeys();
        test::ScreenFixture<Page> f;
        MainScreenSync sync(f.screen);
        sync.userLogin();
        QTRY_VERIFY(ModalOverlay::top(&f.root));  // the no-connection dialog
        QCOMPARE(localStorage().getKeys(), keys);
        QCOMPARE(localStorage().getString("username"), std::optional<QString>(QString::fromStdString(clerk.mobile)));
        // Having to wait is not a refusal, so the user is not sent to the login screen, although
        // the password was not accepted this time.
        QVERIFY(!qobject_cast<LoginScreen*>(f.nav->currentPage()));
    }

    // An item list from the service that does not read: the stored one stays, and the user is
    // told once, where the first bad record is and which key.
    void unreadableItemListIsSaid()
    {
        // Starts from two real records and damages one field of the second, so that the type of
        // this field is the only thing that can fail.
        signIn(demoPassword());
        const std::vector<std::string> products =
            m_service->service().db().records().list(demoMobile(), kBusiness.toStdString(), "inventory");
        json::Json list = json::Json::array({json::Json::parse(products[0]), json::Json::parse(products[1])});
        list[1]["unit_price"] = 12.5;  // a number where the list carries decimal texts
        // Replaces only the answer for the list. The count before it still comes from the service
        // and leads on to this request.
        m_service->service().faults().set("get-inventory", service::Fault::rawBody(json::dump(list)));
        // A stored list that can be recognised later: still "[]" at the end, it was not
        // overwritten by the answer that did not read.
        QVERIFY(localStorage().setString("inventory", QStringLiteral("[]")));
        test::ScreenFixture<Page> f;
        auto* sync = new MainScreenSync(f.screen);
        sync->getInventoryCount();
        QTRY_COMPARE(count("get-inventory"), size_t(1));
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        // The sentence may be spread over several labels, so their texts are joined and searched
        // for the parts that matter. Records are numbered from 1, which makes index 1 "record 2".
        QStringList texts;
        for (const QLabel* label : ModalOverlay::top(&f.root)->panel()->findChildren<QLabel*>())
            texts << label->text();
        const QString said = texts.join(QLatin1Char(' '));
        QVERIFY2(
            said.contains(QStringLiteral("item list")) && said.contains(QStringLiteral("record 2"))
                && said.contains(QStringLiteral("\"unit_price\"")),
            qPrintable(said));
        QCOMPARE(localStorage().getString("inventory"), std::optional<QString>(QStringLiteral("[]")));
        // Leaves time for a second dialog to appear before the number of dialogs is checked.
        QTest::qWait(300);
        QCOMPARE(ModalOverlay::openDialogs(&f.root).size(), qsizetype(1));
    }

    // The categories serve only to pick one: a record that does not read is left out and named,
    // the others are taken; only an answer that reads whole replaces the saved list.
    void categoriesTakeTheRecordsThatRead_data()
    {
        // "taken" is the number of categories expected from the answer; -1 marks the row in which
        // nothing is taken and the old list has to stay.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("taken");
        // The second of three records has an object where its name should be a text. It alone is
        // dropped, which leaves two.
        QTest::newRow("one bad record")
            << R"([{"category_id":"1","category_code":1,"category_name":"Bakery","category_color":"4294901760"},)"
               R"({"category_id":"2","category_code":2,"category_name":{"en":"Dairy"},"category_color":"0"},)"
               R"({"category_id":"3","category_code":3,"category_name":"Fruit","category_color":"0"}])"
            << 2;
        QTest::newRow("not a list") << R"({"rows":[]})" << -1;
    }
    // The item list is refused as a whole for one bad record, while here the records that read are
    // used. An answer that is no list at all gives nothing to use and is reported in a dialog
    // instead of a notice.
    void categoriesTakeTheRecordsThatRead()
    {
        QFETCH(QString, answer);
        QFETCH(int, taken);
        signIn(demoPassword());
        m_service->service().faults().set("nv-get-product-category", service::Fault::rawBody(answer.toStdString()));
        const QString saved =
            QStringLiteral(R"([{"category_id":"9","category_code":9,"category_name":"Old","category_color":"0"}])");
        QVERIFY(localStorage().setString("product_categories", saved));
        // The list in memory gets the same old category as the saved text. Each can then be seen
        // to change, or not, separately from the other.
        appData().globalProductCategories = {ProductCategoryModel{9, QStringLiteral("9"), QStringLiteral("Old"), {}}};
        // Set up before the request, so that it is listening when the notice is shown.
        test::NoticeLog notices;
        test::ScreenFixture<Page> f;
        auto* sync = new MainScreenSync(f.screen);
        // Returns when the fetch is finished, so the lists below are compared without further
        // waiting.
        test::waitFor(sync->getProductCategories());
        const QList<ProductCategoryModel>& list = appData().globalProductCategories;
        if (taken < 0) {
            QCOMPARE(list.size(), qsizetype(1));
            QCOMPARE(list.at(0).categoryName, QStringLiteral("Old"));
            QTRY_VERIFY(ModalOverlay::top(&f.root));
        } else {
            QCOMPARE(list.size(), qsizetype(taken));
            // Bakery and Fruit follow each other directly: the dropped record leaves no gap and no
            // placeholder.
            QCOMPARE(list.at(0).categoryName, QStringLiteral("Bakery"));
            QCOMPARE(list.at(1).categoryName, QStringLiteral("Fruit"));
            QCOMPARE(appData().globalCategoryList.size(), qsizetype(taken));
            QVERIFY2(
                notices.contains(QStringLiteral("One record of the category list could not be read and is left out "
                                                "(record 2, key \"category_name\").")),
                qPrintable(notices.texts().join(QLatin1Char('|'))));
            QVERIFY(!ModalOverlay::top(&f.root));
        }
        // Holds in both rows. Even with two categories taken into memory the saved text stays as
        // it was, because a partly read answer must not replace a complete copy.
        QCOMPARE(localStorage().getString("product_categories"), std::optional<QString>(saved));
    }

    // A saved list damaged inside an intact lists file (a run of bytes overwritten, the file's
    // check still passing): said once at start in a shop's words, the list stays as it was, and a
    // scan says that the product list is missing rather than that the item is unknown. The run is
    // of control bytes, which no JSON text holds: a run of letters that starts and ends inside
    // strings leaves a short list readable (a key of the categories merged into one).
    void damagedSavedListsAreSaidOnce_data()
    {
        // Three rows damage one list each, which shows that the others are still read. The last
        // damages all three and has to lead to one dialog, not three.
        QTest::addColumn<QStringList>("damaged");
        QTest::newRow("products") << QStringList{"inventory"};
        QTest::newRow("customers") << QStringList{"customers"};
        QTest::newRow("categories") << QStringList{"product_categories"};
        QTest::newRow("all three") << QStringList{"inventory", "customers", "product_categories"};
    }
    // Saves three good lists, damages the chosen ones inside the file, opens the store again and
    // runs the loaders on it. What is expected of each list depends only on whether its key is
    // among the damaged ones.
    void damagedSavedListsAreSaidOnce()
    {
        QFETCH(QStringList, damaged);
        signIn(demoPassword());
        // Collects the service's records of one kind into a single array, the form in which the
        // client saves a list.
        const auto listOf = [this](const char* kind) {
            json::Json list = json::Json::array();
            for (const std::string& text :
                 m_service->service().db().records().list(demoMobile(), kBusiness.toStdString(), kind))
                list.push_back(json::Json::parse(text));
            return list;
        };
        const json::Json products = service::asListedItems(listOf("inventory"));
        const QList<std::pair<QString, json::Json>> saved{
            {"inventory", products},
            {"customers", listOf("customers")},
            {"product_categories", listOf("product_categories")}};
        // Long, as a shop's lists are: kept in the lists file beside the store, whose checks
        // find the damage when the list is read.
        const QByteArray room(SharedPreferences::kLongText, ' ');
        // The spaces bring even the short category list to the length at which texts move to the
        // lists file. Blanks after a JSON value are allowed, so the undamaged lists still read.
        for (const auto& [key, list] : saved)
            QVERIFY(localStorage().setUtf8(key, QByteArray::fromStdString(json::dump(list)) + room));
        // Asked for while the store is open, as it is closed on the next line so that a second
        // connection can change the file.
        const QString file = localStorage().listsPath();
        SharedPreferencesHelper::close();
        {
            // The block closes this connection before the store is opened again.
            sql::Database db(file.toStdString());
            // Keeps the first quarter of the value, writes a run of byte 1 over what follows and
            // keeps the rest, so the length does not change. With 100000 bytes: 25000 are kept,
            // min(16384, 50000) = 16384 are overwritten, and the rest starts at byte 25000 + 16384
            // + 1 = 41385, as substr() counts from 1. The casts to BLOB make the lengths count
            // bytes, not characters.
            for (const QString& key : damaged)
                db.execute(
                    "UPDATE long_texts SET value = CAST(substr(CAST(value AS BLOB), 1, length(CAST(value AS BLOB)) / 4)"
                    " || substr(replace(hex(zeroblob(16384)), '0', char(1)), 1, min(16384, length(CAST(value AS BLOB)) / 2))"
                    " || substr(CAST(value AS BLOB), length(CAST(value AS BLOB)) / 4"
                    " + min(16384, length(CAST(value AS BLOB)) / 2) + 1) AS TEXT) WHERE key = ?",
                    {key.toStdString()});
            // The file itself is still well formed. Opening it gives no hint of the damage, which
            // lies in the content of a value.
            QCOMPARE(sql::textOf(db.query("PRAGMA integrity_check").front().front()), std::string("ok"));
        }
        QVERIFY(SharedPreferencesHelper::initialize());
        // Opening the store repaired nothing, so the loaders below are the first to meet the
        // damaged text.
        QVERIFY(!localStorage().lastRecovery());

        test::ScreenFixture<Page> f;
        auto* sync = new MainScreenSync(f.screen);
        // All three are started before the event loop runs again, so their findings can be
        // gathered into one message.
        sync->fetchLocalCustomers();
        sync->fetchLocalProductCategories();
        sync->fetchLocalInventory();
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        QStringList texts;
        for (const QLabel* label : ModalOverlay::top(&f.root)->panel()->findChildren<QLabel*>())
            texts << label->text();
        const QString said = texts.join(QLatin1Char(' '));
        const QList<std::pair<QString, QString>> sentences{
            {"inventory",
             "The saved product list could not be read; it will be fetched again when the connection returns."},
            {"customers",
             "The saved customer list could not be read; it will be fetched again when the connection returns."},
            {"product_categories",
             "The saved product categories could not be read; they will be fetched again when the "
             "connection returns."}};
        // Works in both directions: a damaged list must be named, and an intact one must not be.
        for (const auto& [key, sentence] : sentences)
            QVERIFY2(said.contains(sentence) == damaged.contains(key), qPrintable(said));
        QTest::qWait(300);
        QCOMPARE(ModalOverlay::openDialogs(&f.root).size(), qsizetype(1));

        AppData& d = appData();
        // The basket works on the same global data that the loaders have just filled, so the scan
        // below sees their result.
        Basket basket(d);
        ScanLookup lookup(basket);
        // A scan against a list that could not be read must not say that the item is unknown, as
        // it may well exist. With the list loaded, an unknown code gets the ordinary NotFound.
        if (damaged.contains("inventory")) {
            QVERIFY(d.globalProducts.isEmpty());
            QCOMPARE(lookup.findBarcodeItem(QStringLiteral("8901234000007")).kind, ScanOutcome::Kind::ListUnreadable);
        } else {
            QCOMPARE(d.globalProducts.size(), qsizetype(products.size()));
            QCOMPARE(lookup.findBarcodeItem(QStringLiteral("no-such-code")).kind, ScanOutcome::Kind::NotFound);
        }
        // The cash customer is skipped, as it does not come from the saved customers. Any other
        // customer proves that the saved list was read.
        const bool anyCustomer =
            std::any_of(d.globalCustomers.cbegin(), d.globalCustomers.cend(), [](const CustomerListModel& c) {
                return !CustomerListModel::isCashParty(c.customerId);
            });
        QCOMPARE(anyCustomer, !damaged.contains("customers"));
        QCOMPARE(d.globalProductCategories.isEmpty(), damaged.contains("product_categories"));
    }

    // The background sign-in's answer that does not read is not a lost connection.
    void unreadableSignInAnswerIsSaid_data()
    {
        // "place" is the part of the message that says what was wrong: the form of the whole
        // answer, or the one key that did not fit.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("place");
        QTest::newRow("garbage") << "<html>Bad gateway</html>"
                                 << "it is not in the form Norvado reads";
        // Valid JSON, but a list where an object is expected. It gets the same words as text that
        // is no JSON at all.
        QTest::newRow("a list") << "[]"
                                << "it is not in the form Norvado reads";
        // A text stands where the right should be. The rest of the answer is usable, so the
        // message can name the key.
        QTest::newRow("a right of the wrong kind")
            << R"({"response":"success","message":"ok","role":"Admin","display_name":"D","parent":"$A","email":"",)"
               R"("referral_code":"","user_add_product":"yes"})"
            << "key \"user_add_product\"";
    }
    // Telling a user that the network is gone, when the service did answer, would send him looking
    // in the wrong place. So the test checks the kind of dialog and its words, including those it
    // must not contain.
    void unreadableSignInAnswerIsSaid()
    {
        QFETCH(QString, answer);
        QFETCH(QString, place);
        signIn(demoPassword());
        // The number of the demo owner is known only at run time, so the row carries a placeholder
        // for it.
        answer.replace("$A", QString::fromStdString(demoMobile()));
        m_service->service().faults().set("nv-client-login", service::Fault::rawBody(answer.toStdString()));
        // Read before the sign-in: one row's answer names a role, and none of it may be taken.
        const QString role = appData().globalUserRole;
        test::ScreenFixture<Page> f;
        MainScreenSync sync(f.screen);
        sync.userLogin();
        QTRY_VERIFY(ModalOverlay::top(&f.root));
        auto* dialog = qobject_cast<NetworkDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("UnreadableAnswerDialog"));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        const QString said = texts.join(QLatin1Char(' '));
        QVERIFY2(
            said.contains("COULD NOT BE READ") && said.contains("sign-in answer") && said.contains(place)
                && !said.contains("NO INTERNET"),
            qPrintable(said));
        QCOMPARE(appData().globalUserRole, role);
        // Retry asks again, from the item count.
        const size_t counts = count("get-inventory-count");
        // The number of count requests was read just before, so exactly one more shows that Retry
        // started one refresh.
        dialog->actionButton()->click();
        QTRY_COMPARE(count("get-inventory-count"), counts + 1);
    }

    // A frame that goes while the refresh waits takes nothing of the answer.
    void goneFrameTakesNothing_data() { test::addLeaveRows(); }
    // The rows differ in how the screen is left. In each of them two requests are under way when
    // it happens, and neither their answers nor the steps that would follow may reach appData() or
    // the storage.
    void goneFrameTakesNothing()
    {
        QFETCH(test::Leave, leave);
        signIn(demoPassword());
        m_service->service().db().records().seed(
            demoMobile(),
            kBusiness.toStdString(),
            "cess",
            {"cess_id"},
            json::Json::array({{{"cess_id", "g1"}, {"cess_rate", "1.00"}}}));
        // Holds the cess answer back for 300 ms, so that the screen is gone before it arrives.
        m_service->service().faults().set("get-cess", service::Fault::delayed(std::chrono::milliseconds(300)));
        test::ScreenFixture<Page> f;
        // Made on the heap and given the screen, because leaving may destroy the screen and the
        // object must be free to go with it.
        auto* sync = new MainScreenSync(f.screen);
        sync->getCess();
        sync->getInventoryCount();
        f.leave(leave);
        // The request itself still reaches the service. Without this check the test would also
        // pass if nothing had been asked.
        QTRY_COMPARE(count("get-cess"), size_t(1));
        QTest::qWait(1000);  // the answer comes after 300 ms
        QVERIFY(appData().globalCessList.isEmpty());
        QVERIFY(!localStorage().containsKey("cesses"));
        // The refresh runs from the item count to the sign-in. With the frame gone, that chain has
        // to end before the sign-in.
        QCOMPARE(count("nv-client-login"), size_t(0));
    }

    // Without a platform backend the probe asks the service at its pace: an answer of any
    // status is a network, none is "none", and each change (the first state too) is announced once.
    void reachabilityProbe()
    {
        // A second service, so that stopping it for the test leaves the shared one running.
        std::unique_ptr<test::LocalService> other = test::startLocalService();
        ReachabilityProbe probe;
        // Connected before the event loop runs, so the first state is caught as well as the change
        // after it.
        QSignalSpy changes(&probe, &ConnectivityMonitor::connectivityChanged);
        QTRY_COMPARE(probe.current(), std::optional<ConnectivityResult>(ConnectivityResult::Other));
        other->service().stop();
        // The loss shows only when the probe next asks and gets no answer, hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(probe.current(), std::optional<ConnectivityResult>(ConnectivityResult::None), 10000);
        // Two announcements for two states, however often the probe has asked in the meantime.
        // Asking again with the same result stays silent.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).value<ConnectivityResult>(), ConnectivityResult::Other);
        QCOMPARE(changes.at(1).at(0).value<ConnectivityResult>(), ConnectivityResult::None);
        QVERIFY(other->service().log().count("") >= 1);
        // Gone before the client is turned back to the shared service, which starting this second
        // one had drawn it away from.
        other.reset();
        m_service->makeClientUseIt();
    }
};

// The slots run in the order of their declaration within one process, which is why state left on
// the shared service has to be reckoned with in the cases above.
QTEST_MAIN(TestMainScreenSync)
#include "test_main_screen_sync.moc"
