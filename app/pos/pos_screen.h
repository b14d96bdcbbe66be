#pragma once

#include "shell/utils/placeholder_page.h"

namespace nv {

class PosScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PosScreen(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Basket"), parent)
    {
    }
};

}  // namespace nv
