// The program with the local service's session tokens, and without them: sign-in, an online
// and an offline sale, the upload, a session the service ends, sign-out; and what of the
// secrets reaches the store's files and the service's request log.
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"
#include "pos/core/basket.h"
#include "pos/core/sale_saver.h"
#include "service/lib/routes/routes.h"
#include "shell/api/call_api.h"
#include "shell/api/sms_api.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/main_screen.h"
#include "home/my_app.h"
#include "shell/single_instance.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "sync/core/offline_sync.h"
#include "user_screens/login_screen.h"
#include "user_screens/core/signed_in_user.h"
#include "user_screens/user_list.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using namespace nv;
using namespace std::chrono_literals;

namespace {

const QString kBusiness = QString::fromLatin1(service::kDemoBusinessId);

// Gives the permission bits alone, so a file whose st_mode is 0100600 comes back as 0600. A path
// that cannot be examined gives -1, which equals no mode and therefore fails the comparison
// instead of passing unnoticed.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Every byte of the store's files.
QByteArray storeBytes()
{
    // SQLite keeps recent writes in the "-wal" file until a checkpoint, so searching the main file
    // alone could miss a value that was just stored. A file that cannot be opened adds nothing.
    QByteArray bytes;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile file(localStorage().filePath() + QLatin1String(suffix));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// Every debug and warning line of the program while a test runs.
QStringList g_logLines;
// Kept at file scope because a Qt message handler is a plain function pointer and cannot capture
// anything.
QtMessageHandler g_previousHandler = nullptr;

// Records the line first and then passes it on, so the usual test output still appears. The check
// for null covers a message that arrives before the result of qInstallMessageHandler has been
// assigned.
void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_logLines.append(text);
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

}  // namespace

// The long test is one continuous story: each step works on the token, the sales and the service
// log that the steps before it left behind, so its blocks cannot be reordered freely.
class TestProgramSessions : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

private Q_SLOTS:
    // QTest calls this before each data row as well as before each test function, so the second
    // row does not start with the first row's token in the program's data.
    void init()
    {
        appData().reset();
        QVERIFY(m_store.open());
    }

    // Both rows run the same body. The flag switches the service's sessions on or off and also
    // selects the expected header, token and request counts.
    void signInSellUploadSignOut_data()
    {
        QTest::addColumn<bool>("sessions");
        QTest::newRow("a service with sessions") << true;
        QTest::newRow("a service that hands out none") << false;
    }
    void signInSellUploadSignOut()
    {
        QFETCH(bool, sessions);
        g_logLines.clear();
        g_previousHandler = qInstallMessageHandler(keepLine);
        // A failing QVERIFY or QCOMPARE returns from the function at once, so the old handler is
        // put back by a guard and not by a last statement.
        const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        test::LocalService local({.sessions = sessions});
        service::Service& svc = local.service();
        const auto config = svc.config();
        const QString mobile = QString::fromStdString(config.demoMobile);
        const QString password = QString::fromStdString(config.demoPassword);
        appData().globalAuth = QString::fromStdString(config.accessString);
        // The renewal after the ended session below depends on this callback; it is taken out
        // again at the end of the test.
        CallApi::setSessionRenewal(&SignedInUser::renewSession);
        // Looks at the latest logged request of a route. The text "<no request>" keeps a request
        // that was never made apart from one made without the header, which gives an empty string
        // and is the expected result in the row without sessions.
        const auto bearer = [&svc](const std::string& route) {
            const auto entry = svc.log().last(route);
            return entry ? entry->header("Authorization") : std::string("<no request>");
        };
        // The service's log shows the header with its token masked, so this comparison proves that
        // a token was sent but not which one.
        const std::string sent = sessions ? "Bearer ***" : "";

        // Sign-in: the token is kept, sealed, beside the sign-in.
        {
            test::ScreenFixture<LoginScreen> w(new LoginScreen(QString()));
            w.nav->setRoutes(MyApp::routes());
            w.screen->mobileField()->setText(mobile);
            w.screen->passwordField()->setText(password);
            w.screen->loginButton()->click();
            // The click only starts the sign-in. The cast gives null until the main screen is the
            // current page, so the wait ends on arrival there or fails after ten seconds.
            QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 10000));
        }
        // This copy is needed later, to end exactly this session on the service and to tell the
        // renewed token from it.
        const QString token = appData().globalSessionToken;
        QCOMPARE(token.isEmpty(), !sessions);
        // A missing entry is read as an empty string, so the same line covers both rows: with
        // sessions the store holds the token, without them it holds none.
        QCOMPARE(localStorage().getString("session_token").value_or(QString()), token);
        QCOMPARE(bearer("get-business-id"), sent);

        // An online sale, then one while the service cannot be reached, then the upload.
        AppData& d = appData();
        d.globalCustomerId = QStringLiteral("1001");
        d.globalApiTimeout = 14000ms;
        // Makes one complete cash sale, paid in full. The product list is replaced on each call,
        // so both sales start from a quantity of 10, and the net amount is read only after the
        // product is in the basket. The outcome is held before the sale's data is reset for the
        // next call.
        const auto sell = [&d] {
            SaleSaver::generateSalesId(d);
            InventoryListModel tea;
            tea.productId = QStringLiteral("0006123a4b5c6d7e8f90000000000001");
            tea.barcode = QStringLiteral("tea-1");
            tea.item = QStringLiteral("Tea");
            tea.unitPrice = 40;
            tea.itemQty = 10;
            d.globalProducts.replaceAll({tea});
            Basket(d).addProduct(*d.globalProducts.byProductId(tea.productId));
            CheckoutValues values;
            values.billText = values.paidText = NumberFormat::money(d.globalSalesNetAmount);
            values.paymentMethod = QStringLiteral("CASH");
            const SaleSaver::Outcome outcome = test::waitFor(SaleSaver::checkout(values), 30000ms);
            SaleSaver::resetAfterSave(d);
            return outcome.result;
        };
        QCOMPARE(sell(), SaleSaver::Outcome::Result::SavedOnline);
        QCOMPARE(bearer("nv-post-sales"), sent);
        service::Fault away = service::Fault::dropped();
        // One failure is enough to turn the next sale into an offline one; with no limit the route
        // would stay unreachable for later requests too.
        away.times = 1;
        svc.faults().set("get-last-sales-invoice-no", away);
        QCOMPARE(sell(), SaleSaver::Outcome::Result::SavedOffline);
        QVERIFY(test::waitFor(OfflineSync::run(OfflineSync::Options::signOut()), 30000ms).done);
        QVERIFY(!OfflineSync::hasQueued());
        QCOMPARE(bearer("nv-post-sales"), sent);
        // One sale was saved online and one was uploaded from the queue. A lost upload would leave
        // 1 record, a repeated one 3.
        QCOMPARE(svc.db().records().count(config.demoMobile, kBusiness.toStdString(), "sales"), size_t(2));

        if (sessions) {
            // The service ends the session (as when a password is changed elsewhere): the next
            // request is refused once, a quiet sign-in gets a new one, and the request goes again.
            svc.db().sessions().end(token.toStdString());
            // Taken before the refused request, so the comparison below shows exactly one further
            // sign-in, for example 1 before and 2 after.
            const size_t signIns = svc.log().count("nv-client-login");
            const json::Json count{{"auth", config.accessString}, {"client_id", config.demoMobile},
                                   {"business_id", service::kDemoBusinessId}};
            const auto answer = test::waitFor(CallApi().postData(count, QStringLiteral("get-inventory-count")), 30000ms);
            QVERIFY(answer && answer->status == 200);
            QCOMPARE(svc.log().count("nv-client-login"), signIns + 1);
            // The two entries are the refused request and its repeat; a third would mean that the
            // program kept trying.
            QCOMPARE(svc.log().count("get-inventory-count"), size_t(2));
            QVERIFY(!appData().globalSessionToken.isEmpty() && appData().globalSessionToken != token);
            QCOMPARE(localStorage().getString("session_token").value_or(QString()), appData().globalSessionToken);
        }

        // A one-time code on its way through the SMS gateway, which never gets the token.
        const QString sms = local.baseUrl() + QStringLiteral("nv-sms-gateway?userid=norvado&senderid=NRVDO&to=")
                            + mobile + QStringLiteral("&msg=Dear user, OTP:4821 for Norvado&port=TA&dltid=1&tempid=2");
        QVERIFY(test::waitFor(SmsApi().getData(sms), 20000ms));
        // Empty is expected in both rows, unlike the other routes. Had the message not gone out,
        // the helper would return "<no request>" and the comparison would fail.
        QCOMPARE(bearer("nv-sms-gateway"), std::string());

        // No secret in the clear: not in the store's files, not in the service's log.
        const QString renewed = appData().globalSessionToken;
        // Read before sign-out, because sign-out removes the stored token and a search afterwards
        // would prove nothing about how it was kept.
        const QByteArray files = storeBytes();
        QStringList secrets{QString::fromStdString(config.accessString), password, QStringLiteral("OTP:4821")};
        // Tokens are added only when there are some: an empty string is found in every text, so it
        // would make each check below fail.
        if (sessions)
            secrets << token << renewed;
        for (const QString& secret : std::as_const(secrets)) {
            QVERIFY2(!files.contains(secret.toUtf8()), qPrintable(secret));
            for (const QString& line : std::as_const(g_logLines))
                QVERIFY2(!line.contains(secret), "a log line holds a secret");
            // A secret could appear in three places of a logged request, so the body, the target
            // with its query and each header value are searched.
            for (const auto& entry : svc.log().entries()) {
                QVERIFY2(entry.body.find(secret.toStdString()) == std::string::npos, entry.route.c_str());
                QVERIFY2(entry.target.find(secret.toStdString()) == std::string::npos, entry.route.c_str());
                for (const auto& [name, value] : entry.headers)
                    QVERIFY2(value.find(secret.toStdString()) == std::string::npos, name.c_str());
            }
        }

        // Sign-out ends the session on the service; without one nothing is sent.
        {
            test::ScreenFixture<UserList> w(new UserList);
            w.nav->setRoutes(MyApp::routes());
            w.screen->_logout();
        }
        // The request goes out after _logout() has returned, so the count is polled instead of
        // being read once.
        QTRY_COMPARE(svc.log().count("nv-client-logout"), size_t(sessions ? 1 : 0));
        if (sessions) {
            QCOMPARE(bearer("nv-client-logout"), sent);
            // The first token was already ended above, so the renewed one, copied before sign-out
            // cleared it, is the session to look for.
            QVERIFY(!svc.db().sessions().find(renewed.toStdString()));
        }
        QVERIFY(appData().globalSessionToken.isEmpty());
        QVERIFY(!localStorage().containsKey("session_token"));
        CallApi::setSessionRenewal({});
    }

    // The program's data folder and files are its user's alone.
    void filesAreTheUsersAlone()
    {
        // Writes something first, so that there are store files whose modes can be read.
        QVERIFY(localStorage().setString("last_offline_sales", QStringLiteral("[]")));
        const QString store = localStorage().filePath();
        SingleInstance instance(store);
        // The claim comes before the mode checks because the lock file is among the files
        // examined, and a missing file would give -1.
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        // A folder needs the execute bit to be entered, hence 0700 here and 0600 for the files.
        QCOMPARE(modeOf(QFileInfo(store).absolutePath()), 0700);
        for (const QString& file : {store, store + "-wal", store + "-shm", instance.lockPath()})
            QCOMPARE(modeOf(file), 0600);
    }
};

QTEST_MAIN(TestProgramSessions)
#include "test_program_sessions.moc"
