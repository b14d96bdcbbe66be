/*
 * Builds a placeholder page from the text "Home" and answers false to every back press.
 */
#pragma once

#include "shell/utils/placeholder_page.h"

namespace nv {

class MainScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit MainScreen(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Home"), parent)
    {
    }
    bool onBackPressed() override { return false; }
};

}  // namespace nv
