#pragma once

#include "support/stack_window.h"

#include <QMetaType>
#include <QPointer>
#include <QTest>

namespace nv::test {

// The ways a screen can go while it waits. All but Delete leave it alive for a moment (it
// slides out, or waits for its deferred delete): it counts as gone all the same.
enum class Leave { Pop, Replace, RemoveAll, Delete };

}  // namespace nv::test

Q_DECLARE_METATYPE(nv::test::Leave)

namespace nv::test {

// The program's window with a first page and the screen under test pushed over it as every
// screen is, for the check that a screen which waits applies nothing once it has gone:
//
//     void stopsOnceGone_data() { test::addLeaveRows(); }
//     void stopsOnceGone()
//     {
//         QFETCH(test::Leave, leave);
//         test::HeldAnswer<QByteArray> answer;
//         test::ScreenFixture<MyScreen> f(new MyScreen(answer));
//         f.screen->load();              // its coroutine now waits for the answer
//         f.leave(leave);
//         answer.give(someAnswer);       // nothing of it may be applied
//         ...
//     }
template<typename Screen = Page>
struct ScreenFixture : StackWindow {
    QPointer<Screen> screen;

    explicit ScreenFixture(Screen* page = new Screen)
        : screen(page)
    {
        nav->push(new Page);
        nav->push(EnterExitRoute(page));
        nav->finishTransition();
    }

    void leave(Leave how)
    {
        switch (how) {
        case Leave::Pop:
            nav->pop();
            return;
        case Leave::Replace:
            nav->pushReplacement(new Page);
            return;
        case Leave::RemoveAll:
            nav->pushAndRemoveAll(new Page);
            return;
        case Leave::Delete:
            delete screen.data();
            return;
        }
    }
};

// The rows of a test_data() over every way of leaving, in a column named "leave".
inline void addLeaveRows()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("popped") << Leave::Pop;
    QTest::newRow("replaced") << Leave::Replace;
    QTest::newRow("all removed") << Leave::RemoveAll;
    QTest::newRow("deleted") << Leave::Delete;
}

}  // namespace nv::test
