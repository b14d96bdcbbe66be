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
        m_agent = nullptr;
        agent->disconnect(this);
        agent->stop();
        agent->deleteLater();
    }
}

bool BluetoothLink::deviceConnected(QIODevice* device) const
{
    return static_cast<QBluetoothSocket*>(device)->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void BluetoothLink::abortDevice(QIODevice* device)
{
    static_cast<QBluetoothSocket*>(device)->abort();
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
    auto* socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    auto* lost = new LinkWait(this);
    auto* connected = new LinkWait(socket);
    adopt(socket, lost);
    m_lastError.clear();
    connect(socket, &QBluetoothSocket::connected, connected, [connected] { connected->finish(true); });
    connect(socket, &QBluetoothSocket::errorOccurred, lost, [this, socket, lost] {
        m_lastError = socket->errorString();
        lost->finish(false);
    });
    connect(socket, &QBluetoothSocket::disconnected, lost, [lost] { lost->finish(false); });
    socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    co_return co_await awaitConnected(socket, connected, target, true, scaled(connectLimit));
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
    co_return co_await sendOnLine(bytes, scaled(std::chrono::milliseconds(20000 + bytes.size())), std::chrono::milliseconds(0));
}

}  // namespace nv
