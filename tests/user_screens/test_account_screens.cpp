/*
 * Drives the account screens with simulated keys and clicks and checks them against a service
 * running inside the test process. Env starts that service with a fresh store, fills AppData with
 * what the screens need for their requests, and reads back the service's log, database and sent
 * texts. The free functions find the page or dialog on top, type, and build input. Most tests make
 * an Env, then a ScreenFixture that puts the screen into a navigator, then act and wait with QTRY
 * checks, because answers arrive through the event loop. AppData is shared by the whole process,
 * so a test must set its signed-in user itself.
 */
#include "user_screens/add_new_user.h"
#include "user_screens/edit_user.h"
#include "user_screens/otp_verification_screen.h"
#include "user_screens/password_reset_form.h"
#include "user_screens/register_form.h"
#include "user_screens/reset_password_form.h"
#include "user_screens/user_list.h"
#include "user_screens/core/user_rights.h"

#include "business_screen/add_first_shop.h"
#include "shell/api/call_api.h"
#include "models/user_list_model.h"
#include "platform/json/json_writer.h"
#include "home/my_app.h"
#include "models/offline_sales_model.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/reads_in_order.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"

#include "service/lib/digest.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace nv;
using namespace std::chrono_literals;
using nv::service::Fault;

namespace {

const char* const kOwner = "9000000001";  // the demo account of the local service

// The local service, a fresh store, and AppData holding the access string and gateway.
struct Env {
    // The store goes after the service, whose requests end first.
    test::FreshStore store;
    // Being a member initialiser, this has run before the constructor body, which already asks the
    // service for its configuration and base URL.
    std::unique_ptr<test::LocalService> local = test::startLocalService();

    // AppData is wiped here before it is filled, so signInOwner() has to come after the Env is
    // made; called earlier, its user would be lost. A store that does not open ends the whole run.
    Env()
    {
        appData().reset();
        if (!store.open())
            qFatal("no store");
        // The access string and the gateway link both come from the service itself. Texts sent by
        // a screen therefore end up in its database, where lastSms() and smsCount() look for them.
        const auto config = service::authConfiguration(local->service().config(), local->service().baseUrl());
        AppData& d = appData();
        d.globalAuth = QString::fromStdString(config["id"].get<std::string>());
        d.globalSmsGatewayApiLink = QString::fromStdString(config["sms_gateway_api_link"].get<std::string>());
        d.globalSmsGatewayUserId = QStringLiteral("norvado");
        d.globalSmsGatewaySenderId = QStringLiteral("NRVDO");
        d.globalSmsGatewayDltId = QStringLiteral("1");
        d.globalSmsGatewayTempId = QStringLiteral("2");
        d.globalSmsGatewaySenderName = QStringLiteral("Norvado");
    }

    // Counts logged requests, refused ones included: a refused sign-up and its retry make 2.
    size_t count(const char* route) const { return local->service().log().count(route); }
    // Gives the parsed body of the newest request to the route, or an empty Json if there was
    // none. Passwords and tokens stand in the log as "***", so a test can see here that they were
    // masked but must look in the database for their effect.
    nv::json::Json lastBody(const char* route) const
    {
        const auto entry = local->service().log().last(route);
        return entry ? nv::json::Json::parse(entry->body) : nv::json::Json();
    }
    // The service holds a password change opened under this token, for this number; its log
    // keeps the token as "***".
    bool changeOpened(const QString& token, const std::string& mobile) const
    {
        // The service keeps the token's digest, not the token.
        const auto held = local->service().db().scalar(
            "SELECT mobile FROM password_tokens WHERE token = ?", {service::sha256Hex(token.toStdString())});
        // The database row ties the token to the number, and the log entry shows that the newest
        // request carried a token and that it was masked. A missing row makes the result false
        // before its value is read.
        return held && service::storedText(*held) == mobile
            && lastBody("nv-client-init-password-change")["token"] == "***";
    }
    // Returns the field names in the order Json holds them. The tests compare that order too:
    // auth, mobile, email, referral_code is not alphabetical, so it has to be the order in which
    // the request was built.
    std::vector<std::string> lastKeys(const char* route) const
    {
        std::vector<std::string> keys;
        const nv::json::Json body = lastBody(route);
        for (const auto& [key, value] : body.items())
            keys.push_back(key);
        return keys;
    }
    // The code of the newest text the gateway was asked to send.
    QString lastCode() const
    {
        const auto sent = service::sentSms(local->service().db());
        if (sent.empty())
            return {};
        const QString msg = QString::fromStdString(service::smsValue(sent.back(), "msg"));
        // Captures the four digits after "OTP:", so "Dear ASHA RAO, OTP:4821 for Norvado" gives
        // 4821. If nothing matches, the result is an empty string, and enterCode() would then
        // press no key.
        return QRegularExpression(QStringLiteral("OTP:(\\d{4})")).match(msg).captured(1);
    }
    QString lastSms() const
    {
        const auto sent = service::sentSms(local->service().db());
        return sent.empty() ? QString() : QString::fromStdString(service::smsValue(sent.back(), "msg"));
    }
    size_t smsCount() const { return service::sentSms(local->service().db()).size(); }

    // The demo owner signed in as "Admin".
    static void
    signInOwner(const QString& role = QStringLiteral("Admin"), const QString& userId = QLatin1String(kOwner))
    {
        AppData& d = appData();
        d.globalUserId = userId;
        // The client stays kOwner whatever userId is. Passing "User" and "9822222222" therefore
        // signs in a staff member who belongs to the demo owner.
        d.globalClientId = QLatin1String(kOwner);
        d.globalUserRole = role;
        d.globalDisplayName = QStringLiteral("DEMO OWNER");
    }

    // Writes the account straight into the service's database, without any screen or request. With
    // kOwner as parent it appears in the owner's list, and all its rights start switched on, so a
    // test can see which ones an edit takes away. The password is "secret1".
    void addStaff(const std::string& mobile, const std::string& role = "User")
    {
        service::UserRecord user;
        user.mobile = mobile;
        user.parent = kOwner;
        user.name = "Asha Rao";
        user.displayName = "ASHA";
        user.email = mobile + "@shop.invalid";
        user.role = role;
        user.rights = service::allRights(true);
        local->service().db().users().put(user, "secret1");
    }
};

// Returns null while a page of another type is on top. QTRY_VERIFY(topAs<X>(f) != nullptr)
// therefore waits until navigation has arrived at X, and the pointer can be fetched afterwards.
template <typename T>
T* topAs(test::StackWindow& w)
{
    return qobject_cast<T*>(w.nav->currentPage());
}

// Null means that no overlay is open or that its panel is not a DialogPanel. To show that nothing
// at all is open, ask ModalOverlay::top() directly, as leftWhileWaiting() does.
DialogPanel* openPanel(test::StackWindow& w)
{
    ModalOverlay* top = ModalOverlay::top(&w.root);
    return top ? qobject_cast<DialogPanel*>(top->panel()) : nullptr;
}

// Sends key events instead of setting the text, so that length limits and capitalisation applied
// during typing take part. The old text is cleared first, so a second call replaces it and does
// not append.
void type(AccountField* field, const QString& text)
{
    field->field()->clear();
    QTest::keyClicks(field->field(), text);
}

// The code must consist of digits, since digitValue() is -1 for other characters. The screen acts
// on the fourth digit by itself, so there is no confirm button to press, and the click that
// completes a right code can already start a request or close the screen.
void enterCode(OtpVerificationScreen* screen, const QString& code)
{
    for (const QChar c : code)
        screen->keyButton(c.digitValue())->click();
}

// Builds the map that EditUser is opened with; only the number and the role vary. The values are
// chosen so that changes on the way out can be seen: editRights() expects "Asha Rao" to leave as
// "ASHA RAO", "ACTIVE" as "active" and the image path as an empty string.
nv::json::Json editMapOf(const std::string& mobile, const QString& role = QStringLiteral("User"))
{
    UserListModel user;
    user.mobile = QString::fromStdString(mobile);
    user.name = QStringLiteral("Asha Rao");
    user.displayName = QStringLiteral("ASHA");
    user.address = QStringLiteral("Market Road");
    user.email = QStringLiteral("asha@shop.invalid");
    user.profileImage = QStringLiteral("img/1.png");
    user.role = role;
    user.status = QStringLiteral("ACTIVE");
    user.joinedDate = QStringLiteral("2026-01-02");
    nv::json::Json map = UserList::editMap(3, user);
    // Every right is switched on after the map is made, because editRights() names only the rights
    // that end up off and expects the others to be on.
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        map[UserRights::table()[i].key] = true;
    return map;
}

}  // namespace

// The slots do not build on each other. Env and the fixtures are locals, with Env declared first,
// so the screens are destroyed before the service they talk to.
class TestAccountScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tests without an Env, editRights() and whoSeesRolesAndRights(), depend on this reset;
    // Env does its own.
    void init() { appData().reset(); }

    // 1:30 at first, no resend; after the (scaled) 90 s "Resend OTP" for good; a resend sends
    // the same code and the countdown does not come back; the wrong code stays in red.
    void countdownResendAndMatch()
    {
        Env env;
        int posted = 0;
        nv::json::Json map = {{"auth", "x"}, {"name", "ASHA RAO"}, {"mobile", "9811111111"}};
        // The code is handed in, so the test knows it without reading a text. The callback runs
        // once a right code is in, so posted counts accepted codes and must stay 0 through the
        // wrong entry.
        test::ScreenFixture<AddUserOtpScreen> f(new AddUserOtpScreen(QStringLiteral("4821"), map, [&] { ++posted; }));
        QCOMPARE(f.screen->timerText(), QStringLiteral("1:30"));
        QVERIFY(!f.screen->resendShown());
        QVERIFY(!f.screen->resendButton()->isVisible());
        // The limit of 20 s is far below the 90 s that the label starts from, so this can pass
        // only while the countdown runs scaled.
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->resendShown(), 20000);
        QVERIFY(f.screen->resendButton()->isVisible());
        QCOMPARE(f.screen->timerText(), QStringLiteral("0:00"));

        f.screen->resendButton()->click();
        QTRY_COMPARE(env.smsCount(), size_t(1));
        // The text is in the service's database before the screen has handled the answer, so the
        // end of loading needs a wait of its own.
        QTRY_VERIFY(!f.screen->isLoading());
        QCOMPARE(
            env.lastSms(),
            QStringLiteral("Dear ASHA RAO, OTP:4821 for Norvado new user registration. Please use this "
                           "otp number to get verified your mobile number. Regards. Team Norvado by "
                           "Norvado."));
        QVERIFY(f.screen->resendShown());

        // 4827 differs from 4821 in the last digit only, so one backspace and a 1 are enough to
        // correct it later.
        enterCode(f.screen, QStringLiteral("4827"));
        QVERIFY(f.screen->errorShown());
        QCOMPARE(
            f.screen->prompt(),
            QStringLiteral("You have entered wrong OTP! please verify your otp code and try again."));
        QCOMPARE(f.screen->promptLabel()->palette().color(QPalette::WindowText), QColor(0xFFD32F2Fu));
        // All four places are full, so this key must be ignored. The entry stays 4827 until
        // backspace frees a place.
        f.screen->keyButton(1)->click();
        QCOMPARE(f.screen->entry().entered(), QStringLiteral("4827"));
        f.screen->backspaceButton()->click();
        // Backspace alone neither clears the error nor compares anything; the next comparison
        // comes when the fourth place is filled again.
        QVERIFY(f.screen->errorShown());
        QCOMPARE(posted, 0);
        f.screen->keyButton(1)->click();
        QCOMPARE(posted, 1);
        // A match closes the screen. It may have been deleted already or only taken out of the
        // navigator, and either counts as left.
        QVERIFY(f.screen.isNull() || !Navigator::isMounted(f.screen));
    }

    // The resend dialog after a refused send repeats the identical text.
    void failedResendOffersRetry()
    {
        Env env;
        nv::json::Json map = {{"auth", "x"}, {"token", "t"}, {"mobile", "9811111111"}, {"otp", "1234"}};
        test::ScreenFixture<PasswordResetOtp> f(new PasswordResetOtp(map));
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->resendShown(), 20000);
        // The gateway answers 500 for the first try only. The fault is cleared while the dialog is
        // open, so pressing its single button sends the same text to a working gateway.
        env.local->service().faults().set("nv-sms-gateway", Fault::answering(500));
        f.screen->resendButton()->click();
        QTRY_VERIFY(openPanel(f) != nullptr);
        env.local->service().clearFaults();
        DialogPanel* panel = openPanel(f);
        QCOMPARE(panel->buttons().size(), 1);
        panel->buttons().front()->click();
        // One text and not two, because the refused try leaves no record among the sent ones.
        QTRY_COMPARE(env.smsCount(), size_t(1));
        QVERIFY(env.lastSms().startsWith(QStringLiteral("Dear user, OTP:1234 for Norvado")));
        QCOMPARE(
            QString::fromStdString(service::smsValue(service::sentSms(env.local->service().db()).back(), "to")),
            QStringLiteral("9811111111"));
    }

    // Sign-up against the local service: validation, the SMS, the code, the posting, the new
    // owner stored and in AppData as "Admin" with every right, the first-business form on top;
    // the keypad takes nothing more, and the new account signs in.
    void registrationEndToEnd()
    {
        Env env;
        test::ScreenFixture<RegisterForm> f(new RegisterForm(QString(), QString(), QString()));
        type(f.screen->nameField(), QStringLiteral("ravi kumar"));
        QCOMPARE(f.screen->nameField()->text(), QStringLiteral("Ravi Kumar"));
        // Eleven digits are typed and ten are kept: 98765432109 becomes 9876543210. That is the
        // number the rest of the test looks for.
        type(f.screen->mobileField(), QStringLiteral("98765432109"));
        QCOMPARE(f.screen->mobileField()->text(), QStringLiteral("9876543210"));
        // Seventeen letters are typed to run into the length limit. The next call replaces them
        // with the password that is really registered.
        type(f.screen->passwordField(), QStringLiteral("abcdefghijklmnopq"));
        QCOMPARE(f.screen->passwordField()->text().size(), nv::kPasswordMaxLength);
        type(f.screen->passwordField(), QStringLiteral("s3cret!"));
        type(f.screen->emailField(), QStringLiteral("ravi@shop.in"));
        type(f.screen->referralField(), QStringLiteral("ab12"));
        QCOMPARE(f.screen->referralField()->text(), QStringLiteral("AB12"));
        f.screen->verifyButton()->click();

        // The checks after this do not wait. Once the code screen is on top, the validation
        // request must be logged and the text with the code must have been sent.
        QTRY_VERIFY(topAs<OtpScreen>(f) != nullptr);
        auto* otp = topAs<OtpScreen>(f);
        QCOMPARE(
            env.lastKeys("nv-user-validate"), (std::vector<std::string>{"auth", "mobile", "email", "referral_code"}));
        QVERIFY(env.lastSms().startsWith(QStringLiteral("Dear Ravi Kumar, OTP:")));
        const QString code = env.lastCode();
        // The form holds the code as a number, so being equal to the four digits in the text also
        // shows that it has no leading zero.
        QCOMPARE(code, QString::number(*f.screen->code()));

        enterCode(otp, code);
        QTRY_VERIFY(topAs<AddFirstShop>(f) != nullptr);
        QCOMPARE(env.count("nv-register-client"), size_t(1));
        const auto body = env.lastBody("nv-register-client");
        QVERIFY(body["password"] == "***");  // the log keeps no password
        // The field showed "Ravi Kumar", but the request carries the name in capitals, and so does
        // the display name kept in the store.
        QVERIFY((body["name"]) == ("RAVI KUMAR"));
        // An owner is his own parent, so this equals his mobile number. Staff carry the owner's
        // number here instead, as addStaff() shows.
        QVERIFY((body["parent"]) == ("9876543210"));
        QVERIFY((body["role"]) == ("Admin"));
        QVERIFY((body["status"]) == ("active"));
        QVERIFY((body["address"]) == (""));
        QVERIFY((body["profile_image"]) == (""));
        for (std::size_t i = 0; i < kUserRightCount; ++i)
            QVERIFY((body[UserRights::table()[i].key]) == (true));

        SharedPreferences& store = localStorage();
        QCOMPARE(store.getString(QStringLiteral("username")), QStringLiteral("9876543210"));
        QCOMPARE(store.getString(QStringLiteral("parent")), QStringLiteral("9876543210"));
        QCOMPARE(store.getString(QStringLiteral("user_role")), QStringLiteral("Admin"));
        QCOMPARE(store.getString(QStringLiteral("display_name")), QStringLiteral("RAVI KUMAR"));
        QCOMPARE(store.getString(QStringLiteral("password")), QStringLiteral("s3cret!"));
        // The rights are held twice, in the store and in AppData. Both copies are compared with
        // signUp(), so that a right missing from either one is noticed.
        QCOMPARE(UserRights::fromStore(store), UserRights::signUp());
        QCOMPARE(appData().globalUserRole, QStringLiteral("Admin"));
        QCOMPARE(appData().globalClientId, QStringLiteral("9876543210"));
        QCOMPARE(UserRights::of(appData()), UserRights::signUp());
        QVERIFY(!appData().globalIsLoading);

        // The keypad below takes nothing more: no second registration.
        otp->backspaceButton()->click();
        // The code screen still exists beneath the new form, so its keys can be clicked. The wait
        // that follows gives a second request time to reach the log before the count is compared.
        otp->keyButton(0)->click();
        QTest::qWait(100);
        QCOMPARE(env.count("nv-register-client"), size_t(1));

        // The new account signs in.
        nv::json::Json login = {
            {"auth", appData().globalAuth.toStdString()}, {"mobile", "9876543210"}, {"password", "s3cret!"}};
        // Posted through CallApi and not through the sign-in screen, so that the raw status and
        // fields of the answer can be checked. The password is the one typed into the form, which
        // shows that it was stored usable although the log masks it.
        const auto answer = test::waitFor(CallApi().postData(login, QStringLiteral("nv-client-login")));
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        const auto reply = nv::json::Json::parse(answer->body.toStdString());
        QVERIFY(reply["response"] == "success");
        QVERIFY(reply["role"] == "Admin");
        QVERIFY(reply["parent"] == "9876543210");
        QVERIFY(reply["user_record_supplier_payments"] == true);
    }

    // A refusal leaves the code screen as it was, digits filled, and a new fourth digit posts again.
    void refusedRegistrationCanBeRetried()
    {
        Env env;
        // This form is never shown; it only builds the request that OtpScreen will post. It uses
        // kOwner, a number the service already knows, so the code is right and the refusal comes
        // from the service.
        RegisterForm form(QString::fromLatin1(kOwner), QStringLiteral("abcdef"), QString());
        type(form.nameField(), QStringLiteral("Someone Else"));
        type(form.emailField(), QStringLiteral("else@shop.in"));
        test::ScreenFixture<OtpScreen> f(new OtpScreen(QStringLiteral("1234"), form.registrationRequest()));
        enterCode(f.screen, QStringLiteral("1234"));
        QTRY_VERIFY(openPanel(f) != nullptr);
        QCOMPARE(openPanel(f)->titleLabel()->text(), QStringLiteral("exists"));
        QCOMPARE(f.screen->entry().entered(), QStringLiteral("1234"));
        // A refusal must leave nothing on the device, or the store would name a signed-in user
        // whose account was not created.
        QVERIFY(localStorage().getKeys().isEmpty());
        ModalOverlay::top(&f.root)->dismiss();
        // Removing the last digit and entering 4 again completes 1234 a second time, which alone
        // sets off the second request.
        f.screen->backspaceButton()->click();
        f.screen->keyButton(4)->click();
        QTRY_COMPARE(env.count("nv-register-client"), size_t(2));
    }

    // Forgotten password: the request, the code, the new password, the confirmation whose OK
    // starts over; the token is good once. An unknown number leads to sign-up.
    void passwordReset()
    {
        Env env;
        test::ScreenFixture<PasswordResetForm> f(new PasswordResetForm);
        // The OK button at the end goes to "/splash" by name. An empty page under that name keeps
        // the real splash and its start-up work out of this test.
        f.nav->setRoutes({{QStringLiteral("/splash"), [] { return new Page; }}});
        // Nine digits, one short of a full number. The form must stop this by itself, hence the
        // count of 0 requests after the click.
        type(f.screen->mobileField(), QStringLiteral("900000000"));
        f.screen->verifyButton()->click();
        QCOMPARE(f.screen->mobileField()->errorText(), QStringLiteral("Please enter your valid mobile number"));
        QCOMPARE(env.count("nv-client-init-password-change"), size_t(0));

        // Kept for the comparison with the second form near the end of the test.
        const QString firstToken = f.screen->token();
        type(f.screen->mobileField(), QLatin1String(kOwner));
        f.screen->verifyButton()->click();
        QTRY_VERIFY(topAs<PasswordResetOtp>(f) != nullptr);
        QCOMPARE(env.lastKeys("nv-client-init-password-change"), (std::vector<std::string>{"auth", "token", "mobile"}));
        // The screen is gone once the password is changed; its token is needed after.
        const QString usedToken = f.screen->token();
        QVERIFY(env.changeOpened(usedToken, kOwner));
        QVERIFY(env.lastSms().startsWith(QStringLiteral("Dear user, OTP:")));
        enterCode(topAs<PasswordResetOtp>(f), env.lastCode());
        QTRY_VERIFY(topAs<ResetPasswordForm>(f) != nullptr);
        auto* form = topAs<ResetPasswordForm>(f);
        type(form->passwordField(), QStringLiteral("newpass"));
        // Differs from "newpass" in its last letter, so the mismatch has to come from comparing
        // the contents, as both have seven characters.
        type(form->confirmField(), QStringLiteral("newpasX"));
        form->resetButton()->click();
        QCOMPARE(form->confirmField()->errorText(), QStringLiteral("The password is not matching"));
        type(form->confirmField(), QStringLiteral("newpass"));
        form->resetButton()->click();
        QTRY_VERIFY(openPanel(f) != nullptr);
        QCOMPARE(openPanel(f)->titleLabel()->text(), QStringLiteral("Password changed"));
        QVERIFY(env.lastBody("nv-client-reset-password")["password"] == "***");
        QVERIFY(env.local->service().db().checkPassword(kOwner, "newpass"));
        openPanel(f)->buttons().front()->click();
        // OK replaces the whole stack, so one page is left and the reset screens cannot be reached
        // by going back.
        QTRY_COMPARE(f.nav->depth(), 1);

        // The same token a second time is refused.
        nv::json::Json again = {
            {"auth", appData().globalAuth.toStdString()},
            {"token", usedToken.toStdString()},
            {"mobile", kOwner},
            {"password", "other12"}};
        // Sent directly, because the screens that held this token are gone. The request is
        // complete and names the right number, so only the spent token can explain "expired", and
        // the old check of "newpass" must still hold afterwards.
        const auto answer = test::waitFor(CallApi().postData(again, QStringLiteral("nv-client-reset-password")));
        QVERIFY((nv::json::Json::parse(answer->body.toStdString())["response"]) == ("expired"));
        QVERIFY(env.local->service().db().checkPassword(kOwner, "newpass"));

        test::ScreenFixture<PasswordResetForm> g(new PasswordResetForm);
        // Each form makes its own token, and its code is there before any button is pressed.
        QVERIFY(g.screen->token() != firstToken);
        QVERIFY(g.screen->code().has_value());
        // The service has no account with this number. The form that opens must already contain
        // it, so that the user does not type it twice.
        type(g.screen->mobileField(), QStringLiteral("9555555555"));
        g.screen->verifyButton()->click();
        QTRY_VERIFY(topAs<RegisterForm>(g) != nullptr);
        QCOMPARE(topAs<RegisterForm>(g)->mobileField()->text(), QStringLiteral("9555555555"));
        QCOMPARE(
            topAs<RegisterForm>(g)->messageLabel()->text(),
            QStringLiteral("No user found. Create a new account by entering your name and email address."));
    }

    // The owner as Admin: both rows editable, the add button; a staff user sees only his own row.
    void userList()
    {
        Env env;
        env.addStaff("9822222222");
        Env::signInOwner();
        {
            // The inner block destroys this fixture before another user is signed in, since both
            // lists would read the same AppData.
            test::ScreenFixture<UserList> f(new UserList);
            // Checked before the event loop has run, so the answer cannot have been handled yet.
            QVERIFY(f.screen->firstLoad());
            QTRY_COMPARE(f.screen->rows().size(), 2);
            QVERIFY(f.screen->addUserButton());
            QVERIFY(f.screen->editArrows()[0] && f.screen->editArrows()[1]);
            QCOMPARE(
                f.screen->rows()[1]->findChild<QLabel*>(QStringLiteral("roleStatus"))->text(),
                QStringLiteral("Role: User    Status: ACTIVE"));
            QCOMPARE(
                f.screen->rows()[0]->findChild<QLabel*>(QStringLiteral("avatar"))->accessibleName(),
                QStringLiteral("admin"));
            f.screen->editArrows()[1]->click();
            QTRY_VERIFY(topAs<EditUser>(f) != nullptr);
        }
        // Signs in the staff user added above. The client is still the owner, so the service
        // returns the same two rows, and only the controls differ.
        Env::signInOwner(QStringLiteral("User"), QStringLiteral("9822222222"));
        test::ScreenFixture<UserList> g(new UserList);
        QTRY_COMPARE(g.screen->rows().size(), 2);
        QVERIFY(!g.screen->addUserButton());
        // Row 0 is the owner and row 1 the staff user himself, so a null entry in editArrows()
        // means that the row cannot be opened by him.
        QVERIFY(!g.screen->editArrows()[0]);
        QVERIFY(g.screen->editArrows()[1]);
    }

    // Under Arabic the sign-out bar and its question speak Arabic, and the joined date and the
    // user id read as written ("2026-03-15", not "15-03-2026").
    void userListInArabic()
    {
        Env env;
        Env::signInOwner();
        loadLanguage(QLocale(QLocale::Arabic));
        // The language belongs to the process, not to the screen. The guard restores English even
        // when a failed check returns early; without it, later tests that compare English texts
        // would fail too.
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        test::ScreenFixture<UserList> f(new UserList);
        QTRY_COMPARE(f.screen->rows().size(), 1);
        QCOMPARE(
            f.screen->logoutButton()->findChild<QLabel*>(QStringLiteral("logoutText"))->text(),
            QStringLiteral("تسجيل الخروج"));
        const UserListModel& user = appData().globalUsers.first();
        auto* joined = f.screen->rows()[0]->findChild<QLabel*>(QStringLiteral("joined"));
        QVERIFY(joined && joined->layoutDirection() == Qt::RightToLeft);
        QVERIFY2(test::readsInOrder(joined, user.joinedDate), qPrintable(joined->text()));
        f.screen->logoutButton()->click();
        QTRY_VERIFY(openPanel(f) != nullptr);
        QCOMPARE(openPanel(f)->titleLabel()->text(), QStringLiteral("تسجيل الخروج"));
        QCOMPARE(
            openPanel(f)->messageLabel()->text(), QStringLiteral("هل ترغب حقًا في تسجيل الخروج من المستخدم الحالي؟"));
        // The buttons are looked up by their Arabic text, so the search also checks the
        // translation. The button found is pressed to close the question without signing out.
        QPushButton* no = nullptr;
        QStringList buttons;
        for (QPushButton* b : openPanel(f)->buttons()) {
            buttons << b->text();
            if (b->text() == QStringLiteral("لا"))
                no = b;
        }
        QVERIFY2(buttons.contains(QStringLiteral("نعم")) && no, qPrintable(buttons.join(' ')));
        no->click();
        QTRY_VERIFY(!openPanel(f));
    }

    // LOGOUT uploads what waits on the device first; only then is the store cleared. A queue
    // that cannot go up keeps the user signed in.
    void logoutUploadsTheQueueFirst_data()
    {
        QTest::addColumn<bool>("serviceTakesIt");
        QTest::newRow("uploaded") << true;
        QTest::newRow("refused") << false;
    }
    void logoutUploadsTheQueueFirst()
    {
        QFETCH(bool, serviceTakesIt);
        Env env;
        Env::signInOwner();
        AppData& d = appData();
        d.globalBusinessId = QLatin1String(service::kDemoBusinessId);
        d.globalDataConnected = true;
        // A queue of one sale is enough. Its sales_id is what the test later looks for in the
        // uploaded body.
        QList<OfflineSalesModel> sales(1);
        sales[0].auth = d.globalAuth;
        sales[0].clientId = d.globalClientId;
        sales[0].businessId = d.globalBusinessId;
        sales[0].salesId = QStringLiteral("SALE-LOGOUT");
        sales[0].productId = QStringLiteral("p1");
        sales[0].invoiceNo = QStringLiteral("0");
        sales[0].salesDate = QStringLiteral("2025/01/02 10:11:12 AM");
        sales[0].itemQty = 1;
        // The queue is written to the store before the list opens, in the same encoding the model
        // uses, so that signing out finds it there as work left from earlier.
        QVERIFY(localStorage().setString(
            "last_offline_sales", QString::fromStdString(json::dump(OfflineSalesModel::encodeToJson(sales)))));
        // A setting of the device and not of the user. It is the one key that must survive when
        // the store is cleared.
        QVERIFY(localStorage().setString("printer_name", QStringLiteral("Counter")));
        if (!serviceTakesIt)
            env.local->service().faults().set("nv-post-sales", Fault::answering(500));

        test::ScreenFixture<UserList> f(new UserList);
        // Signing out goes to "/splash" by name, so the navigator needs the routes of the app
        // here.
        f.nav->setRoutes(MyApp::routes());
        QTRY_COMPARE(f.screen->rows().size(), 1);
        f.screen->logoutButton()->click();
        QTRY_VERIFY(openPanel(f) != nullptr);
        QPushButton* yes = nullptr;
        for (QPushButton* b : openPanel(f)->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("YES"))
                yes = b;
        QVERIFY(yes);
        yes->click();
        // At least one request and not exactly one, because the number of tries after a refusal is
        // not what this test is about.
        QTRY_VERIFY(env.count("nv-post-sales") >= 1);
        if (serviceTakesIt) {
            QTRY_COMPARE(f.nav->currentRouteName(), QStringLiteral("/splash"));
            // The exact list is compared, so any user data left behind fails the test, as does
            // losing the printer name.
            QCOMPARE(localStorage().getKeys(), QStringList{QStringLiteral("printer_name")});
            QCOMPARE(env.lastBody("nv-post-sales")[0]["sales_id"].get<std::string>(), std::string("SALE-LOGOUT"));
        } else {
            // On a refusal a dialog appears, and the queue, the user and the page must all be as
            // before. Clearing the store here would lose the sale for good, as the service never
            // took it.
            QTRY_VERIFY(openPanel(f) != nullptr);
            QVERIFY(localStorage().containsKey("last_offline_sales"));
            QCOMPARE(d.globalUserId, QLatin1String(kOwner));
            QCOMPARE(f.nav->currentPage(), f.screen.data());
        }
    }

    // The owner adds a user after the code: the new user's rights keep the dependency rules.
    void addUser()
    {
        Env env;
        Env::signInOwner();
        int refreshed = 0;
        test::ScreenFixture<AddNewUser> f(new AddNewUser([&] { ++refreshed; }));
        // After a leading 0 the field takes no further digit, so 0123 leaves just "0".
        type(f.screen->mobileField(), QStringLiteral("0123"));
        QCOMPARE(f.screen->mobileField()->text(), QStringLiteral("0"));
        type(f.screen->mobileField(), QStringLiteral("9833333333"));
        type(f.screen->nameField(), QStringLiteral("meena iyer"));
        QCOMPARE(f.screen->displayNameField()->text(), QStringLiteral("Meena Iyer"));  // copied whole
        type(f.screen->addressField(), QStringLiteral("main street"));
        type(f.screen->emailField(), QStringLiteral("meena@shop.invalid"));
        type(f.screen->passwordField(), QStringLiteral("meena12"));
        f.screen->roleRow()->radio(1)->click();
        f.screen->sendButton()->click();
        // Gives a request time to reach the log if one were sent. Without it the count of 0 would
        // be read too early to mean anything.
        QTest::qWait(50);
        QCOMPARE(env.count("nv-user-validate"), size_t(0));  // no status chosen
        f.screen->statusRow()->radio(1)->click();
        f.screen->sendButton()->click();
        QTRY_VERIFY(topAs<AddUserOtpScreen>(f) != nullptr);
        enterCode(topAs<AddUserOtpScreen>(f), env.lastCode());
        // The callback must run once, so that the list behind can reload, and both the code screen
        // and the form must be gone, which leaves a depth of 1.
        QTRY_COMPARE(refreshed, 1);
        QTRY_COMPARE(f.nav->depth(), 1);
        const auto user = env.local->service().db().users().find("9833333333");
        QVERIFY(user);
        QCOMPARE(user->parent, std::string(kOwner));
        QCOMPARE(user->displayName, std::string("Meena Iyer"));
        // The expected values are the defaults for a new user after consistent() has applied the
        // dependency rules. Comparing with newUser() alone would miss a right that is switched off
        // because the one it depends on is off.
        const RightValues sent = UserRights::consistent(UserRights::newUser());
        for (std::size_t i = 0; i < kUserRightCount; ++i)
            QCOMPARE(user->rights[i], sent[i]);
        // These positions are fixed by hand, so a change to the defaults or to the order of the
        // rights is noticed even if the comparison above still agrees with itself.
        QVERIFY(user->rights[3]);                        // export stock
        QVERIFY(!user->rights[11]);                      // add customer
        QVERIFY(!user->rights[8] && !user->rights[10]);  // return and delete hang on the sales report
    }

    // Switching a right off takes its dependants along: 1 takes 2, 7 takes 8 and 10, 15 takes 16.
    // Switching it on again does not bring them back, so {7, 7} ends with 7 on but 8 and 10 off. A
    // dependant can go off alone, as the rows for 2 and 8 show.
    void editRights_data()
    {
        QTest::addColumn<QList<int>>("switched");  // checkboxes clicked in turn, from all on
        QTest::addColumn<QList<int>>("off");       // the rights off afterwards
        QTest::newRow("Edit Product") << QList<int>{1} << QList<int>{1, 2};
        QTest::newRow("Delete product") << QList<int>{2} << QList<int>{2};
        QTest::newRow("Report sales invoices") << QList<int>{7} << QList<int>{7, 8, 10};
        QTest::newRow("Report sales invoices off and on") << QList<int>{7, 7} << QList<int>{8, 10};
        QTest::newRow("Report purchase invoices") << QList<int>{15} << QList<int>{15, 16};
        QTest::newRow("Report purchase invoices off and on") << QList<int>{15, 15} << QList<int>{16};
        QTest::newRow("Return sales invoices") << QList<int>{8} << QList<int>{8};
        QTest::newRow("Add discount") << QList<int>{6} << QList<int>{6};
        QTest::newRow("Enable purchase") << QList<int>{14} << QList<int>{14};
    }
    void editRights()
    {
        QFETCH(QList<int>, switched);
        QFETCH(QList<int>, off);
        Env::signInOwner();
        // There is no Env and so no service here. Nothing is sent, the request body is only built,
        // and any access string will do.
        appData().globalAuth = QStringLiteral("a");
        test::ScreenFixture<EditUser> f(new EditUser(editMapOf("9822222222"), [] {}));
        QVERIFY(!f.screen->rightBox(3));  // export stock has no checkbox
        // Clicks are used so that the handlers of the checkboxes run, since these apply the
        // dependencies. The order matters where the same box occurs twice.
        for (const int index : switched)
            f.screen->rightBox(std::size_t(index))->click();
        const nv::json::Json body = f.screen->updateBody();
        // Each right is checked in the screen's own values, in the request body and, where there
        // is one, in its checkbox. A box that shows something other than what would be sent fails
        // here.
        for (std::size_t i = 0; i < kUserRightCount; ++i) {
            const bool expected = !off.contains(int(i));
            QCOMPARE(f.screen->rights()[i], expected);
            QVERIFY((body[UserRights::table()[i].key]) == (expected));
            if (f.screen->rightBox(i))
                QCOMPARE(f.screen->rightBox(i)->isChecked(), expected);
        }
        QVERIFY((body["role"]) == ("User"));
        QVERIFY((body["status"]) == ("active"));
        QVERIFY((body["profile_image"]) == (""));
        QVERIFY((body["name"]) == ("ASHA RAO"));
    }

    // moreOptions tells whether the button exists, shown whether the block opens after a click,
    // and boxesEnabled whether the rights can be changed. In these rows the button follows the
    // owner's number, the block also needs the role Admin, and the boxes are locked only for the
    // owner's own record, so that he cannot take rights from himself there.
    void whoSeesRolesAndRights_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("moreOptions");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("boxesEnabled");
        QTest::newRow("owner as Admin, staff record") << "Admin" << kOwner << "9822222222" << true << true << true;
        QTest::newRow("owner as Admin, own record") << "Admin" << kOwner << kOwner << true << true << false;
        QTest::newRow("owner as User") << "User" << kOwner << "9822222222" << true << false << true;
        QTest::newRow("staff Admin, own record") << "Admin"
                                                 << "9822222222"
                                                 << "9822222222" << false << false << true;
        QTest::newRow("staff User, own record") << "User"
                                                << "9822222222"
                                                << "9822222222" << false << false << true;
    }
    void whoSeesRolesAndRights()
    {
        QFETCH(QString, role);
        QFETCH(QString, signedIn);
        QFETCH(QString, record);
        QFETCH(bool, moreOptions);
        QFETCH(bool, shown);
        QFETCH(bool, boxesEnabled);
        Env::signInOwner(role, signedIn);
        test::ScreenFixture<EditUser> f(new EditUser(editMapOf(record.toStdString(), QStringLiteral("ADMIN")), [] {}));
        QCOMPARE(f.screen->moreOptionsButton() != nullptr, moreOptions);
        // The block starts hidden for everybody, including those who may open it, so the later
        // check really measures the click.
        QVERIFY(!f.screen->optionsBlock()->isVisible());
        if (f.screen->moreOptionsButton())
            f.screen->moreOptionsButton()->click();
        QCOMPARE(f.screen->optionsBlock()->isVisible(), shown);
        // isEnabled() does not depend on the block being visible, so this holds for the rows in
        // which it stays closed as well.
        QCOMPARE(f.screen->rightBox(0)->isEnabled(), boxesEnabled);
        QVERIFY(f.screen->roleRow()->radio(2)->isChecked());  // "ADMIN" matched without case
        QVERIFY(f.screen->roleRow()->isEnabled());
        // The role came in as "ADMIN" and leaves in the spelling of the radio button, not as it
        // was received.
        QVERIFY((f.screen->updateBody()["role"]) == ("Admin"));
    }

    // Editing a user against the service: the list shows the change; one's own display name
    // changes in AppData; the password change opens the new-password form with one token.
    void editUserAgainstService()
    {
        Env env;
        env.addStaff("9822222222");
        Env::signInOwner();
        int refreshed = 0;
        test::ScreenFixture<EditUser> f(new EditUser(editMapOf("9822222222"), [&] { ++refreshed; }));
        f.screen->moreOptionsButton()->click();
        f.screen->statusRow()->radio(2)->click();
        // Right 7 takes 8 and 10 with it, while 9 does not depend on it and must still be on in
        // the stored record.
        f.screen->rightBox(7)->click();
        f.screen->updateButton()->click();
        QTRY_COMPARE(refreshed, 1);
        const auto user = env.local->service().db().users().find("9822222222");
        QCOMPARE(user->status, std::string("blocked"));
        QVERIFY(!user->rights[7] && !user->rights[8] && !user->rights[10] && user->rights[9]);
        // Another user was edited, so the name of the signed-in owner must not change. The next
        // screen edits the owner himself and expects the opposite.
        QCOMPARE(appData().globalDisplayName, QStringLiteral("DEMO OWNER"));

        test::ScreenFixture<EditUser> g(new EditUser(editMapOf(kOwner, QStringLiteral("Admin")), [] {}));
        type(g.screen->emailField(), QStringLiteral("owner@shop.invalid"));
        type(g.screen->displayNameField(), QStringLiteral("boss"));
        g.screen->updateButton()->click();
        QTRY_COMPARE(appData().globalDisplayName, QStringLiteral("BOSS"));

        test::ScreenFixture<EditUser> h(new EditUser(editMapOf("9822222222"), [] {}));
        env.local->service().db().users().put(*env.local->service().db().users().find("9822222222"), "secret1");
        // The first part left this user blocked. The record is read again, set to "active" and
        // written back, so that the password change starts from an active account with a known
        // password.
        service::UserRecord active = *env.local->service().db().users().find("9822222222");
        active.status = "active";
        env.local->service().db().users().update(active);
        h.screen->resetPasswordButton()->click();
        QTRY_VERIFY(topAs<UserResetPassword>(h) != nullptr);
        QVERIFY(env.changeOpened(h.screen->token(), "9822222222"));
        auto* form = topAs<UserResetPassword>(h);
        type(form->passwordField(), QStringLiteral("staff99"));
        type(form->confirmField(), QStringLiteral("staff99"));
        form->resetButton()->click();
        // After the change the form closes and the edit screen it was opened from is on top again.
        QTRY_VERIFY(topAs<EditUser>(h) != nullptr);
        QVERIFY(env.local->service().db().checkPassword("9822222222", "staff99"));
        QVERIFY(!localStorage().getString(QStringLiteral("password")));  // another user's password is not kept
    }

    // Every screen that waits for the service, left while it waits: nothing of the answer is
    // applied, no dialog opens, the shared busy flag is given back.
    void leftWhileWaiting_data()
    {
        // One row for each screen, and the name picks the branch in leftWhileWaiting(). A name
        // without a branch of its own would fall into the last one, so a new screen needs both a
        // row and a branch.
        QTest::addColumn<QString>("screen");
        for (const char* name :
             {"RegisterForm",
              "OtpScreen",
              "PasswordResetForm",
              "ResetPasswordForm",
              "UserList",
              "AddNewUser",
              "EditUser",
              "UserResetPassword",
              "AddUserOtpScreen"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void leftWhileWaiting()
    {
        QFETCH(QString, screen);
        Env env;
        env.addStaff("9822222222");
        Env::signInOwner();
        // Sixty seconds is far longer than the test takes, so whichever of these routes a screen
        // uses, its request is still unanswered when the page goes.
        for (const char* route :
             {"nv-user-validate",
              "nv-register-client",
              "nv-client-init-password-change",
              "nv-client-reset-password",
              "nv-get-users",
              "nv-user-edit",
              "nv-sms-gateway"})
            env.local->service().faults().set(route, Fault::delayed(60s));
        const nv::json::Json resetMap = {
            {"auth", "a"}, {"token", "0123456789abcdef0123456789abcdef"}, {"mobile", kOwner}, {"otp", "1234"}};
        // Takes the common base class, so the same steps serve ResetPasswordForm and
        // UserResetPassword.
        const auto fill = [](NewPasswordForm* form) {
            type(form->passwordField(), QStringLiteral("abcdef"));
            type(form->confirmField(), QStringLiteral("abcdef"));
            form->resetButton()->click();
        };

        QWidget* page = nullptr;
        // Creating the page and setting off its request are kept apart, because the page has to be
        // in the navigator first. start is called after the fixture has taken it over.
        std::function<void()> start;
        if (screen == QLatin1String("RegisterForm")) {
            auto* form = new RegisterForm(QStringLiteral("9844444444"), QStringLiteral("abcdef"), QString());
            page = form;
            start = [form] {
                type(form->nameField(), QStringLiteral("A"));
                type(form->emailField(), QStringLiteral("a@b.cd"));
                form->verifyButton()->click();
            };
        } else if (screen == QLatin1String("OtpScreen")) {
            // The typed code equals the one handed in, so the fourth digit posts the registration
            // at once.
            auto* otp = new OtpScreen(QStringLiteral("1234"), {{"mobile", "9844444444"}});
            page = otp;
            start = [otp] { enterCode(otp, QStringLiteral("1234")); };
        } else if (screen == QLatin1String("PasswordResetForm")) {
            auto* form = new PasswordResetForm;
            page = form;
            start = [form] {
                type(form->mobileField(), QLatin1String(kOwner));
                form->verifyButton()->click();
            };
        } else if (screen == QLatin1String("ResetPasswordForm")) {
            auto* form = new ResetPasswordForm(resetMap);
            page = form;
            start = [form, fill] { fill(form); };
        } else if (screen == QLatin1String("UserResetPassword")) {
            auto* form = new UserResetPassword(resetMap);
            page = form;
            start = [form, fill] { fill(form); };
        } else if (screen == QLatin1String("UserList")) {
            // The list asks for the users by itself when it opens, so there is nothing to click.
            page = new UserList;
            start = [] {};
        } else if (screen == QLatin1String("AddNewUser")) {
            auto* form = new AddNewUser([] {});
            page = form;
            start = [form] {
                type(form->mobileField(), QStringLiteral("9844444444"));
                type(form->nameField(), QStringLiteral("A"));
                type(form->addressField(), QStringLiteral("B"));
                type(form->emailField(), QStringLiteral("c"));
                type(form->passwordField(), QStringLiteral("abcdef"));
                form->roleRow()->radio(1)->click();
                form->statusRow()->radio(1)->click();
                form->sendButton()->click();
            };
        } else if (screen == QLatin1String("EditUser")) {
            // The refresh callback must not run once the page has gone, so a call to it is itself
            // a failure.
            auto* form = new EditUser(editMapOf("9822222222"), [] { QFAIL("refreshed after leaving"); });
            page = form;
            start = [form] { form->updateButton()->click(); };
        } else {
            auto* otp = new AddUserOtpScreen(QStringLiteral("1234"), {{"mobile", "9844444444"}, {"name", "A"}}, [] {});
            page = otp;
            start = [otp] {
                // This screen sends a text only through its resend button, which appears after the
                // countdown, hence the long limit.
                QTRY_VERIFY_WITH_TIMEOUT(otp->resendShown(), 20000);
                otp->resendButton()->click();
            };
        }
        // page is held as a QWidget pointer, so the cast is unchecked. It is valid because each
        // branch creates a screen that is a Page, and a new branch must do the same.
        test::ScreenFixture<Page> f(static_cast<Page*>(page));
        start();
        // A logged request shows that the screen is really waiting for the service. Leaving before
        // that would test nothing.
        QTRY_VERIFY(env.local->service().log().entries().size() > 0);
        QTest::qWait(50);
        // The flag has to be on at this point, or finding it off after leaving would prove
        // nothing.
        QVERIFY(appData().globalIsLoading);
        f.leave(test::Leave::Delete);
        // Checked without a wait: the flag must be given back as the page goes. If it waited for
        // the answer, the rest of the app would stay busy for up to a minute.
        QVERIFY(!appData().globalIsLoading);
        const int depth = f.nav->depth();
        env.local->service().clearFaults();
        // Gives a late answer time to do harm before the checks: a dialog, another page, the busy
        // flag set again or user data in the store.
        QTest::qWait(400);
        QVERIFY(!ModalOverlay::top(&f.root));
        QCOMPARE(f.nav->depth(), depth);
        QVERIFY(!appData().globalIsLoading);
        // A sign-up that was still applied would have written the user name, role and password
        // here, as registrationEndToEnd() shows.
        QVERIFY(localStorage().getKeys().isEmpty());
    }
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file, where its meta-object code needs the full
// class.
QTEST_MAIN(TestAccountScreens)
#include "test_account_screens.moc"
