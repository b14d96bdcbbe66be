/*
 * Gives a page with nothing but a translated title; what it shows comes from PlaceholderPage.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class LoyaltyPoints : public PlaceholderPage {
    Q_OBJECT
public:
    explicit LoyaltyPoints(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Loyalty"), QStringLiteral("الولاء")), parent)
    {
    }
};

}  // namespace nv
