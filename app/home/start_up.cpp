#include "home/start_up.h"

#include "shell/api/http_request.h"
#include "shell/api/my_http_overrides.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/message_log.h"
#include "home/my_app.h"
#include "shell/single_instance.h"
#include "shell/state_report.h"
#include "shell/utils/language.h"
#include "shell/utils/window_manager.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

namespace nv {

StartUp::StartUp(int, const char* const*)
{
    // 1. Every debug line of the program is discarded from here on; warnings and fatal
    // messages go to the program's log.
    messageLog::install();

    // 2-4. The toolkit, given the program's name alone: no argument is read, by the program
    // or by the toolkit.
    m_argv = {m_name.data(), nullptr};
    m_argc = 1;
    m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
    QApplication::setApplicationName(QStringLiteral("Norvado"));
    QApplication::setOrganizationName(QStringLiteral("Norvado"));
}

StartUp::Outcome StartUp::begin()
{
    auto& wm = WindowManager::instance();
    auto& settings = ProgramSettings::instance();
    settings.loadDefault();
    loadLanguage(QLocale::system());
    if (!MyApp::loadToolkitTexts())
        qDebug("Qt's own texts not found for %s", qPrintable(AppLocalizations::of().localeName()));

    if (const QString problem = settings.baseUrlProblem(); !problem.isEmpty()) {
        m_problem = problem;
        return Outcome::BadSettings;
    }

    // One program per settings store.
    m_instance = std::make_unique<SingleInstance>(SharedPreferencesHelper::defaultFilePath());
    const SingleInstance::Claim claim = m_instance->claim();
    if (claim == SingleInstance::Claim::AnotherRuns)
        return Outcome::AnotherRuns;
    // The start goes on without the lock, and says why once the window is up.
    const QString lockProblem = m_instance->problemText(claim);
    if (!lockProblem.isEmpty())
        qWarning("%s", qPrintable(lockProblem));

    // 5. HTTPS: the system's roots plus the program's certificate authority.
    if (!MyHttpOverrides::install())
        qWarning("certificate authority file not read: %s", qPrintable(settings.caFile()));

    // 6. The settings store; start-up goes on without it.
    if (!SharedPreferencesHelper::initialize())
        qWarning("settings store not opened: %s", qPrintable(localStorage().errorString()));
    messageLog::openIn(settings.supportFolder());
    MyApp::applyTheme(*m_app);

    // 8. The application view, in the main window.
    m_view = std::make_unique<MyApp>();
    wm.attach(m_view.get());
    m_report = std::make_unique<StateReport>(m_view.get(), m_view->navigator());
    StateReport* report = m_report.get();
    QObject::connect(m_instance.get(), &SingleInstance::raiseRequested, report, [&wm, report] {
        wm.bringToFront();
        report->countRaise();
        QTimer::singleShot(0, report, [report] { report->write(QStringLiteral("raised")); });
    });
    // 7. Window options, then maximise, show and focus once the window is ready.
    wm.setOptions({QSize(1024, 740), QSize(1024, 740), true, MyApp::title()});
    const auto tellStoreProblem = [view = m_view.get()](const QString& problem) {
        globalAlertDialog(view, L10n::pick(QStringLiteral("SETTINGS"), QStringLiteral("الإعدادات")), problem);
    };
    wm.waitUntilReadyToShow([&wm, report, tellStoreProblem, lockProblem, view = m_view.get()] {
        wm.maximize();
        wm.show();
        wm.focus();
        if (!lockProblem.isEmpty())
            globalAlertDialog(
                view,
                L10n::pick(QStringLiteral("ONE NORVADO AT A TIME"), QStringLiteral("نسخة واحدة من نورفادو")),
                lockProblem);
        const QString problem = SharedPreferencesHelper::problem();
        if (!problem.isEmpty())
            tellStoreProblem(problem);
        // A store damaged while the program runs is recovered at once; the user is told here.
        SharedPreferencesHelper::setProblemListener(tellStoreProblem);
        if (StateReport::enabled()) {
            QTimer::singleShot(0, report, [report] {
                report->write(QStringLiteral("shown"));
                report->probeService();
            });
        }
    });
    return Outcome::Running;
}

StartUp::~StartUp()
{
    if (m_view) {
        // No network thread may run on while the program's libraries are finalised.
        endOpenRequests();
        SharedPreferencesHelper::setProblemListener({});
        WindowManager::instance().attach(nullptr);
        m_report.reset();
        m_view.reset();
        SharedPreferencesHelper::close();
    }
    m_instance.reset();
    m_app.reset();
    messageLog::close();
}

}  // namespace nv
