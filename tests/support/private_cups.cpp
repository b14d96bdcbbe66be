/*
 * start() builds a temporary folder, writes two configuration files into it, launches cupsd and
 * probes its socket until a connection is taken; only then does CUPS_SERVER point there.
 * addRawQueue() and stopQueue() go through run(), which hands the CUPS client tools that same
 * socket, so they need a successful start() first. Failures return false and leave the reason in
 * m_why, in several cases with the error lines of cupsd's log. stop(), which the destructor also
 * calls, ends the process.
 */
#include "support/private_cups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace nv::test {

namespace {

// Where cupsd and lpadmin are usually installed; an ordinary user's PATH often lacks the sbin
// folders.
const QStringList kAdminFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};

// PATH wins over the fixed folders. An empty result means the tool was found in neither.
QString findTool(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, kAdminFolders) : onPath;
}

// Replaces what the file held. write() returns -1 on failure, so 0 bytes for an empty text still
// counts as success.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

}  // namespace

// Lets cupsd end in an orderly way before the members go. m_process is declared after m_dir and so
// is destroyed first, while the folder still exists.
PrivateCups::~PrivateCups()
{
    stop();
}

// Empty until start() has made the folder. The Listen line, CUPS_SERVER and the tools' -h option
// all take the path from here and so agree.
QString PrivateCups::socketPath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("cups.sock")) : QString();
}

// Needs m_dir to be set. cupsd starts each log line with a letter for its level; only "E" lines
// are kept, so the warnings that LogLevel warn also lets through are left out.
QString PrivateCups::errorLog() const
{
    QFile f(m_dir->filePath(QStringLiteral("log/error_log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QStringList errors;
    for (const QByteArray& line : lines)
        if (line.startsWith("E "))
            errors << QString::fromUtf8(line);
    return errors.join(QLatin1Char(' '));
}

bool PrivateCups::start()
{
    const QString cupsd = findTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        m_why = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
        return false;
    }
    // A short path: a domain socket's name has room for about 100 bytes.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/nv-cups-XXXXXX"));
    if (!m_dir->isValid()) {
        m_why = QStringLiteral("no temporary folder for cupsd");
        return false;
    }
    // cupsd runs its backends as another user when it runs as root; they read the spool.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
    const QDir dir(m_dir->path());
    // The configuration below names these folders, so they're made before cupsd starts.
    for (const char* sub : {"spool", "tmp", "cache", "state", "log"})
        dir.mkpath(QString::fromLatin1(sub));
    const QString root = m_dir->path();
    // With a socket as the only listener, no TCP port is taken that a system-wide cupsd might
    // hold. The open policy matters to run(): without it, lpadmin could be asked for a password.
    const QString conf = QStringLiteral(
                             "Listen %1\n"
                             "LogLevel warn\n"
                             "Browsing No\n"
                             "WebInterface No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
                             .arg(socketPath());
    // One arg() call fills every %1, so spool, state, cache and logs all stay under the temporary
    // folder and the system's CUPS folders aren't used.
    QString files = QStringLiteral(
                        "ServerRoot %1\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                        "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                        "Printcap %1/printcap\nFileDevice No\n")
                        .arg(root);
    if (::geteuid() != 0) {
        // Not root: everything runs as this user.
        files += QStringLiteral("User %1\n").arg(qEnvironmentVariable("USER", QString::number(::geteuid())));
    }
    if (!writeFile(dir.filePath(QStringLiteral("cupsd.conf")), conf)
        || !writeFile(dir.filePath(QStringLiteral("cups-files.conf")), files)) {
        m_why = QStringLiteral("cannot write the cupsd configuration");
        return false;
    }

    m_process = std::make_unique<QProcess>();
    // Merged, so that readAll() in the failure message below holds whatever cupsd printed on
    // either channel.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so m_process is the daemon itself and stop() can signal
    // it. -c and -s replace the system's two configuration files.
    m_process->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("cupsd.conf")),
                             QStringLiteral("-s"), dir.filePath(QStringLiteral("cups-files.conf"))});
    // Tells only that the program was launched, not that it listens yet; the probing below finds
    // that out.
    if (!m_process->waitForStarted(5000)) {
        m_why = QStringLiteral("cupsd did not start: ") + m_process->errorString();
        return false;
    }
    // Ready once its socket takes a connection.
    const QDeadlineTimer deadline(15000);
    // Each round takes at most about 250 ms, 200 for the connection and 50 of sleep, so the 15 s
    // leave room for at least some sixty tries.
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            m_why = QStringLiteral("cupsd ended at once: %1 %2")
                        .arg(QString::fromLocal8Bit(m_process->readAll()).trimmed(), errorLog());
            return false;
        }
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(200)) {
            probe.abort();
            // Kept apart from the value, since qgetenv() gives an empty array both for an unset
            // variable and for one set to nothing. Both are read before the variable is
            // overwritten.
            m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
            m_serverBefore = qgetenv("CUPS_SERVER");
            qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
            return true;
        }
        QThread::msleep(50);
    }
    m_why = QStringLiteral("cupsd did not answer on ") + socketPath();
    stop();
    return false;
}

// Without a process it returns at once, so a second call leaves the environment alone. The folder
// isn't removed here, and the log outlives the process.
void PrivateCups::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // A polite request first, with 10 s to finish; kill() follows only when that time has
        // passed.
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_serverBefore);
    else
        qunsetenv("CUPS_SERVER");
}

// Waits up to 30 s for the tool. A failed start, a time-out, a crash and a non-zero exit code all
// end in the same way: false, with the tool's output and cupsd's errors in m_why.
bool PrivateCups::run(const QString& program, const QStringList& arguments)
{
    const QString path = findTool(program);
    if (path.isEmpty()) {
        m_why = program + QStringLiteral(" is not installed (Debian package cups-client)");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -h comes before the caller's arguments because lpadmin applies it to the options that
    // follow.
    p.start(path, QStringList{QStringLiteral("-h"), socketPath()} + arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_why = QStringLiteral("%1 failed: %2 %3").arg(program, QString::fromLocal8Bit(p.readAll()).trimmed(), errorLog());
        return false;
    }
    return true;
}

bool PrivateCups::addRawQueue(const QString& name, const QString& uri)
{
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin would read it as a request for encryption.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), uri,
                                           QStringLiteral("-m"), QStringLiteral("raw")});
}

// The queue still accepts jobs but holds them unprinted, which lets a test see jobs waiting.
bool PrivateCups::stopQueue(const QString& name)
{
    return run(QStringLiteral("cupsdisable"), {name});
}

}  // namespace nv::test
