#include "shell/api/with_timeout.h"
#include "support/wait_for.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;

namespace {

// Counts the coroutine frames alive, to show that none is leaked or freed early.
struct Alive {
    static inline int count = 0;
    Alive() { ++count; }
    ~Alive() { --count; }
};

struct Probe {
    bool done = false;
};

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay, int value, std::shared_ptr<Probe> probe = {})
{
    Alive alive;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    if (probe)
        probe->done = true;
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw FetchDataException();
}

QCoro::Task<int> readyNow()
{
    co_return 7;
}

}  // namespace

class TestWithTimeout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resultWithinTheBound()
    {
        QCOMPARE(test::waitFor(withTimeout(answerAfter(10ms, 42), 2s)), 42);
        QCOMPARE(test::waitFor(withTimeout(readyNow(), 1ms)), 7);
    }

    void failureWithinTheBoundPassesThrough()
    {
        try {
            test::waitFor(withTimeout(failAfter(10ms), 2s));
            QFAIL("no exception");
        } catch (const FetchDataException& e) {
            QCOMPARE(e.toString(), QStringLiteral("Error During Communication: No Internet connection"));
        }
    }

    void boundPassesFirstAndTheLateResultIsDropped()
    {
        auto probe = std::make_shared<Probe>();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(TimeoutException, test::waitFor(withTimeout(answerAfter(300ms, 1, probe), 40ms)));
        QVERIFY(clock.elapsed() >= 39);
        QVERIFY(!probe->done);
        QCOMPARE(Alive::count, 1);   // the request runs on
        QTRY_VERIFY(probe->done);
        QTRY_COMPARE(Alive::count, 0);
    }

    // QCoro 0.8: dropping a Task whose coroutine is suspended leaves the coroutine running;
    // it frees itself when it ends. So a caller may drop the wait at any point.
    void droppingTheWaitIsSafe()
    {
        auto probe = std::make_shared<Probe>();
        {
            auto task = withTimeout(answerAfter(50ms, 1, probe), 20ms);
            QCOMPARE(Alive::count, 1);
        }
        QTRY_VERIFY(probe->done);
        QTRY_COMPARE(Alive::count, 0);

        {
            auto task = withTimeout(answerAfter(20ms, 1), 500ms);
        }
        QTest::qWait(600);   // past both the answer and the bound: nothing left to run
        QCOMPARE(Alive::count, 0);
    }
};

QTEST_GUILESS_MAIN(TestWithTimeout)
#include "test_with_timeout.moc"
