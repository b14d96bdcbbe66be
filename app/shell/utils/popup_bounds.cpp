/*
 * Corrects a popup's position each time it is shown. An event filter owned by the popup waits for
 * the show event, compares the popup's rectangle with the window of its anchor, and moves it only
 * if it would stick out.
 */
#include "shell/utils/popup_bounds.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace nv {
namespace {

class PopupBounds : public QObject {
public:
    PopupBounds(QWidget* popup, const QWidget* anchor)
        : QObject(popup)
        , m_anchor(anchor)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The anchor is held weakly: once it is gone, the popup stays where it was placed.
        if (event->type() == QEvent::Show && m_anchor) {
            auto* popup = static_cast<QWidget*>(watched);
            const QWidget* window = m_anchor->window();
            // A popup is a window with global coordinates, so the anchor's window is mapped to the
            // same ones.
            const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
            const QRect placed = keptInside(popup->geometry(), bounds);
            if (placed.topLeft() != popup->pos())
                popup->move(placed.topLeft());
        }
        return false;
    }

private:
    QPointer<const QWidget> m_anchor;
};

int keptStart(int start, int length, int boundsStart, int boundsLength)
{
    // Without this case the upper limit below could fall under the lower one, which std::clamp
    // does not allow. Otherwise a start of 950 with length 200 in bounds from 0 to 1000 is moved
    // back to 800.
    if (length >= boundsLength)
        return boundsStart;
    return std::clamp(start, boundsStart, boundsStart + boundsLength - length);
}

}  // namespace

QRect keptInside(const QRect& popup, const QRect& bounds)
{
    return QRect(QPoint(keptStart(popup.x(), popup.width(), bounds.x(), bounds.width()),
                        keptStart(popup.y(), popup.height(), bounds.y(), bounds.height())),
                 popup.size());
}

void keepPopupInWindow(QWidget* popup, const QWidget* anchor)
{
    popup->installEventFilter(new PopupBounds(popup, anchor));
}

}  // namespace nv
