#pragma once

#include <QAbstractScrollArea>
#include <QHash>

#include <functional>

namespace nv {

// A vertical list of tiles that builds only the tiles in view (and a few around them): a list
// of 20 000 customers holds a screenful of widgets. Tiles are of one height, or of the height
// that a function gives each at the list's width, for tiles whose lines differ. From the keyboard,
// Tab and Shift+Tab go through the tiles' controls tile by tile, scrolling each tile into view
// as the focus reaches it, and leave the list after the last tile or before the first.
class TileList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index, QWidget* parent)>;
    using Heights = std::function<int(int index, int width)>;

    explicit TileList(int tileHeight, QWidget* parent = nullptr);

    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setHeights(Heights heights);
    // Drops every built tile and shows `count` tiles.
    void setCount(int count);
    int count() const { return m_count; }
    // The built tile of an index, or null when it is not in view.
    QWidget* tile(int index) const { return m_tiles.value(index); }
    QList<int> builtIndexes() const { return m_tiles.keys(); }
    // Scrolls the tile into view (and so builds it).
    void ensureTileVisible(int index);
    // Where a tile stands in the list and how high it is.
    int tileTop(int index);
    int tileHeight(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutTiles();
    // The tiles' tops (and the list's end) at the viewport's width, measured again when the
    // count or the width changes.
    void measure();
    // The tile at a height in the list, within 0 and count - 1.
    int indexAt(int y);
    // The index of the built tile that holds `w`, or -1.
    int tileOf(const QWidget* w) const;
    // The controls of a tile that Tab reaches, in their order.
    static QList<QWidget*> focusables(QWidget* tile);
    // Moves the focus on from `from` (a control of a tile); false past the list's ends.
    bool moveFocus(QWidget* from, bool forward);
    void leave(bool forward);

    int m_tileHeight;
    int m_count = 0;
    Builder m_builder;
    Heights m_heights;
    QList<int> m_tops;
    int m_measuredWidth = -1;
    QHash<int, QWidget*> m_tiles;
};

}  // namespace nv
