// Renders the registration form, the code screen, the user list and the edit-user form in
// English and in Arabic to PNG files: accounts_shots <folder>
#include "models/user_list_model.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "home/my_app.h"
#include "support/local_service.h"
#include "support/stack_window.h"
#include "user_screens/edit_user.h"
#include "user_screens/otp_verification_screen.h"
#include "user_screens/register_form.h"
#include "user_screens/user_list.h"

#include "service/lib/routes/routes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace nv;

// Starts one local service for the whole run, stores a staff user in it, then walks the same chain
// of screens once per language, grabbing the window to a PNG at each state worth seeing. The
// session data is reset and refilled at the start of each pass, and each pass has its own window.
// Order matters within a pass, because a shot captures whatever the earlier pushes, text and
// clicks left on screen.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    auto local = test::startLocalService();
    service::UserRecord staff;
    staff.mobile = "9822222222";
    // The parent is the same number the session uses as its user id below, which ties this user to
    // that account.
    staff.parent = local->service().config().demoMobile;
    staff.name = "Asha Rao";
    staff.displayName = "ASHA";
    staff.email = "asha@shop.invalid";
    staff.rights = service::allRights(true);
    local->service().db().users().put(staff, "secret1");

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        // Read back after loadLanguage, so the file suffix follows the language in effect.
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        appData().reset();
        AppData& d = appData();
        d.globalAuth = QString::fromStdString(local->service().config().accessString);
        d.globalUserId = d.globalClientId = QString::fromStdString(local->service().config().demoMobile);
        d.globalUserRole = QStringLiteral("Admin");
        // English at a laptop's size, Arabic at a full-HD screen's.
        test::StackWindow window(L10n::isArabic() ? QSize(1920, 1080) : QSize(1366, 800));
        window.root.setLayoutDirection(L10n::layoutDirection());
        auto shot = [&](const QString& name) {
            // Waits with the event loop running, so pending layout and painting finish before the
            // grab; a plain sleep would hold them up.
            QTest::qWait(500);
            // With folder "out", the Arabic "otp" shot goes to out/otp_ar.png.
            window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, lang));
        };
        window.nav->push(new Page);

        auto* form = new RegisterForm(QString(), QString(), QString());
        window.nav->push(form);
        shot(QStringLiteral("register"));
        form->nameField()->setText(QStringLiteral("Ravi Kumar"));
        // Five digits, against ten in the other numbers here, so the click below shows the form's
        // checks.
        form->mobileField()->setText(QStringLiteral("98765"));
        form->verifyButton()->click();
        shot(QStringLiteral("register_checks"));

        nv::json::Json request = {{"name", "RAVI KUMAR"}, {"mobile", "9876543210"}};
        auto* otp = new OtpScreen(QStringLiteral("4821"), request);
        window.nav->push(otp);
        shot(QStringLiteral("otp"));
        // Types 4827 against the expected 4821: full length, wrong only in the last digit.
        for (const int digit : {4, 8, 2, 7})
            otp->keyButton(digit)->click();
        shot(QStringLiteral("otp_wrong"));

        auto* list = new UserList;
        window.nav->push(list);
        // Returns as soon as the first load ends, or after five seconds at most.
        QTest::qWaitFor([&] { return !list->firstLoad(); }, 5000);
        shot(QStringLiteral("user_list"));
        list->logoutButton()->click();
        shot(QStringLiteral("logout_question"));
        // Closes the question without answering it, so it does not cover the next screen.
        if (ModalOverlay* top = ModalOverlay::top(&window.root))
            top->dismiss();

        UserListModel user;
        // Filled by hand to match the stored staff user, so the edit form does not depend on the
        // list's rows.
        user.mobile = QStringLiteral("9822222222");
        user.name = QStringLiteral("Asha Rao");
        user.displayName = QStringLiteral("ASHA");
        user.address = QStringLiteral("12 Market Road");
        user.email = QStringLiteral("asha@shop.invalid");
        user.role = QStringLiteral("User");
        user.status = QStringLiteral("active");
        user.userAddProduct = user.userEditProduct = user.userReportSalesInvoices = true;
        auto* edit = new EditUser(UserList::editMap(1, user), [] {});
        window.nav->push(edit);
        shot(QStringLiteral("edit_user"));
        edit->moreOptionsButton()->click();
        shot(QStringLiteral("edit_user_options"));
    }
    return 0;
}
