/*
 * A page titled Dashboard in the user's language, with all its content and behaviour taken from
 * PlaceholderPage.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class Dashboard : public PlaceholderPage {
    Q_OBJECT
public:
    explicit Dashboard(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Dashboard"), QStringLiteral("لوحة المعلومات")), parent)
    {
    }
};

}  // namespace nv
