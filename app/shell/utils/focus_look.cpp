#include "shell/utils/focus_look.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

namespace nv {
namespace {

const char* const kFocusFrame = "nvFocusFrame";
constexpr int kViewMargin = 8;

// Each scroll area around `widget`, the innermost first, shows it (or its frame) whole where it
// can: an inner area is itself kept in view by the areas around it.
void bringIntoView(QWidget* widget)
{
    QWidget* shown = widget;
    bool framed = false;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (!framed && w->property(kFocusFrame).toBool()) {
            shown = w;
            framed = true;
        }
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(shown))
                area->ensureWidgetVisible(shown, kViewMargin, kViewMargin);
            shown = area;
            framed = true;
        }
    }
}

}  // namespace

void installFocusLook()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now)
            bringIntoView(now);
    });
}

void setFocusFrame(QWidget* frame)
{
    frame->setProperty(kFocusFrame, true);
}

}  // namespace nv
