#pragma once

#include "shell/utils/placeholder_page.h"

namespace nv {

class AddFirstShop : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AddFirstShop(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("New business"), parent)
    {
    }
};

}  // namespace nv
