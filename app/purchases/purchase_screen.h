#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class PurchaseScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PurchaseScreen(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Purchase"), QStringLiteral("الشراء")), parent)
    {
    }
};

}  // namespace nv
