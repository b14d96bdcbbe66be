/*
 * Chooses the source of the network state and keeps the last state with its change signal.
 * instance() answers with the installed monitor if there is one, otherwise with a default built
 * once: Qt's network information, or ReachabilityProbe when that does not load. Both defaults
 * report through setState(), which decides whether to signal. The probe works in coroutines that
 * can outlast the object, so they check a shared flag after each wait before touching a member.
 */
#include "sync/core/connectivity_monitor.h"

#include "shell/api/http_request.h"
#include "shell/global/program_settings.h"
#include "platform/timing/time_scale.h"

#include <QNetworkInformation>

namespace nv {
namespace {

std::optional<ConnectivityResult> fromPlatform(const QNetworkInformation* info)
{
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

// Qt's network information, when one of its backends loads on this machine.
class PlatformConnectivity : public ConnectivityMonitor {
public:
    // A null result makes instance() fall back to the probe.
    static std::unique_ptr<ConnectivityMonitor> tryMake()
    {
        if (!QNetworkInformation::loadDefaultBackend())
            return nullptr;
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info)
            return nullptr;
        // The constructor is private, so std::make_unique could not call it.
        return std::unique_ptr<ConnectivityMonitor>(new PlatformConnectivity(info));
    }

private:
    // The first reading goes to the base constructor and raises no signal; only later readings
    // pass through setState().
    explicit PlatformConnectivity(QNetworkInformation* info)
        : ConnectivityMonitor(fromPlatform(info))
    {
        auto update = [this, info] { setState(fromPlatform(info)); };
        connect(info, &QNetworkInformation::reachabilityChanged, this, update);
        connect(info, &QNetworkInformation::transportMediumChanged, this, update);
    }
};

ConnectivityMonitor* g_installed = nullptr;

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

ConnectivityMonitor::ConnectivityMonitor(std::optional<ConnectivityResult> initial)
    : m_state(initial)
{
}

ConnectivityMonitor::~ConnectivityMonitor()
{
    // A monitor destroyed while installed takes itself out, so instance() returns to the default
    // instead of a dangling pointer.
    if (g_installed == this)
        g_installed = nullptr;
}

ConnectivityMonitor& ConnectivityMonitor::instance()
{
    if (g_installed)
        return *g_installed;
    // Built at the first call that finds nothing installed, and kept from then on. A monitor
    // installed before that call keeps the platform backend and the probe from being started.
    static const std::unique_ptr<ConnectivityMonitor> byDefault = [] {
        std::unique_ptr<ConnectivityMonitor> platform = PlatformConnectivity::tryMake();
        return platform ? std::move(platform) : std::unique_ptr<ConnectivityMonitor>(new ReachabilityProbe);
    }();
    return *byDefault;
}

void ConnectivityMonitor::install(ConnectivityMonitor* monitor)
{
    g_installed = monitor;
}

QCoro::Task<std::optional<ConnectivityResult>> ConnectivityMonitor::checkConnectivity()
{
    co_return m_state;
}

void ConnectivityMonitor::setState(std::optional<ConnectivityResult> state)
{
    // Compared before the state is overwritten. The probe starts with an empty state, so its first
    // answer is announced even when it is None; a second None in a row is silent.
    const bool changed = state && state != m_state;
    m_state = state;
    if (changed)
        Q_EMIT connectivityChanged(*state);
}

ReachabilityProbe::ReachabilityProbe()
    : ConnectivityMonitor(std::nullopt)
{
    m_pace.setInterval(scaled(kPace));
    connect(&m_pace, &QTimer::timeout, this, [this] { probe(); });
    m_pace.start();
    // Without this the first answer would have to wait for a whole interval of m_pace.
    QTimer::singleShot(0, this, [this] { probe(); });
}

QCoro::Task<std::optional<ConnectivityResult>> ReachabilityProbe::checkConnectivity()
{
    if (!m_answered) {
        // The local copy keeps the flag readable if the monitor is destroyed during the wait; the
        // destructor sets it to false.
        const std::shared_ptr<bool> alive = m_alive;
        co_await probe();
        if (!*alive)
            co_return std::nullopt;
    }
    co_return current();
}

QCoro::Task<> ReachabilityProbe::probe()
{
    // One request at a time: a call made during a running probe returns at once and does not wait
    // for its answer.
    if (m_probing)
        co_return;
    m_probing = true;
    const std::shared_ptr<bool> alive = m_alive;
    bool reached = false;
    try {
        QCoro::Task<std::optional<ApiResponse>> request =
            sendRequest(QUrl(ProgramSettings::instance().baseUrl()), std::nullopt, kBound);
        const std::optional<ApiResponse> answer = co_await std::move(request);
        reached = answer.has_value();
    } catch (const std::exception&) {
        // The exception ends here so that the lines below still run; otherwise m_probing would
        // stay true and block later probes.
        reached = false;
    }
    if (!*alive)
        co_return;
    m_probing = false;
    m_answered = true;
    // Comes last, so a slot that calls checkConnectivity() finds m_answered set and gets the new
    // state without another probe.
    setState(reached ? ConnectivityResult::Other : ConnectivityResult::None);
}

}  // namespace nv

#include "moc_connectivity_monitor.cpp"
