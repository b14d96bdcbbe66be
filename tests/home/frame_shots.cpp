// Renders the main frame with its tabs in English and in Arabic, at the smallest window size and
// at a large one, to PNG files for looking at them: frame_shots <folder>
#include "shell/global/app_data.h"
#include "home/bottom_bar.h"
#include "home/main_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"
#include "shell/utils/window_manager.h"

#include <QApplication>
#include <QTest>

using namespace nv;

// Six pictures for each pair of language and size, 24 in all, four as Admin and two as User.
// Nothing is compared; the files are for the eye.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    // Saving a picture does not create folders, so the one given must already exist.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        // Loaded before the window is built, because both the texts and the layout direction are
        // taken from it.
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const QSize size : {QSize(1024, 740), QSize(1600, 900)}) {
            AppData& data = appData();
            // Clears what the previous round left behind, which ended in the User role with the
            // rights off.
            data.reset();
            data.globalUserRole = QStringLiteral("Admin");
            for (const UserRight& right : AppData::userRights())
                data.*right.member = true;
            data.globalBasketQuantity = Decimal::scaled(25, 1);
            data.globalPurchaseQuantity = Decimal::of(12);
            test::StackWindow window(size);
            window.root.setLayoutDirection(L10n::layoutDirection());
            WindowManager::instance().attach(&window.root);
            auto* frame = new MainScreen;
            window.nav->push(frame, QStringLiteral("/home"));
            const QString tag = QStringLiteral("%1_%2x%3").arg(lang).arg(size.width()).arg(size.height());
            // The wait runs the event loop so that page changes and dialogs are drawn before the
            // grab. A file is named like frame_basket_en_1024x740.png.
            auto shot = [&](const QString& name) {
                QTest::qWait(300);
                window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, tag));
            };
            shot(QStringLiteral("frame_basket"));
            frame->bottomBar()->onTap(4);
            shot(QStringLiteral("frame_more"));
            frame->bottomBar()->onTap(0);
            shot(QStringLiteral("frame_settings"));
            window.root.close();
            shot(QStringLiteral("frame_close"));
            // Ends only when no overlay is left, so the close picture's dialog does not cover the
            // next ones.
            while (ModalOverlay* o = ModalOverlay::top(&window.root))
                o->dismiss();
            data.globalUserRole = QStringLiteral("User");
            for (const UserRight& right : AppData::userRights())
                data.*right.member = false;
            // Role and rights were changed behind the frame's back, so it is built again to pick
            // them up.
            frame->build();
            shot(QStringLiteral("frame_settings_user"));
            frame->bottomBar()->onTap(3);
            shot(QStringLiteral("frame_more_user"));
            WindowManager::instance().setPreventClose(false);
            // The manager is a single instance that outlives the window, so it must let go of the
            // window before the window is destroyed at the end of the round.
            WindowManager::instance().attach(nullptr);
        }
    }
    return 0;
}
