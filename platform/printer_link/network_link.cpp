#include "platform/printer_link/network_link.h"

#include "platform/printer_link/link_wait.h"
#include "platform/timing/time_scale.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace nv {

NetworkLink::NetworkLink(QObject* parent)
    : PrinterLink(parent)
{
}

NetworkLink::~NetworkLink()
{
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

bool NetworkLink::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void NetworkLink::drop()
{
    if (m_socket) {
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (m_lost) {
        m_lost->deleteLater();
        m_lost = nullptr;
    }
}

QCoro::Task<bool> NetworkLink::connectPrinter(QString target)
{
    co_return co_await open(target, true);
}

QCoro::Task<bool> NetworkLink::open(QString target, bool report)
{
    drop();
    m_target = target;
    QString host;
    quint16 port = defaultPort;
    if (!splitAddress(target, &host, &port)) {
        m_lastError = QStringLiteral("not a printer address: ") + target;
        if (report)
            Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    QPointer<NetworkLink> self(this);
    auto* socket = new QTcpSocket(this);
    auto* lost = new LinkWait(this);
    auto* connected = new LinkWait(socket);
    m_socket = socket;
    m_lost = lost;
    connect(socket, &QTcpSocket::connected, connected, [connected] { connected->finish(true); });
    connect(socket, &QTcpSocket::errorOccurred, lost, [this, socket, lost, connected](QAbstractSocket::SocketError) {
        m_lastError = socket->errorString();
        connected->finish(false);
        lost->finish(false);
    });
    connect(socket, &QTcpSocket::disconnected, lost, [lost, connected] {
        connected->finish(false);
        lost->finish(false);
    });
    connected->failAfter(scaled(connectLimit));
    socket->connectToHost(host, port);
    const bool ok = co_await connected->result();
    if (!self)
        co_return false;
    if (m_socket != socket)  // a later connect or a disconnect took over
        co_return false;
    if (!ok) {
        if (m_lastError.isEmpty() || socket->state() != QAbstractSocket::UnconnectedState)
            m_lastError = QStringLiteral("no answer from ") + target + QStringLiteral(" within 5 s");
        drop();
        if (report)
            Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    m_lastError.clear();
    // The printer going away on its own is reported; a close of ours is not.
    connect(lost, &LinkWait::done, this, [this, socket] {
        if (m_socket == socket)
            Q_EMIT statusChanged(LinkStatus::None);
    });
    if (report)
        Q_EMIT statusChanged(LinkStatus::Connected);
    co_return true;
}

QCoro::Task<bool> NetworkLink::send(QByteArray bytes)
{
    QPointer<NetworkLink> self(this);
    if (!isConnected()) {
        if (m_target.isEmpty()) {
            m_lastError = QStringLiteral("no printer chosen");
            co_return false;
        }
        const bool ok = co_await open(m_target, false);
        if (!self)
            co_return false;
        if (!ok) {
            Q_EMIT statusChanged(LinkStatus::None);
            co_return false;
        }
    }
    QPointer<QTcpSocket> socket = m_socket.data();
    QPointer<LinkWait> lost = m_lost.data();
    const auto limit = scaled(std::chrono::milliseconds(10000 + bytes.size() / 10));
    bool ok = co_await writeAll(socket, bytes, lost, limit);
    if (!self)
        co_return false;
    if (ok && lost) {
        // A printer that drops the line while we are still on it did not take the job.
        auto* settle = new LinkWait(this);
        connect(lost, &LinkWait::done, settle, [settle] { settle->finish(false); });
        QTimer::singleShot(scaled(settleTime), settle, [settle] { settle->finish(true); });
        ok = co_await settle->result();
        if (!self)
            co_return false;
        settle->deleteLater();
    }
    if (!ok) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the printer did not take the whole job");
        if (m_socket == socket) {
            drop();
            Q_EMIT statusChanged(LinkStatus::None);
        }
        co_return false;
    }
    if (m_socket == socket) {
        socket->disconnect(this);
        if (m_lost)
            m_lost->disconnect(this);
        m_socket->disconnectFromHost();
        drop();
    }
    co_return true;
}

QCoro::Task<> NetworkLink::disconnectPrinter()
{
    drop();
    co_return;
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
        socket->abort();
        socket->deleteLater();
    }
    if (generation != m_discovery)
        co_return;
    if (reachable)
        Q_EMIT found(FoundPrinter{address, address, {}, {}});
    if (--m_probesLeft == 0)
        Q_EMIT discoveryFinished();
}

}  // namespace nv
