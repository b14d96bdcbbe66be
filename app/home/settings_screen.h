#pragma once

#include "home/home_board.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nv {

struct PrinterListKey;

// The Settings tab: users, businesses, tax and cess, printer, invoice and loyalty settings,
// and the e-way bill portal; half of the tiles are for "Admin" only.
class SettingsScreen : public HomeBoardScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(std::shared_ptr<PrinterListKey> printerListKey, QWidget* parent = nullptr);

    // Pushes the screen at `position` of the list of screens for the current role.
    void routeTo(int position);
    int screenCount() const { return static_cast<int>(m_screens.size()); }

    // Opens the e-way bill portal's address (a program setting) in the system's browser.
    // The failure "Could not launch <address>" when it cannot; nothing is shown either way.
    static std::optional<QString> openEwayBillPortal();

    static constexpr int boardTop = 10;

protected:
    void buildTiles(TileBoard* board) override;

private:
    std::shared_ptr<PrinterListKey> m_printerListKey;
    std::vector<std::function<QWidget*()>> m_screens;
};

}  // namespace nv
