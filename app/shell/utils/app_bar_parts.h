#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QString;
class QColor;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace nv {

class Page;

// A page in the page colour with one column, edge to edge, for its bar and body.
QVBoxLayout* pageColumn(QWidget* page);

// The program's icon above its name in small spaced capitals, as every app bar starts.
// `nameLabel`, when given, receives the name's label.
QVBoxLayout* brandColumn(QWidget* bar, const QString& name, QLabel** nameLabel = nullptr);

// A page's app bar: 64 high in the primary colour, the back arrow (it pops the page) and the
// brand. Further actions go into `row` after its stretch.
QFrame* pageAppBar(Page* page, const QString& name, QHBoxLayout** row = nullptr);

// The back arrow of an app bar in `ink`: "←", or "→" on a right-to-left page. The caller
// connects what it does.
QToolButton* backArrow(QWidget* bar, bool rightToLeft, const QColor& ink);

// An icon button of an app bar (white icon): no panel of its own, so the icon shows on hover
// and after its menu has closed.
void styleBarButton(QToolButton* button);

// The bar's menu button (white dots) with its menu, which opens inside the window.
QToolButton* barMenuButton(QWidget* parent, const QString& objectName, QMenu** menu);

// The 4-high running bar under an app bar; `strip` is what goes into the page's layout.
QProgressBar* busyBar(QWidget* parent, QWidget** strip);

}  // namespace nv
