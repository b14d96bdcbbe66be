#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class RegisterForm : public PlaceholderPage {
    Q_OBJECT
public:
    RegisterForm(QString mobile, QString password, QString message, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Register"), QStringLiteral("التسجيل")), parent)
        , m_mobile(std::move(mobile))
        , m_password(std::move(password))
        , m_message(std::move(message))
    {
    }

    const QString& mobile() const { return m_mobile; }
    const QString& message() const { return m_message; }
    bool hasPassword() const { return !m_password.isEmpty(); }

private:
    QString m_mobile;
    QString m_password;
    QString m_message;
};

}  // namespace nv
