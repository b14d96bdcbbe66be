#include "platform/printer_link/bluetooth_link.h"

#include "platform/printer_link/link_wait.h"
#include "platform/timing/time_scale.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

namespace nv {

BluetoothLink::~BluetoothLink()
{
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
        m_agent = nullptr;
        agent->disconnect(this);
        agent->stop();
        agent->deleteLater();
    }
}

bool BluetoothLink::isConnected() const
{
    return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void BluetoothLink::drop()
{
    if (QBluetoothSocket* socket = m_socket) {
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

QCoro::Task<bool> BluetoothLink::connectPrinter(QString target)
{
    const bool ok = co_await open(target);
    co_return ok;
}

QCoro::Task<bool> BluetoothLink::open(QString target)
{
    drop();
    m_target = target;
    const QBluetoothAddress address(target);
    if (address.isNull()) {
        m_lastError = QStringLiteral("not a Bluetooth address: ") + target;
        Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    QPointer<BluetoothLink> self(this);
    auto* socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    auto* lost = new LinkWait(this);
    auto* connected = new LinkWait(socket);
    m_socket = socket;
    m_lost = lost;
    connect(socket, &QBluetoothSocket::connected, connected, [connected] { connected->finish(true); });
    connect(socket, &QBluetoothSocket::errorOccurred, lost, [this, socket, lost, connected] {
        m_lastError = socket->errorString();
        connected->finish(false);
        lost->finish(false);
    });
    connect(socket, &QBluetoothSocket::disconnected, lost, [lost, connected] {
        connected->finish(false);
        lost->finish(false);
    });
    connected->failAfter(scaled(connectLimit));
    socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    const bool ok = co_await connected->result();
    if (!self || m_socket != socket)
        co_return false;
    if (!ok) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("no answer from ") + target;
        drop();
        Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    m_lastError.clear();
    connect(lost, &LinkWait::done, this, [this, socket] {
        if (m_socket == socket)
            Q_EMIT statusChanged(LinkStatus::None);
    });
    Q_EMIT statusChanged(LinkStatus::Connected);
    co_return true;
}

QCoro::Task<bool> BluetoothLink::send(QByteArray bytes)
{
    QPointer<BluetoothLink> self(this);
    if (!isConnected()) {
        if (m_target.isEmpty()) {
            m_lastError = QStringLiteral("no printer chosen");
            co_return false;
        }
        const bool ok = co_await open(m_target);
        if (!self || !ok)
            co_return false;
    }
    QPointer<QBluetoothSocket> socket = m_socket.data();
    const bool ok = co_await writeAll(socket, bytes, m_lost, scaled(std::chrono::milliseconds(20000 + bytes.size())));
    if (!self)
        co_return false;
    if (!ok && m_socket == socket) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the printer did not take the whole job");
        drop();
        Q_EMIT statusChanged(LinkStatus::None);
    }
    co_return ok;
}

QCoro::Task<> BluetoothLink::disconnectPrinter()
{
    drop();
    co_return;
}

}  // namespace nv
