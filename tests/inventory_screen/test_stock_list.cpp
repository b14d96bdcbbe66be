// The Products tab against the local service: the load keeps the service's order and stores
// its answer, the offline queue goes up before the load, waits offline, is told once when the
// service refuses it, and a failed load keeps the cached list; on screen the search, the
// cell tap, the sorts and the totals.
#include "inventory_screen/stock_list.h"

#include "inventory_screen/category_screen.h"
#include "inventory_screen/edit_inventory.h"

#include "business_screen/sample_shop.h"
#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/product_catalog.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/table_cells.h"
#include "support/window_texts.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;

namespace {

const char* const kAccount = "9000000091";
const char* const kBusiness = "b-stock";

json::Json serviceProduct(
    const std::string& id, const std::string& item, const std::string& category, const std::string& qty,
    const std::string& cost, const std::string& price)
{
    return {
        {"client_id", kAccount},
        {"business_id", kBusiness},
        {"product_id", id},
        {"barcode", "B" + id},
        {"item", item},
        {"category_name", category},
        {"item_qty", qty},
        {"unit_cost", cost},
        {"unit_price", price}};
}

QString queuedProduct(const QString& id, const std::string& auth)
{
    OfflineNewInventoryList p;
    p.auth = QString::fromStdString(auth);
    p.clientId = kAccount;
    p.businessId = kBusiness;
    p.productId = id;
    p.barcode = "Q" + id;
    p.item = "QUEUED TEA";
    p.itemQty = 3;
    return QString::fromStdString(json::dump(OfflineNewInventoryList::encodeToJson({p})));
}

QStringList shownItems()
{
    QStringList out;
    for (const InventoryListModel& p : appData().globalProducts.stockList())
        out << p.item;
    return out;
}

// The texts of the dialog on top of the window of `w`.
QStringList dialogTexts(QWidget* w)
{
    QStringList out;
    if (ModalOverlay* o = ModalOverlay::top(w))
        for (QLabel* l : o->panel()->findChildren<QLabel*>())
            out << l->text();
    return out;
}

}  // namespace

class TestStockList : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    std::vector<std::string> routes()
    {
        std::vector<std::string> out;
        for (const auto& e : svc().log().entries())
            out.push_back(e.route);
        return out;
    }
    void seed(const json::Json& list)
    {
        svc().db().records().seed(kAccount, kBusiness, "inventory", {"product_id"}, list);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Noor", "secret-91");
        service::putBusiness(svc().db(), test::sampleShop(kAccount, kBusiness, "Noor Stores"));
    }
    void cleanupTestCase()
    {
        SharedPreferencesHelper::close();
        m_service.reset();
    }
    void init()
    {
        QVERIFY(m_store.open());
        m_service->makeClientUseIt();
        svc().clearFaults();
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE account = ?", {std::string(kAccount)});
        seed(json::Json::array(
            {serviceProduct("p1", "ZAATAR", "Spices", "4.00", "10.00", "15.00"),
             serviceProduct("p2", "BLACK TEA", "Beverages", "-2.00", "10.00", "15.00"),
             serviceProduct("p3", "GREEN TEA", "Beverages", "0.50", "10.00", "15.00")}));
        AppData& d = appData();
        d.reset();
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalClientId = kAccount;
        d.globalUserId = kAccount;
        d.globalBusinessId = kBusiness;
        d.globalUserRole = "Admin";
        d.globalUserEditProduct = true;
        d.globalDataConnected = true;
    }
    void cleanup() { QVERIFY(m_service->settle()); }

    // The service's order stands (no sort), the answer is stored as it came, and the counter
    // hears of a fresh list.
    void loadKeepsTheServicesOrder()
    {
        test::ScreenFixture<StockList> f;
        QTRY_VERIFY(appData().globalStockLoaded);
        QTRY_VERIFY(!f.screen->isLoading);
        QCOMPARE(shownItems(), (QStringList{"ZAATAR", "BLACK TEA", "GREEN TEA"}));
        QVERIFY(appData().globalProducts.stockList().followsCatalog());
        const auto asked = svc().log().last("get-inventory");
        QVERIFY(asked);
        const json::Json body = json::Json::parse(asked->body);
        QCOMPARE(
            QString::fromStdString(asked->body).section(',', 1),
            QStringLiteral(
                R"("user_id":"9000000091","business_id":"b-stock","current_count":0,"end_count":1000000,"item_name":"","barcode":""})"));
        const std::optional<QByteArray> stored = localStorage().getUtf8(QStringLiteral("inventory"));
        QVERIFY(stored);
        QCOMPARE(json::Json::parse(stored->toStdString()).size(), size_t(3));
        QVERIFY(!appData().globalIsLoading);
        // Rows count down; the table holds the shown list.
        QCOMPARE(f.screen->model()->rowCount(), 3);
        QCOMPARE(f.screen->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 3);
        QCOMPARE(f.screen->model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
        QVERIFY(f.screen->totalsStrip()->text().contains(QStringLiteral("5.00")));
    }

    // A category is cut only where its column cannot widen: beside the wide column of short
    // names it shows whole, in the program's font, from the smallest window to a large one.
    void categoryShowsWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024x740") << QSize(1024, 740);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void categoryShowsWhole()
    {
        QFETCH(QSize, window);
        const QFont font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Roboto")));
        const auto back = qScopeGuard([font] { QApplication::setFont(font); });
        seed(json::Json::array({serviceProduct("p4", "APPLES", "Fruits & Vegetables", "4.00", "10.00", "15.00")}));
        test::ScreenFixture<StockList> f;
        f.root.resize(window);
        f.root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.root));
        QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
        DataTable* table = f.screen->table();
        const int category = test::columnNamed(table, QStringLiteral("CATEGORY"));
        QVERIFY(category >= 0);
        for (int row = 0; row < table->model()->rowCount(); ++row)
            QVERIFY2(
                test::cellShowsWhole(table, row, category),
                qPrintable(table->model()->index(row, category).data().toString()));
    }

    // The search, the cell tap and a sort on screen; the totals follow what is shown.
    void searchTapAndSort()
    {
        test::ScreenFixture<StockList> f;
        QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
        QTest::keyClicks(f.screen->searchField(), "tea");
        QCOMPARE(shownItems(), (QStringList{"BLACK TEA", "GREEN TEA"}));
        QCOMPARE(f.screen->costTotal, 5.0);
        QCOMPARE(f.screen->priceTotal, 7.5);
        QCOMPARE(f.screen->profitTotal, 2.5);
        // Z-A reorders the hits only.
        for (QAction* a : f.screen->menu()->actions())
            if (a->data().toString() == QLatin1String("sort_z-a"))
                a->trigger();
        QCOMPARE(shownItems(), (QStringList{"GREEN TEA", "BLACK TEA"}));
        QCOMPARE(appData().globalProducts.inventoryList().at(0).item, QStringLiteral("ZAATAR"));
        // A tap on a category cell (column 2) puts it into the field.
        f.screen->filterByCell(0, 2);
        QCOMPARE(f.screen->searchField()->text(), QStringLiteral("Beverages"));
        QCOMPARE(shownItems(), (QStringList{"BLACK TEA", "GREEN TEA"}));
        // The clear icon shows everything again with the full totals.
        QTest::mouseClick(f.screen->findChild<QToolButton*>(QStringLiteral("clearSearch")), Qt::LeftButton);
        QCOMPARE(shownItems().size(), 3);
        QCOMPARE(f.screen->costTotal, 45.0);
        QTRY_COMPARE(f.screen->searchField()->text(), QString());
        // Without a search a sort reorders the drawer as well.
        f.screen->sort(ProductCatalog::StockSort::ItemAscending);
        QCOMPARE(appData().globalProducts.drawerProducts().at(0).item, QStringLiteral("BLACK TEA"));
        // A deletion drops the search, and the field no longer shows it.
        QTest::keyClicks(f.screen->searchField(), "tea");
        QCOMPARE(shownItems().size(), 2);
        appData().globalProducts.removeProduct(QStringLiteral("p3"));
        appData().globalProducts.dropFilters();
        f.screen->refresh();
        QCOMPARE(shownItems(), (QStringList{"BLACK TEA", "ZAATAR"}));
        QCOMPARE(f.screen->searchField()->text(), QString());
        QCOMPARE(f.screen->costTotal, 40.0);
    }

    // A tap on a row's number opens that product's edit screen (with the right to edit), and
    // the menu's categories entry the categories screen.
    void rowAndMenuOpenTheirScreens()
    {
        appData().globalUserAddProduct = true;
        test::ScreenFixture<StockList> f;
        QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
        auto* table = f.screen->findChild<DataTable*>(QStringLiteral("stockTable"));
        QVERIFY(table);
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QHeaderView* rows = table->verticalHeader();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(20, rows->sectionViewportPosition(1) + 20));
        f.nav->finishTransition();
        auto* edit = qobject_cast<EditInventory*>(f.nav->currentPage());
        QVERIFY(edit);
        QCOMPARE(edit->form().productId, QStringLiteral("p2"));
        QCOMPARE(edit->field(ItemField::Item)->text(), QStringLiteral("BLACK TEA"));
        f.nav->pop();
        f.nav->finishTransition();
        QCOMPARE(f.nav->currentPage(), f.screen.data());
        for (QAction* a : f.screen->menu()->actions())
            if (a->data().toString() == QLatin1String("categories"))
                a->trigger();
        f.nav->finishTransition();
        QVERIFY(qobject_cast<CategoryScreen*>(f.nav->currentPage()));
        f.nav->pop();
        f.nav->finishTransition();
        // Without the right to edit, the number opens nothing.
        appData().globalUserEditProduct = false;
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(20, rows->sectionViewportPosition(0) + 20));
        f.nav->finishTransition();
        QCOMPARE(f.nav->currentPage(), f.screen.data());
    }

    // What the rights and the role show: the menu, the edit icon, Export and the totals.
    void rightsAndRole()
    {
        AppData& d = appData();
        d.globalUserRole = "User";
        d.globalUserEditProduct = false;
        test::ScreenFixture<StockList> f;
        QStringList entries;
        for (QAction* a : f.screen->menu()->actions())
            entries << a->data().toString();
        QCOMPARE(entries, (QStringList{"sort_a-z", "sort_z-a", "sort_expiry", "sort_category"}));
        QVERIFY(!f.screen->exportButton());
        QVERIFY(!f.screen->totalsStrip());
        QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
        QVERIFY(!f.screen->model()->headerData(0, Qt::Vertical, Qt::DecorationRole).isValid());
        QCOMPARE(f.screen->model()->columnCount(), 12);
        d.globalUserRole = "Admin";
        d.globalUserEditProduct = true;
        d.globalUserAddProduct = true;
        test::ScreenFixture<StockList> admin;
        QCOMPARE(admin.screen->menu()->actions().size(), 6);
        // The list loaded a moment ago stands; Reload asks again. Export is disabled while the
        // list loads, enabled with products even when a search shows none.
        QVERIFY(!admin.screen->isLoading);
        admin.screen->reloadButton()->click();
        QVERIFY(admin.screen->isLoading);
        QVERIFY(!admin.screen->exportButton()->isEnabled());
        QTRY_VERIFY(!admin.screen->isLoading);
        admin.screen->search("no such product");
        QCOMPARE(admin.screen->model()->rowCount(), 0);
        QVERIFY(admin.screen->exportButton()->isEnabled());
        admin.screen->search(QString());
        QVERIFY(admin.screen->model()->headerData(0, Qt::Vertical, Qt::DecorationRole).isValid());
        QCOMPARE(admin.screen->model()->columnCount(), 13);
    }

    // Queued products go up first, then the list is loaded; the badge goes.
    void queueUploadedThenLoaded()
    {
        QVERIFY(localStorage().setString(
            QStringLiteral("new_offline_inventory"), queuedProduct("q1", svc().config().accessString)));
        test::ScreenFixture<StockList> f;
        QTRY_VERIFY(appData().globalStockLoaded);
        QTRY_VERIFY(!f.screen->isLoading);
        const std::vector<std::string> r = routes();
        QCOMPARE(QString::fromStdString(r.front()), QStringLiteral("nv-add-offline-inventory"));
        QCOMPARE(QString::fromStdString(r.back()), QStringLiteral("get-inventory"));
        QCOMPARE(localStorage().getString(QStringLiteral("new_offline_inventory")).value_or(QString()), QString());
        QVERIFY(!appData().globalHasNewOfflineInventory);
        QVERIFY(!f.screen->badge()->isVisibleTo(f.screen));
        QVERIFY(shownItems().contains(QStringLiteral("QUEUED TEA")));

        // The list is fresh now, but a queue that goes up changes the service's list: it is
        // asked again and shows what went up.
        QVERIFY(localStorage().setString(
            QStringLiteral("new_offline_inventory"), queuedProduct("q2", svc().config().accessString)));
        svc().log().clear();
        test::ScreenFixture<StockList> again;
        QTRY_COMPARE(svc().log().count("get-inventory"), size_t(1));
        QTRY_VERIFY(!again.screen->isLoading);
        QCOMPARE(QString::fromStdString(routes().front()), QStringLiteral("nv-add-offline-inventory"));
        QVERIFY(appData().globalProducts.byProductId(QStringLiteral("q2")));
        QVERIFY(!again.screen->badge()->isVisibleTo(again.screen));
    }

    // Offline: the list is loaded, the queue and the badge wait; a tap on the badge says so.
    void offlineLoadsAndKeepsTheBadge()
    {
        appData().globalDataConnected = false;
        QVERIFY(localStorage().setString(
            QStringLiteral("new_offline_inventory"), queuedProduct("q1", svc().config().accessString)));
        test::ScreenFixture<StockList> f;
        QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
        QCOMPARE(svc().log().count("nv-add-offline-inventory"), size_t(0));
        QVERIFY(f.screen->badge()->isVisibleTo(f.screen));
        QCOMPARE(f.screen->badgeCount()->text(), QStringLiteral("1"));
        QTest::mouseClick(f.screen->badge(), Qt::LeftButton);
        QVERIFY(test::notices(f.screen).contains(QStringLiteral("NO INTERNET CONNECTION TO UPLOAD")));
        QCOMPARE(svc().log().count("nv-add-offline-inventory"), size_t(0));
    }

    // A refusal keeps the queue and the badge, is told once, and the list still loads.
    void refusedUploadToldOnce()
    {
        svc().faults().set(
            "nv-add-offline-inventory",
            Fault::rawBody(R"({"response":"failed","message":"The barcode QQ1 is taken"})"));
        QVERIFY(localStorage().setString(
            QStringLiteral("new_offline_inventory"), queuedProduct("q7", svc().config().accessString)));
        {
            test::ScreenFixture<StockList> f;
            QTRY_VERIFY(appData().globalStockLoaded && !f.screen->isLoading);
            QTRY_VERIFY(dialogTexts(f.screen).contains(QStringLiteral("The barcode QQ1 is taken")));
            QVERIFY(appData().globalHasNewOfflineInventory);
            QVERIFY(f.screen->badge()->isVisibleTo(f.screen));
            QVERIFY(!localStorage().getString(QStringLiteral("new_offline_inventory")).value_or("").isEmpty());
            ModalOverlay::top(f.screen)->dismiss();
        }
        // The next visit offers the queue again and loads, without telling it twice.
        appData().globalStockLoaded = false;
        test::ScreenFixture<StockList> again;
        QTRY_VERIFY(appData().globalStockLoaded && !again.screen->isLoading);
        QCOMPARE(svc().log().count("nv-add-offline-inventory"), size_t(2));
        QVERIFY(!ModalOverlay::top(again.screen));
    }

    // A status 500: the cached list stays, nothing is shown, nothing is stored.
    void failedLoadKeepsTheCachedList()
    {
        InventoryListModel cached;
        cached.productId = "c1";
        cached.item = "CACHED RICE";
        appData().globalProducts.replaceAll({cached});
        svc().faults().set("get-inventory", Fault::answering(500));
        test::ScreenFixture<StockList> f;
        QTRY_COMPARE(svc().log().count("get-inventory"), size_t(1));
        QTRY_VERIFY(!f.screen->isLoading);
        QCOMPARE(shownItems(), QStringList{"CACHED RICE"});
        QVERIFY(!appData().globalStockLoaded);
        QVERIFY(test::notices(f.screen).isEmpty());
        QVERIFY(!ModalOverlay::top(f.screen));
        QVERIFY(!localStorage().getUtf8(QStringLiteral("inventory")).value_or(QByteArray()).size());
    }

    // A list the service sent a moment ago stands when the tab opens again: no second list is
    // read for it. "Reload" asks anyway, and an answer that does not read is said as such, once,
    // where it went wrong, the list on show kept.
    void freshListStandsAndReloadTellsAnUnreadableAnswer()
    {
        {
            test::ScreenFixture<StockList> f;
            QTRY_VERIFY(appData().globalStockLoaded);
            QTRY_VERIFY(!f.screen->isLoading);
        }
        QCOMPARE(svc().log().count("get-inventory"), size_t(1));
        test::ScreenFixture<StockList> f;
        QTest::qWait(100);
        QCOMPARE(svc().log().count("get-inventory"), size_t(1));
        QCOMPARE(shownItems(), (QStringList{"ZAATAR", "BLACK TEA", "GREEN TEA"}));

        json::Json bad = json::Json::array(
            {serviceProduct("p9", "NEW", "X", "1.00", "1.00", "2.00"),
             serviceProduct("p8", "ODD", "X", "1.00", "1.00", "2.00")});
        bad[1]["unit_price"] = 2.5;
        svc().faults().set("get-inventory", Fault::rawBody(json::dump(bad)));
        f.screen->findChild<QPushButton*>(QStringLiteral("reload"))->click();
        QTRY_COMPARE(svc().log().count("get-inventory"), size_t(2));
        QTRY_VERIFY(ModalOverlay::top(f.screen));
        const QString said = dialogTexts(f.screen).join(QLatin1Char(' '));
        QVERIFY2(
            said.contains("COULD NOT BE READ") && said.contains("product list")
                && said.contains(R"(record 2, key "unit_price")") && !said.contains("NO INTERNET"),
            qPrintable(said));
        QTRY_VERIFY(!f.screen->isLoading);
        QCOMPARE(shownItems(), (QStringList{"ZAATAR", "BLACK TEA", "GREEN TEA"}));
        QCOMPARE(ModalOverlay::openDialogs(f.screen).size(), qsizetype(1));
        // Retry asks again.
        svc().clearFaults();
        qobject_cast<NetworkDialog*>(ModalOverlay::top(f.screen)->panel())->actionButton()->click();
        QTRY_COMPARE(svc().log().count("get-inventory"), size_t(3));
        QTRY_VERIFY(!f.screen->isLoading);
    }
};

QTEST_MAIN(TestStockList)
#include "test_stock_list.moc"
