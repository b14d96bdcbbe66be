#pragma once

#include "shell/global/app_data.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class PosScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PosScreen(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Basket"), parent)
    {
        // The main frame's back key looks at the drawer of this page.
        appData().globalPosScaffoldKey = this;
    }

    // The product drawer of the counter.
    bool isDrawerOpen() const { return m_drawerOpen; }
    void openDrawer() { m_drawerOpen = true; }
    void closeDrawer() { m_drawerOpen = false; }

    // An upload has changed what the counter shows.
    void callFromMain() { ++m_callsFromMain; }
    int callsFromMain() const { return m_callsFromMain; }

private:
    bool m_drawerOpen = false;
    int m_callsFromMain = 0;
};

}  // namespace nv
