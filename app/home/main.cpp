// The entry routine of the application library.
#include "home/start_up.h"
#include "shell/state_report.h"
#include "shell/utils/window_manager.h"
#include "platform/signals/quit_signals.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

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
    nv::StartUp start(argc, argv);
    auto& wm = nv::WindowManager::instance();
    nv::process::quitOnSignals(&start.app(), [&wm] {
        wm.close();
        QCoreApplication::quit();
    });
    switch (start.begin()) {
    case nv::StartUp::Outcome::BadSettings:
        return stopOnBadSetting(start.app(), start.problem());
    case nv::StartUp::Outcome::AnotherRuns:
        tellOnStderr(QStringLiteral("Norvado is already running on this settings store; its window has been "
                                    "brought to the front."));
        return kAnotherRuns;
    case nv::StartUp::Outcome::Running:
        break;
    }
    return start.app().exec();
}
