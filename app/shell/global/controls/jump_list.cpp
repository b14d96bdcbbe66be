/*
 * Keeps one widget per index in a column inside a scroll area and scrolls to a row once its
 * position can be known. A jump is stored as a pending index, applied at once in a visible list
 * and otherwise by the next show or resize event. m_rows and the layout hold the same widgets in
 * the same order, which every change to the rows has to keep.
 */
#include "shell/global/controls/jump_list.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace nv {

JumpList::JumpList(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("JumpList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("rows"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays behind the rows, since they are inserted at their own index before it. It
    // takes the spare height, so a short list sits at the top.
    m_layout->addStretch(1);
    setWidget(m_content);
}

void JumpList::setCount(int count)
{
    // Deleting a widget also takes it out of the layout, so only the stretch is left and inserting
    // can start at 0 again.
    for (QWidget* w : std::as_const(m_rows))
        delete w;
    m_rows.clear();
    for (int i = 0; i < count; ++i) {
        QWidget* w = m_builder ? m_builder(i) : new QWidget;
        if (!w)
            w = new QWidget;
        m_layout->insertWidget(i, w);
        m_rows << w;
    }
}

void JumpList::rebuild()
{
    setCount(count());
}

void JumpList::rebuildRow(int index)
{
    if (index < 0 || index >= count())
        return;
    // The new row is built while the old one still exists. Deleting the old one then frees its
    // place in the layout, and the new one goes in at the same index.
    QWidget* fresh = m_builder ? m_builder(index) : new QWidget;
    if (!fresh)
        fresh = new QWidget;
    delete m_rows[index];
    m_rows[index] = fresh;
    m_layout->insertWidget(index, fresh);
}

QWidget* JumpList::row(int index) const
{
    return index >= 0 && index < count() ? m_rows[index] : nullptr;
}

void JumpList::jumpTo(int index)
{
    if (index < 0 || index >= count())
        return;
    m_pendingJump = index;
    if (isVisible())
        applyPendingJump();
}

void JumpList::applyPendingJump()
{
    // An index beyond the present rows stays pending, so a later show or resize can apply it once
    // enough rows exist.
    if (m_pendingJump < 0 || m_pendingJump >= count())
        return;
    // Rows just inserted have no geometry until the layout has run. Without these steps the scroll
    // would go by old positions and an old content height.
    m_layout->activate();
    m_content->adjustSize();
    if (widgetResizable())
        m_content->resize(viewport()->width(), std::max(m_content->sizeHint().height(), viewport()->height()));
    ensureWidgetVisible(m_rows[m_pendingJump], 0, 0);
    m_pendingJump = -1;
}

void JumpList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    applyPendingJump();
}

void JumpList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    applyPendingJump();
}

}  // namespace nv

#include "moc_jump_list.cpp"
