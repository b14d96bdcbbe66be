/*
 * Placeholder page with the title Suppliers in English or Arabic; it adds nothing else to its
 * base.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class VendorList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit VendorList(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Suppliers"), QStringLiteral("الموردون")), parent)
    {
    }
};

}  // namespace nv
