// The background thread beside the UI thread: its jobs run elsewhere, in the order given, and
// their results (or exceptions) come back on the thread that waits, whose event loop keeps
// running meanwhile, as the stall probe sees.
#include "platform/timing/background_work.h"
#include "platform/timing/stall_probe.h"
#include "support/wait_for.h"

#include <QTest>
#include <QThread>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

class TestBackgroundWork : public QObject {
    Q_OBJECT

    static QCoro::Task<QThread*> resumedOn(QCoro::Task<int> task)
    {
        co_await std::move(task);
        co_return QThread::currentThread();
    }

private Q_SLOTS:
    void resultsComeBackWhileTheLoopRuns()
    {
        nv::StallProbe probe;
        probe.start();
        QThread* ranOn = nullptr;
        const int result = nv::test::waitFor(nv::BackgroundWork::run<int>([&ranOn] {
            ranOn = QThread::currentThread();
            std::this_thread::sleep_for(300ms);
            return 42;
        }));
        probe.stop();
        QCOMPARE(result, 42);
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QVERIFY2(probe.longestMs() < 100, qPrintable(QString::number(probe.longestMs())));
        QCOMPARE(
            nv::test::waitFor(resumedOn(nv::BackgroundWork::run<int>([] { return 1; }))), QThread::currentThread());
    }

    void jobsRunInOrderAndThrowBack()
    {
        std::vector<int> order;
        for (int i = 0; i < 5; ++i)
            nv::BackgroundWork::post([&order, i] { order.push_back(i); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, nv::test::waitFor(nv::BackgroundWork::run<int>([]() -> int {
                                     throw std::runtime_error("no list");
                                 })));
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
    }

    void probeSeesAStall()
    {
        nv::StallProbe probe;
        probe.start();
        QTest::qWait(30);
        std::this_thread::sleep_for(150ms);  // the loop kept from running
        QTest::qWait(30);
        QVERIFY2(probe.longestMs() >= 120, qPrintable(QString::number(probe.longestMs())));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "test_background_work.moc"
