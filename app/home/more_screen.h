#pragma once

#include "home/home_board.h"

namespace nv {

// The More tab: the lists of sales, estimates, returns, customers, purchases and suppliers,
// each tile shown as the user's role and rights allow.
class MoreScreen : public HomeBoardScreen {
    Q_OBJECT
public:
    explicit MoreScreen(QWidget* parent = nullptr);

    // Shows the Basket tab of the main frame, when its bar is on screen.
    static void openEstimate();

    static constexpr int boardTop = 75;

protected:
    void buildTiles(TileBoard* board) override;
};

}  // namespace nv
