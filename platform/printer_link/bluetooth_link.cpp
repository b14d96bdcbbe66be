/*
 * Finds classic-profile Bluetooth devices and carries jobs to one of them over a serial-port
 * socket, or over a local socket when a local line name is set. connectLine builds the socket,
 * hands it to the base class with the wait that marks its loss, wires the signals, starts
 * connecting and leaves the outcome to awaitConnected. sendJob uses an open line as it is and
 * otherwise connects to the last target first. The base class holds the line as a plain QIODevice,
 * so deviceConnected and abortDevice tell the two socket types apart again.
 */
#include "platform/printer_link/bluetooth_link.h"

#include "platform/printer_link/link_wait.h"
#include "platform/timing/time_scale.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QLocalSocket>

#include <functional>

namespace nv {

namespace {

// A socket's connected, error and disconnected signals, given to the waits of its line.
template <class Socket>
void wireLine(Socket* socket, LinkWait* connected, LinkWait* lost, const std::function<void(const QString&)>& onError)
{
    // The waits are the context objects, so each connection ends with the wait its lambda would
    // touch.
    QObject::connect(socket, &Socket::connected, connected, [connected] { connected->finish(true); });
    QObject::connect(socket, &Socket::errorOccurred, lost, [socket, lost, onError] {
        // The error text is stored before the wait finishes, since whoever resumes on it reads
        // m_lastError.
        onError(socket->errorString());
        lost->finish(false);
    });
    QObject::connect(socket, &Socket::disconnected, lost, [lost] { lost->finish(false); });
}

}  // namespace

BluetoothLink::~BluetoothLink()
{
    // drop() reaches the virtual abortDevice, so it has to run here, while this class's override
    // still exists.
    stopDiscovery();
    drop();
}

void BluetoothLink::startDiscovery(const QStringList&)
{
    stopDiscovery();
    auto* agent = new QBluetoothDeviceDiscoveryAgent(this);
    m_agent = agent;
    connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, [this](const QBluetoothDeviceInfo& info) {
        // Printers paired over the classic profile; low-energy devices cannot take the serial port.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration))
            return;
        Q_EMIT found(FoundPrinter{info.name(), info.address().toString(), {}, {}});
    });
    auto finished = [this, agent] {
        if (m_agent == agent)
            Q_EMIT discoveryFinished();
    };
    connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, this, finished);
    connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, finished);
    connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, finished);
    agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
}

void BluetoothLink::stopDiscovery()
{
    if (QBluetoothDeviceDiscoveryAgent* agent = m_agent) {
        // Cleared before the agent stops: the finished handler compares its agent with m_agent, so
        // a stopped search reports no end.
        m_agent = nullptr;
        agent->disconnect(this);
        agent->stop();
        agent->deleteLater();
    }
}

bool BluetoothLink::deviceConnected(QIODevice* device) const
{
    if (auto* local = qobject_cast<QLocalSocket*>(device))
        return local->state() == QLocalSocket::ConnectedState;
    return static_cast<QBluetoothSocket*>(device)->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void BluetoothLink::abortDevice(QIODevice* device)
{
    if (auto* local = qobject_cast<QLocalSocket*>(device))
        local->abort();
    else
        static_cast<QBluetoothSocket*>(device)->abort();
}

QCoro::Task<bool> BluetoothLink::connectLine(QString target)
{
    drop();
    m_target = target;
    const QBluetoothAddress address(target);
    // The address is checked even when a local line will be used in its place.
    if (address.isNull()) {
        m_lastError = QStringLiteral("not a Bluetooth address: ") + target;
        Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    auto* lost = new LinkWait(this);
    // An empty text lets awaitConnected tell a socket's own error from plain silence.
    m_lastError.clear();
    const auto onError = [this](const QString& error) { m_lastError = error; };
    QIODevice* line = nullptr;
    LinkWait* connected = nullptr;
    if (!m_localLine.isEmpty()) {
        auto* socket = new QLocalSocket(this);
        connected = new LinkWait(socket);
        adopt(socket, lost);
        wireLine(socket, connected, lost, onError);
        socket->connectToServer(m_localLine);
        line = socket;
    } else {
        auto* socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
        // This wait belongs to the socket and goes with it; the lost wait belongs to the link
        // until drop() deletes it.
        connected = new LinkWait(socket);
        adopt(socket, lost);
        wireLine(socket, connected, lost, onError);
        socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        line = socket;
    }
    co_return co_await awaitConnected(line, connected, target, true, scaled(connectLimit));
}

QCoro::Task<bool> BluetoothLink::sendJob(QByteArray bytes)
{
    QPointer<BluetoothLink> self(this);
    if (!isConnected()) {
        if (m_target.isEmpty()) {
            m_lastError = QStringLiteral("no printer chosen");
            co_return false;
        }
        const bool ok = co_await connectLine(m_target);
        if (!self || !ok)
            co_return false;
    }
    // The limit grows by one millisecond per byte: 50000 bytes get 70 seconds before scaling. A
    // settle time of zero skips the wait after the job, and the line stays open for the next one.
    co_return co_await sendOnLine(bytes, scaled(std::chrono::milliseconds(20000 + bytes.size())), std::chrono::milliseconds(0));
}

}  // namespace nv

#include "moc_bluetooth_link.cpp"
