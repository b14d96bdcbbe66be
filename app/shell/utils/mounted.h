#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace nv {

// Whether a screen is still shown, for the code after a co_await:
//
//     Mounted mounted(this);
//     const auto answer = co_await CallApi().getData(route);
//     if (!mounted)
//         co_return;
//
// True while the widget exists and the page that holds it is still on its navigator's stack;
// a page taken off may live on until its deferred delete, and counts as gone from then on.
// Made from a null widget it is false.
class Mounted {
public:
    explicit Mounted(const QWidget* widget)
        : m_widget(widget)
    {
    }
    // For what may be opened over no screen (a dialog with no context): without a screen
    // there is nothing to outlive, and the guard stays true.
    static Mounted orNoScreen(const QWidget* screen)
    {
        Mounted guard(screen);
        guard.m_watches = screen != nullptr;
        return guard;
    }

    explicit operator bool() const;

private:
    QPointer<const QWidget> m_widget;
    bool m_watches = true;
};

// Runs `then` once `delay` (through nv::scaled) has passed, and only while `screen` is still
// shown: a pause before a screen moves on never acts on a screen that has gone.
void afterWhileMounted(QWidget* screen, std::chrono::milliseconds delay, std::function<void()> then);

}  // namespace nv
