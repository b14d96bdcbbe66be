#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class CustomerList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomerList(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Customers"), QStringLiteral("العملاء")), parent)
    {
    }
};

}  // namespace nv
