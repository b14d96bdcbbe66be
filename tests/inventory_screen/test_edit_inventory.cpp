// The edit-product screen against the local service: a save patches the product found by its
// id whatever a reload did to the list meanwhile, the basket check, each kind of answer, the
// picture under its new name with its upload, and the deletion.
#include "inventory_screen/edit_inventory.h"

#include "business_screen/sample_shop.h"
#include "inventory_screen/core/item_image.h"
#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/program_settings.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/service_waits.h"
#include "support/stack_window.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;
using F = ItemField;

namespace {

// One account stands for client and user alike in the cache set up by init(), and it is also the
// key by which held() reads records and init() deletes them.
const char* const kAccount = "9000000082";
const char* const kBusiness = "b-edit";

// Gives null both when no overlay is up and when the top one holds another kind of panel. A wait
// on topPanel<NetworkDialog>() therefore does not end early on an AlertDialog. The pointer is
// worth asking for again after events have run, as the overlay may have closed meanwhile.
template<class T>
T* topPanel(QWidget* w)
{
    ModalOverlay* o = ModalOverlay::top(w);
    return o ? qobject_cast<T*>(o->panel()) : nullptr;
}

// Products differ in id, barcode and item alone, so the tests can rely on the rest: the quantity 5
// is shown as 5.000 on opening, and the price 20 is what the cache must still hold after a save
// that failed.
InventoryListModel product(const QString& id, const QString& barcode, const QString& item)
{
    InventoryListModel p;
    p.clientId = kAccount;
    p.businessId = kBusiness;
    p.productId = id;
    p.barcode = barcode;
    p.item = item;
    p.categoryId = "cat-d";
    p.categoryName = "Dairy";
    p.productImage = "4278430196";
    p.itemQty = 5;
    p.unitCost = 10;
    p.unitPrice = 20;
    p.gstRate = 5;
    return p;
}

// The screen under test on top of a plain page. A test reads "closed" as currentPage() no longer
// being the screen; the QPointer turns null if the widget is deleted, so that comparison stays
// valid afterwards. The counter tells how often the screen ran its refresh callback: once after a
// save or deletion that went through, not at all after a failed save.
struct Screen : test::StackWindow {
    QPointer<EditInventory> screen;
    int refreshed = 0;
    explicit Screen(const QString& productId)
    {
        // There must be a page beneath, or the screen would have nothing to return to when it
        // closes itself.
        nav->push(new Page);
        screen = new EditInventory(productId, [this] { ++refreshed; });
        nav->push(EnterExitRoute(screen.data()));
        // Ends the opening animation at once, so a test starts with the screen settled as the
        // current page.
        nav->finishTransition();
    }
    // Goes through the button as a user would, so the checks made before sending are part of what
    // is tested.
    void save() { QTest::mouseClick(screen->updateButton(), Qt::LeftButton); }
};

// Writes a 700 by 500 PNG and returns its path. The size is neither square nor 256 by 256, so a
// test that finds 256 by 256 afterwards knows that the picture was prepared and not just copied.
QString picture(const QString& path)
{
    QImage image(QSize(700, 500), QImage::Format_RGB32);
    image.fill(QColor(0, 120, 200));
    image.save(path, "png");
    return path;
}

}  // namespace

// One local service lives for the whole class, while the store, settings, records, faults, request
// log and cached app data are set anew by init(). Tests may therefore run alone or in another
// order, provided that whatever they change is among the things init() restores.
class TestEditInventory : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;
    QTemporaryDir m_dir;

    service::Service& svc() { return m_service->service(); }
    // Reads the service's own record, past the client and its cache. A missing record comes back
    // as a null Json, which is how deletion() sees that the product is gone. Quantities are held
    // as text, so 7.5 is compared as "7.50".
    json::Json held(const QString& id)
    {
        const auto text = svc().db().records().get({kAccount, kBusiness, "inventory", id.toStdString()});
        return text ? json::Json::parse(*text) : json::Json();
    }
    // Body of the latest request on a route, or a null Json when none was logged since init()
    // cleared the log.
    json::Json lastBody(const char* route)
    {
        const auto sent = svc().log().last(route);
        return sent ? json::Json::parse(sent->body) : json::Json();
    }

private Q_SLOTS:
    // Runs once, before the first init(). The service has to be running before the account and its
    // business can be stored in it.
    void initTestCase()
    {
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Ravi", "secret-82");
        service::putBusiness(svc().db(), test::sampleShop(kAccount, kBusiness, "Milk Shop"));
    }
    void cleanupTestCase()
    {
        SharedPreferencesHelper::close();
        m_service.reset();
    }
    // Qt Test calls this before every test function and again before every data row, so a fault
    // set for one row of answers() does not reach the next. The store is opened before the setting
    // below is written, and the app data is reset before its fields are filled, since a later
    // reset would wipe them.
    void init()
    {
        QVERIFY(m_store.open());
        m_service->makeClientUseIt();
        // Picture addresses are built on this setting. Pointing it at the local service lets
        // pictureUploaded() fetch the picture back from the very address saved in the record.
        ProgramSettings::instance().setValue("service/image_store_url", m_service->baseUrl());
        svc().clearFaults();
        svc().log().clear();
        svc().db().execute("DELETE FROM records WHERE account = ?", {std::string(kAccount)});
        AppData& d = appData();
        d.reset();
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalClientId = kAccount;
        d.globalUserId = kAccount;
        d.globalBusinessId = kBusiness;
        // Tax kind and state kind decide which rates a save sends; with GST and SGST the 5 percent
        // of product() is split into halves of 2.5.
        d.globalTaxSystem = "GST";
        d.globalStateGst = "SGST";
        d.globalUserDeleteProduct = true;
        // The order matters to savedById(), which opens the first of these and then moves it to
        // the end. The ids are plain hexadecimal, as an id must be to name a picture file.
        const QList<InventoryListModel> list{product("aa01", "8900001", "MILK"), product("bb02", "8900002", "CURD"),
                                             product("cc03", "8900003", "GHEE")};
        json::Json records = json::Json::array();
        // The service starts with a few fields per product, as text, while the cache gets whole
        // models. The rest of a record reaches the service with a save.
        for (const InventoryListModel& p : list)
            records.push_back({{"product_id", p.productId.toStdString()}, {"barcode", p.barcode.toStdString()},
                               {"item", p.item.toStdString()}, {"item_qty", "5.00"}});
        // Service and cache begin with the same three products, so a later difference between them
        // comes from the test. The key field product_id is what held() looks a record up by.
        svc().db().records().seed(kAccount, kBusiness, "inventory", {"product_id"}, records);
        d.globalProducts.replaceAll(list);
    }
    // Runs after every test and row, before the next init() clears the log, so a request still
    // under way is not left to be counted in the following test.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Opened on the first row, the list reloaded in another order, then saved: the product
    // with that id changes, on the service and in the cache; the others stay.
    void savedById()
    {
        Screen s("aa01");
        QCOMPARE(s.screen->field(F::Item)->text(), QStringLiteral("MILK"));
        QCOMPARE(s.screen->field(F::ItemQty)->text(), QStringLiteral("5.000"));
        AppData& d = appData();
        // The product aa01 moves from the first place to the last and cc03 takes its old place. A
        // save that went by the place remembered at opening would overwrite GHEE, which the check
        // on cc03 below would show.
        d.globalProducts.replaceAll({product("cc03", "8900003", "GHEE"), product("bb02", "8900002", "CURD"),
                                     product("aa01", "8900001", "MILK")});
        s.screen->field(F::Barcode)->setText("8900009");
        s.screen->field(F::ItemQty)->setText("7.5");
        s.save();
        // The screen closes after the answer has arrived, so this waits; once it has closed, the
        // cache is already patched and the lines below can compare at once.
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        QVERIFY(!d.globalIsLoading);
        QCOMPARE(s.refreshed, 1);
        // The whole product is sent, not just the two fields typed: 30 named values and "extra"
        // make 31 keys, the same set that the form's test spells out in full.
        QCOMPARE(lastBody("nv-update-inventory").size(), size_t(31));
        QCOMPARE(held("aa01").value("barcode", ""), std::string("8900009"));
        QCOMPARE(held("aa01").value("item_qty", ""), std::string("7.50"));
        QCOMPARE(d.globalProducts.byProductId("aa01")->itemQty, 7.5);
        QCOMPARE(d.globalProducts.byProductId("cc03")->barcode, QStringLiteral("8900003"));
        // The changed barcode finds the product; the old one nothing.
        QCOMPARE(d.globalProducts.byBarcode("8900009")->productId, QStringLiteral("aa01"));
        QVERIFY(!d.globalProducts.byBarcode("8900001"));
    }

    // A save is barred when the basket holds a line with the same product id, since that line was
    // made from the values about to change. The bar falls before anything is sent, hence the count
    // of 0 requests.
    void basketRefusal()
    {
        BasketListModel line;
        line.productId = "bb02";
        line.item = "CURD";
        appData().globalBasket.append(line);
        Screen s("bb02");
        s.save();
        QTRY_VERIFY(test::notices(s.screen).contains("Please remove item CURD from Basket before editing."));
        QCOMPARE(svc().log().count("nv-update-inventory"), size_t(0));
        QVERIFY(s.nav->currentPage() == s.screen);
        // Another product's line is no bar.
        Screen other("cc03");
        // The basket still holds the line for bb02 here, so this save shows that the check
        // compares ids and does not merely ask whether the basket is empty. Deletion is stricter,
        // see deletionRefused().
        other.save();
        QTRY_VERIFY(other.nav->currentPage() != other.screen);
    }

    // The answer is either a raw body or one of the words "delay" and "500", which answers() turns
    // into faults. The service's own checks play no part: "exists" comes back although the test
    // changes a price and no barcode.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("shown");  // a notice, the alert's title and text, or "no connection"
        QTest::newRow("exists") << R"({"response":"exists","message":"Barcode 8900002 exists"})" << false
                                << "notice:Barcode 8900002 exists";
        // A partial save counts as saved: the screen closes and the cache takes the new price. No
        // text is expected, so the last column is empty and is not read.
        QTest::newRow("partial") << R"({"response":"partial","message":"Saved in part"})" << true << "";
        QTest::newRow("a refusal") << R"({"response":"failed","message":"Try later"})" << false << "alert:failed|Try later";
        QTest::newRow("time-out") << "delay" << false << "no connection";
        QTest::newRow("status 500") << "500" << false << "no connection";
    }
    // Types a price of 25 over 20, saves, and then follows one of two paths. If the answer closes
    // the screen, the cache holds 25; otherwise the cache keeps 20, the typed text stays in its
    // field, and the message matching the kind of answer is looked for.
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(QString, shown);
        // Held outside the branch so that the shortened waits last until the row ends, including
        // the retry, and are given back on every return.
        std::optional<test::ShortServiceWaits> shortWaits;
        if (answer == "delay") {
            shortWaits.emplace();
            // The delay of 20 seconds is longer than the 10 seconds allowed below, so the row
            // passes only if the client gives up by itself.
            svc().faults().set("nv-update-inventory", Fault::delayed(std::chrono::milliseconds(20000)));
        } else if (answer == "500")
            svc().faults().set("nv-update-inventory", Fault::answering(500));
        else
            svc().faults().set("nv-update-inventory", Fault::rawBody(answer.toStdString()));
        Screen s("aa01");
        s.screen->field(F::UnitPrice)->setText("25");
        s.save();
        // Checked straight after the click without waiting: the flag must be up before control
        // returns to the event loop. While it is up, going back is refused, so the screen cannot
        // vanish under its own request.
        QVERIFY(appData().globalIsLoading);
        QVERIFY(!s.nav->maybePop());
        QTRY_VERIFY_WITH_TIMEOUT(!appData().globalIsLoading, 10000);
        // One request and no more: a failure is not repeated by itself, but waits for the user to
        // press the dialog's button.
        QCOMPARE(svc().log().count("nv-update-inventory"), size_t(1));
        const double price = appData().globalProducts.byProductId("aa01")->unitPrice;
        if (closes) {
            QTRY_VERIFY(s.nav->currentPage() != s.screen);
            QCOMPARE(price, 25.0);
            QCOMPARE(s.refreshed, 1);
            return;
        }
        QCOMPARE(price, 20.0);
        QCOMPARE(s.refreshed, 0);
        QVERIFY(s.nav->currentPage() == s.screen);
        QCOMPARE(s.screen->field(F::UnitPrice)->text(), QStringLiteral("25"));
        if (shown.startsWith("notice:")) {
            QTRY_VERIFY(test::notices(s.screen).contains(shown.mid(7)));
            QVERIFY(!topPanel<DialogPanel>(s.screen));
        } else if (shown.startsWith("alert:")) {
            QTRY_VERIFY(topPanel<DialogPanel>(s.screen));
            auto* alert = topPanel<DialogPanel>(s.screen);
            QCOMPARE(alert->objectName(), QStringLiteral("AlertDialog"));
            // For "alert:failed|Try later" the first six characters are dropped and the part
            // before the bar, "failed", is the title. The response word is thus shown as the title
            // and the message, "Try later", as the text.
            QCOMPARE(alert->titleLabel()->text(), shown.mid(6).section('|', 0, 0));
            QCOMPARE(alert->messageLabel()->text(), shown.section('|', 1));
        } else {
            QTRY_VERIFY(topPanel<NetworkDialog>(s.screen));
            // Retry sends again without a new check.
            svc().clearFaults();
            // With the fault gone the second request succeeds. It carries the price typed before
            // the failure, so the cache ends at 25.
            topPanel<NetworkDialog>(s.screen)->actionButton()->click();
            QTRY_VERIFY(s.nav->currentPage() != s.screen);
            QCOMPARE(svc().log().count("nv-update-inventory"), size_t(2));
            QCOMPARE(appData().globalProducts.byProductId("aa01")->unitPrice, 25.0);
        }
    }

    // A picture picked here goes as <productId>-<imageId>.webp: its address in the record, its
    // name alone in the upload; a second pick takes a new name and removes the first file.
    void pictureUploaded()
    {
        // Picks one file twice, saves, and follows the picture from the form to the record, the
        // cache and the service.
        Screen s("bb02");
        const QString picked = picture(m_dir.filePath("wide.png"));
        test::waitFor(s.screen->pickImageFile(picked));
        const QString first = s.screen->form().imagePath;
        QVERIFY(QFile::exists(first));
        test::waitFor(s.screen->pickImageFile(picked));
        const QString name = s.screen->form().imageFileName;
        QCOMPARE(name, "bb02-" + s.screen->form().imageId + ".webp");
        QVERIFY(!QFile::exists(first));
        QCOMPARE(s.screen->form().imagePath, ItemImage::folder(ProgramSettings::instance().supportFolder()) + "/" + name);
        QCOMPARE(QImage(s.screen->form().imagePath).size(), QSize(256, 256));
        QFile file(s.screen->form().imagePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read before the save, so the bytes fetched from the service can be compared with exactly
        // what was prepared.
        const QByteArray prepared = file.readAll();
        s.save();
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        const QString address = m_service->baseUrl() + "product_images/" + kAccount + "/" + kBusiness + "/" + name;
        QCOMPARE(QString::fromStdString(lastBody("nv-update-inventory").value("product_image", "")), address);
        QCOMPARE(appData().globalProducts.byProductId("bb02")->productImage, address);
        const auto upload = svc().log().last("nv-add-product-image");
        QVERIFY(upload);
        // The base is cut off because the client is given the path alone; the remainder starts at
        // "product_images/".
        const auto fetched = test::waitFor(CallApi().getData(address.mid(m_service->baseUrl().size())));
        QVERIFY(fetched && fetched->status == 200);
        QCOMPARE(fetched->body, prepared);
        QVERIFY(!test::notices(s.nav).contains("NO INTERNET CONNECTION: UNABLE TO UPLOAD THE IMAGE"));
    }

    // The product is saved even though its picture could not be uploaded: the screen still closes,
    // and the user learns of the failure from a notice that carries the status and the service's
    // message.
    void failedUploadIsTold()
    {
        svc().faults().set("nv-add-product-image", Fault::answering(500));
        Screen s("bb02");
        test::waitFor(s.screen->pickImageFile(picture(m_dir.filePath("wide2.png"))));
        // Made before the save so that a notice shown while the screen is closing is caught.
        test::NoticeLog shown;
        s.save();
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        QVERIFY(shown.contains("UNABLE TO UPLOAD THE IMAGE: The service answered with status 500: A fault set for this "
                               "route answered in its place"));
        QVERIFY(!appData().globalIsLoading);
    }

    // A product id from the service that is not plain hexadecimal names no file.
    void unsafeIdNamesNoFile()
    {
        InventoryListModel odd = product("../x", "8900010", "ODD");
        appData().globalProducts.append(odd);
        Screen s("../x");
        const QString support = ProgramSettings::instance().supportFolder();
        // The folder has to exist before it is listed, or its creation during the pick could pass
        // for a change.
        QDir().mkpath(support);
        const QStringList before = QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        test::waitFor(s.screen->pickImageFile(picture(m_dir.filePath("odd.png"))));
        QVERIFY(s.screen->form().imageFile.isEmpty());
        QVERIFY(!test::notices(s.screen).isEmpty());
        // With this id the path product_images/../x-<imageId>.webp would lead out of the picture
        // folder into the support folder itself, so that is where a stray file would show up in
        // the listing.
        QCOMPARE(QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!QFile::exists(ItemImage::folder(support) + "/../x-" + s.screen->form().imageId + ".webp"));
    }

    void deletion()
    {
        AppData& d = appData();
        // Puts the slot of cc03 into the stock list, so the deletion must also bring that list
        // back in step with the catalog.
        d.globalProducts.setStockList({d.globalProducts.slotOfProductId("cc03")});
        Screen s("cc03");
        QVERIFY(s.screen->menuButton());
        auto* action = s.screen->menuButton()->menu()->findChild<QAction*>("deleteProduct");
        QVERIFY(action);
        // The action only asks; nothing is deleted until the last button of the dialog is clicked.
        action->trigger();
        QTRY_VERIFY(topPanel<DialogPanel>(s.screen));
        auto* confirm = topPanel<DialogPanel>(s.screen);
        QCOMPARE(confirm->messageLabel()->text(), QStringLiteral("Are you sure you want to delete the product GHEE?"));
        test::NoticeLog shown;
        confirm->buttons().last()->click();  // YES
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        QVERIFY(held("cc03").is_null());
        QVERIFY(!d.globalProducts.byProductId("cc03"));
        QVERIFY(d.globalProducts.stockList().followsCatalog());
        QCOMPARE(d.globalProducts.size(), 2);
        QCOMPARE(s.refreshed, 1);
        QVERIFY(shown.contains("PRODUCT DELETED SUCCESSFULLY"));
        // Everything up to the first comma is cut away, which is the access string at the head of
        // the body. The rest is compared as text, so the order of the keys counts too.
        QCOMPARE(QString::fromStdString(json::dump(lastBody("nv-delete-product"))).section(',', 1),
                 QStringLiteral("\"user_id\":\"%1\",\"business_id\":\"%2\",\"product_id\":\"cc03\",\"barcode\":\"8900003\","
                                "\"item\":\"GHEE\"}").arg(kAccount, kBusiness));
    }

    void deletionRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("basket holds a line") << "basket";
        QTest::newRow("refused") << "refused";
        QTest::newRow("no connection") << "500";
    }
    // Calls the deletion directly, past the menu and the question, and waits until it is done. In
    // every case the product stays cached, the screen stays open and the loading flag is down
    // again.
    void deletionRefused()
    {
        QFETCH(QString, how);
        // An empty line without a product id is enough: deletion asks for an empty basket,
        // whichever product the lines belong to.
        if (how == "basket")
            appData().globalBasket.append(BasketListModel());
        else if (how == "refused")
            svc().faults().set("nv-delete-product", Fault::rawBody(R"({"response":"failed","message":"Sold today"})"));
        else
            svc().faults().set("nv-delete-product", Fault::answering(500));
        Screen s("aa01");
        test::waitFor(s.screen->_postDeleteItem());
        QVERIFY(!s.screen->isLoading);
        QVERIFY(s.nav->currentPage() == s.screen);
        QVERIFY(appData().globalProducts.byProductId("aa01"));
        if (how == "basket") {
            QVERIFY(test::notices(s.screen).contains("Please clear item(s) from Basket."));
            QCOMPARE(svc().log().count("nv-delete-product"), size_t(0));
        } else if (how == "refused") {
            QTRY_VERIFY(topPanel<DialogPanel>(s.screen));
            QCOMPARE(topPanel<DialogPanel>(s.screen)->messageLabel()->text(), QStringLiteral("Sold today"));
        } else {
            QTRY_VERIFY(topPanel<NetworkDialog>(s.screen));
            // The back key closes this screen's copy of the dialog, and only the dialog.
            s.nav->maybePop();
            QTRY_VERIFY(!topPanel<NetworkDialog>(s.screen));
            QVERIFY(s.nav->currentPage() == s.screen);
        }
    }
};

QTEST_MAIN(TestEditInventory)
#include "test_edit_inventory.moc"
