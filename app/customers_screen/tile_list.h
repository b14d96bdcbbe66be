#pragma once

#include <QAbstractScrollArea>
#include <QHash>

#include <functional>

namespace nv {

// A vertical list of tiles of one height that builds only the tiles in view (and a few
// around them): a list of 20 000 customers holds a screenful of widgets.
class TileList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index, QWidget* parent)>;

    explicit TileList(int tileHeight, QWidget* parent = nullptr);

    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    // Drops every built tile and shows `count` tiles.
    void setCount(int count);
    int count() const { return m_count; }
    // The built tile of an index, or null when it is not in view.
    QWidget* tile(int index) const { return m_tiles.value(index); }
    QList<int> builtIndexes() const { return m_tiles.keys(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutTiles();

    int m_tileHeight;
    int m_count = 0;
    Builder m_builder;
    QHash<int, QWidget*> m_tiles;
};

}  // namespace nv
