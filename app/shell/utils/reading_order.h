#pragma once

#include <QList>

class QWidget;

namespace nv {

// The widgets under `root` that Tab reaches, in reading order: the order of the layouts that
// hold them (a right-to-left layout shows it mirrored, so Arabic reads right to left), then
// the children that no layout places, in the order they were made. Hidden and disabled
// widgets, those that hand their focus to another, and scroll areas and scroll bars themselves
// (what they hold counts) are left out.
QList<QWidget*> readingOrder(QWidget* root);

// Moves the focus to the next (or previous) widget of readingOrder(root), round from the last
// to the first; from outside the list it goes to the first (or the last). False when the list
// is empty.
bool focusInReadingOrder(QWidget* root, bool forward);

// The outermost page that holds `widget` (the widget itself when no page does): a tab screen
// of the main frame walks the frame's order, so that Tab goes on through the tabs.
QWidget* outermostPage(QWidget* widget);

}  // namespace nv
