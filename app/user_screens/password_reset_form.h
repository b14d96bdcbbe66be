#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/user_form_parts.h"

#include <QCoroTask>

#include <optional>

class QPushButton;

namespace nv {

// The first step of a forgotten password: the service opens a password change for the number
// under this visit's token ("nv-client-init-password-change"), a code goes out by SMS and the
// reset variant of the one-time-password screen opens. An unknown number leads to sign-up.
class PasswordResetForm : public AccountPage {
    Q_OBJECT
public:
    explicit PasswordResetForm(QWidget* parent = nullptr);


    AccountField* mobileField() const { return m_mobile; }
    QPushButton* verifyButton() const { return m_verify; }
    const QString& token() const { return m_token; }
    std::optional<int> code() const { return m_otp; }

    QCoro::Task<> _initPasswordChangeRequest();
    QCoro::Task<> _sendOTP(QString mobile, QString text);

private:
    void generateTokenNumber();
    void generateOtp();
    void rebuild() override;
    void onVerify();

    QString m_token;
    std::optional<int> m_otp;
    AccountField* m_mobile = nullptr;
    QPushButton* m_verify = nullptr;
};

}  // namespace nv
