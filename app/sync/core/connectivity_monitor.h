#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace nv {

// The kind of network the machine has; None is no network at all.
enum class ConnectivityResult { None, Wifi, Ethernet, Mobile, Bluetooth, Other };

QString connectivityName(ConnectivityResult result);

// The program's one watch of the network: the current state and a signal for every change.
// instance() is the platform's network information where a backend of it loads, otherwise a
// probe of the web service at a steady pace; a test installs a monitor of its own in its place.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    ~ConnectivityMonitor() override;

    static ConnectivityMonitor& instance();
    // `monitor` answers instance() from now on (not owned); nullptr goes back to the default.
    static void install(ConnectivityMonitor* monitor);

    // The current state; nothing when the platform reported an error.
    virtual QCoro::Task<std::optional<ConnectivityResult>> checkConnectivity();
    std::optional<ConnectivityResult> current() const { return m_state; }

    // A new state: kept, and announced when it differs from the last one.
    void setState(std::optional<ConnectivityResult> state);

Q_SIGNALS:
    void connectivityChanged(nv::ConnectivityResult result);

protected:
    explicit ConnectivityMonitor(std::optional<ConnectivityResult> initial = ConnectivityResult::Other);

private:
    std::optional<ConnectivityResult> m_state;
};

// A monitor that follows only what it is told (tests, and a program without any watch).
class FakeConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(ConnectivityResult initial = ConnectivityResult::Other)
        : ConnectivityMonitor(initial) {}
};

// Where no platform backend loads: asks the web service's base address at a steady pace. Any
// HTTP answer, whatever its status, is a network (Other); no answer within the bound is None.
class ReachabilityProbe : public ConnectivityMonitor {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPace{5000};
    static constexpr std::chrono::milliseconds kBound{4000};

    ReachabilityProbe();
    ~ReachabilityProbe() override { *m_alive = false; }

    // Probes now when no probe has answered yet.
    QCoro::Task<std::optional<ConnectivityResult>> checkConnectivity() override;

private:
    QCoro::Task<> probe();

    QTimer m_pace;
    bool m_probing = false;
    bool m_answered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace nv
