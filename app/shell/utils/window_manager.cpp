/*
 * Holds one attached widget and passes size, state and focus requests on to it; those requests do
 * nothing while no widget is attached. attach() also makes this object the widget's event filter,
 * so a close event reaches interceptClose() before the widget sees it. close() goes through the
 * same filter but raises m_closing first, which lets its own event pass.
 */
#include "shell/utils/window_manager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace nv {

WindowManager& WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

void WindowManager::attach(QWidget* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void WindowManager::setOptions(const WindowOptions& options)
{
    if (!m_window)
        return;
    m_window->setMinimumSize(options.minimumSize);
    // The minimum wins for each dimension on its own: 800x900 with a minimum of 1024x740 becomes
    // 1024x900.
    m_window->resize(options.size.expandedTo(options.minimumSize));
    if (!options.title.isEmpty())
        m_window->setWindowTitle(options.title);
    if (options.center) {
        QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // move() places the outer frame, so the frame is centred rather than the client area.
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
}

void WindowManager::waitUntilReadyToShow(std::function<void()> callback)
{
    QTimer::singleShot(0, this, [cb = std::move(callback)] { cb(); });
}

void WindowManager::maximize()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void WindowManager::show()
{
    if (m_window)
        m_window->show();
}

void WindowManager::focus()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

bool WindowManager::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

void WindowManager::restore()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (m_window)
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

void WindowManager::bringToFront()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        restore();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowManager::close()
{
    if (!m_window)
        return;
    m_closing = true;
    m_window->close();
    // The close event is delivered inside close(), so the flag can drop here, and later closes are
    // intercepted again.
    m_closing = false;
}

bool WindowManager::interceptClose()
{
    if (!m_preventClose || m_closing)
        return false;
    Q_EMIT closeRequested();
    return true;
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && interceptClose()) {
        // Returning true keeps the event from the widget; ignoring it is what tells Qt that the
        // close was declined.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nv

#include "moc_window_manager.cpp"
