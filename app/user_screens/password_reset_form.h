#pragma once

#include "shell/utils/placeholder_page.h"

namespace nv {

class PasswordResetForm : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PasswordResetForm(QWidget* parent = nullptr)
        : PlaceholderPage(QStringLiteral("Password reset"), parent)
    {
    }
};

}  // namespace nv
