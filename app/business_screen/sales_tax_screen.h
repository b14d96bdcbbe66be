/*
 * Shows a placeholder page titled "Tax" or its Arabic form; PlaceholderPage supplies all the rest
 * of its behaviour.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class SalesTaxScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SalesTaxScreen(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Tax"), QStringLiteral("الضريبة")), parent)
    {
    }
};

}  // namespace nv
