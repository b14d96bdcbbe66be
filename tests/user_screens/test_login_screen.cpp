/*
 * Signs in through the login form against a service started for the tests, then checks the page or
 * dialog that follows, the contents of localStorage() and appData(), and the number of requests
 * the service logged. One service serves the whole class, while init() resets app data, faults,
 * log and store before each data row, so counts start from zero. A successful sign-in makes two
 * requests, first the login and then the business lookup, and several tests break one of them with
 * a fault. Answers arrive through the event loop, so a test clicks first and then waits for the
 * outcome with qWaitFor.
 */
#include "user_screens/login_screen.h"

#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "home/main_screen.h"
#include "home/splash_screen.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/window_manager.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/screen_fixture.h"
#include "support/window_texts.h"
#include "support/signed_in_store.h"
#include "user_screens/register_form.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;
using nv::service::Fault;

namespace {

// Ten digits, because nine are refused and the field cuts off an eleventh. The password's ten
// characters likewise lie between the five that are refused and the field's limit of fifteen.
const char* const kClerk = "9300000002";
const char* const kClerkPassword = "clerk-pass";

// Holds one login screen in a navigator. It must be built after the accounts, faults and stored
// values that a test relies on are in place.
struct LoginWindow : test::ScreenFixture<LoginScreen> {
    LoginWindow()
        : test::ScreenFixture<LoginScreen>(new LoginScreen(QString()))
    {
        // The tests expect MainScreen, RegisterForm and SplashScreen to appear in this navigator,
        // so it gets the application's own routes before the first sign-in.
        nav->setRoutes(MyApp::routes());
    }
    // click() runs its handlers before it returns. Afterwards the field checks are done or the
    // request is under way, but no answer has been handled yet.
    void signIn(const QString& mobile, const QString& password)
    {
        screen->mobileField()->setText(mobile);
        screen->passwordField()->setText(password);
        screen->loginButton()->click();
    }
    // Looks the overlay up on each call and gives null when none is open, so it can serve as a
    // wait condition and must be asked again once a dialog has changed.
    QWidget* dialog() const
    {
        ModalOverlay* top = ModalOverlay::top(&root);
        return top ? top->panel() : nullptr;
    }
};

}  // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    // Dereferences m_service, so this and the two helpers below work only between initTestCase()
    // and cleanupTestCase().
    service::Service& svc() { return m_service->service(); }
    QString demoMobile() { return QString::fromStdString(svc().config().demoMobile); }
    QString demoPassword() { return QString::fromStdString(svc().config().demoPassword); }

    // A user of the demo account with some rights, active or blocked.
    void putClerk(const char* status)
    {
        service::UserRecord clerk;
        clerk.mobile = kClerk;
        // The clerk belongs to the demo account, which is why rightsAreStoredAsAnswered() expects
        // the demo mobile under "parent".
        clerk.parent = svc().config().demoMobile;
        clerk.name = "Clerk";
        clerk.displayName = "Till 1";
        clerk.email = "till@example.invalid";
        clerk.referralCode = "R-77";
        clerk.status = status;
        clerk.rights = service::allRights(false);
        // Three scattered rights are granted and the rest refused, so a list that is shifted or
        // cut short on its way to the client shows up. rightsAreStoredAsAnswered() repeats the
        // positions 3, 14 and 20; change both together.
        clerk.rights[3] = clerk.rights[14] = clerk.rights[20] = true;
        // The service outlives a single test, so a status written by an earlier row would linger.
        // Tests that use the clerk therefore write the record again before signing in.
        svc().db().users().put(clerk, kClerkPassword);
    }

private Q_SLOTS:
    void initTestCase() { m_service = test::startLocalService(); }
    void cleanupTestCase() { m_service.reset(); }
    void init()
    {
        appData().reset();
        // Set after reset(), so that the sign-in starts out with the access string in place.
        appData().globalAuth = QString::fromStdString(svc().config().accessString);
        // Faults and log entries live in the shared service. Left over, they would spoil the next
        // test's answers and its exact request counts.
        svc().clearFaults();
        svc().log().clear();
        QVERIFY(m_store.open());
    }
    void cleanup()
    {
        // The flag sits in a singleton and would carry over into the next test; answers() requires
        // it to be off before it signs in.
        WindowManager::instance().setPreventClose(false);
        QVERIFY(m_service->settle());  // no request outlives its test function
    }

    // The "ends" column also picks the branch in answers(): "main frame" and "register" stand for
    // pages, and other values are compared with the dialog's title as they are.
    void answers_data()
    {
        QTest::addColumn<QString>("mobile");  // $DEMO: the demo account
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");  // the clerk's
        QTest::addColumn<QString>("ends");    // what is shown at the end
        QTest::newRow("success") << "$DEMO"
                                 << "$DEMO"
                                 << "active"
                                 << "main frame";
        QTest::newRow("blocked") << kClerk << kClerkPassword << "blocked"
                                 << "UNAUTHORIZED";
        QTest::newRow("login failed") << "$DEMO"
                                      << "wrong-password"
                                      << "active"
                                      << "login failed";
        // No account has this number. The password still needs a valid length, or the field checks
        // would stop the sign-in before the service is asked.
        QTest::newRow("not_registered") << "9399999999"
                                        << "some-pass"
                                        << "active"
                                        << "register";
    }
    void answers()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, status);
        QFETCH(QString, ends);
        putClerk(status.toLatin1().constData());
        if (mobile == "$DEMO")
            mobile = demoMobile();
        if (password == "$DEMO")
            password = demoPassword();
        LoginWindow w;
        QVERIFY(!WindowManager::instance().isPreventClose());
        w.signIn(mobile, password);
        // No event loop has run since the click, so the answer cannot have been handled and the
        // busy state can be checked without a race.
        QVERIFY(w.screen->isBusy());
        QVERIFY(!w.screen->loginButton()->isEnabled());
        QVERIFY(appData().globalIsLoading);
        if (ends == "main frame") {
            QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 5000));
            // A depth of 1 means that the main frame took the place of the login page, leaving
            // nothing to go back to.
            QCOMPARE(w.nav->depth(), 1);
            QCOMPARE(appData().globalUserId, demoMobile());
            QCOMPARE(appData().globalClientId, demoMobile());
            QCOMPARE(appData().globalUserRole, QStringLiteral("Admin"));
            // A missing entry counts as empty here and would equal an empty global value; the next
            // check rules that case out.
            QCOMPARE(localStorage().getString("business_id").value_or(""), appData().globalBusinessId);
            QVERIFY(!appData().globalBusinessId.isEmpty());
            // The store keeps it protected and gives it back as typed.
            QCOMPARE(localStorage().getString("password"), password);
            QVERIFY(!appData().globalIsLoading);
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !w.screen->isBusy(); }, 5000));
        QVERIFY(!appData().globalIsLoading);
        // All three remaining outcomes, blocked, wrong password and unknown number, must leave no
        // user name in the store.
        QVERIFY(!localStorage().containsKey("username"));
        if (ends == "register") {
            // The busy state may end before the next page or dialog is up, so both get a wait of
            // their own.
            QVERIFY(QTest::qWaitFor([&] { return qobject_cast<RegisterForm*>(w.nav->currentPage()); }, 2000));
            auto* form = qobject_cast<RegisterForm*>(w.nav->currentPage());
            // The number typed at login is handed on, so the user need not enter it again.
            QCOMPARE(form->mobile(), mobile);
            QVERIFY(form->hasPassword());
            QCOMPARE(
                form->message(),
                QStringLiteral("No user found. Create a new account by entering your name and email address."));
            QVERIFY(w.screen);  // it stays beneath
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return w.dialog() != nullptr; }, 2000));
        auto* panel = qobject_cast<DialogPanel*>(w.dialog());
        QVERIFY(panel);
        QCOMPARE(panel->titleLabel()->text(), ends);
        QVERIFY(!panel->messageLabel()->text().isEmpty());
        // The fields keep their texts for a correction.
        QCOMPARE(w.screen->mobileField()->text(), mobile);
    }

    void rightsAreStoredAsAnswered()
    {
        putClerk("active");
        LoginWindow w;
        w.signIn(kClerk, kClerkPassword);
        // The user name serves as the sign that the answer has been stored. The checks below read
        // the store without waiting, so they need the other values to be there by then.
        QVERIFY(QTest::qWaitFor([&] { return localStorage().containsKey("username"); }, 5000));
        // The rights exist twice, in the store and in app data, and both copies must match the
        // answer. On a mismatch the message names the key of the right concerned.
        const RightValues stored = UserRights::fromStore(localStorage());
        const RightValues held = UserRights::of(appData());
        for (std::size_t i = 0; i < kUserRightCount; ++i) {
            const bool expected = i == 3 || i == 14 || i == 20;
            QVERIFY2(stored[i] == expected && held[i] == expected, UserRights::table()[i].key);
        }
        QCOMPARE(localStorage().getString("user_role"), QStringLiteral("User"));
        QCOMPARE(localStorage().getString("parent"), demoMobile());
        QCOMPARE(localStorage().getString("display_name"), QStringLiteral("Till 1"));
        QCOMPARE(localStorage().getString("referral_code"), QStringLiteral("R-77"));
        QCOMPARE(appData().globalUserEmail, QStringLiteral("till@example.invalid"));
        // Lets the sign-in run on to the main frame before the window is destroyed.
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 5000));
    }

    void blockedAccountIsSignedOut()
    {
        putClerk("blocked");
        // Leftovers of an earlier session: the printer setting must survive the sign-out, while
        // the business name and the old access string must go.
        QVERIFY(localStorage().setAll(
            {{"printer_printer_type", QStringLiteral("usb")},
             {"business_name", QStringLiteral("Old")},
             {"auth", QStringLiteral("old-access")}}));
        appData().globalBusinessName = QStringLiteral("Old");
        LoginWindow w;
        w.signIn(kClerk, kClerkPassword);
        // The screen pointer is tested first because the condition runs repeatedly while events
        // are handled.
        QVERIFY(QTest::qWaitFor([&] { return w.screen && w.screen->blockedDialog(); }, 5000));
        DialogPanel* dialog = w.screen->blockedDialog();
        QCOMPARE(
            dialog->messageLabel()->text(),
            QStringLiteral("Your account has been blocked. Please contact the account owner."));
        dialog->buttons().first()->click();
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<SplashScreen*>(w.nav->currentPage()); }, 2000));
        QCOMPARE(w.nav->depth(), 1);
        // Compares the whole key list, so a value left behind by the blocked sign-in would fail
        // here as well.
        QCOMPARE(localStorage().getKeys(), QStringList{"printer_printer_type"});
        QVERIFY(appData().globalBusinessName.isEmpty());
        QVERIFY(appData().globalAuth.isEmpty());
        // One right ends up granted and the other not, so a sign-out that set all rights alike
        // would fail.
        QVERIFY(appData().globalUserReportSalesInvoices);
        QVERIFY(!appData().globalUserAddProduct);
    }

    // The first two rows lie one character below the shortest accepted length, with the other
    // field valid, so one error must appear without the other. An empty expected text means that
    // no error is visible.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mobileError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("9-character mobile") << "900000000"
                                            << "secret-1"
                                            << "Please enter your valid mobile number"
                                            << "";
        QTest::newRow("5-character password") << "9000000001"
                                              << "abcde"
                                              << ""
                                              << "Please enter your password";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Please enter your valid mobile number"
                                    << "Please enter your password";
    }
    void fieldChecks()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, mobileError);
        QFETCH(QString, passwordError);
        LoginWindow w;
        w.signIn(mobile, password);
        // A hidden label counts as no error, whatever text it holds. isVisible() is also false
        // while a parent is hidden, so this relies on the window being shown.
        QCOMPARE(w.screen->mobileError()->isVisible() ? w.screen->mobileError()->text() : QString(), mobileError);
        QCOMPARE(w.screen->passwordError()->isVisible() ? w.screen->passwordError()->text() : QString(), passwordError);
        QVERIFY(!w.screen->isBusy());
        // Gives a request sent by mistake time to reach the log; without the pause the count could
        // be zero simply because nothing had arrived yet.
        QTest::qWait(50);
        QCOMPARE(svc().log().count("nv-client-login"), size_t(0));
    }

    void fieldsTakeNoMoreThanTheirLength()
    {
        LoginWindow w;
        // Eleven typed digits leave the first ten, and the eighteen letters below leave fifteen.
        // The surplus is dropped from the end and the text before it stays.
        QTest::keyClicks(w.screen->mobileField(), "90000000012");
        QCOMPARE(w.screen->mobileField()->text(), QStringLiteral("9000000001"));
        QTest::keyClicks(w.screen->passwordField(), "abcdefghijklmnopqr");
        QCOMPARE(w.screen->passwordField()->text(), QStringLiteral("abcdefghijklmno"));
        // Hidden at first; the eye shows it and hides it again.
        QCOMPARE(w.screen->passwordField()->echoMode(), QLineEdit::Password);
        w.screen->eyeAction()->trigger();
        QCOMPARE(w.screen->passwordField()->echoMode(), QLineEdit::Normal);
        w.screen->eyeAction()->trigger();
        QCOMPARE(w.screen->passwordField()->echoMode(), QLineEdit::Password);
    }

    void signsInFromTheKeyboardAlone()
    {
        LoginWindow w;
        // A widget gets keyboard focus only in an active window, so this has to come before the
        // focus check.
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        QVERIFY(QTest::qWaitFor([&] { return w.screen->mobileField()->hasFocus(); }, 2000));
        // Keys go to whichever widget has the focus, not to a named field, so a wrong tab order
        // makes the test fail.
        QTest::keyClicks(QApplication::focusWidget(), demoMobile());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.screen->passwordField());
        QTest::keyClicks(QApplication::focusWidget(), demoPassword());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 5000));
        // Exactly one request shows that Return did not submit the form twice.
        QCOMPARE(svc().log().count("nv-client-login"), size_t(1));
    }

    void retryOfTheBusinessLookupDoesNotSignInAgain()
    {
        Fault once = Fault::dropped();
        // Only the first lookup is dropped; the retry gets a normal answer.
        once.times = 1;
        svc().faults().set("get-business-id", once);
        LoginWindow w;
        w.signIn(demoMobile(), demoPassword());
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<NetworkDialog*>(w.dialog()); }, 5000));
        QVERIFY(!w.screen->isBusy());
        qobject_cast<NetworkDialog*>(w.dialog())->actionButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 5000));
        QCOMPARE(svc().log().count("nv-client-login"), size_t(1));
        // One lookup was dropped and one answered, while the login count stays at 1 because Retry
        // resumes at the step that failed.
        QCOMPARE(svc().log().count("get-business-id"), size_t(2));
    }

    // A sign-in answer, or a business lookup, that does not read is not a lost connection: it is
    // said as such, where it went wrong, nothing is kept, and Retry asks again.
    void unreadableAnswersAreSaid_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("said");
        const QString login = QStringLiteral("nv-client-login");
        const QString lookup = QStringLiteral("get-business-id");
        QTest::newRow("sign-in: garbage") << login << "<html>Bad gateway</html>"
                                          << "sign-in answer";
        QTest::newRow("sign-in: a list") << login << "[1,2]"
                                         << "sign-in answer";
        // This is valid JSON with a value of the wrong type, so the dialog is expected to name the
        // key and not the whole answer.
        QTest::newRow("sign-in: a role that is no text") << login << R"({"response":"success","message":"ok","role":5})"
                                                         << R"(key "role")";
        QTest::newRow("business: garbage") << lookup << "not json"
                                           << "business details";
        QTest::newRow("business: a name that is no text")
            << lookup
            << R"({"response":"success","message":"ok","business_id":"B1","business_country_code":"IN","business_name":[]})"
            << R"(key "business_name")";
    }
    void unreadableAnswersAreSaid()
    {
        QFETCH(QString, route);
        QFETCH(QString, answer);
        QFETCH(QString, said);
        svc().faults().set(route.toStdString(), Fault::rawBody(answer.toStdString()));
        LoginWindow w;
        w.signIn(demoMobile(), demoPassword());
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<NetworkDialog*>(w.dialog()); }, 5000));
        // The cast above accepts more than one kind of network dialog, so the object name tells
        // this one from a lost connection.
        QCOMPARE(w.dialog()->objectName(), QStringLiteral("UnreadableAnswerDialog"));
        const QString text = test::topDialogText(&w.root);
        QVERIFY2(
            text.contains("COULD NOT BE READ") && text.contains(said) && !text.contains("NO INTERNET"),
            qPrintable(text));
        QVERIFY(!w.screen->isBusy());
        QVERIFY(!appData().globalIsLoading);
        // In the lookup rows the sign-in itself was answered properly, so the user name is checked
        // only when the login answer was the broken one.
        if (route == QLatin1String("nv-client-login"))
            QVERIFY(!localStorage().containsKey("username"));
        QVERIFY(!localStorage().containsKey("business_id"));
        QCOMPARE(w.nav->currentPage(), static_cast<QWidget*>(w.screen));
        // Counted before Retry, so the last check can demand exactly one more request to the same
        // route.
        const size_t asked = svc().log().count(route.toStdString());
        // The fault has no limit on its repeats here, so it must be lifted before the click for
        // the retry to succeed.
        svc().clearFaults();
        qobject_cast<NetworkDialog*>(w.dialog())->actionButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<MainScreen*>(w.nav->currentPage()); }, 5000));
        QCOMPARE(svc().log().count(route.toStdString()), asked + 1);
    }

    void goneWhileItWaitsDoesNothing_data() { test::addLeaveRows(); }
    void goneWhileItWaitsDoesNothing()
    {
        QFETCH(test::Leave, leave);
        svc().faults().set("nv-client-login", Fault::delayed(200ms));
        LoginWindow w;
        w.signIn(demoMobile(), demoPassword());
        // Waits until the service has the request, so that the screen is left while the delayed
        // answer is still due.
        QVERIFY(QTest::qWaitFor([&] { return svc().log().count("nv-client-login") == 1; }, 5000));
        w.leave(leave);
        QWidget* shown = w.nav->currentPage();
        // Three times the 200 ms delay, enough for the late answer to arrive and show any effect.
        QTest::qWait(600);
        QCOMPARE(w.nav->currentPage(), shown);
        QVERIFY(!localStorage().containsKey("username"));
        QVERIFY(appData().globalUserId.isEmpty());
        // The click raised this flag, so it must come down even though the screen was left before
        // the answer.
        QVERIFY(!appData().globalIsLoading);
        QVERIFY(ModalOverlay::openDialogs(&w.root).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included below.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
