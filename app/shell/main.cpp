// The entry routine of the application library.
#include "shell/api/my_http_overrides.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/my_app.h"
#include "shell/utils/window_manager.h"

#include <QApplication>
#include <QLocale>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" Q_DECL_EXPORT int norvado_main(int argc, const char* const* argv)
{
    // 1. Every debug line of the program is discarded from here on.
    qInstallMessageHandler(discardMessage);

    // 2-4. The toolkit and the window manager.
    static QByteArray program("Norvado");
    std::vector<char*> args{program.data()};
    std::vector<QByteArray> copies;
    copies.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        copies.emplace_back(argv[i]);
        args.push_back(copies.back().data());
    }
    int qtArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(qtArgc, args.data());
    QApplication::setApplicationName(QStringLiteral("Norvado"));
    QApplication::setOrganizationName(QStringLiteral("Norvado"));

    nv::ProgramSettings::instance().loadDefault();
    nv::L10n::load(QLocale::system());

    // 5. HTTPS: the system's roots plus the program's certificate authority.
    if (!nv::MyHttpOverrides::install())
        qDebug("certificate authority file not read: %s", qPrintable(nv::ProgramSettings::instance().caFile()));

    // 6. The settings store; start-up goes on without it.
    if (!nv::SharedPreferencesHelper::initialize())
        qDebug("settings store not opened: %s", qPrintable(nv::localStorage().errorString()));
    nv::MyApp::applyTheme(app);

    // 8. The application view, in the main window.
    nv::MyApp view;
    auto& wm = nv::WindowManager::instance();
    wm.attach(&view);
    // 7. Window options, then maximise, show and focus once the window is ready.
    wm.setOptions({QSize(1024, 740), QSize(1024, 740), true, nv::MyApp::title()});
    wm.waitUntilReadyToShow([&wm, &view] {
        wm.maximize();
        wm.show();
        wm.focus();
        const QString problem = nv::SharedPreferencesHelper::problem();
        if (!problem.isEmpty())
            nv::globalAlertDialog(&view, nv::L10n::pick(QStringLiteral("SETTINGS"), QStringLiteral("الإعدادات")), problem);
    });
    return app.exec();
}
