#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class UserList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UserList(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Users"), QStringLiteral("المستخدمون")), parent)
    {
    }
};

}  // namespace nv
