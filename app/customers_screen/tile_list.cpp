#include "customers_screen/tile_list.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace nv {

TileList::TileList(int tileHeight, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_tileHeight(tileHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(tileHeight / 4);
}

void TileList::setCount(int count)
{
    for (QWidget* w : std::as_const(m_tiles))
        w->deleteLater();
    for (QWidget* w : std::as_const(m_tiles))
        w->hide();
    m_tiles.clear();
    m_count = count;
    layoutTiles();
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
    layoutTiles();
}

void TileList::layoutTiles()
{
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(view);
    bar->setRange(0, std::max(0, m_count * m_tileHeight - view));
    const int top = bar->value();
    const int first = std::max(0, top / m_tileHeight - 2);
    const int last = std::min(m_count - 1, (top + view) / m_tileHeight + 2);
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
        }
        w->setGeometry(0, i * m_tileHeight - top, viewport()->width(), m_tileHeight);
        w->show();
    }
}

}  // namespace nv
