#include "platform/timing/time_scale.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Runs with NORVADO_TIME_SCALE=0.01.
class TestTimeScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalesDurations()
    {
        QCOMPARE(nv::timeScale(), 0.01);
        QCOMPARE(nv::scaled(15000ms), 150ms);
        QCOMPARE(nv::scaledMs(90000), 900);
        QCOMPARE(nv::scaled(10ms), 1ms);   // never below a millisecond
        QCOMPARE(nv::scaled(0ms), 0ms);
    }
};

QTEST_GUILESS_MAIN(TestTimeScale)
#include "test_time_scale.moc"
