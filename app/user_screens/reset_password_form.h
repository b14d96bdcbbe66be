#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/user_form_parts.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

class QPushButton;

namespace nv {

// The two screens that set a new password ("nv-client-reset-password") under a token opened
// before; they differ in what a success does.
class NewPasswordForm : public AccountPage {
    Q_OBJECT
public:

    AccountField* passwordField() const { return m_password; }
    AccountField* confirmField() const { return m_confirm; }
    QPushButton* resetButton() const { return m_reset; }

    QCoro::Task<> _postPasswordChangeRequest();

protected:
    NewPasswordForm(nv::json::Json map, QWidget* parent);
    // After "success": the answer's title and message.
    virtual void onChanged(const QString& title, const QString& message) = 0;

    nv::json::Json m_map;

private:
    void rebuild() override;
    void onReset();

    AccountField* m_password = nullptr;
    AccountField* m_confirm = nullptr;
    QPushButton* m_reset = nullptr;
};

// The end of a forgotten password: the confirmation, whose "OK" starts the program again at
// the splash screen.
class ResetPasswordForm : public NewPasswordForm {
    Q_OBJECT
public:
    explicit ResetPasswordForm(nv::json::Json map, QWidget* parent = nullptr);

protected:
    void onChanged(const QString& title, const QString& message) override;

private:
    QCoro::Task<> _passwordChangedAlert(QString title, QString message);
};

// A password change from the edit-user form: keeps the new password when it is the signed-in
// user's, then closes.
class UserResetPassword : public NewPasswordForm {
    Q_OBJECT
public:
    explicit UserResetPassword(nv::json::Json map, QWidget* parent = nullptr);

protected:
    void onChanged(const QString& title, const QString& message) override;
};

}  // namespace nv
