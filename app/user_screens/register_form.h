#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/user_form_parts.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace nv {

// The sign-up form of a new account owner. It has the service validate the number, the
// address and the referral code ("nv-user-validate"), sends a code by SMS and opens the
// one-time-password screen with the registration request.
class RegisterForm : public AccountPage {
    Q_OBJECT
public:
    // Fields that are not empty are filled in; a message takes the place of the welcome text.
    RegisterForm(QString mobile, QString password, QString message, QWidget* parent = nullptr);


    // What the opener gave.
    const QString& mobile() const { return m_givenMobile; }
    const QString& message() const { return m_message; }
    bool hasPassword() const { return !m_givenPassword.isEmpty(); }

    AccountField* nameField() const { return m_name; }
    AccountField* mobileField() const { return m_mobile; }
    AccountField* passwordField() const { return m_password; }
    AccountField* emailField() const { return m_email; }
    AccountField* referralField() const { return m_referral; }
    QPushButton* verifyButton() const { return m_verify; }
    QLabel* messageLabel() const { return m_messageLabel; }
    std::optional<int> code() const { return _newOTP; }

    // The form's checks; true when every field passes (each shows its message).
    bool validateForm();
    QCoro::Task<> _userValidate();
    QCoro::Task<> _sendOTP(QString mobile, QString text);
    // The request "nv-register-client" takes, from the fields as they stand.
    nv::json::Json registrationRequest() const;
    static bool isValidEmail(const QString& email);

private:
    void generateOtp();
    void _noConnectivity(const QString& mobile, const QString& text);
    void rebuild() override;
    void onVerify();

    QString m_givenMobile;
    QString m_givenPassword;
    QString m_message;
    std::optional<int> _newOTP;
    QString m_role;
    QLabel* m_messageLabel = nullptr;
    AccountField* m_name = nullptr;
    AccountField* m_mobile = nullptr;
    AccountField* m_password = nullptr;
    AccountField* m_email = nullptr;
    AccountField* m_referral = nullptr;
    QPushButton* m_verify = nullptr;
};

}  // namespace nv
