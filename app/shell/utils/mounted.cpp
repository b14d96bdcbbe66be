/*
 * Asks the tracked pointer first and the navigator's discard mark second, and lets a delayed call
 * go ahead only when both still hold.
 */
#include "shell/utils/mounted.h"

#include "shell/utils/navigator.h"

#include "platform/timing/time_scale.h"

#include <QTimer>

namespace nv {

Mounted::operator bool() const
{
    return !m_watches || (m_widget && Navigator::isMounted(m_widget));
}

void afterWhileMounted(QWidget* screen, std::chrono::milliseconds delay, std::function<void()> then)
{
    // With the screen as its context the timer is dropped when the screen is destroyed; the guard
    // covers a page discarded but not yet deleted.
    QTimer::singleShot(scaled(delay), screen, [mounted = Mounted(screen), then = std::move(then)] {
        if (mounted)
            then();
    });
}

}  // namespace nv
