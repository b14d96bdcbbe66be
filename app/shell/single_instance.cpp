#include "shell/single_instance.h"

#include "platform/timing/time_scale.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace nv {

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
// How long a later start keeps trying while the running one is still opening its socket.
constexpr int kConnectWaitMs = 5000;

}  // namespace

SingleInstance::SingleInstance(QString storePath, QObject* parent)
    : QObject(parent)
    , m_storePath(QFileInfo(storePath).absoluteFilePath())
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName() const
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(m_storePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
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
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        listen();
        return Claim::First;
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error != QLockFile::LockFailedError)
        return Claim::Unguarded;
    askToRaise();
    return Claim::AnotherRuns;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind belongs to a program that is gone.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qDebug("single-instance socket not opened: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kRaise.size())
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(kRaise.size() + 1);
                if (line == kRaise) {
                    socket->write(kDone);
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
        QThread::msleep(static_cast<unsigned long>(scaledMs(100)));
    }
    return false;
}

}  // namespace nv

#include "moc_single_instance.cpp"
