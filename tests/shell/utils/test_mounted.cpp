// The guard a screen's coroutine checks after each wait, shown with the shared screen fixture.
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"
#include "support/held_answer.h"
#include "support/screen_fixture.h"

#include <QLabel>
#include <QTest>

#include <QCoroTask>

using namespace nv;

namespace {

// A screen that shows what its request brings, the way every screen does it.
class WaitingScreen : public Page {
public:
    WaitingScreen(test::HeldAnswer<QString>& answer, int* applied)
        : m_answer(answer)
        , m_applied(applied)
        , m_label(new QLabel(this))
    {
    }

    QCoro::Task<> load()
    {
        Mounted mounted(this);
        const QString text = co_await m_answer.wait();
        if (!mounted)
            co_return;
        m_label->setText(text);
        ++*m_applied;
    }

    QLabel* label() const { return m_label; }

private:
    test::HeldAnswer<QString>& m_answer;
    int* m_applied;
    QLabel* m_label;
};

}  // namespace

class TestMounted : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aShownScreenAppliesTheAnswer()
    {
        test::HeldAnswer<QString> answer;
        int applied = 0;
        test::ScreenFixture<WaitingScreen> f(new WaitingScreen(answer, &applied));
        f.screen->load();
        QCOMPARE(answer.waiting(), 1);
        QVERIFY(Mounted(f.screen));
        answer.give(QStringLiteral("12 items"));
        QCOMPARE(applied, 1);
        QCOMPARE(f.screen->label()->text(), QStringLiteral("12 items"));
    }

    void aScreenThatWentAppliesNothing_data() { test::addLeaveRows(); }
    void aScreenThatWentAppliesNothing()
    {
        QFETCH(test::Leave, leave);
        test::HeldAnswer<QString> answer;
        int applied = 0;
        test::ScreenFixture<WaitingScreen> f(new WaitingScreen(answer, &applied));
        f.screen->load();
        QLabel* label = f.screen->label();
        const Mounted screenShown(f.screen);
        const Mounted labelShown(label);
        f.leave(leave);
        // Taken off the stack but not yet deleted: gone all the same, with what it holds.
        QCOMPARE(bool(f.screen), leave != test::Leave::Delete);
        QVERIFY(!screenShown);
        QVERIFY(!labelShown);

        answer.give(QStringLiteral("12 items"));
        QCOMPARE(applied, 0);
        if (f.screen)
            QCOMPARE(label->text(), QString());
        QTRY_VERIFY(!f.screen);
    }

    void guardsOutsideAPageStack()
    {
        QVERIFY(!Mounted(nullptr));
        QVERIFY(Mounted::orNoScreen(nullptr));  // a dialog over no screen: nothing to outlive
        auto* widget = new QWidget;
        const Mounted guard(widget);
        QVERIFY(guard);
        const Mounted copy = guard;
        const Mounted dialogGuard = Mounted::orNoScreen(widget);
        delete widget;
        QVERIFY(!guard);
        QVERIFY(!copy);
        QVERIFY(!dialogGuard);
    }
};

QTEST_MAIN(TestMounted)
#include "test_mounted.moc"
