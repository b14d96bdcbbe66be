#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QApplication;

namespace nv {

class MyApp;
class SingleInstance;
class StateReport;

// The start of the application up to its first turn of the event loop, shared by the entry
// routine `norvado_main` (which then runs the loop) and an engine (whose host runs it): the
// toolkit, the program settings and language, one program per settings store, HTTPS, the
// settings store, and the application view in the main window, to be maximised and shown once
// the loop runs. Destruction ends what the start began.
class StartUp {
public:
    enum class Outcome { Running, BadSettings, AnotherRuns };

    // Every debug line discarded, then the toolkit. The arguments (the program path not among
    // them) are read by nobody.
    StartUp(int argc, const char* const* argv);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    QApplication& app() const { return *m_app; }

    // The rest of the start. Only when it answers Running is there a view.
    Outcome begin();
    // What is wrong with the settings (BadSettings).
    QString problem() const { return m_problem; }
    MyApp* view() const { return m_view.get(); }

private:
    QByteArray m_name = "Norvado";
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<MyApp> m_view;
    std::unique_ptr<StateReport> m_report;
    QString m_problem;
};

}  // namespace nv
