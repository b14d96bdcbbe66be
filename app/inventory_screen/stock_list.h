#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class StockList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit StockList(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Products"), QStringLiteral("المنتجات")), parent)
    {
    }
};

}  // namespace nv
