/*
 * Sends jobs to a printer over TCP and probes addresses to see which accept a connection. open()
 * does the connecting for both connectLine and sendJob; only the former reports the link as
 * connected, so single jobs do not make the status flicker. After a job that went through, sendJob
 * closes its line. Probes use sockets of their own and never touch the link's line; a generation
 * number ties each to the search that began it.
 */
#include "platform/printer_link/network_link.h"

#include "platform/printer_link/link_wait.h"
#include "platform/timing/time_scale.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace nv {

NetworkLink::NetworkLink(QObject* parent)
    : StreamLink(parent)
{
}

NetworkLink::~NetworkLink()
{
    // Done here because drop() calls the virtual abortDevice, which needs this class's part of the
    // object.
    drop();
}

bool NetworkLink::splitAddress(const QString& address, QString* host, quint16* port)
{
    QString text = address.trimmed();
    *port = defaultPort;
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // One colon: host and port; more belong to an IPv6 address.
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        // An empty port ("printer:") fails to parse and rejects the address, as do 0 and 70000.
        const uint value = text.mid(colon + 1).toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return false;
        *port = static_cast<quint16>(value);
        text = text.left(colon);
    }
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return false;
    *host = text;
    return true;
}

bool NetworkLink::deviceConnected(QIODevice* device) const
{
    return static_cast<QTcpSocket*>(device)->state() == QAbstractSocket::ConnectedState;
}

void NetworkLink::abortDevice(QIODevice* device)
{
    static_cast<QTcpSocket*>(device)->abort();
}

QCoro::Task<bool> NetworkLink::connectLine(QString target)
{
    co_return co_await open(target, true);
}

QCoro::Task<bool> NetworkLink::open(QString target, bool reportConnected)
{
    drop();
    m_target = target;
    QString host;
    quint16 port = defaultPort;
    if (!splitAddress(target, &host, &port)) {
        m_lastError = QStringLiteral("not a printer address: ") + target;
        Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    auto* socket = new QTcpSocket(this);
    auto* lost = new LinkWait(this);
    auto* connected = new LinkWait(socket);
    adopt(socket, lost);
    m_lastError.clear();
    connect(socket, &QTcpSocket::connected, connected, [connected] { connected->finish(true); });
    connect(socket, &QTcpSocket::errorOccurred, lost, [this, socket, lost] {
        m_lastError = socket->errorString();
        lost->finish(false);
    });
    connect(socket, &QTcpSocket::disconnected, lost, [lost] { lost->finish(false); });
    socket->connectToHost(host, port);
    co_return co_await awaitConnected(socket, connected, target, reportConnected, scaled(connectLimit));
}

QCoro::Task<bool> NetworkLink::sendJob(QByteArray bytes)
{
    QPointer<NetworkLink> self(this);
    if (!isConnected()) {
        if (m_target.isEmpty()) {
            m_lastError = QStringLiteral("no printer chosen");
            co_return false;
        }
        const bool ok = co_await open(m_target, false);
        if (!self || !ok)
            co_return false;
    }
    // Remembered so that the close below applies only to the line this job went out on.
    QPointer<QIODevice> line = m_device.data();
    // One more millisecond for every 10 bytes: 50000 bytes get 15 seconds before scaling.
    const bool ok = co_await sendOnLine(bytes, scaled(std::chrono::milliseconds(10000 + bytes.size() / 10)), scaled(settleTime));
    if (!self)
        co_return false;
    // The job ends with the line; the next one opens its own.
    if (ok && m_device == line) {
        // disconnectFromHost() may signal the loss while m_device still names this socket; without
        // this the close would be reported as the printer going away.
        if (m_lost)
            m_lost->disconnect(this);
        static_cast<QTcpSocket*>(line.data())->disconnectFromHost();
        drop();
    }
    co_return ok;
}

void NetworkLink::startDiscovery(const QStringList& hints)
{
    const int generation = ++m_discovery;
    QStringList addresses{QStringLiteral("127.0.0.1")};
    for (const QString& hint : hints) {
        if (!hint.trimmed().isEmpty() && !addresses.contains(hint.trimmed()))
            addresses << hint.trimmed();
    }
    m_probesLeft = static_cast<int>(addresses.size());
    for (const QString& address : addresses)
        probe(address, generation);
}

void NetworkLink::stopDiscovery()
{
    // Running probes are not cut short; they end by themselves and find their generation outdated.
    ++m_discovery;
}

QCoro::Task<> NetworkLink::probe(QString address, int generation)
{
    QPointer<NetworkLink> self(this);
    QString host;
    quint16 port = defaultPort;
    bool reachable = false;
    if (splitAddress(address, &host, &port)) {
        auto* socket = new QTcpSocket(this);
        auto* answer = new LinkWait(socket);
        connect(socket, &QTcpSocket::connected, answer, [answer] { answer->finish(true); });
        connect(socket, &QTcpSocket::errorOccurred, answer, [answer] { answer->finish(false); });
        answer->failAfter(scaled(probeLimit));
        socket->connectToHost(host, port);
        reachable = co_await answer->result();
        if (!self)
            co_return;
        // Comes before the generation check so that an outdated probe still releases its socket.
        socket->abort();
        socket->deleteLater();
    }
    // An outdated probe must not count down, as m_probesLeft may already belong to a newer search.
    if (generation != m_discovery)
        co_return;
    if (reachable)
        Q_EMIT found(FoundPrinter{address, address, {}, {}});
    if (--m_probesLeft == 0)
        Q_EMIT discoveryFinished();
}

}  // namespace nv

#include "moc_network_link.cpp"
