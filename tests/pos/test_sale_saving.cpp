// Saving sales against the local service: online with the next invoice number, offline when
// the service cannot be reached, the queue uploaded before the next online sale, each sale kept
// once also when an answer is lost, and a program killed right after an offline save.
#include "models/basket_list_model.h"
#include "models/product_catalog.h"
#include "models/receipt_print_model.h"
#include "platform/decimal/number_format.h"
#include "platform/ids/time_ordered_id.h"
#include "platform/protect/data_protection.h"
#include "platform/timing/time_scale.h"
#include "platform/sqlite/sqlite_db.h"
#include "pos/core/basket.h"
#include "pos/last_print.h"
#include "pos/pos_screen.h"
#include "pos/core/sale_saver.h"
#include "pos_fixture.h"
#include "shell/api/action_call.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/shared_preferences.h"
#include "shell/utils/modal_overlay.h"
#include "support/sale_bills.h"
#include "support/service_waits.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/store_pages.h"
#include "support/window_texts.h"
#include "support/wait_for.h"
#include "sync/core/offline_sync.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;
using Result = SaleSaver::Outcome::Result;

namespace {

const QString kBusiness = QStringLiteral("0006123a4b5c6d7e8f90a1b2c3d40001");

// A checkout started now and looked at later.
QCoro::Task<> keepOutcome(QCoro::Task<SaleSaver::Outcome> task, std::shared_ptr<std::optional<SaleSaver::Outcome>> out)
{
    out->emplace(co_await std::move(task));
}

}  // namespace

class TestSaleSaving : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;
    int m_sale = 0;

    service::Service& svc() { return m_service->service(); }

    // The sales lines the service holds for the demo business.
    QList<json::Json> serviceSales()
    {
        QList<json::Json> out;
        for (const std::string& text :
             svc().db().records().list(svc().config().demoMobile, kBusiness.toStdString(), "sales"))
            out << json::Json::parse(text);
        return out;
    }

    // How many lines of each sales id the service holds.
    QHash<QString, int> linesBySale()
    {
        QHash<QString, int> out;
        for (const json::Json& line : serviceSales())
            ++out[QString::fromStdString(line["sales_id"].get<std::string>())];
        return out;
    }

    // A basket of two lines for the cash customer; its sales id.
    QString fillBasket()
    {
        AppData& d = appData();
        d.globalCustomerId = QStringLiteral("1001");
        SaleSaver::generateSalesId(d);
        ++m_sale;
        const QList<InventoryListModel> products{
            test::product(
                QStringLiteral("p%1a").arg(m_sale),
                QStringLiteral("a%1").arg(m_sale),
                QStringLiteral("Rice"),
                60,
                0,
                0,
                5),
            test::product(
                QStringLiteral("p%1b").arg(m_sale),
                QStringLiteral("b%1").arg(m_sale),
                QStringLiteral("Dal"),
                40,
                0,
                0,
                5)};
        d.globalProducts.replaceAll(products);
        Basket basket(d);
        for (const InventoryListModel& p : products)
            basket.addProduct(p);
        return d.globalSalesId;
    }

    static CheckoutValues cash()
    {
        CheckoutValues v;
        v.billText = NumberFormat::money(appData().globalSalesNetAmount);
        v.paidText = v.billText;
        v.paymentMethod = QStringLiteral("CASH");
        return v;
    }

    static SaleSaver::Outcome checkout() { return test::waitFor(SaleSaver::checkout(cash()), 20000ms); }

    static json::Json queue()
    {
        const QString text = localStorage().getString(QStringLiteral("last_offline_sales")).value_or(QString());
        return text.isEmpty() ? json::Json::array() : json::Json::parse(text.toStdString());
    }

    // What a sale leaves after it is saved, as the counter does it.
    static void afterSave()
    {
        QString problem;
        SaleSaver::savePrint(appData(), &problem);
        SaleSaver::resetAfterSave(appData());
    }

private Q_SLOTS:
    void initTestCase() { m_service = test::startLocalService(); }

    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    void init()
    {
        QVERIFY(m_store.open());
        AppData& d = test::freshCounter(QStringLiteral("GST"));
        d.globalClientId = QString::fromStdString(svc().config().demoMobile);
        d.globalAuth = QString::fromStdString(svc().config().accessString);
        d.globalBusinessId = kBusiness;
        d.globalApiTimeout = 14000ms;
        svc().clearFaults();
    }

    // Online, offline, then online again: the waiting sale goes up first, every sale is held
    // once, and numbers follow one another.
    void onlineOfflineAndTheQueueFirst()
    {
        const QString first = fillBasket();
        SaleSaver::Outcome outcome = checkout();
        QCOMPARE(outcome.result, Result::SavedOnline);
        const QString firstId = appData().globalBasket[0].salesId;
        QVERIFY(firstId != first);  // an online sale gets an id of its own
        const QString number = appData().globalBasket[0].invoiceNo;
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{5}/ON//\\d{4}-\\d{2}$")).match(number).hasMatch(),
            qPrintable(number));
        QCOMPARE(linesBySale().value(firstId), 2);
        afterSave();

        // The service out of reach: the connection closes without an answer.
        svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        const QString offlineId = fillBasket();
        outcome = checkout();
        QCOMPARE(outcome.result, Result::SavedOffline);
        QVERIFY(appData().globalHasOfflineSales);
        json::Json waiting = queue();
        QCOMPARE(waiting.size(), size_t(2));
        QCOMPARE(waiting[0]["invoice_no"].get<std::string>(), std::string("0000-0000000"));
        QCOMPARE(waiting[0]["sales_id"].get<std::string>(), offlineId.toStdString());
        afterSave();

        svc().clearFaults();
        fillBasket();
        const size_t posts = svc().log().count("nv-post-sales");
        outcome = checkout();
        QCOMPARE(outcome.result, Result::SavedOnline);
        QCOMPARE(svc().log().count("nv-post-sales"), posts + 2);
        QCOMPARE(queue().size(), size_t(0));
        const QString lastId = appData().globalBasket[0].salesId;
        const QHash<QString, int> held = linesBySale();
        QCOMPARE(held.value(firstId), 2);
        QCOMPARE(held.value(offlineId), 2);
        QCOMPARE(held.value(lastId), 2);
        // The waiting sale was numbered right after the first, the new one after it.
        const int counter = number.section(QLatin1Char('/'), 0, 0).toInt();
        QCOMPARE(appData().globalBasket[0].invoiceNo.section(QLatin1Char('/'), 0, 0).toInt(), counter + 2);
    }

    // The post is stored but its answer never comes: the sale goes to the queue under the same
    // sales id, and sent again it is still one sale on the service.
    void storedButAnswerLost_data()
    {
        QTest::addColumn<bool>("timeOut");
        QTest::newRow("connection dropped") << false;
        QTest::newRow("time-out") << true;
    }

    void storedButAnswerLost()
    {
        QFETCH(bool, timeOut);
        service::Fault fault = service::Fault::answerLost();
        if (timeOut) {
            fault = service::Fault::delayed(5000ms);
            fault.afterHandling = true;
            appData().globalApiTimeout = 300ms;
        }
        fault.times = 1;
        svc().faults().set("nv-post-sales", fault);
        fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        const QString id = appData().globalBasket[0].salesId;
        QCOMPARE(linesBySale().value(id), 2);
        QCOMPARE(QString::fromStdString(queue()[0]["sales_id"].get<std::string>()), id);
        afterSave();
        svc().clearFaults();
        appData().globalApiTimeout = 14000ms;

        fillBasket();
        QCOMPARE(checkout().result, Result::SavedOnline);
        QCOMPARE(linesBySale().value(id), 2);
        QCOMPARE(queue().size(), size_t(0));
        // The queue went up whole, answered "exist", and left the device.
        const auto posted = svc().log().entries();
        int withId = 0;
        for (const auto& entry : posted)
            if (entry.route == "nv-post-sales" && QString::fromStdString(entry.body).contains(id))
                ++withId;
        QCOMPARE(withId, 2);
    }

    // Two tills read the same last number: the one that posts second hears that the number is
    // taken, reads the last number again and posts under the next one. Both sales are held once,
    // under numbers of their own.
    void twoTillsReadTheSameNumber()
    {
        service::Fault held = service::Fault::delayed(600ms);
        held.afterHandling = true;  // answered with the number as it was, late
        held.times = 1;
        svc().faults().set("get-last-sales-invoice-no", held);
        const size_t asked = svc().log().count("get-last-sales-invoice-no");
        fillBasket();
        auto outcome = std::make_shared<std::optional<SaleSaver::Outcome>>();
        keepOutcome(SaleSaver::checkout(cash()), outcome);
        QTRY_VERIFY_WITH_TIMEOUT(svc().log().count("get-last-sales-invoice-no") > asked, 10000);

        // Meanwhile the other till stores its sale under the number this one makes.
        const json::Json lastBody = requestBody(appData().globalAuth, "client_id", appData().globalClientId, kBusiness);
        const ActionResult last =
            test::waitFor(postAction(lastBody, QStringLiteral("get-last-sales-invoice-no")), 20000ms);
        const QString taken = *counterInvoiceNo(
            QString::fromStdString(json::Json::parse(last.body.toStdString())["invoice_no"].get<std::string>()));
        json::Json other = BasketListModel::encodeToJson(appData().globalBasket);
        const std::string otherId = ids::next128(ids::Case::Upper).toStdString();
        for (json::Json& line : other) {
            line["sales_id"] = otherId;
            line["invoice_no"] = taken.toStdString();
        }
        QVERIFY(test::waitFor(postAction(test::billed(other), QStringLiteral("nv-post-sales")), 20000ms).succeeded());

        QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 20000);
        QCOMPARE((*outcome)->result, Result::SavedOnline);
        const QString mine = appData().globalBasket[0].invoiceNo;
        QVERIFY2(mine != taken, qPrintable(mine));
        QCOMPARE(mine.section(QLatin1Char('/'), 0, 0).toInt(), taken.section(QLatin1Char('/'), 0, 0).toInt() + 1);
        QCOMPARE(linesBySale().value(appData().globalBasket[0].salesId), 2);
        QCOMPARE(linesBySale().value(QString::fromStdString(otherId)), 2);
        // Nothing of it waits on the device.
        QCOMPARE(queue().size(), size_t(0));
        QCOMPARE(localStorage().getString(QStringLiteral("sales_outbox")).value_or(QString()), QString());
    }

    // A queue that the service refuses does not stop the next sale: it joins the queue.
    void refusedQueueUploadStillSavesOffline()
    {
        svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        const QString first = fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        afterSave();
        svc().clearFaults();
        service::Fault refuse = service::Fault::rawBody(R"({"response":"failed","message":"Not now"})");
        svc().faults().set("nv-post-sales", refuse);
        const QString second = fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        const json::Json waiting = queue();
        QSet<QString> ids;
        for (const json::Json& line : waiting)
            ids.insert(QString::fromStdString(line["sales_id"].get<std::string>()));
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids.contains(first));
        QVERIFY(ids.contains(second));
        QVERIFY(appData().globalHasOfflineSales);
    }

    // A refused sale keeps the basket and its lines' own discounts; the service answers "exist"
    // only for a batch it holds whole.
    void refusedSaleAndExist()
    {
        svc().faults().set("nv-post-sales", service::Fault::rawBody(R"({"response":"failed","message":"Closed"})"));
        fillBasket();
        CheckoutValues v = cash();
        v.billDiscountAmount = Decimal::of(5);
        const auto outcome = test::waitFor(SaleSaver::checkout(v), 20000ms);
        QCOMPARE(outcome.result, Result::Refused);
        QCOMPARE(outcome.title, QStringLiteral("failed"));
        QCOMPARE(outcome.message, QStringLiteral("Closed"));
        QCOMPARE(appData().globalBasket.size(), qsizetype(2));
        QCOMPARE(appData().globalBasket[0].priceDiscount, 0.0);
        svc().clearFaults();
        QCOMPARE(checkout().result, Result::SavedOnline);

        const json::Json lines = BasketListModel::encodeToJson(appData().globalBasket);
        auto post = [&](const json::Json& body) {
            return test::waitFor(postAction(body, QStringLiteral("nv-post-sales")), 20000ms);
        };
        QVERIFY(post(lines).answer.is(u"exist"));
        // One sale new, one held: "success", and the held one stays as it was stored.
        json::Json mixed = lines;
        mixed[0]["invoice_no"] = "99999/ON//2099-00";
        json::Json other = lines[1];
        other["sales_id"] = ids::next128(ids::Case::Upper).toStdString();
        other["invoice_no"] = "99998/ON//2099-00";  // a number of its own: no two sales share one
        mixed.push_back(other);
        QVERIFY(post(test::billed(mixed)).succeeded());
        for (const json::Json& line : serviceSales())
            QVERIFY(line["invoice_no"].get<std::string>() != "99999/ON//2099-00");
    }

    // What the counter says and keeps for each answer that is not the one it waits for. An answer
    // of another status came, so it is never said as a lost connection: a refusal (4xx) keeps the
    // basket and says why, and the sale is not queued (it would be refused again from there); the
    // service's own fault (5xx) is met as a service out of reach: the sale is saved offline and
    // the notice says why.
    void counterSaysWhatTheServiceAnswered_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");  // 0: the connection dropped; -1: no answer in time
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("said");  // the alert's title and text, or the notice
        const QString post = QStringLiteral("nv-post-sales");
        const QString last = QStringLiteral("get-last-sales-invoice-no");
        QTest::newRow("400 with an action answer")
            << post << 400 << R"({"response":"bad_request","message":"record 1: item_qty is not a number"})" << false
            << "REFUSED BY THE SERVICE The service answered with status 400: record 1: item_qty is not a number";
        QTest::newRow("403 naming a right")
            << post << 403 << R"({"response":"forbidden","message":"line 1 needs the right user_change_price_basket"})"
            << false
            << "REFUSED BY THE SERVICE The service answered with status 403: line 1 needs the right "
               "user_change_price_basket";
        QTest::newRow("413")
            << post << 413 << R"({"response":"too_large","message":"nv-post-sales takes a body of at most 16384 KiB"})"
            << false
            << "REFUSED BY THE SERVICE The service answered with status 413: nv-post-sales takes a "
               "body of at most 16384 KiB";
        QTest::newRow("500") << post << 500 << "" << true << "SAVED OFFLINE\nThe service answered with status 500.";
        QTest::newRow("502 with an HTML body")
            << post << 502
            << "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1><hr>nginx</body></html>"
            << true << "SAVED OFFLINE\nThe service answered with status 502: 502 Bad Gateway nginx";
        QTest::newRow("unreadable 200") << post << 200 << "<html>" << true
                                        << "SAVED OFFLINE\nThe service answered, but its answer could not be read.";
        QTest::newRow("dropped connection") << post << 0 << "" << true << "SAVED OFFLINE";
        QTest::newRow("time-out") << post << -1 << "" << true << "SAVED OFFLINE";
        QTest::newRow("403 to the invoice number")
            << last << 403 << R"({"response":"forbidden","message":"the user is blocked"})" << false
            << "REFUSED BY THE SERVICE The service answered with status 403: the user is blocked";
        QTest::newRow("503 to the invoice number")
            << last << 503 << "Service Unavailable" << true
            << "SAVED OFFLINE\nThe service answered with status 503: Service Unavailable";
    }
    void counterSaysWhatTheServiceAnswered()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, queued);
        QFETCH(QString, said);
        test::ShortServiceWaits shortWaits;
        svc().faults().set(
            route.toStdString(),
            status > 0        ? service::Fault::answering(status, body.toStdString())
                : status == 0 ? service::Fault::dropped()
                              : service::Fault::delayed(scaled(appData().globalApiTimeout) + 1s));
        appData().globalSmartCheckout = true;
        fillBasket();
        const QList<BasketListModel> basket = appData().globalBasket;
        const size_t posts = svc().log().count("nv-post-sales");
        const size_t asks = svc().log().count("get-last-sales-invoice-no");
        test::NoticeLog notices;
        test::ScreenFixture<PosScreen> fixture(new PosScreen);
        fixture.root.show();
        PosScreen* s = fixture.screen;
        s->startCheckout();
        ModalOverlay* modes = ModalOverlay::top(s);
        QVERIFY(modes);
        for (QPushButton* b : modes->panel()->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("CASH"))
                QTest::mouseClick(b, Qt::LeftButton);
        for (QPushButton* b : modes->panel()->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("proceed"))
                QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(s->isSaving());
        QTRY_VERIFY_WITH_TIMEOUT(!s->isSaving(), 20000);
        // Each request went once; the post only after a number came.
        QCOMPARE(svc().log().count("nv-post-sales"), posts + (route == QLatin1String("nv-post-sales") ? 1 : 0));
        QCOMPARE(svc().log().count("get-last-sales-invoice-no"), asks + 1);
        const json::Json waiting = queue();
        if (queued) {
            QTRY_VERIFY2(notices.contains(said), qPrintable(notices.texts().join(QLatin1String(" | "))));
            QVERIFY(!ModalOverlay::top(s));
            QVERIFY(appData().globalBasket.isEmpty());
            QCOMPARE(waiting.size(), size_t(2));
            QVERIFY(appData().globalHasOfflineSales);
        } else {
            QCOMPARE(test::topDialogText(s), said);
            QVERIFY(!notices.contains(QStringLiteral("SAVED OFFLINE")));
            // The basket as it was, with its lines' own discounts, for the cashier to put right.
            QCOMPARE(appData().globalBasket.size(), basket.size());
            for (qsizetype i = 0; i < basket.size(); ++i) {
                QCOMPARE(appData().globalBasket[i].productId, basket[i].productId);
                QCOMPARE(appData().globalBasket[i].priceDiscount, basket[i].priceDiscount);
            }
            QCOMPARE(waiting.size(), size_t(0));
            QVERIFY(!appData().globalHasOfflineSales);
            QCOMPARE(localStorage().getString(QStringLiteral("sales_outbox")).value_or(QString()), QString());
        }
        svc().clearFaults();
    }

    // The counter: smart checkout by cash, the screen destroyed while the post waits; the sale is
    // still saved and the basket left for the next one.
    void counterSavesWhenTheScreenGoes()
    {
        service::Fault slow = service::Fault::delayed(300ms);
        svc().faults().set("nv-post-sales", slow);
        appData().globalSmartCheckout = true;
        fillBasket();
        auto* fixture = new test::ScreenFixture<PosScreen>(new PosScreen);
        fixture->root.show();
        PosScreen* s = fixture->screen;
        s->startCheckout();
        ModalOverlay* dialog = ModalOverlay::top(s);
        QVERIFY(dialog);
        const auto chips = dialog->panel()->findChildren<QPushButton*>();
        QPushButton* cashChip = nullptr;
        QPushButton* proceed = nullptr;
        for (QPushButton* b : chips) {
            if (b->text() == QLatin1String("CASH"))
                cashChip = b;
            if (b->objectName() == QLatin1String("proceed"))
                proceed = b;
        }
        QVERIFY(cashChip && proceed);
        QVERIFY(!proceed->isEnabled());
        QTest::mouseClick(cashChip, Qt::LeftButton);
        QVERIFY(proceed->isEnabled());
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_VERIFY(s->isLoading());
        const size_t posts = svc().log().count("nv-post-sales");
        QTRY_COMPARE(svc().log().count("nv-post-sales"), posts + 1);
        const QString id = appData().globalBasket[0].salesId;
        delete fixture;
        QTRY_VERIFY_WITH_TIMEOUT(appData().globalBasket.isEmpty(), 10000);
        QCOMPARE(linesBySale().value(id), 2);
        QVERIFY(!localStorage().getString(QStringLiteral("last_print")).value_or(QString()).isEmpty());
        QVERIFY(!appData().globalSalesId.isEmpty());
        QVERIFY(appData().globalCustomerId.isEmpty());
    }

    // While the counter saves a sale (the post, then the receipt) the basket takes nothing: a
    // scan, a pick or a second checkout would change or repeat the sale being saved, and the
    // reset after it would throw the new line away.
    void counterTakesNothingWhileSaving()
    {
        // Held until the counter has been tried (a clear of the faults lets it go on).
        svc().faults().set("nv-post-sales", service::Fault::delayed(60s));
        appData().globalSmartCheckout = true;
        fillBasket();
        const size_t posts = svc().log().count("nv-post-sales");
        test::ScreenFixture<PosScreen> fixture(new PosScreen);
        fixture.root.show();
        PosScreen* s = fixture.screen;
        s->startCheckout();
        ModalOverlay* dialog = ModalOverlay::top(s);
        QVERIFY(dialog);
        QPushButton* proceed = nullptr;
        for (QPushButton* b : dialog->panel()->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("CASH"))
                QTest::mouseClick(b, Qt::LeftButton);
            if (b->objectName() == QLatin1String("proceed"))
                proceed = b;
        }
        QVERIFY(proceed);
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_VERIFY(s->isSaving());
        const QList<BasketListModel> lines = appData().globalBasket;
        s->submitScan(lines[0].barcode);
        s->chooseProduct(lines[1].productId);
        QVERIFY(!s->updateQuantity(0, QStringLiteral("5")));
        s->startCheckout();
        QVERIFY(!ModalOverlay::top(s));
        {
            // A counter opened meanwhile waits for the same save.
            test::ScreenFixture<PosScreen> other(new PosScreen);
            other.root.show();
            other.screen->startCheckout();
            QVERIFY(!ModalOverlay::top(other.screen));
        }
        QTest::qWait(400);
        QCOMPARE(appData().globalBasket.size(), lines.size());
        QCOMPARE(appData().globalBasket[0].itemQty, lines[0].itemQty);
        svc().clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isSaving(), 10000);
        QCOMPARE(svc().log().count("nv-post-sales"), posts + 1);
        const json::Json print =
            json::Json::parse(localStorage().getString(QStringLiteral("last_print"))->toStdString());
        QCOMPARE(print.size(), size_t(2));
        QCOMPARE(linesBySale().value(QString::fromStdString(print[0]["sales_id"].get<std::string>())), 2);
        QCOMPARE(print[0]["item_qty"].get<double>(), lines[0].itemQty);
        // Once saved, the counter takes the next sale.
        QVERIFY(appData().globalBasket.isEmpty());
        QVERIFY(!s->isSaving());
    }

    // A program ended while the post of a sale or an estimate waits, by kill -9 or by SIGTERM,
    // with the service storing it and its answer lost or never getting it: at the next start
    // it goes up, and the service holds it once; nothing stays queued.
    void endedWhileThePostWaits_data()
    {
        QTest::addColumn<QString>("what");    // the helper's mode
        QTest::addColumn<bool>("terminate");  // SIGTERM, else SIGKILL
        QTest::addColumn<bool>("stored");     // the service stores it before the answer is lost
        for (const char* what : {"sale", "estimate"})
            for (const bool terminate : {false, true})
                for (const bool stored : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(
                                                     what,
                                                     terminate ? "SIGTERM" : "kill -9",
                                                     stored ? "stored, answer lost" : "never arrives")))
                        << QString::fromLatin1(what) << terminate << stored;
    }
    void endedWhileThePostWaits()
    {
        QFETCH(QString, what);
        QFETCH(bool, terminate);
        QFETCH(bool, stored);
        const std::string route = what == QLatin1String("sale") ? "nv-post-sales" : "nv-post-estimate";
        const char* kind = what == QLatin1String("sale") ? "sales" : "estimates";
        const auto held = [&](const QString& salesId) {
            int lines = 0;
            for (const std::string& text :
                 svc().db().records().list(svc().config().demoMobile, kBusiness.toStdString(), kind))
                lines += json::Json::parse(text).value("sales_id", "") == salesId.toStdString() ? 1 : 0;
            return lines;
        };
        service::Fault fault = service::Fault::delayed(60s);
        fault.afterHandling = stored;  // else the connection is dropped after the wait, unhandled
        fault.drop = !stored;
        svc().faults().set(route, fault);

        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NV_BASE_URL", m_service->baseUrl());
        env.insert("NV_CA_FILE", m_service->caFile());
        env.insert("NV_AUTH", QString::fromStdString(svc().config().accessString));
        env.insert("NV_CLIENT", QString::fromStdString(svc().config().demoMobile));
        env.insert("NV_BUSINESS", kBusiness);
        const size_t before = svc().log().count(route);
        QProcess saving;
        saving.setProcessEnvironment(env);
        saving.start(QStringLiteral(NV_OFFLINE_SALE_HELPER), {dir.path(), what});
        QVERIFY(saving.waitForStarted(10000));
        QVERIFY(svc().log().waitForCount(route, before + 1, 30s));
        QByteArray out = saving.readAllStandardOutput();
        if (terminate)
            saving.terminate();
        else
            saving.kill();
        QVERIFY(saving.waitForFinished(10000));
        QCOMPARE(saving.exitStatus(), terminate ? QProcess::NormalExit : QProcess::CrashExit);
        // The held request ends: stored, or dropped unheard. Released again until its connection
        // is gone, as the handler may reach its wait only after a release.
        QTRY_VERIFY_WITH_TIMEOUT((svc().clearFaults(), svc().openConnections() == 0), 20000);
        const auto posted = json::Json::parse(svc().log().last(route)->body);
        const QString salesId = QString::fromStdString(posted[0]["sales_id"].get<std::string>());
        QTRY_COMPARE(held(salesId), stored ? 1 : 0);
        Q_UNUSED(out);

        QProcess restarted;
        restarted.setProcessEnvironment(env);
        restarted.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        restarted.start(QStringLiteral(NV_OFFLINE_SALE_HELPER), {dir.path(), QStringLiteral("restart")});
        QVERIFY(restarted.waitForFinished(60000));
        QVERIFY2(restarted.exitCode() == 0, restarted.readAllStandardOutput().constData());
        QCOMPARE(held(salesId), 1);
    }

    // A sale saved offline and uploaded later: the reprint of the last receipt carries the number
    // the service holds for it, not the placeholder.
    void reprintAfterTheUploadHasItsNumber()
    {
        svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        const QString id = fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        afterSave();
        QVERIFY(LastPrint::readLastPrint());
        QCOMPARE(appData().globalLastPrint.first().invoiceNo, QStringLiteral("0000-0000000"));
        svc().clearFaults();
        QVERIFY(test::waitFor(OfflineSync().uploadOfflineSales(), 20000ms).done);
        QString held;
        for (const json::Json& line : serviceSales())
            if (line["sales_id"] == id.toStdString())
                held = QString::fromStdString(line["invoice_no"].get<std::string>());
        QVERIFY2(held.contains(QStringLiteral("/ON/")), qPrintable(held));
        QVERIFY(LastPrint::readLastPrint());
        QCOMPARE(appData().globalLastPrint.size(), qsizetype(2));
        for (const ReceiptPrintModel& line : std::as_const(appData().globalLastPrint))
            QCOMPARE(line.invoiceNo, held);
    }

    // The store damaged while the program was not running, one kind of damage a row: after the
    // start every queued sale that was not touched goes up once, the damaged one is set aside and
    // said, and the next sales are taken, online and offline.
    void damagedStoreStillTakesSales_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");  // what the start says; empty: nothing
        QTest::newRow("a byte of one queued sale") << "sale"
                                                   << "was damaged";
        QTest::newRow("a byte of the whole queue an earlier version sealed") << "whole queue"
                                                                             << "was damaged";
        QTest::newRow("the whole queue an earlier version sealed, sound") << "sound whole queue"
                                                                          << "";
        QTest::newRow("a byte of the business id") << "business"
                                                   << "was damaged";
        QTest::newRow("a page of the queue") << "page"
                                             << "could not be read";
        QTest::newRow("the file's header") << "header"
                                           << "were saved";
    }
    void damagedStoreStillTakesSales()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        constexpr int kSales = 100;
        QTemporaryDir dir;
        SharedPreferencesHelper::close();
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir.path());
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(localStorage().setAll(
            {{QStringLiteral("business_id"), kBusiness}, {QStringLiteral("auth"), appData().globalAuth}}));
        // One sale saved offline as the counter saves it, then as many more of its kind.
        svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        afterSave();
        svc().clearFaults();
        json::Json lines = queue();
        const std::string first = lines[0]["sales_id"].get<std::string>();
        QStringList ids{QString::fromStdString(first)};
        const json::Json sale = lines;
        for (int i = 1; i < kSales; ++i) {
            const QString id = ids::next128(ids::Case::Upper);
            ids << id;
            for (json::Json line : sale) {
                line["sales_id"] = id.toStdString();
                lines.push_back(line);
            }
        }
        QVERIFY(
            localStorage().setString(QStringLiteral("last_offline_sales"), QString::fromStdString(json::dump(lines))));
        const QString file = SharedPreferencesHelper::defaultFilePath();
        SharedPreferencesHelper::close();

        QSet<QString> lost;  // the sales the damage touched
        {
            sql::Database db(file.toStdString());
            const bool records = db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'records'").has_value();
            if (damage == QLatin1String("sale")) {
                lost << ids[kSales / 2];
                if (records)
                    test::flipAByte(db, "records", "record", ids[kSales / 2].toStdString());
                else
                    test::flipAByte(db, "preferences", "key", "last_offline_sales");
            } else if (damage.endsWith(QLatin1String("whole queue"))) {
                // As an earlier version kept it: the whole queue sealed as one value, unchecked.
                std::optional<QByteArray> seal = protect::protect(QByteArray::fromStdString(json::dump(lines)));
                QVERIFY(seal);
                if (damage == QLatin1String("whole queue")) {
                    (*seal)[seal->size() / 2] = char((*seal)[seal->size() / 2] ^ 0x04);
                    lost = QSet<QString>(ids.cbegin(), ids.cend());
                }
                if (records)
                    db.exec("DELETE FROM records");
                db.execute(
                    "INSERT OR REPLACE INTO preferences(key, kind, value) VALUES('last_offline_sales', 5, ?1)",
                    {sql::Blob{seal->toStdString()}});
            } else if (damage == QLatin1String("business")) {
                test::flipAByte(db, "preferences", "key", "business_id");
            }
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        if (damage == QLatin1String("page")) {
            const bool records = [&] {
                sql::Database db(file.toStdString(), sql::Database::Mode::ReadOnly);
                return db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'records'").has_value();
            }();
            const test::StoreLayout layout(file, records ? "records" : "preferences");
            const auto leaves = test::childPages(test::readPage(file, layout.pageSize, layout.tableRoot));
            QVERIFY2(leaves.size() >= 3, "the queue should span several pages");
            if (records) {
                sql::Database db(file.toStdString(), sql::Database::Mode::ReadOnly);
                for (const auto& row : db.query(
                         "SELECT record FROM records WHERE seq > ?1 AND seq <= ?2",
                         {std::int64_t(leaves[0].second), std::int64_t(leaves[1].second)}))
                    lost << QString::fromStdString(sql::textOf(row[0]));
            }
            test::overwrite(file, (leaves[1].first - 1) * layout.pageSize, layout.pageSize);
        } else if (damage == QLatin1String("header")) {
            test::overwrite(file, 0, 100);
        }

        QVERIFY(SharedPreferencesHelper::initialize());
        const QString said = SharedPreferencesHelper::problem();
        if (told.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(told), qPrintable(said));
        if (damage == QLatin1String("business"))
            QVERIFY(!localStorage().containsKey(QStringLiteral("business_id")));  // chosen again, never used
        if (damage == QLatin1String("sale") || damage == QLatin1String("whole queue"))
            QVERIFY2(
                said.contains(QStringLiteral("set aside")) && QFile::exists(localStorage().setAsidePath()),
                qPrintable(said));

        // The upload: every sale the damage did not touch is on the service once.
        const OfflineSync::Result uploaded = test::waitFor(OfflineSync().uploadOfflineSales(), 30000ms);
        QVERIFY2(uploaded.done, qPrintable(uploaded.problem));
        const QHash<QString, int> held = linesBySale();
        for (const QString& id : std::as_const(ids))
            QCOMPARE(held.value(id), lost.contains(id) ? 0 : 2);
        if (damage == QLatin1String("page"))
            QVERIFY(!lost.isEmpty() && lost.size() < kSales);
        QVERIFY(queue().empty());

        // The next sales are taken.
        fillBasket();
        QCOMPARE(checkout().result, Result::SavedOnline);
        afterSave();
        svc().faults().set("get-last-sales-invoice-no", service::Fault::dropped());
        const QString offline = fillBasket();
        QCOMPARE(checkout().result, Result::SavedOffline);
        QCOMPARE(QString::fromStdString(queue()[0]["sales_id"].get<std::string>()), offline);
        afterSave();
        SharedPreferencesHelper::close();
    }

    // Killed right after the offline save, before the counter's last print and token: the sale
    // is in the queue at the next start, its token given (the next sale takes the one after) and
    // the reprint is that sale.
    void offlineSaleSurvivesSigkill()
    {
        QTemporaryDir dir;
        SharedPreferencesHelper::close();
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir.path());
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(localStorage().setAll(
            {{QStringLiteral("token_number"), qint64(101)},
             {QStringLiteral("last_print"), QStringLiteral(R"([{"sales_id":"EARLIER"}])")}}));
        SharedPreferencesHelper::close();

        QProcess helper;
        helper.start(QStringLiteral(NV_OFFLINE_SALE_HELPER), {dir.path()});
        QVERIFY(helper.waitForStarted(10000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += helper.readAllStandardOutput()).contains('\n'), 30000);
        QVERIFY2(out.startsWith("SAVED OFFLINE "), out.constData());
        const QString salesId = QString::fromLatin1(out.mid(14).trimmed());
        helper.kill();
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        QVERIFY(SharedPreferencesHelper::initialize());
        const json::Json waiting = queue();
        QCOMPARE(waiting.size(), size_t(1));
        QCOMPARE(QString::fromStdString(waiting[0]["sales_id"].get<std::string>()), salesId);
        QCOMPARE(waiting[0]["token_number"].get<int>(), 102);
        QCOMPARE(localStorage().getInt(QStringLiteral("token_number")), std::optional<qint64>(102));
        QVERIFY(LastPrint::readLastPrint());
        QCOMPARE(appData().globalLastPrint.first().salesId, salesId);
        // The next sale of this device takes the next token.
        AppData& d = appData();
        d.globalTokenNumber = *localStorage().getInt(QStringLiteral("token_number"));
        fillBasket();
        SaleSaver(d).stamp(SaleSaver::Kind::Offline, cash());
        QCOMPARE(d.globalBasket.first().tokenNumber, qint64(103));
        SharedPreferencesHelper::close();
    }
};

QTEST_MAIN(TestSaleSaving)
#include "test_sale_saving.moc"
