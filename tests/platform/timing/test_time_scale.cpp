/*
 * Checks how durations shrink under the scales from the environment, and how a service wait scale
 * set in code overrides its own variable without touching the general scale.
 */
#include "platform/timing/time_scale.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Runs with NORVADO_TIME_SCALE=0.01 and NORVADO_SERVICE_WAIT_SCALE=0.5.
class TestTimeScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalesDurations()
    {
        QCOMPARE(nv::timeScale(), 0.01);
        QCOMPARE(nv::scaled(15000ms), 150ms);
        // 90000 times 0.01 is 900.
        QCOMPARE(nv::scaledMs(90000), 900);
        QCOMPARE(nv::scaled(10ms), 1ms);   // never below a millisecond
        QCOMPARE(nv::scaled(0ms), 0ms);
    }

    void serviceWaitsHaveTheirOwnScale()
    {
        QCOMPARE(nv::serviceWaitScale(), 0.5);
        QCOMPARE(nv::scaledServiceWait(15000ms), 7500ms);
        QCOMPARE(nv::scaled(15000ms), 150ms);
        nv::setServiceWaitScale(0.01);
        QCOMPARE(nv::scaledServiceWait(15000ms), 150ms);
        nv::setServiceWaitScale(0.0);  // not a scale: the environment's again
        QCOMPARE(nv::serviceWaitScale(), 0.5);
        // Gives nullopt an override to clear: 0.02 would make the wait 300 ms, the environment's
        // 0.5 makes it 7500 ms.
        nv::setServiceWaitScale(0.02);
        nv::setServiceWaitScale(std::nullopt);
        QCOMPARE(nv::scaledServiceWait(15000ms), 7500ms);
        QCOMPARE(nv::scaledServiceWait(0ms), 0ms);
    }
};

QTEST_GUILESS_MAIN(TestTimeScale)
#include "test_time_scale.moc"
