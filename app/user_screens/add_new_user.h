#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/user_form_parts.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;

namespace nv {

// A further user of the account, added by an Admin after a code sent to the new user's
// number: "nv-user-validate", the SMS, the add-user code screen, then "nv-register-client".
class AddNewUser : public AccountPage {
    Q_OBJECT
public:
    explicit AddNewUser(std::function<void()> refresh, QWidget* parent = nullptr);


    AccountField* mobileField() const { return m_mobile; }
    AccountField* nameField() const { return m_name; }
    AccountField* displayNameField() const { return m_displayName; }
    AccountField* addressField() const { return m_address; }
    AccountField* emailField() const { return m_email; }
    AccountField* passwordField() const { return m_password; }
    ChoiceRow* roleRow() const { return m_roleRow; }
    ChoiceRow* statusRow() const { return m_statusRow; }
    QPushButton* sendButton() const { return m_send; }
    std::optional<int> code() const { return _newOTP; }

    QCoro::Task<> _userValidate();
    QCoro::Task<> _sendOTP(QString mobile, QString text);
    QCoro::Task<> _postNewUser();
    void postUser();
    // The body of "nv-register-client" from the fields as they stand.
    nv::json::Json registrationBody() const;

    void _userRoleChanged(int choice);
    void _userStatusChanged(int choice);

private:
    void onSend();
    void _setLoadingFalse() override;
    void _noConnectivity(const QString& mobile, const QString& text);
    void rebuild() override;

    std::function<void()> m_refresh;
    std::optional<int> _newOTP;
    QString m_role;
    QString m_status;
    bool m_otpSent = false;
    AccountField* m_mobile = nullptr;
    AccountField* m_name = nullptr;
    AccountField* m_displayName = nullptr;
    AccountField* m_address = nullptr;
    AccountField* m_email = nullptr;
    AccountField* m_password = nullptr;
    ChoiceRow* m_roleRow = nullptr;
    ChoiceRow* m_statusRow = nullptr;
    QPushButton* m_send = nullptr;
};

// The personal rows of both user forms: full name (each change copied whole into the display
// name), display name (capitals as typed), address and e-mail, each required.
struct PersonalFields {
    AccountField* name = nullptr;
    AccountField* displayName = nullptr;
    AccountField* address = nullptr;
    AccountField* email = nullptr;

    static PersonalFields build(QWidget* parent, bool capitalizeName, const QString& emailMessage);
};

// A heading of the user forms ("Personal information", "User settings").
QWidget* formHeading(const QString& text, QWidget* parent);
// Validator: the field's own message when it is empty.
AccountField::Validator requiredText(QString message);

}  // namespace nv
