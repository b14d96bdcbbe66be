/*
 * Lets one process hold a settings store, and lets a later start reach the holder. The lock file
 * decides who is first; the local socket only carries the request to raise the window. Both names
 * derive from the absolute store path, so starts on the same path meet at the same lock and
 * socket. The holder must take the lock before it listens, since listening removes whatever socket
 * already bears that name. A start that finds the lock held checks the recorded process before it
 * connects.
 */
#include "shell/single_instance.h"

#include "platform/timing/time_scale.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace nv {

namespace {

// Request and reply each end in a line feed, which is how the reader knows that a message has
// arrived whole.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
// How long a later start keeps trying while the running one is still opening its socket.
constexpr int kConnectWaitMs = 5000;

}  // namespace

// The path is made absolute so that starts from different working folders, given the same file,
// agree on the lock and the socket.
SingleInstance::SingleInstance(QString storePath, QObject* parent)
    : QObject(parent),
      m_storePath(QFileInfo(storePath).absoluteFilePath())
{}

SingleInstance::~SingleInstance()
{
    // This runs before m_lock is destroyed, so the socket closes while the lock is still held.
    // Left to QObject's deletion of children, it would close after the release, when a new start
    // might already be listening under the same name.
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName() const
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(m_storePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The user id keeps users apart, and 16 hex digits keep the name short whatever the store's
    // path. For user 1000 the name has 29 characters; with "/run/user/1000" (14) the sum is 43,
    // under the limit of 100, so the runtime folder is used.
    const QString name = QStringLiteral("norvado-%1-%2").arg(::getuid()).arg(hash);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A socket's path is short on Linux; a long runtime folder falls back to the temporary one.
    if (!runtime.isEmpty() && runtime.size() + name.size() < 100)
        return QDir(runtime).filePath(name);
    return name;
}

SingleInstance::Claim SingleInstance::claim()
{
    const QString folder = QFileInfo(m_storePath).absolutePath();
    // A failure here is not checked: it shows up below as a lock that cannot be made.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    // Zero means a single try without waiting. The lock is then held for as long as m_lock lives.
    if (m_lock->tryLock(0)) {
        QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        listen();
        return Claim::First;
    }
    // The error and the lock's details are read before the reset, which destroys the object that
    // knows them.
    const QLockFile::LockError error = m_lock->error();
    qint64 pid = 0;
    QString host;
    QString app;
    const bool read = error == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &app);
    m_lock.reset();
    if (error != QLockFile::LockFailedError)
        return Claim::Unguarded;
    if (!read)
        return Claim::Unchecked;
    // Held, and its process gone: it could not be taken over.
    if (!runsHere(pid, host))
        return Claim::StaleKept;
    // The result is ignored: even when the holder does not reply, the store is taken and this
    // start must give up.
    askToRaise();
    return Claim::AnotherRuns;
}

bool SingleInstance::runsHere(qint64 pid, const QString& host)
{
    // To kill, zero and negative numbers mean process groups, so they must not reach the call
    // below.
    if (pid <= 0)
        return false;
    // Another computer's (a shared folder): whether it runs cannot be told, so it does.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it exists
    // but belongs to another user, so it counts as running.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A number the system gave again to another program.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // Only the file names are compared, so a copy in another folder still counts as this program.
    // If either link cannot be read, the process is taken to be running. A number now used by,
    // say, a shell gives a different name and false.
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() || own.isEmpty() || QFileInfo(exe).fileName() == QFileInfo(own).fileName();
}

QString SingleInstance::problemText(Claim claim) const
{
    const QString lock = leftToRight(QDir::toNativeSeparators(lockPath()));
    QString cause;
    switch (claim) {
    case Claim::First:
    case Claim::AnotherRuns:
        return {};
    case Claim::Unguarded:
        cause = L10n::pick(
                    QStringLiteral("its lock file %1 cannot be made (the folder cannot be written, or the disk "
                                   "is full)"),
                    QStringLiteral("تعذر إنشاء ملف القفل %1 (لا يمكن الكتابة في المجلد أو القرص ممتلئ)"))
                    .arg(lock);
        break;
    case Claim::StaleKept:
        cause = L10n::pick(
                    QStringLiteral("the lock file %1, left by a Norvado that has ended, cannot be removed (the "
                                   "folder cannot be written, or the disk is full)"),
                    QStringLiteral("تعذر حذف ملف القفل %1 الذي تركه نورفادو توقف عن العمل (لا يمكن الكتابة في "
                                   "المجلد أو القرص ممتلئ)"))
                    .arg(lock);
        break;
    case Claim::Unchecked:
        cause =
            L10n::pick(QStringLiteral("its lock file %1 cannot be read"), QStringLiteral("تعذرت قراءة ملف القفل %1"))
                .arg(lock);
        break;
    }
    // The cause already contains the path when it is inserted, so a path with "%1" in it is not
    // mistaken for the placeholder.
    return L10n::pick(
               QStringLiteral("Norvado cannot make sure that it runs only once on these settings: %1. It has "
                              "started all the same. Close any other Norvado on this computer before you go "
                              "on, and fix the folder so this is not said again."),
               QStringLiteral("لا يستطيع نورفادو التأكد من أنه يعمل مرة واحدة فقط على هذه الإعدادات: %1. وقد "
                              "بدأ العمل مع ذلك. أغلق أي نسخة أخرى من نورفادو على هذا الحاسوب قبل المتابعة، "
                              "وأصلح المجلد حتى لا تظهر هذه الرسالة مجددًا."))
        .arg(cause);
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Limits the socket to the same user; the option takes effect only if set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind belongs to a program that is gone.
    QLocalServer::removeServer(serverName());
    // Without the socket the lock still holds: later starts give up as before, but cannot ask for
    // the window.
    if (!m_server->listen(serverName())) {
        qDebug("single-instance socket not opened: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    // The request is 6 bytes. "rai" waits for the rest, while 7 bytes without a
                    // line feed cannot become a valid request and end the connection.
                    if (socket->bytesAvailable() > kRaise.size())
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(kRaise.size() + 1);
                if (line == kRaise) {
                    socket->write(kDone);
                    // The reply is pushed out before the signal, so the waiting start does not
                    // depend on how long the slots take.
                    socket->flush();
                    Q_EMIT raiseRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askToRaise() const
{
    // Covers the gap in which the holder has the lock but is not yet listening. Only connecting is
    // retried: once connected, a failed exchange returns false at once.
    const QDeadlineTimer deadline(scaledMs(kConnectWaitMs));
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(scaledMs(500))) {
            socket.write(kRaise);
            if (socket.waitForBytesWritten(scaledMs(1000)) && socket.waitForReadyRead(scaledMs(2000)))
                return socket.readLine(kDone.size() + 1) == kDone;
            return false;
        }
        // A missing socket fails immediately, so without this pause the loop would spin until the
        // deadline.
        QThread::msleep(static_cast<unsigned long>(scaledMs(100)));
    }
    return false;
}

}  // namespace nv

#include "moc_single_instance.cpp"
