/*
 * A placeholder page that supplies just its title, "Set Invoice" or the Arabic for it.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class InvoiceSettings : public PlaceholderPage {
    Q_OBJECT
public:
    explicit InvoiceSettings(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Set Invoice"), QStringLiteral("إعداد الفاتورة")), parent)
    {
    }
};

}  // namespace nv
