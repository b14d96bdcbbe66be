#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace nv::test {

// A CUPS scheduler of the test's own: cupsd in the foreground with its folders in a temporary
// folder, a domain socket for its only listener and a policy that lets anyone do anything.
// While it runs, CUPS_SERVER names its socket, so the program's USB link (libcups) talks to
// it. Set up before the first libcups call of the process: libcups keeps the server it read
// first.
class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts cupsd and waits until it answers; false with why() when it cannot run here.
    bool start();
    void stop();
    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    QString why() const { return m_why; }
    QString socketPath() const;

    // lpadmin -p NAME -E -v URI -m raw: a queue that passes jobs on untouched.
    bool addRawQueue(const QString& name, const QString& uri);
    // cupsdisable NAME: the queue is stopped.
    bool stopQueue(const QString& name);

private:
    bool run(const QString& program, const QStringList& arguments);
    QString errorLog() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_why;
    QByteArray m_serverBefore;
    bool m_hadServer = false;
};

}  // namespace nv::test
