/*
 * Compares the time that really passed between two timer ticks with the timer's interval and
 * signals the excess.
 */
#include "platform/timing/stall_probe.h"

namespace nv {

StallProbe::StallProbe(std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &StallProbe::tick);
}

void StallProbe::start()
{
    m_clock.start();
    m_last = m_clock.nsecsElapsed();
    m_timer.start();
}

void StallProbe::stop()
{
    m_timer.stop();
}

void StallProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // With a 10 ms interval, ticks 35 ms apart give 25; an early tick gives a negative number and
    // signals nothing.
    const double late = double(now - m_last) / 1e6 - double(m_timer.interval());
    m_last = now;
    if (late > 0)
        Q_EMIT stalled(late);
    if (late > m_longestMs) {
        m_longestMs = late;
        Q_EMIT longestGrew(late);
    }
}

}  // namespace nv

#include "moc_stall_probe.cpp"
