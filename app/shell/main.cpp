// The entry routine of the application library.
#include "shell/api/http_request.h"
#include "shell/api/my_http_overrides.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/my_app.h"
#include "shell/single_instance.h"
#include "shell/state_report.h"
#include "shell/utils/language.h"
#include "shell/utils/window_manager.h"
#include "platform/signals/quit_signals.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void tellOnStderr(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Exit codes besides 0.
constexpr int kAnotherRuns = 1;
constexpr int kBadSettings = 2;

// A setting the program cannot run with: said on stderr and in a window (it may have been
// started from a desktop), and the start ends when the window is closed.
int stopOnBadSetting(QApplication& app, const QString& message)
{
    tellOnStderr(QStringLiteral("Norvado cannot start. ") + message);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Norvado"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SettingsError"));
    QObject::connect(&box, &QMessageBox::finished, &app, &QCoreApplication::quit);
    box.show();
    nv::StateReport::append({{"event", "settings-error"}, {"dialogs", {"SettingsError"}}});
    app.exec();
    return kBadSettings;
}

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
    auto& wm = nv::WindowManager::instance();
    nv::process::quitOnSignals(&app, [&wm] {
        wm.close();
        QCoreApplication::quit();
    });

    auto& settings = nv::ProgramSettings::instance();
    settings.loadDefault();
    nv::loadLanguage(QLocale::system());
    if (!nv::MyApp::loadToolkitTexts())
        qDebug("Qt's own texts not found for %s", qPrintable(nv::AppLocalizations::of().localeName()));

    if (const QString problem = settings.baseUrlProblem(); !problem.isEmpty())
        return stopOnBadSetting(app, problem);

    // One program per settings store.
    nv::SingleInstance instance(nv::SharedPreferencesHelper::defaultFilePath());
    if (instance.claim() == nv::SingleInstance::Claim::AnotherRuns) {
        tellOnStderr(QStringLiteral("Norvado is already running on this settings store; its window has been "
                                    "brought to the front."));
        return kAnotherRuns;
    }

    // 5. HTTPS: the system's roots plus the program's certificate authority.
    if (!nv::MyHttpOverrides::install())
        qDebug("certificate authority file not read: %s", qPrintable(settings.caFile()));

    // 6. The settings store; start-up goes on without it.
    if (!nv::SharedPreferencesHelper::initialize())
        qDebug("settings store not opened: %s", qPrintable(nv::localStorage().errorString()));
    nv::MyApp::applyTheme(app);

    // 8. The application view, in the main window.
    auto view = std::make_unique<nv::MyApp>();
    wm.attach(view.get());
    nv::StateReport report(view.get(), view->navigator());
    QObject::connect(&instance, &nv::SingleInstance::raiseRequested, &report, [&wm, &report] {
        wm.bringToFront();
        report.countRaise();
        QTimer::singleShot(0, &report, [&report] { report.write(QStringLiteral("raised")); });
    });
    // 7. Window options, then maximise, show and focus once the window is ready.
    wm.setOptions({QSize(1024, 740), QSize(1024, 740), true, nv::MyApp::title()});
    const auto tellStoreProblem = [view = view.get()](const QString& problem) {
        nv::globalAlertDialog(view, nv::L10n::pick(QStringLiteral("SETTINGS"), QStringLiteral("الإعدادات")), problem);
    };
    wm.waitUntilReadyToShow([&wm, &report, tellStoreProblem] {
        wm.maximize();
        wm.show();
        wm.focus();
        const QString problem = nv::SharedPreferencesHelper::problem();
        if (!problem.isEmpty())
            tellStoreProblem(problem);
        // A store damaged while the program runs is recovered at once; the user is told here.
        nv::SharedPreferencesHelper::setProblemListener(tellStoreProblem);
        if (nv::StateReport::enabled()) {
            QTimer::singleShot(0, &report, [&report] {
                report.write(QStringLiteral("shown"));
                report.probeService();
            });
        }
    });
    const int code = app.exec();
    // No network thread may run on while the program's libraries are finalised.
    nv::endOpenRequests();
    nv::SharedPreferencesHelper::setProblemListener({});
    wm.attach(nullptr);
    view.reset();
    nv::SharedPreferencesHelper::close();
    return code;
}
