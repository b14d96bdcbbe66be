/*
 * Takes print jobs over a loopback TCP port or a local socket and keeps each in memory and, given
 * a folder, as .bin, .txt and .png files. Both kinds of connection meet in adopt(), which gives
 * the socket a Line with its bytes and an idle timer. onReadable() fills the Line, and either a
 * pause in the sending or the disconnection hands the bytes to keep(). Refuse and SlowAccept act
 * on the TCP server alone, while DropMidJob cuts either kind of connection.
 */
#include "service/printer/stand_in_printer.h"

#include "platform/escpos/escpos_decoder.h"
#include "service/printer/paper_picture.h"

#include <QFile>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nv::service {

StandInPrinter::StandInPrinter(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
}

StandInPrinter::~StandInPrinter()
{
    clearBacklog();
    // The list is emptied and each socket disconnected from this object before abort(), whose
    // disconnected signal would otherwise run endJob() on a Line being deleted. Bytes still
    // waiting in a Line are not kept.
    const QList<Line*> lines = std::exchange(m_lines, {});
    for (Line* line : lines) {
        if (QIODevice* device = line->socket) {
            device->disconnect(this);
            if (auto* tcp = qobject_cast<QTcpSocket*>(device))
                tcp->abort();
            else if (auto* local = qobject_cast<QLocalSocket*>(device))
                local->abort();
        }
        delete line;
    }
}

bool StandInPrinter::listen(quint16 port)
{
    delete m_server;
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_error = m_server->errorString();
        return false;
    }
    // Remembered because port 0 lets the system choose, and leaving Refuse must reopen that same
    // port.
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &StandInPrinter::accept);
    if (!m_folder.isEmpty()) {
        QDir().mkpath(m_folder);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return true;
}

bool StandInPrinter::listenLocal(const QString& name)
{
    delete m_localServer;
    m_localServer = new QLocalServer(this);
    // A socket file left by a process that crashed would make listen() fail.
    QLocalServer::removeServer(name);
    if (!m_localServer->listen(name)) {
        m_error = m_localServer->errorString();
        return false;
    }
    connect(m_localServer, &QLocalServer::newConnection, this, &StandInPrinter::acceptLocal);
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    return true;
}

// Undoes the old mode before starting the new one. From Refuse to SlowAccept, for instance, the
// server must listen again first, because fillBacklog() does nothing on a closed one.
void StandInPrinter::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    const Mode before = m_mode;
    m_mode = mode;
    if (before == Mode::SlowAccept)
        clearBacklog();
    if (before == Mode::Refuse && m_server && !m_server->isListening()) {
        if (!m_server->listen(QHostAddress::LocalHost, m_port))
            m_error = m_server->errorString();
    }
    if (mode == Mode::Refuse && m_server)
        m_server->close();
    if (mode == Mode::SlowAccept)
        fillBacklog();
}

// With a backlog of none and one connection waiting in it, the system answers no further
// connection: they wait as if the printer were slow to accept.
void StandInPrinter::fillBacklog()
{
    if (!m_server || !m_server->isListening())
        return;
    // Keeps Qt from accepting the filler connection, which has to stay in the queue to block it.
    m_server->pauseAccepting();
    ::listen(static_cast<int>(m_server->socketDescriptor()), 0);
    m_backlogFiller = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(m_backlogFiller, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

void StandInPrinter::clearBacklog()
{
    // Closing the filler frees its place in the queue; then the backlog is widened on the same
    // socket and Qt accepts again, so callers that waited get served.
    if (m_backlogFiller >= 0) {
        ::close(m_backlogFiller);
        m_backlogFiller = -1;
    }
    if (m_server && m_server->isListening()) {
        ::listen(static_cast<int>(m_server->socketDescriptor()), 50);
        m_server->resumeAccepting();
    }
}

// The callbacks hold the socket and look its Line up here, because the Line may be deleted before
// they run; null means that connection is already finished.
StandInPrinter::Line* StandInPrinter::lineOf(QIODevice* socket)
{
    for (Line* line : m_lines)
        if (line->socket == socket)
            return line;
    return nullptr;
}

void StandInPrinter::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Connected here rather than in adopt(), since QIODevice has no disconnected signal and
        // each socket class brings its own.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { endJob(socket); });
        adopt(socket);
    }
}

void StandInPrinter::acceptLocal()
{
    while (QLocalSocket* socket = m_localServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { endJob(socket); });
        adopt(socket);
    }
}

void StandInPrinter::adopt(QIODevice* socket)
{
    auto* line = new Line;
    line->socket = socket;
    // A child of the socket, so the timer goes when the socket does.
    line->idle = new QTimer(socket);
    line->idle->setSingleShot(true);
    m_lines << line;
    connect(line->idle, &QTimer::timeout, this, [this, socket] {
        if (Line* l = lineOf(socket); l && !l->bytes.isEmpty()) {
            keep(l->bytes);
            // The connection stays open for another job; without the clearing, endJob() would keep
            // these bytes a second time.
            l->bytes.clear();
        }
    });
    connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadable(socket); });
    // Data that came before the connection above was made may raise no further readyRead, so it is
    // fetched now.
    if (socket->bytesAvailable() > 0)
        onReadable(socket);
}

void StandInPrinter::onReadable(QIODevice* socket)
{
    Line* line = lineOf(socket);
    if (!line)
        return;
    line->bytes += socket->readAll();
    if (m_mode == Mode::DropMidJob && line->bytes.size() >= m_dropAfter) {
        // Leave what is unread behind, so the sender is reset rather than closed politely.
        line->bytes.clear();
        ++m_dropped;
        // Must precede abort(), whose disconnected signal would otherwise reach endJob().
        socket->disconnect(this);
        if (auto* tcp = qobject_cast<QTcpSocket*>(socket)) {
            tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Lingering for zero seconds makes the close send a reset and discard unsent data.
            struct linger hard{1, 0};
            ::setsockopt(static_cast<int>(tcp->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            tcp->abort();
        } else if (auto* local = qobject_cast<QLocalSocket*>(socket)) {
            local->abort();
        }
        m_lines.removeOne(line);
        delete line;
        // Deleted later because this runs inside one of the socket's own signals.
        socket->deleteLater();
        Q_EMIT connectionDropped();
        return;
    }
    // Each arrival restarts the timer, so the pause counts from the last bytes and a long job
    // stays whole while data keeps coming.
    line->idle->start(m_idlePause);
}

void StandInPrinter::endJob(QIODevice* socket)
{
    Line* line = lineOf(socket);
    if (!line)
        return;
    // Picks up what arrived together with the disconnection. If the idle timer has already kept
    // the job and nothing followed, the bytes are empty and no second job is made.
    line->bytes += socket->readAll();
    const QByteArray bytes = line->bytes;
    m_lines.removeOne(line);
    delete line;
    socket->deleteLater();
    if (!bytes.isEmpty())
        keep(bytes);
}

// One above the highest number rather than the count of files, so a gap never leads to
// overwriting: job-0001 and job-0007 give 8, and an empty folder gives 1.
int StandInPrinter::nextNumber() const
{
    int highest = 0;
    static const QRegularExpression name(QStringLiteral("^job-(\\d+)\\.bin$"));
    for (const QString& file : QDir(m_folder).entryList({QStringLiteral("job-*.bin")}, QDir::Files)) {
        const auto match = name.match(file);
        if (match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

void StandInPrinter::keep(const QByteArray& bytes)
{
    m_jobs << bytes;
    if (!m_folder.isEmpty()) {
        const QString base = QDir(m_folder).filePath(QStringLiteral("job-%1").arg(nextNumber(), 4, 10, QLatin1Char('0')));
        // Receipts name customers and amounts: the files are the user's alone.
        const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
        QFile raw(base + QStringLiteral(".bin"));
        if (raw.open(QIODevice::WriteOnly, own))
            raw.write(bytes);
        QFile text(base + QStringLiteral(".txt"));
        if (text.open(QIODevice::WriteOnly, own))
            text.write(escpos::decodeToText(bytes, m_codePage).toUtf8());
        QFile picture(base + QStringLiteral(".png"));
        if (picture.open(QIODevice::WriteOnly, own))
            paperPicture(bytes, m_codePage).save(&picture, "PNG");
        m_lastPath = base;
    }
    // Sent after the files are written and m_lastPath is set, so a receiver can open them at once;
    // the index is the job's place in m_jobs.
    Q_EMIT jobReceived(static_cast<int>(m_jobs.size()) - 1);
}

}  // namespace nv::service

#include "moc_stand_in_printer.cpp"
