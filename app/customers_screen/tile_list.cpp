/*
 * Shows a long vertical list with live widgets for just the tiles near the viewport, placed by
 * hand from the scroll bar's value. New counts, new heights, resizing, showing and scrolling all
 * end in layoutTiles, which measures the tops, sets the scroll range, drops the tiles that went
 * out of reach and builds the missing ones. Setting a builder triggers no layout by itself, so it
 * belongs before setCount. Because a tile out of reach has no widget, keyboard movement first
 * scrolls to a tile and then looks for its controls.
 */
#include "customers_screen/tile_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace nv {

TileList::TileList(int tileHeight, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_tileHeight(tileHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(tileHeight / 4);
    // The list takes the focus from the keyboard and hands it to a tile.
    setFocusPolicy(Qt::TabFocus);
    // Focus can also reach a tile by mouse or from code, so the scrolling hangs on the
    // application's focus change and not on the Tab handling alone. For a widget outside the tiles
    // tileOf gives -1 and the list stays put.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (const int index = tileOf(now); index >= 0)
            ensureTileVisible(index);
    });
}

void TileList::setCount(int count)
{
    // The keyboard stays where it was: on the same control of the tile at that place, or on
    // the list when there is none.
    QWidget* focus = QApplication::focusWidget();
    const int focusTile = tileOf(focus);
    const qsizetype focusAt = focusTile >= 0 ? focusables(m_tiles.value(focusTile)).indexOf(focus) : -1;
    // The list holds the focus while the tiles are replaced, since hiding the focused control
    // would send it elsewhere in the window. The reason is not a Tab one, so focusInEvent does not
    // pass it straight on.
    if (focusTile >= 0)
        setFocus(Qt::OtherFocusReason);
    // Deletion waits for the event loop, so that a call made from a tile's own signal does not
    // destroy its sender.
    for (QWidget* w : std::as_const(m_tiles))
        w->deleteLater();
    // Until that deletion the old tiles would still be painted, over or under the new ones.
    for (QWidget* w : std::as_const(m_tiles))
        w->hide();
    m_tiles.clear();
    m_count = count;
    // No viewport has this width, so measure runs again even for an unchanged count, whose tiles
    // may now have other heights.
    m_measuredWidth = -1;
    layoutTiles();
    if (focusTile >= 0 && focusTile < m_count) {
        ensureTileVisible(focusTile);
        if (QWidget* tile = m_tiles.value(focusTile)) {
            const QList<QWidget*> inTile = focusables(tile);
            if (focusAt >= 0 && focusAt < inTile.size())
                inTile[focusAt]->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TileList::setHeights(Heights heights)
{
    m_heights = std::move(heights);
    m_measuredWidth = -1;
    layoutTiles();
}

void TileList::measure()
{
    const int width = viewport()->width();
    // The tops hold one entry more than there are tiles: heights 40, 60 and 50 give 0, 40, 100,
    // 150, the last being the list's end.
    if (width == m_measuredWidth && m_tops.size() == m_count + 1)
        return;
    m_measuredWidth = width;
    m_tops.resize(m_count + 1);
    int y = 0;
    for (int i = 0; i < m_count; ++i) {
        m_tops[i] = y;
        // A height from the function counts as at least 1, so its tiles' tops rise strictly and
        // indexAt finds one tile for each position.
        y += m_heights ? std::max(1, m_heights(i, width)) : m_tileHeight;
    }
    m_tops[m_count] = y;
}

int TileList::tileTop(int index)
{
    measure();
    return m_tops.value(std::clamp(index, 0, int(m_count)));
}

int TileList::tileHeight(int index)
{
    measure();
    return index < 0 || index >= m_count ? 0 : m_tops[index + 1] - m_tops[index];
}

int TileList::indexAt(int y)
{
    measure();
    // With tops 0, 40, 100, 150, y = 40 finds 100 at place 2 and gives tile 1. Past the end, y =
    // 400 is held to tile 2. An empty list gives 0, which is no tile, so callers check the count.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::clamp(int(after - m_tops.cbegin()) - 1, 0, std::max(0, m_count - 1));
}

void TileList::ensureTileVisible(int index)
{
    if (index < 0 || index >= m_count)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = tileTop(index);
    const int height = tileHeight(index);
    const int view = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + height > bar->value() + view)
        bar->setValue(top + height - view);
    // Moving the bar already lays out through scrollContentsBy, but an unmoved bar does not, and
    // callers look the tile up right after this.
    layoutTiles();
}

int TileList::tileOf(const QWidget* w) const
{
    if (!w || !viewport()->isAncestorOf(w))
        return -1;
    for (auto it = m_tiles.constBegin(); it != m_tiles.constEnd(); ++it)
        if (it.value() == w || it.value()->isAncestorOf(w))
            return it.key();
    return -1;
}

QList<QWidget*> TileList::focusables(QWidget* tile)
{
    QList<QWidget*> out;
    // Visibility is asked relative to the tile, because layoutTiles calls this before a new tile
    // is shown.
    for (QWidget* w : tile->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(tile))
            out.append(w);
    return out;
}

bool TileList::moveFocus(QWidget* from, bool forward)
{
    int index = tileOf(from);
    if (index < 0)
        return false;
    QList<QWidget*> inTile = focusables(m_tiles.value(index));
    qsizetype at = inTile.indexOf(from) + (forward ? 1 : -1);
    // From the last of three controls, forward makes `at` 3 and the search goes to the next tile.
    // A tile without controls leaves `at` out of range again and is passed over.
    while (at < 0 || at >= inTile.size()) {
        index += forward ? 1 : -1;
        if (index < 0 || index >= m_count)
            return false;
        ensureTileVisible(index);
        QWidget* next = m_tiles.value(index);
        if (!next)
            return false;
        inTile = focusables(next);
        at = forward ? 0 : inTile.size() - 1;
    }
    inTile[at]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TileList::leave(bool forward)
{
    // The first control outside the list, in the window's order.
    QWidget* w = this;
    // The walk starts at the list and skips its own descendants. Coming round to the list again
    // means there is nowhere to go, and the focus stays.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return;
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisible()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TileList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool backtab =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (tab || backtab) {
            // Shift with Key_Tab sets both flags, and the backward one wins.
            const bool forward = tab && !backtab;
            if (!moveFocus(static_cast<QWidget*>(watched), forward))
                leave(forward);
            // The key is consumed even when the focus could not move, otherwise Qt would follow
            // its own focus chain as well.
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TileList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        return;
    const bool forward = event->reason() == Qt::TabFocusReason;
    // The first tile in view, or the last one, whichever way the keyboard came.
    const int view = viewport()->height();
    const int top = verticalScrollBar()->value();
    // Going backward starts from the last pixel row in view, hence the 1 taken off.
    int index = forward ? indexAt(top) : indexAt(top + view - 1);
    for (; index >= 0 && index < m_count; index += forward ? 1 : -1) {
        QWidget* tile = m_tiles.value(index);
        const QList<QWidget*> inTile = tile ? focusables(tile) : QList<QWidget*>();
        if (!inTile.isEmpty()) {
            (forward ? inTile.first() : inTile.last())->setFocus(event->reason());
            return;
        }
    }
    leave(forward);
}

void TileList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutTiles();
}

void TileList::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    layoutTiles();
}

void TileList::scrollContentsBy(int, int)
{
    // The deltas are not needed, since tiles are placed from the bar's value.
    layoutTiles();
}

void TileList::layoutTiles()
{
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(view);
    measure();
    bar->setRange(0, std::max(0, m_tops.last() - view));
    // Read after setRange, which pulls the value back when the list has become shorter.
    const int top = bar->value();
    // Two spare tiles stand on each side: with tiles of 100, a view of 500 and top 1000, tiles 8
    // to 17 are kept. For an empty list `last` is -1 and nothing is built.
    const int first = std::max(0, indexAt(top) - 2);
    const int last = std::min(m_count - 1, indexAt(top + view) + 2);
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_builder)
        return;
    for (int i = first; i <= last; ++i) {
        QWidget* w = m_tiles.value(i);
        if (!w) {
            w = m_builder(i, viewport());
            if (!w)
                continue;
            m_tiles.insert(i, w);
            // A key press goes to the focused control first, so the filter sits on the controls
            // and not on the tile.
            for (QWidget* control : focusables(w))
                control->installEventFilter(this);
        }
        w->setGeometry(0, m_tops[i] - top, viewport()->width(), m_tops[i + 1] - m_tops[i]);
        w->show();
    }
}

}  // namespace nv

#include "moc_tile_list.cpp"
