/*
 * Builds the Tab chain by a depth-first walk that takes each widget's layout before its plain
 * children, then moves the focus along it. A set of visited widgets keeps one placed by a layout
 * from being listed again as a child. The chain is built anew on each call, so it follows widgets
 * that were added, hidden or disabled.
 */
#include "shell/utils/reading_order.h"

#include "shell/utils/navigator.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWidget>

namespace nv {
namespace {

class Walk {
public:
    explicit Walk(QWidget* root)
        : m_root(root)
    {
    }

    void widget(QWidget* w)
    {
        // Visibility is asked relative to the root, so the order can be built while the root
        // itself is not shown. A hidden widget or a separate window is skipped with all it holds.
        if (!w || m_seen.contains(w) || w->isWindow() || !w->isVisibleTo(m_root))
            return;
        m_seen.insert(w);
        // A scroll area is a frame around controls, and its bars are for the mouse.
        const bool frame = qobject_cast<QScrollArea*>(w) || qobject_cast<QScrollBar*>(w);
        // A widget that fails this test is still searched for children.
        if (w != m_root && !frame && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy())
            m_order << w;
        children(w);
    }

    void children(QWidget* w)
    {
        if (QLayout* l = w->layout())
            layout(l);
        for (QObject* child : w->children())
            if (auto* c = qobject_cast<QWidget*>(child))
                widget(c);
    }

    void layout(QLayout* l)
    {
        // Items that are neither widget nor layout, such as spacers, are passed over.
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (QWidget* w = item->widget())
                widget(w);
            else if (QLayout* inner = item->layout())
                layout(inner);
        }
    }

    QList<QWidget*> order() const { return m_order; }

private:
    QWidget* m_root;
    QSet<QWidget*> m_seen;
    QList<QWidget*> m_order;
};

}  // namespace

QList<QWidget*> readingOrder(QWidget* root)
{
    if (!root)
        return {};
    Walk walk(root);
    walk.children(root);
    return walk.order();
}

bool focusInReadingOrder(QWidget* root, bool forward)
{
    const QList<QWidget*> chain = readingOrder(root);
    if (chain.isEmpty())
        return false;
    QWidget* current = QApplication::focusWidget();
    // A widget that hands its focus on (a field inside a compound control) counts as its owner.
    qsizetype at = -1;
    // Climbs from the focused widget to the nearest one in the chain and goes no higher than the
    // root.
    for (QWidget* w = current; w && at < 0; w = w->parentWidget()) {
        at = chain.indexOf(w);
        if (w == root)
            break;
    }
    const qsizetype n = chain.size();
    // Adding n keeps the remainder from going negative. With three widgets, forward from 2 gives 6
    // % 3 = 0, and back from 0 gives 2 % 3 = 2.
    const qsizetype next = at < 0 ? (forward ? 0 : n - 1) : ((forward ? at + 1 : at - 1) + n) % n;
    chain[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget* outermostPage(QWidget* widget)
{
    QWidget* outer = widget;
    // The climb goes on after a match, so the last page found below the window wins.
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<Page*>(w))
            outer = w;
    return outer;
}

}  // namespace nv
