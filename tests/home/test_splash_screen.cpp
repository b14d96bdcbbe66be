#include "home/splash_screen.h"

#include "shell/global/app_data.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/main_screen.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/window_manager.h"
#include "support/disk_faults.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"
#include "support/signed_in_store.h"
#include "user_screens/login_screen.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;
using nv::service::Fault;

namespace {

const std::string kAuthRoute = "nv-get-user-auth/com.norvado.app";

// A window like the program's, with its routes and the splash screen as its home page.
struct SplashWindow : test::StackWindow {
    QPointer<SplashScreen> splash = new SplashScreen;
    SplashWindow()
    {
        nav->setRoutes(MyApp::routes());
        nav->push(splash, QStringLiteral("/"));
    }
    QString route() const { return nav->currentRouteName(); }
    template <typename Page>
    bool shows(int ms = 5000)
    {
        return QTest::qWaitFor([&] { return qobject_cast<Page*>(nav->currentPage()) != nullptr; }, ms);
    }
};

}  // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    service::Service& svc() { return m_service->service(); }
    QString demoMobile() { return QString::fromStdString(svc().config().demoMobile); }
    QString demoBusiness()
    {
        const auto id =
            svc().db().scalar("SELECT business_id FROM businesses WHERE client_id = ?", {svc().config().demoMobile});
        return QString::fromStdString(service::storedText(*id));
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::DiskFaults::install();
        m_service = test::startLocalService();
    }
    void cleanupTestCase() { m_service.reset(); }
    void init()
    {
        appData().reset();
        svc().clearFaults();
        svc().log().clear();
        QVERIFY(m_store.open());
    }
    void cleanup()
    {
        WindowManager::instance().setPreventClose(false);
        svc().updateConfig([](service::ServiceConfig& c) { c.windowsVersion = "1.8.1"; });
        QVERIFY(m_service->settle());  // no request outlives its test function
    }

    // Nothing stored: the caption waits for the configuration, then the sign-in screen.
    void freshStoreOpensSignIn()
    {
        svc().faults().set(kAuthRoute, Fault::delayed(150ms));
        SplashWindow w;
        QCOMPARE(w.splash->caption()->text(), QStringLiteral("SYNCING DATA FROM THE CLOUD"));
        QVERIFY(QTest::qWaitFor(
            [&] { return w.splash && w.splash->caption()->text() == QString::fromStdString(svc().config().caption); }));
        QVERIFY(w.shows<LoginScreen>());
        QCOMPARE(w.nav->depth(), 1);
        QCOMPARE(localStorage().getString("auth"), QString::fromStdString(svc().config().accessString));
    }

    void storedSignInAndBusinessOpenTheMainFrame()
    {
        QVERIFY(test::storeSignIn(demoMobile()));
        QVERIFY(test::storeBusiness(demoBusiness()));
        SplashWindow w;
        QVERIFY(w.shows<MainScreen>());
        QCOMPARE(w.route(), QStringLiteral("/home"));
        QCOMPARE(w.nav->depth(), 1);
        // Confirmed with the service: its name replaced the stored one.
        QCOMPARE(svc().log().count("select-business"), size_t(1));
        QCOMPARE(appData().globalBusinessName, QStringLiteral("Demo Store"));
        QCOMPARE(appData().globalUserId, demoMobile());
    }

    void storedSignInWithoutBusinessLooksItUp_data()
    {
        QTest::addColumn<QString>("answer");  // empty: the service's own
        QTest::addColumn<QString>("route");
        QTest::newRow("success") << ""
                                 << "/home";
        QTest::newRow("not exists") << R"({"response":"not exists","message":"none"})"
                                    << "/add_shops";
        QTest::newRow("many shops") << R"({"response":"Many Shops","message":"several"})"
                                    << "/shops";
    }
    void storedSignInWithoutBusinessLooksItUp()
    {
        QFETCH(QString, answer);
        QFETCH(QString, route);
        if (!answer.isEmpty())
            svc().faults().set("get-business-id", Fault::rawBody(answer.toStdString()));
        QVERIFY(test::storeSignIn(demoMobile()));
        SplashWindow w;
        QVERIFY(QTest::qWaitFor([&] { return w.route() == route; }, 5000));
        QCOMPARE(w.nav->depth(), 1);
        const auto posted = svc().log().last("get-business-id");
        QVERIFY(posted);
        // The service took the access string (it refuses any other); its log keeps it as "***".
        QCOMPARE(
            QString::fromStdString(posted->body),
            QStringLiteral(R"({"auth":"***","parent_id":"%1"})").arg(demoMobile()));
        if (route == "/home") {
            QCOMPARE(localStorage().getString("business_id"), demoBusiness());
            QCOMPARE(appData().globalEwayBillThresholdLimit, 50000.0);
        }
    }

    // The stored sign-in's business lookup, answered with what does not read: said as such (not
    // as a lost connection), nothing stored; Retry starts over and goes on.
    void unreadableBusinessLookupIsSaid_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("place");
        QTest::newRow("garbage") << "<html>Bad gateway</html>"
                                 << "it is not in the form Norvado reads";
        QTest::newRow("wrong shape") << R"([{"response":"success"}])"
                                     << "it is not in the form Norvado reads";
        QTest::newRow("a profile text that is no text")
            << R"({"response":"success","message":"found","business_id":"B1","business_country_code":"IN","business_name":7})"
            << R"(key "business_name")";
    }
    void unreadableBusinessLookupIsSaid()
    {
        QFETCH(QString, answer);
        QFETCH(QString, place);
        svc().faults().set("get-business-id", Fault::rawBody(answer.toStdString()));
        QVERIFY(test::storeSignIn(demoMobile()));
        SplashWindow w;
        QVERIFY(QTest::qWaitFor([&] { return w.splash && w.splash->noConnectionDialog(); }, 5000));
        NetworkDialog* dialog = w.splash->noConnectionDialog();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("COULD NOT BE READ"));
        const QString said = test::topDialogText(&w.root);
        QVERIFY2(said.contains("business details") && said.contains(place), qPrintable(said));
        QVERIFY(!localStorage().containsKey("business_id"));
        svc().clearFaults();
        dialog->actionButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.route() == QLatin1String("/home"); }, 5000));
        QCOMPARE(localStorage().getString("business_id"), demoBusiness());
    }

    // Without the service the stored access string and business carry the start to the frame.
    void storedConfigurationWithoutNetworkGoesOn()
    {
        QVERIFY(
            localStorage().setAll({{"auth", QStringLiteral("stored-access")}, {"caption", QStringLiteral("Stored")}}));
        QVERIFY(test::storeSignIn(demoMobile()));
        QVERIFY(test::storeBusiness(demoBusiness(), QStringLiteral("Kept Shop")));
        svc().faults().set(kAuthRoute, Fault::dropped());
        svc().faults().set("select-business", Fault::dropped());
        SplashWindow w;
        QVERIFY(w.shows<MainScreen>());
        QCOMPARE(appData().globalAuth, QStringLiteral("stored-access"));
        QCOMPARE(appData().globalBusinessName, QStringLiteral("Kept Shop"));
        const auto posted = svc().log().last("select-business");
        QVERIFY(posted && posted->body.find("\"auth\":\"***\"") != std::string::npos);
        QVERIFY(!w.splash || !w.splash->noConnectionDialog());
    }

    void noConfigurationAndNoNetworkAsksToRetry()
    {
        svc().faults().set(kAuthRoute, Fault::dropped());
        SplashWindow w;
        QVERIFY(QTest::qWaitFor([&] { return w.splash && w.splash->noConnectionDialog(); }, 5000));
        NetworkDialog* dialog = w.splash->noConnectionDialog();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("NO INTERNET"));
        QTest::qWait(100);
        QVERIFY(qobject_cast<SplashScreen*>(w.nav->currentPage()));
        svc().clearFaults();
        dialog->actionButton()->click();
        QVERIFY(w.shows<LoginScreen>());
        QVERIFY(ModalOverlay::openDialogs(&w.root).isEmpty());
    }

    // A full disk at start is said as such, not as a lost connection; once there is room again,
    // Retry goes on, also when the store could not even be opened.
    void fullDiskIsSaidAndRetryGoesOn_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("the store opened, its writes refused") << true;
        QTest::newRow("the store not to be opened") << false;
    }
    void fullDiskIsSaidAndRetryGoesOn()
    {
        QFETCH(bool, opened);
        const QString folder = QFileInfo(SharedPreferencesHelper::defaultFilePath()).absolutePath();
        test::DiskFaults::fillDisk(folder);
        const auto room = qScopeGuard([] { test::DiskFaults::clear(); });
        if (!opened) {
            SharedPreferencesHelper::close();
            QDir(folder).removeRecursively();
            QVERIFY(!SharedPreferencesHelper::initialize());
        }
        SplashWindow w;
        QVERIFY(QTest::qWaitFor([&] { return w.splash && w.splash->noConnectionDialog(); }, 5000));
        NetworkDialog* dialog = w.splash->noConnectionDialog();
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("SETTINGS NOT SAVED"));
        const QString said = test::topDialogText(&w.root);
        QVERIFY2(
            said.contains(QStringLiteral("The disk is full")) && !said.contains(QStringLiteral("internet")),
            qPrintable(said));
        test::DiskFaults::clear();
        dialog->actionButton()->click();
        QVERIFY(w.shows<LoginScreen>());
        QVERIFY(localStorage().isOpen());
        QCOMPARE(localStorage().getString("auth"), QString::fromStdString(svc().config().accessString));
    }

    void newerVersionShowsOnlyTheUpdateDialog()
    {
        svc().updateConfig([](service::ServiceConfig& c) { c.windowsVersion = "1.10"; });
        QVERIFY(test::storeSignIn(demoMobile()));
        SplashWindow w;
        QVERIFY(QTest::qWaitFor([&] { return w.splash && w.splash->updateDialog(); }, 5000));
        QVERIFY(w.splash->updateDialog()->messageLabel()->text().contains("Norvado update v1.10 is available"));
        QTest::qWait(300);
        QVERIFY(qobject_cast<SplashScreen*>(w.nav->currentPage()));
        QCOMPARE(svc().log().count(kAuthRoute), size_t(1));
        QCOMPARE(svc().log().count("get-business-id"), size_t(0));
        // Neither a click outside nor the back key closes it.
        QVERIFY(!ModalOverlay::handleBack(&w.root) || w.splash->updateDialog());
        QVERIFY(w.splash->updateDialog());
    }

    // Gone while the configuration is fetched, or while the pause before the sign-in runs:
    // nothing is done afterwards.
    void goneWhileItWaitsDoesNothing_data()
    {
        QTest::addColumn<test::Leave>("leave");
        QTest::addColumn<bool>("inPause");
        for (const bool inPause : {false, true}) {
            const char* when = inPause ? "pause" : "fetch";
            QTest::newRow(qPrintable(QStringLiteral("%1, popped").arg(when))) << test::Leave::Pop << inPause;
            QTest::newRow(qPrintable(QStringLiteral("%1, replaced").arg(when))) << test::Leave::Replace << inPause;
            QTest::newRow(qPrintable(QStringLiteral("%1, deleted").arg(when))) << test::Leave::Delete << inPause;
        }
    }
    void goneWhileItWaitsDoesNothing()
    {
        QFETCH(test::Leave, leave);
        QFETCH(bool, inPause);
        if (!inPause)
            svc().faults().set(kAuthRoute, Fault::delayed(150ms));
        test::ScreenFixture<SplashScreen> f;
        f.nav->setRoutes(MyApp::routes());
        if (inPause) {
            // The configuration is in and the pause before the sign-in screen runs.
            QVERIFY(QTest::qWaitFor([&] { return svc().log().count(kAuthRoute) == 2; }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return localStorage().containsKey("auth"); }, 5000));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return svc().log().count(kAuthRoute) == 1; }, 5000));
        }
        f.leave(leave);
        QWidget* shown = f.nav->currentPage();
        QTest::qWait(600);
        QCOMPARE(f.nav->currentPage(), shown);
        QVERIFY(!qobject_cast<LoginScreen*>(f.nav->currentPage()));
        QVERIFY(ModalOverlay::openDialogs(&f.root).isEmpty());
    }
};

QTEST_MAIN(TestSplashScreen)
#include "test_splash_screen.moc"
