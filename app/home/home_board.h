#pragma once

#include "shell/utils/navigator.h"

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace nv {

class FitText;

// A small rounded red box with a quantity (3 decimals) in white, shrunk until it fits.
class CountBadge : public QFrame {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* parent = nullptr);
    void setQuantity(double quantity);
    QString text() const;

private:
    FitText* m_text = nullptr;
};

// The app bar of the More and Settings tabs: the program's icon above its name, then the
// basket button and, for "Admin", the purchase-cart button, each with its quantity badge.
class HomeAppBar : public QFrame {
    Q_OBJECT
public:
    explicit HomeAppBar(QWidget* parent = nullptr);
    // Reads the name, role and quantities again.
    void refresh();

    QToolButton* basketButton() const { return m_basket; }
    QToolButton* cartButton() const { return m_cart; }
    CountBadge* basketBadge() const { return m_basketBadge; }
    CountBadge* cartBadge() const { return m_cartBadge; }

private:
    QLabel* m_name = nullptr;
    QToolButton* m_basket = nullptr;
    QToolButton* m_cart = nullptr;
    CountBadge* m_basketBadge = nullptr;
    CountBadge* m_cartBadge = nullptr;
};

// Tiles four to a row, each a fourth of the row wide and 37/60 of that high: a round button
// with the icon and the label centred below it.
class TileBoard : public QWidget {
    Q_OBJECT
public:
    explicit TileBoard(int topMargin, QWidget* parent = nullptr);

    // `id` names the tile's button whatever the language.
    void addTile(const QString& id, const QString& label, const QString& iconName, std::function<void()> onPress);
    void clear();
    // The labels in board order.
    QStringList labels() const;
    // The tiles' ids in board order.
    QStringList ids() const;
    QToolButton* button(const QString& id) const;

    static constexpr int sideMargin = 20;
    static constexpr int columns = 4;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tile {
        QWidget* box;
        QToolButton* button;
        QLabel* label;
    };
    void place();

    int m_top;
    QList<Tile> m_tiles;
};

// The More and Settings tabs: app bar, a title band, then the board of tiles.
class HomeBoardScreen : public Page {
    Q_OBJECT
public:
    HomeBoardScreen(const QString& title, int boardTop, QWidget* parent = nullptr);

    bool onBackPressed() override { return false; }
    // Builds the tiles anew from the global state record.
    virtual void rebuild();

    HomeAppBar* appBar() const { return m_appBar; }
    TileBoard* board() const { return m_board; }

protected:
    virtual void buildTiles(TileBoard* board) = 0;

private:
    HomeAppBar* m_appBar = nullptr;
    TileBoard* m_board = nullptr;
};

}  // namespace nv
