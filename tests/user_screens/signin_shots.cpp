// Renders the splash screen, its dialogs and the sign-in screen in English and in Arabic, at
// the smallest window size and at a large one, to PNG files: signin_shots <folder>
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/program_settings.h"
#include "home/splash_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"
#include "home/main_screen_sync.h"
#include "user_screens/login_screen.h"

#include <QApplication>
#include <QTcpServer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace nv;

// Takes a window through the splash, a network dialog over it and four states of the sign-in page,
// saving a PNG after each step. The service address is pointed at a local listener before any
// screen is built, so requests from the screens meet an open port and no reply. Each pass resets
// AppData and makes its own window, while the language and settings carry over. Two languages, two
// sizes and six shots give 24 files.
int main(int argc, char** argv)
{
    // Nothing answers here: the splash stays at its caption, the dialogs are opened by hand.
    qputenv("NORVADO_TIME_SCALE", "1000");
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    // A service that takes the connection and never answers.
    QTcpServer silent;
    // No port is named, so the system picks a free one and serverPort() tells which. The listener
    // lives until main returns, so the address holds for all passes.
    silent.listen(QHostAddress::LocalHost);
    ProgramSettings::instance().setValue(QStringLiteral("service/base_url"),
                                         QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()));
    // The folder has to exist beforehand, because QPixmap::save() does not create it.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const QSize size : {QSize(1024, 740), QSize(1600, 900)}) {
            appData().reset();
            test::StackWindow window(size);
            // Set on the root before the first push, so that pages placed in it inherit the
            // direction.
            window.root.setLayoutDirection(L10n::layoutDirection());
            // For Arabic at the small size this gives ar_1024x740, and the first image is
            // splash_ar_1024x740.png.
            const QString tag = QStringLiteral("%1_%2x%3").arg(lang).arg(size.width()).arg(size.height());
            auto shot = [&](const QString& name) {
                // The wait runs the event loop, so layout and painting can settle before the grab.
                QTest::qWait(400);
                window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, tag));
            };
            auto* splash = new SplashScreen;
            window.nav->push(splash, QStringLiteral("/"));
            shot(QStringLiteral("splash"));
            noConnectivity(splash, [] {});
            shot(QStringLiteral("splash_no_connection"));
            while (ModalOverlay* o = ModalOverlay::top(&window.root))
                o->dismiss();

            auto* login = new LoginScreen(QString());
            window.nav->pushAndRemoveAll(login);
            shot(QStringLiteral("signin"));
            login->mobileField()->setText(QStringLiteral("900000000"));
            login->passwordField()->setText(QStringLiteral("abc"));
            login->loginButton()->click();
            shot(QStringLiteral("signin_checks"));
            auto* again = new LoginScreen(
                QStringLiteral("Authentication failed: You are required to LOGIN again with valid credentials."));
            window.nav->pushAndRemoveAll(again);
            shot(QStringLiteral("signin_message"));
            window.nav->pushAndRemoveAll(new LoginScreen(MainScreenSync::signInAgainMessage(true)));
            shot(QStringLiteral("signin_message_waits"));
        }
    }
    return 0;
}
