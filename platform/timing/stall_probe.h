#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace nv {

// How long the event loop of the thread it lives on was kept from running: a timer that should
// fire every `interval`, and the longest it came late (its own interval not counted). For the
// benchmarks and the program's state report; it keeps no history.
class StallProbe : public QObject {
    Q_OBJECT
public:
    explicit StallProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(10), QObject* parent = nullptr);

    void start();
    void stop();
    // The longest stall since start() or reset(), in milliseconds.
    double longestMs() const { return m_longestMs; }
    void reset() { m_longestMs = 0; }

Q_SIGNALS:
    // A stall longer than any before it.
    void longestGrew(double ms);
    // The timer came this late (more than nothing).
    void stalled(double ms);

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longestMs = 0;
};

}  // namespace nv
