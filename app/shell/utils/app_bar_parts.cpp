/*
 * Builds the widgets that pages share at their top: the page's column, the app bar with its back
 * arrow and brand, the menu button and the running bar. The functions keep no state; each creates
 * its widgets under the parent it is given, and Qt's parent tree frees them. pageAppBar is put
 * together from backArrow and brandColumn, while the other parts are placed by the caller. Parts
 * the caller needs later are handed back through pointer arguments.
 */
#include "shell/utils/app_bar_parts.h"

#include "shell/l10n/app_localizations.h"
#include "shell/l10n/letter_joins.h"
#include "shell/utils/app_images.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/navigator.h"
#include "shell/utils/popup_bounds.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

QVBoxLayout* pageColumn(QWidget* page)
{
    // A plain QWidget doesn't paint its palette's Window colour by itself; without this the colour
    // set below would not show.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, home_colors::page);
    page->setPalette(pal);
    // Installs the layout on the page, so the page must not have one yet.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout* brandColumn(QWidget* bar, const QString& name, QLabel** nameLabel)
{
    // The column has no parent until the caller adds it to a layout, but its labels belong to
    // `bar` from the start. The stretches above and below keep icon and name centred in the bar's
    // height.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch();
    column->addWidget(globalIcon(bar), 0, Qt::AlignLeading);
    auto* label = new QLabel(name, bar);
    QFont small = label->font();
    small.setPixelSize(11);
    // The name may be set later (in the language in force): Arabic letters keep their joins.
    if (!L10n::isArabic() && !joinsLetters(name))
        small.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    label->setFont(small);
    column->addWidget(label, 0, Qt::AlignLeading);
    column->addStretch();
    if (nameLabel)
        *nameLabel = label;
    return column;
}

QFrame* pageAppBar(Page* page, const QString& name, QHBoxLayout** row)
{
    auto* bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAutoFillBackground(true);
    QPalette barPal = bar->palette();
    barPal.setColor(QPalette::Window, home_colors::primary);
    // Child labels inherit this, which makes the brand's name white on the bar.
    barPal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPal);
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 12, 4);
    // The direction is read once, here; the arrow does not turn if the page's direction changes
    // later.
    auto* back = backArrow(bar, page->layoutDirection() == Qt::RightToLeft, Qt::white);
    back->setObjectName(QStringLiteral("backButton"));
    // The navigator is looked up at the click, so the bar can be built before the page has one.
    // With `page` as context the connection ends with the page.
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (Navigator* nav = Navigator::of(page))
            nav->maybePop();
    });
    barRow->addWidget(back);
    barRow->addLayout(brandColumn(bar, name));
    barRow->addStretch();
    // Widgets added to this row later come after the stretch and so sit at the far end of the bar.
    if (row)
        *row = barRow;
    return bar;
}

QToolButton* backArrow(QWidget* bar, bool rightToLeft, const QColor& ink)
{
    auto* back = new QToolButton(bar);
    back->setAutoRaise(true);
    back->setText(rightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    // The text is only an arrow sign, so screen readers get a word instead.
    back->setAccessibleName(QStringLiteral("Back"));
    QFont arrow = back->font();
    arrow.setPixelSize(24);
    back->setFont(arrow);
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }").arg(ink.name()));
    return back;
}

void styleBarButton(QToolButton* button)
{
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"
                                         " QToolButton::menu-indicator { image: none; }"));
}

QToolButton* barMenuButton(QWidget* parent, const QString& objectName, QMenu** menu)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QIcon(homeIcon(QStringLiteral("dots"), 22, Qt::white)));
    button->setAutoRaise(true);
    styleBarButton(button);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership; the button as parent is what frees the menu. `menu` is
    // written without a check and must not be null.
    auto* popup = new QMenu(button);
    keepPopupInWindow(popup, parent);
    button->setMenu(popup);
    *menu = popup;
    return button;
}

QProgressBar* busyBar(QWidget* parent, QWidget** strip)
{
    auto* bar = new QProgressBar(parent);
    bar->setFixedHeight(4);
    bar->setTextVisible(false);
    // An empty range makes QProgressBar show a running bar without a percentage.
    bar->setRange(0, 0);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                      "QProgressBar::chunk { background: #3FC6F3; }"));
    // The strip has its own fixed height, so hiding the returned bar leaves the 4 pixels in place
    // and the page's body doesn't jump. `strip` must not be null.
    auto* box = new QWidget(parent);
    box->setFixedHeight(4);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    *strip = box;
    return bar;
}

}  // namespace nv
