/*
 * Keeps the last known network kind in m_state and signals its changes. The first call of
 * instance() builds the monitor, which loads Qt's network information and takes one reading. After
 * that, either of Qt's two change signals causes a full new reading, which goes through
 * setState().
 */
#include "sync/connectivity_monitor.h"

#include <QNetworkInformation>

namespace nv {
namespace {

std::optional<ConnectivityResult> fromPlatform(const QNetworkInformation* info)
{
    // Reachability decides first: Disconnected gives None whatever the medium says, and Unknown
    // gives Other. The remaining values go on to the medium, so a network that is only locally
    // reachable over WiFi still counts as Wifi.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return ConnectivityResult::None;
    case QNetworkInformation::Reachability::Unknown:
        return ConnectivityResult::Other;
    default:
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::Ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::Wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::Mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectivityResult::Bluetooth;
    default:
        return ConnectivityResult::Other;
    }
}

}  // namespace

QString connectivityName(ConnectivityResult result)
{
    switch (result) {
    case ConnectivityResult::None:
        return QStringLiteral("none");
    case ConnectivityResult::Wifi:
        return QStringLiteral("wifi");
    case ConnectivityResult::Ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityResult::Mobile:
        return QStringLiteral("mobile");
    case ConnectivityResult::Bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectivityResult::Other:
        break;
    }
    return QStringLiteral("other");
}

ConnectivityMonitor& ConnectivityMonitor::instance()
{
    static ConnectivityMonitor monitor;
    return monitor;
}

ConnectivityMonitor::ConnectivityMonitor()
{
    followPlatform();
}

void ConnectivityMonitor::followPlatform()
{
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    // Set directly, not through setState(), so the first reading raises no signal.
    m_state = fromPlatform(info);
    auto update = [this, info] { setState(fromPlatform(info)); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, update);
    connect(info, &QNetworkInformation::transportMediumChanged, this, update);
}

QCoro::Task<std::optional<ConnectivityResult>> ConnectivityMonitor::checkConnectivity()
{
    co_return m_state;
}

void ConnectivityMonitor::setState(std::optional<ConnectivityResult> state)
{
    // Compared before m_state is overwritten. An empty state is stored silently, but it does count
    // as the last one: Wifi, empty, Wifi announces Wifi twice.
    const bool changed = state && state != m_state;
    m_state = state;
    if (changed)
        Q_EMIT connectivityChanged(*state);
}

}  // namespace nv
