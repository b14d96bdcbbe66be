#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <functional>

// Keys as a cashier presses them, each to the widget that has the focus:
//     using namespace nv::test::keys;
//     type(QStringLiteral("cash"));
//     press(Qt::Key_Return);
namespace nv::test::keys {

inline QWidget* focus()
{
    return QApplication::focusWidget();
}

inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(focus(), Qt::Key(key), mods);
}

// Typed into `w` key by key; a letter no key of QTest's stands for (Arabic, say) comes as
// the text of a key press, as an input method gives it.
inline void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

inline void type(const QString& text)
{
    typeInto(focus(), text);
}

// Escape as the keyboard gives it: to the window that holds the keys, the open list's when one is
// open (the offscreen platform gives the window its keys back only when asked).
inline void pressBackKey(QWidget* window)
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        return;
    }
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
}

// Tab (Shift+Tab back) to the first control that `found` takes, within `steps` presses.
inline bool tabTo(const std::function<bool(QWidget*)>& found, bool forward, int steps = 80)
{
    for (int i = 0; i < steps && !found(focus()); ++i)
        press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    return found(focus());
}

}  // namespace nv::test::keys
