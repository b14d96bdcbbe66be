#pragma once

#include <QRect>

class QWidget;

namespace nv {

// Where a popup of the given global rectangle goes so that it stays inside `bounds`: moved
// back from whichever edge it passes, in both directions; one larger than `bounds` starts at
// its left or top edge.
QRect keptInside(const QRect& popup, const QRect& bounds);

// Keeps `popup` (a menu or a drop-down) inside the window of `anchor` each time it is shown.
void keepPopupInWindow(QWidget* popup, const QWidget* anchor);

}  // namespace nv
