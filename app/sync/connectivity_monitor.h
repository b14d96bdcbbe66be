#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace nv {

// The kind of network the machine has; None is no network at all.
enum class ConnectivityResult { None, Wifi, Ethernet, Mobile, Bluetooth, Other };

QString connectivityName(ConnectivityResult result);

// The program's one watch of the network: the current state and a signal for every change.
// It follows the platform's network information where the platform has it; where it has
// none the network counts as there (Other), and the requests themselves find out.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    static ConnectivityMonitor& instance();

    // The current state; nothing when the platform reported an error.
    QCoro::Task<std::optional<ConnectivityResult>> checkConnectivity();
    std::optional<ConnectivityResult> current() const { return m_state; }

    // A new state: kept, and announced when it differs from the last one. The platform's
    // watch calls it; tests drive the monitor with it.
    void setState(std::optional<ConnectivityResult> state);

Q_SIGNALS:
    void connectivityChanged(nv::ConnectivityResult result);

private:
    ConnectivityMonitor();
    void followPlatform();

    std::optional<ConnectivityResult> m_state = ConnectivityResult::Other;
};

}  // namespace nv
