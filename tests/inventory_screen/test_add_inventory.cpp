// The add-product screen against the local service: saved online with or without a picture,
// refused as existing, queued when the service cannot take it, and the picture buttons.
#include "inventory_screen/add_inventory.h"
#include "inventory_screen/add_category.h"

#include "business_screen/sample_shop.h"
#include "inventory_screen/core/item_image.h"
#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/product_category_model.h"
#include "models/basket_list_model.h"
#include "models/product_catalog.h"
#include "pos/core/basket.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/form_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/disk_faults.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/service_waits.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "sync/core/offline_sync.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;
using F = ItemField;

namespace {

const char* const kAccount = "9000000081";
const char* const kBusiness = "b-items";

// Holds the screen under test in a navigator, above a plain page, so that closing it leaves a page
// to return to. The transition is finished at once, so a test starts with the screen settled.
struct Screen : test::StackWindow {
    // The screen can close during a test; the QPointer then turns null if the screen is deleted,
    // where a plain pointer would dangle.
    QPointer<AddInventory> screen;
    // Counts the calls of the screen's refresh callback: 1 after a product is saved or queued, 0
    // when nothing could be kept.
    int refreshed = 0;
    explicit Screen(const QString& barcode = {})
    {
        nav->push(new Page);
        screen = new AddInventory(barcode, [this] { ++refreshed; });
        nav->push(EnterExitRoute(screen.data()));
        nav->finishTransition();
    }
    void type(ItemField f, const QString& text) { screen->field(f)->setText(text); }
    // Enters a form that passes the screen's checks, given a good barcode. Some values change on
    // the way to the service or the list: "Green Tea" is listed as "GREEN TEA", and the price "20"
    // is stored as "20.00".
    void fill(const QString& barcode)
    {
        type(F::Barcode, barcode);
        type(F::Item, "Green Tea");
        type(F::ItemQty, "5");
        type(F::UnitCost, "10");
        type(F::UnitPrice, "20");
        type(F::GstRate, "5");
        type(F::HsnCode, "0902");
        type(F::RackCode, "R1");
    }
    void add() { QTest::mouseClick(screen->addItemButton(), Qt::LeftButton); }
};

// Sends a left-button drag across a field, sideways by `dx`.
void drag(QWidget* w, int dx)
{
    const QPoint from(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    // Four even steps instead of one jump: for `dx` 80 the moves lie 20, 40, 60 and 80 to the
    // right of the start. A negative `dx` goes left the same way.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + QPoint(dx * step / 4, 1);
        // A move changes no button, so the button is NoButton while the held set still has the
        // left one. Without the held button it would read as hovering and not as a drag.
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
    }
    const QPoint to = from + QPoint(dx, 1);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
}

// Writes a plain PNG of one colour and returns its path, so the call can stand inside
// pickImageFile. Tests use different colours where they need files whose bytes differ.
QString picture(const QString& path, QColor colour)
{
    QImage image(QSize(400, 300), QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "png");
    return path;
}

// Gives an empty array when the file cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// One local service runs for the whole class, while `init` gives each test, and each data row, a
// fresh store, an empty service log, no faults, no records of the account and newly set app data.
// Tests can therefore count requests and records from zero.
class TestAddInventory : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;
    QTemporaryDir m_dir;

    service::Service& svc() { return m_service->service(); }
    // Looks up one key, so the result is 0 or 1 and cannot show a duplicate stored under another
    // id. A test that cares about duplicates also counts the records of the whole business.
    size_t storedProducts(const std::string& id)
    {
        return svc().db().records().get({kAccount, kBusiness, "inventory", id}) ? 1 : 0;
    }
    // A product the service does not have comes back as a null value, so the caller's comparison
    // fails instead of the parse.
    json::Json storedProduct(const std::string& id)
    {
        const auto text = svc().db().records().get({kAccount, kBusiness, "inventory", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::DiskFaults::install();
        m_service = test::startLocalService();
        svc().db().putAccount(kAccount, "Mira", "secret-81");
        service::putBusiness(svc().db(), test::sampleShop(kAccount, kBusiness, "Tea Shop"));
    }
    void cleanupTestCase()
    {
        SharedPreferencesHelper::close();
        m_service.reset();
    }
    // Runs before each test and each data row. The store is opened first, then the client and the
    // image store are both pointed at the local service, so pictures are uploaded to and fetched
    // from the same place.
    void init()
    {
        QVERIFY(m_store.open());
        m_service->makeClientUseIt();
        ProgramSettings::instance().setValue("service/image_store_url", m_service->baseUrl());
        svc().clearFaults();
        svc().log().clear();
        // Removes what earlier tests stored, since later checks expect exactly one record for the
        // business.
        svc().db().execute("DELETE FROM records WHERE account = ?", {std::string(kAccount)});
        AppData& d = appData();
        // The reset comes before the assignments below, which it would otherwise wipe.
        d.reset();
        // The service's own access string; a request with another one is answered with 401, as the
        // image test shows.
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalClientId = kAccount;
        d.globalUserId = kAccount;
        d.globalBusinessId = kBusiness;
        // Under this tax system the form shows the GST rate and hides the VAT field, which the
        // Enter chain in `shortcuts` relies on.
        d.globalTaxSystem = "GST";
        d.globalStateGst = "SGST";
    }
    // A service that does not settle fails the test that has just run, before the next `init`
    // clears its log and faults.
    void cleanup() { QVERIFY(m_service->settle()); }

    // Saved online: listed at the head, the service holds the keys as sent, the form cleared
    // for the next product but for what products share.
    void savedOnline()
    {
        Screen s("8901234567890");
        QCOMPARE(s.screen->field(F::Barcode)->text(), QStringLiteral("8901234567890"));
        s.fill("8901234567890");
        // Read before the save, because a successful save gives the form a new id for the next
        // product.
        const QString firstId = s.screen->form().productId;
        s.add();
        // The save runs on after the click; the list, the log and the form can be checked once the
        // loading flag has dropped.
        QTRY_VERIFY(!appData().globalIsLoading);
        QCOMPARE(appData().globalProducts.inventoryList().at(0).productId, firstId);
        QCOMPARE(appData().globalProducts.inventoryList().at(0).item, QStringLiteral("GREEN TEA"));
        QCOMPARE(s.refreshed, 1);
        const auto sent = svc().log().last("nv-add-inventory");
        QVERIFY(sent);
        const json::Json body = json::Json::parse(sent->body);
        // Pins the number of keys in the request, so a key added or lost shows up here even if no
        // other check names it.
        QCOMPARE(body.size(), size_t(31));
        // Checks the order of the keys in the raw text: split at commas and counted from 0, piece
        // 3 is the fourth, so `product_id` must be the fourth key. The values ahead of it must
        // hold no comma.
        QCOMPARE(
            QString::fromStdString(sent->body).section(',', 3, 3),
            QStringLiteral("\"product_id\":\"%1\"").arg(firstId));
        const json::Json stored = storedProduct(firstId.toStdString());
        // Comparing the dumped text, quotes included, proves that the barcode is stored as a
        // string and not as a number. The price is checked the same way on the next line.
        QCOMPARE(QString::fromStdString(stored["barcode"].dump()), QStringLiteral("\"8901234567890\""));
        QCOMPARE(QString::fromStdString(stored["unit_price"].dump()), QStringLiteral("\"20.00\""));
        QVERIFY(!stored.contains("auth"));
        // The answer shows at the foot; the screen stays for the next product.
        QVERIFY(s.screen->resultBar()->isVisible());
        QCOMPARE(s.screen->resultText()->text(), QStringLiteral("Product added successfully"));
        QVERIFY(s.nav->currentPage() == s.screen);
        QVERIFY(s.screen->form().productId != firstId);
        QCOMPARE(s.screen->field(F::Barcode)->text(), QString());
        QCOMPARE(s.screen->field(F::HsnCode)->text(), QStringLiteral("0902"));
        QCOMPARE(s.screen->field(F::RackCode)->text(), QStringLiteral("R1"));
        // The same barcode again is refused here, in any case, before any request.
        s.fill("8901234567890");
        s.add();
        QTRY_VERIFY(test::notices(s.screen).contains("ITEM BARCODE ALREADY EXISTS"));
        QCOMPARE(svc().log().count("nv-add-inventory"), size_t(1));
    }

    // An EAN-13 code typed key by key is kept whole, so the product is found by its scan and
    // goes into the counter's basket.
    void eanTypedIsKeptAndScanned()
    {
        Screen s;
        s.fill(QString());
        // Sends one key event per character, where `fill` sets the whole text at once; this way
        // the field's handling of typed input sees each of the 13 digits.
        QTest::keyClicks(s.screen->field(F::Barcode), QStringLiteral("8901234000007"));
        QCOMPARE(s.screen->field(F::Barcode)->text(), QStringLiteral("8901234000007"));
        const QString id = s.screen->form().productId;
        s.add();
        QTRY_VERIFY(!appData().globalIsLoading);
        QCOMPARE(
            QString::fromStdString(storedProduct(id.toStdString())["barcode"].dump()),
            QStringLiteral("\"8901234000007\""));
        AppData& d = appData();
        // The lookup takes the whole code, so a barcode cut short while typing would give null
        // here.
        const InventoryListModel* scanned = d.globalProducts.byBarcode(QStringLiteral("8901234000007"));
        QVERIFY(scanned);
        QCOMPARE(scanned->productId, id);
        Basket basket(d);
        QVERIFY(basket.addScanned(*scanned) >= 0);
        QCOMPARE(d.globalBasket.size(), 1);
        QCOMPARE(d.globalBasket[0].barcode, QStringLiteral("8901234000007"));
        QCOMPARE(d.globalBasket[0].unitPrice, 20.0);
    }

    // A picture goes up after the product; the image store gives back the prepared file.
    void savedWithPicture()
    {
        Screen s;
        s.fill("TEA-0001");
        const QString picked = picture(m_dir.filePath("tea.png"), QColor(0, 150, 80));
        // Kept to show later that preparing and uploading the picture left the user's own file as
        // it was.
        const QByteArray pickedBefore = bytesOf(picked);
        // Picking finishes later than the call, and `imagePath` is read only after this wait.
        test::waitFor(s.screen->pickImageFile(picked));
        const QString prepared = s.screen->form().imagePath;
        const QString id = s.screen->form().productId;
        // The prepared copy is named after the product id, so the next product, with its new id,
        // gets a file of its own.
        QCOMPARE(prepared, ItemImage::pathFor(ProgramSettings::instance().supportFolder(), id));
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("image"));
        s.add();
        // Waits for the image request first and for the loading flag after it, because the picture
        // goes up once the product has been saved.
        QTRY_VERIFY(svc().log().count("nv-add-product-image") == 1);
        QTRY_VERIFY(!appData().globalIsLoading);
        QVERIFY(!test::notices(s.screen).contains("NO INTERNET CONNECTION: UNABLE TO UPLOAD THE IMAGE"));
        QCOMPARE(bytesOf(picked), pickedBefore);
        const QString address = appData().globalProducts.inventoryList().at(0).productImage;
        QCOMPARE(address, m_service->baseUrl() + "product_images/" + kAccount + "/" + kBusiness + "/" + id + ".webp");
        // Cutting off the base address leaves the path that getData takes, for example
        // product_images/, then account, business and file name.
        const auto fetched = test::waitFor(CallApi().getData(address.mid(m_service->baseUrl().size())));
        QVERIFY(fetched);
        QCOMPARE(fetched->status, 200);
        QCOMPARE(fetched->body, bytesOf(prepared));
        // The form lost its picture and got a new id.
        QVERIFY(s.screen->form().imageFile.isEmpty());
        QVERIFY(s.screen->form().productId != id);

        // The previous image comes back as this product's own copy; a new pick leaves the
        // previous product's file alone.
        s.screen->restorePreviousImage();
        const QString own = ItemImage::pathFor(ProgramSettings::instance().supportFolder(), s.screen->form().productId);
        QCOMPARE(s.screen->form().imageFile, own);
        QCOMPARE(s.screen->form().imagePath, own);
        QCOMPARE(bytesOf(own), bytesOf(prepared));
        test::waitFor(s.screen->pickImageFile(picture(m_dir.filePath("red.png"), Qt::red)));
        QVERIFY(QFile::exists(prepared));
        QCOMPARE(s.screen->form().imageFile, own);
        // The new pick wrote over this product's copy, while the previous product's file is still
        // there with other bytes.
        QVERIFY(bytesOf(own) != bytesOf(prepared));
    }

    // "exists" keeps everything; ADD ITEM twice during a save posts once; no back key meanwhile.
    void existsKeepsTheForm()
    {
        json::Json held;
        held["barcode"] = "ABCD1234";
        // Put straight into the service and not into the app's list, so the screen's own duplicate
        // check finds nothing and the request goes out. The cases differ, ABCD1234 here and
        // abcd1234 in the form, so the service has to compare without regard to case.
        svc().db().records().put({kAccount, kBusiness, "inventory", "held"}, held);
        // The delay keeps the save open long enough for the second click and the back key to fall
        // inside it.
        svc().faults().set("nv-add-inventory", Fault::delayed(std::chrono::milliseconds(600)));
        Screen s;
        s.fill("abcd1234");
        const QString id = s.screen->form().productId;
        s.add();
        QVERIFY(s.screen->isLoading && appData().globalIsLoading);
        QVERIFY(s.screen->progressBar()->isVisibleTo(s.screen));
        s.add();
        QVERIFY(!s.nav->maybePop());
        QTRY_VERIFY(!appData().globalIsLoading);
        QCOMPARE(svc().log().count("nv-add-inventory"), size_t(1));
        QVERIFY(s.screen->resultBar()->isVisible());
        QVERIFY(s.screen->resultText()->text().contains("exists"));
        QCOMPARE(s.screen->form().productId, id);
        // No colour was picked in this test, yet the form now holds one: 0xFF03A9F4 written as a
        // decimal number, which is 4278430196.
        QCOMPARE(s.screen->form().productImage, QStringLiteral("4278430196"));
        QCOMPARE(s.screen->field(F::Barcode)->text(), QStringLiteral("abcd1234"));
        QVERIFY(appData().globalProducts.isEmpty());
        // A missing key would read "absent" and fail, so the outbox must be there and be empty:
        // the refused product is not left waiting in it.
        QCOMPARE(localStorage().getString("inventory_outbox").value_or("absent"), QString());
    }

    // Whatever keeps the service from answering "success" or "exists": queued, listed, closed;
    // on the service once after the upload.
    void queuedWhenNotSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("service stopped") << "stopped";
        QTest::newRow("stored, answer lost") << "lost";
        QTest::newRow("status 500") << "500";
        QTest::newRow("another answer") << "other";
    }
    void queuedWhenNotSaved()
    {
        QFETCH(QString, how);
        // The service itself keeps running; the client's address alone is changed, so pointing the
        // client back is enough to have the service again later in the test.
        if (how == "stopped")
            ProgramSettings::instance().setValue("service/base_url", "https://127.0.0.1:9/");
        else if (how == "lost")
            svc().faults().set("nv-add-inventory", Fault::answerLost());
        else if (how == "500")
            svc().faults().set("nv-add-inventory", Fault::answering(500));
        else
            svc().faults().set("nv-add-inventory", Fault::rawBody("{\"response\":\"failed\",\"message\":\"No\"}"));
        Screen s;
        s.fill("GT-0002");
        const QString id = s.screen->form().productId;
        // Set up before the click, because the screen closes in this test and its notices could
        // not be read from it afterwards.
        test::NoticeLog shown;
        s.add();
        // The change of page marks the end of the attempt; the checks below need the product
        // already queued and listed.
        QTRY_VERIFY(s.nav->currentPage() != s.screen);
        // An answer of another status came: said as it was, not as no network.
        QVERIFY(shown.contains(
            how == "500" ? "ITEM HAS SAVED LOCALLY: The service answered with status 500: A fault set for this "
                           "route answered in its place"
                         : "NO NETWORK: ITEM HAS SAVED LOCALLY"));
        AppData& d = appData();
        QVERIFY(d.globalHasNewOfflineInventory);
        QVERIFY(!d.globalIsLoading);
        QCOMPARE(s.refreshed, 1);
        // At the head of the list: the counter sells it at once.
        QCOMPARE(d.globalProducts.inventoryList().at(0).productId, id);
        QCOMPARE(d.globalProducts.byBarcode("GT-0002")->unitPrice, 20.0);
        Basket basket(d);
        QVERIFY(basket.addProductId(id) >= 0);
        QCOMPARE(d.globalBasket.size(), 1);
        QCOMPARE(d.globalBasket[0].barcode, QStringLiteral("GT-0002"));
        QList<OfflineNewInventoryList> queued;
        // Reads the queue back from local storage and not from the app data, so the product is
        // shown to be kept there and not just listed.
        QVERIFY(models::tryReadList(localStorage().getString("new_offline_inventory").value_or(QString()), queued));
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].productId, id);
        QCOMPARE(localStorage().getString("inventory_outbox").value_or("absent"), QString());

        // The service is back: the upload brings it there once.
        m_service->makeClientUseIt();
        svc().clearFaults();
        // The client's address and the faults are put right before this upload, or it would meet
        // the same failure as the first try.
        const OfflineSync::Result result = test::waitFor(OfflineSync().updateNewOfflineInventory());
        QVERIFY(result.done);
        QCOMPARE(storedProducts(id.toStdString()), size_t(1));
        // Matters most for the lost answer: the service stored the product on the first try and
        // the upload sends it again, so one record shows that the second sending made no
        // duplicate.
        QCOMPARE(svc().db().records().count(kAccount, kBusiness, "inventory"), size_t(1));
        QCOMPARE(
            QString::fromStdString(storedProduct(id.toStdString())["unit_price"].dump()), QStringLiteral("\"20.00\""));
    }

    // The disk is full: the product is not saved and the notice says why, the product is not
    // listed, the form stays filled.
    void fullDiskKeepsTheForm()
    {
        // Two failures are needed here: the 500 sends the product to the local queue, and the full
        // disk then stops the queue from being written.
        svc().faults().set("nv-add-inventory", Fault::answering(500));
        test::DiskFaults::fillDisk(QFileInfo(SharedPreferencesHelper::defaultFilePath()).absolutePath());
        // QVERIFY and QCOMPARE return from the function on failure, so the guard is what frees the
        // disk for the tests that follow.
        const auto room = qScopeGuard([] { test::DiskFaults::clear(); });
        Screen s;
        s.fill("GT-0003");
        s.add();
        QTRY_VERIFY(test::notices(s.screen).contains(
            "ITEM NOT SAVED: the disk is full; free some space on the disk and try again"));
        QVERIFY(!test::notices(s.screen).contains("NO NETWORK: ITEM HAS SAVED LOCALLY"));
        QVERIFY(s.nav->currentPage() == s.screen);
        QCOMPARE(s.screen->field(F::Barcode)->text(), QStringLiteral("GT-0003"));
        QVERIFY(appData().globalProducts.isEmpty());
        QVERIFY(!appData().globalHasNewOfflineInventory);
        // The key itself must be absent: the failed write left no empty or partial queue behind.
        QVERIFY(!localStorage().containsKey("new_offline_inventory"));
        QCOMPARE(s.refreshed, 0);
    }

    // An image upload that fails in any way: warning, the product kept, the screen usable.
    void imageUploadFails_data()
    {
        QTest::addColumn<int>("status");  // 0: no answer within the client's time-out
        QTest::newRow("time-out") << 0;
        QTest::newRow("status 500") << 500;
        QTest::newRow("status 400") << 400;
    }
    void imageUploadFails()
    {
        QFETCH(int, status);
        // Made just for the time-out row. As an optional outside the `if`, it keeps the short
        // waits until the test ends; declared inside, they would be gone before the click.
        std::optional<test::ShortServiceWaits> shortWaits;
        if (!status)
            shortWaits.emplace();
        svc().faults().set(
            "nv-add-product-image",
            status ? Fault::answering(status) : Fault::delayed(std::chrono::milliseconds(20000)));
        Screen s;
        s.fill("GT-0004");
        test::waitFor(s.screen->pickImageFile(picture(m_dir.filePath("blue.png"), Qt::blue)));
        const QString id = s.screen->form().productId;
        s.add();
        // An answer of another status is said as it came, not as no connection.
        const QString said = status ? QStringLiteral("UNABLE TO UPLOAD THE IMAGE: The service answered with status %1: "
                                                     "A fault set for this route answered in its place")
                                          .arg(status)
                                    : QStringLiteral("NO INTERNET CONNECTION: UNABLE TO UPLOAD THE IMAGE");
        // The wait of 10 seconds is shorter than the 20 seconds the answer is held back, so the
        // time-out row passes only if the client gives up by itself.
        QTRY_VERIFY_WITH_TIMEOUT(test::notices(s.screen).contains(said), 10000);
        QVERIFY(!appData().globalIsLoading && !s.screen->isLoading);
        QVERIFY(s.screen->form().productId != id);
        QCOMPARE(s.screen->field(F::Barcode)->text(), QString());
        // The failed picture does not undo the product: it is on the service and at the head of
        // the list under its old id.
        QCOMPARE(storedProducts(id.toStdString()), size_t(1));
        QCOMPARE(appData().globalProducts.inventoryList().at(0).productId, id);
        // The back key works again, unlike during a save.
        QVERIFY(s.nav->maybePop());
        svc().clearFaults();
    }

    // The image upload: kept per account, business and file name; other names are refused.
    void imageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("<hex>.webp") << "0a1b2c.webp" << 200;
        QTest::newRow("<hex>-<hex>.webp") << "0a1b-2c3d.webp" << 200;
        QTest::newRow("not hex") << "p1.webp" << 400;
        QTest::newRow("a path") << "../0a1b.webp" << 400;
        QTest::newRow("another kind") << "0a1b.png" << 400;
    }
    void imageNames()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        const AppData& d = appData();
        // A picture of 2 by 2 dots, as the WebP encoder writes it.
        const QByteArray webp =
            QByteArray::fromHex("524946461c000000574542505650384c0f0000002f014000000710fd8ffe0722a2ff0100");
        // The product id and the barcode are the same in each row; what varies is the name, sent
        // both as `image_url` and as the file name of the image part. `auth` stands first, and the
        // stranger's list below relies on that place.
        const QList<CallApi::FormPart> parts{
            {"auth", d.globalAuth.toUtf8(), {}},
            {"client_id", kAccount, {}},
            {"business_id", kBusiness, {}},
            {"product_id", "0a1b", {}},
            {"image_url", name.toUtf8(), {}},
            {"barcode", "1234", {}},
            {"image", webp, name}};
        const auto answer = test::waitFor(CallApi().postForm("nv-add-product-image", parts));
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        const auto fetched =
            test::waitFor(CallApi().getData(QStringLiteral("product_images/%1/%2/%3").arg(kAccount, kBusiness, name)));
        QVERIFY(fetched);
        // A refused name must also leave nothing to fetch, so each 400 above is matched by a 404
        // here.
        QCOMPARE(fetched->status, status == 200 ? 200 : 404);
        if (status == 200)
            QCOMPARE(fetched->body, webp);
        // The access string is not in the log.
        QCOMPARE(QString::fromStdString(svc().log().last("nv-add-product-image")->body).contains(d.globalAuth), false);
        // Another account's access string is refused.
        QList<CallApi::FormPart> stranger = parts;
        stranger[0].value = "not-the-access";
        const auto refused = test::waitFor(CallApi().postForm("nv-add-product-image", stranger));
        QVERIFY(refused);
        QCOMPARE(refused->status, 401);
    }

    // Drags recall and clear; a click places the cursor only; the W. General tap fills it.
    void shortcuts()
    {
        InventoryListModel last;
        last.productId = "last";
        // The leading zeros matter: the recalled code is the last number plus one, so "0099"
        // becomes 99 + 1 and the field shows "100".
        last.barcode = "0099";
        appData().globalProducts.replaceAll({last});
        appData().globalLastProductUnitPrice = "35.00";
        Screen s;
        TextField* barcode = s.screen->field(F::Barcode);
        barcode->setText("77");
        QTest::mouseClick(barcode, Qt::LeftButton);
        // The click must leave the typed text alone, so that placing the cursor is not taken for a
        // drag.
        QCOMPARE(barcode->text(), QStringLiteral("77"));
        drag(barcode, 80);
        QCOMPARE(barcode->text(), QStringLiteral("100"));
        // The same distance to the left empties the field instead of recalling.
        drag(barcode, -80);
        QCOMPARE(barcode->text(), QString());
        drag(s.screen->field(F::UnitPrice), 80);
        QCOMPARE(s.screen->field(F::UnitPrice)->text(), QStringLiteral("35.00"));
        s.type(F::LoyaltyPoints, "4");
        drag(s.screen->field(F::LoyaltyPoints), 80);
        // On this field a drag to the right clears the text, where on the barcode and the price it
        // recalls a value.
        QCOMPARE(s.screen->field(F::LoyaltyPoints)->text(), QString());
        QTest::mouseClick(s.screen->field(F::WholesalePrice), Qt::LeftButton);
        // The unit price field and the last product's price both hold 35.00 at this point.
        QCOMPARE(s.screen->field(F::WholesalePrice)->text(), QStringLiteral("35.00"));
        // Enter goes on along the chain; under GST the VAT field is not there.
        QApplication::setActiveWindow(&s.root);
        // A widget has keyboard focus only in the active window, so the hasFocus checks below need
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&s.root));
        s.screen->field(F::UnitPrice)->setFocus();
        QTest::keyClick(s.screen->field(F::UnitPrice), Qt::Key_Return);
        QTRY_VERIFY(s.screen->field(F::GstRate)->hasFocus());
        s.screen->field(F::StockLevel)->setFocus();
        QTest::keyClick(s.screen->field(F::StockLevel), Qt::Key_Return);
        // The stock level ends the chain: after Enter the focus is either nowhere or outside this
        // screen.
        QTRY_VERIFY(!QApplication::focusWidget() || !s.screen->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(!s.screen->formField(F::VatRate)->isVisibleTo(s.screen));
        // The checks show under their fields; nothing is sent.
        s.type(F::Barcode, "123");
        s.add();
        // "123" has three digits, one fewer than the field asks for, so the click stops at the
        // check and the request count below stays 0.
        QCOMPARE(
            s.screen->formField(F::Barcode)->errorLabel()->text(), QStringLiteral("Please enter at least 4 digits"));
        QCOMPARE(svc().log().count("nv-add-inventory"), size_t(0));
    }

    // Tab goes down the form as it is laid out: the category row before the barcode.
    void tabFollowsTheLayout()
    {
        Screen s;
        QApplication::setActiveWindow(&s.root);
        QVERIFY(QTest::qWaitForWindowActive(&s.root));
        // The walk starts at the colour button, the stop just ahead of the category field.
        s.screen->pictureButton(AddInventory::SelectColor)->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> order{
            s.screen->field(F::Category),
            s.screen->addCategoryButton(),
            s.screen->field(F::Barcode),
            s.screen->field(F::Item)};
        for (QWidget* next : order) {
            // The key goes to whichever widget has the focus, so each step starts where the one
            // before it ended and a wrong stop fails at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        s.screen->field(F::StockLevel)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), s.screen->addItemButton());
    }

    // The picture buttons and the preview's precedence.
    void pictureButtons()
    {
        // Colours are kept as the decimal text of their 32-bit ARGB value; this one is 0xFFF44336.
        appData().globalLastProductColor = "4294198070";
        Screen s;
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("none"));
        QVERIFY(!s.screen->pictureButton(AddInventory::Camera)->isEnabled());
        s.screen->pictureButton(AddInventory::RestoreImage)->click();  // nothing saved yet
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("none"));
        s.screen->pictureButton(AddInventory::RestoreColor)->click();
        QCOMPARE(s.screen->form().productImage, QStringLiteral("4294198070"));
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("color"));
        test::waitFor(s.screen->pickImageFile(picture(m_dir.filePath("pick.png"), Qt::yellow)));
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("image"));
        s.screen->changeColor(QColor(0xFF03A9F4u));
        QCOMPARE(s.screen->form().productImage, QStringLiteral("4278430196"));
        // With both a picture and a colour set, the preview shows the picture; the new colour is
        // kept in the form all the same.
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("image"));
        s.screen->pictureButton(AddInventory::Remove)->click();
        QCOMPARE(s.screen->preview()->property("shows").toString(), QStringLiteral("none"));
        // Remove drops the picture and the colour together; had the colour stayed, the preview
        // would fall back to it.
        QVERIFY(s.screen->form().productImage.isEmpty());
    }

    // The category field: suggestions by name, a tap empties it and its id; a new category.
    void categories()
    {
        AppData& d = appData();
        // Gives codes 1 to 4 and ids c-1 to c-4, with names in mixed case, so the checks below can
        // tell whether case matters.
        for (int i = 1; i <= 4; ++i) {
            ProductCategoryModel c;
            c.categoryCode = i;
            c.categoryId = QStringLiteral("c-%1").arg(i);
            c.categoryName = QStringList{"DRINKS", "Dairy", "SNACKS", "Soaps"}[i - 1];
            d.globalProductCategories << c;
        }
        Screen s;
        auto* field = static_cast<TypeAheadField*>(s.screen->field(F::Category));
        field->setText("s");
        field->showSuggestions();
        // DRINKS, SNACKS and Soaps contain an "s" and Dairy does not, so the match is made
        // anywhere in the name and ignores case.
        QCOMPARE(field->suggestions().size(), 3);
        field->setText("zz");
        field->showSuggestions();
        QCOMPARE(field->suggestions().size(), 0);
        field->setText("dai");
        field->showSuggestions();
        field->choose(0);
        QCOMPARE(field->text(), QStringLiteral("Dairy"));
        // "dai" leaves Dairy as the first suggestion, the second category made above, hence c-2.
        QCOMPARE(s.screen->form().categoryId, QStringLiteral("c-2"));
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        // The id has to go with the text, or the product would be saved under a category the field
        // no longer shows.
        QVERIFY(s.screen->form().categoryId.isEmpty());
        s.screen->addCategoryButton()->click();
        s.nav->finishTransition();
        auto* add = qobject_cast<AddCategory*>(s.nav->currentPage());
        QVERIFY(add);
        // The codes 1 to 4 are taken, so the new category is offered 5.
        QCOMPARE(add->codeField()->text(), QStringLiteral("5"));
        add->nameField()->setText("Herbal");
        test::NoticeLog shown;
        add->saveButton()->click();
        QTRY_VERIFY(s.nav->currentPage() == s.screen);
        QCOMPARE(d.globalProductCategories.size(), 5);
        QCOMPARE(d.globalProductCategories.last().categoryName, QStringLiteral("Herbal"));
        // The four categories made above exist in the app data alone, so the new one is the single
        // record on the service.
        QCOMPARE(svc().db().records().count(kAccount, kBusiness, "product_categories"), size_t(1));
        // Said so, and the item's category now.
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("Category added: \u2068Herbal\u2069.")});
        QCOMPARE(field->text(), QStringLiteral("Herbal"));
        QCOMPARE(s.screen->form().categoryId, d.globalProductCategories.last().categoryId);
    }
};

// Supplies a main that creates the application and runs the private slots as tests. The class is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAddInventory)
#include "test_add_inventory.moc"
