#pragma once

#include "shell/utils/placeholder_page.h"

namespace nv {

class ShopList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ShopList(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Businesses"), parent)
    {
    }
};

}  // namespace nv
