#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/user_form_parts.h"
#include "user_screens/core/user_rights.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QPushButton;

namespace nv {

// One user of the account: personal data for whoever may open the row, and role, status and
// rights for the account owner signed in as "Admin" ("nv-user-edit"). It also opens a change
// of the user's password ("nv-client-init-password-change", then the new-password form).
class EditUser : public AccountPage {
    Q_OBJECT
public:
    EditUser(nv::json::Json map, std::function<void()> refresh, QWidget* parent = nullptr);


    AccountField* nameField() const { return m_name; }
    AccountField* displayNameField() const { return m_displayName; }
    AccountField* addressField() const { return m_address; }
    AccountField* emailField() const { return m_email; }
    QPushButton* moreOptionsButton() const { return m_more; }
    QPushButton* resetPasswordButton() const { return m_resetPassword; }
    QPushButton* updateButton() const { return m_update; }
    ChoiceRow* roleRow() const { return m_roleRow; }
    ChoiceRow* statusRow() const { return m_statusRow; }
    QWidget* optionsBlock() const { return m_options; }
    // The checkbox of a right; null for "user_export_stock", which has none.
    QCheckBox* rightBox(std::size_t index) const { return m_boxes[index]; }
    const RightValues& rights() const { return m_rights; }
    const QString& token() const { return m_token; }
    // Role, status and rights can be seen (the owner as "Admin", with the options shown).
    bool optionsVisible() const;

    void toggleRight(std::size_t index);
    nv::json::Json updateBody() const;
    QCoro::Task<> _updateUser();
    QCoro::Task<> _initPasswordChangeRequest();

private:
    void _currentUserSettings();
    void rebuild() override;
    void onUpdate();

    nv::json::Json m_map;
    std::function<void()> m_refresh;
    QString m_userId;
    QString m_role;
    QString m_status;
    RightValues m_rights{};
    QString m_token;
    bool m_optionsHidden = true;
    AccountField* m_name = nullptr;
    AccountField* m_displayName = nullptr;
    AccountField* m_address = nullptr;
    AccountField* m_email = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_resetPassword = nullptr;
    QWidget* m_options = nullptr;
    ChoiceRow* m_roleRow = nullptr;
    ChoiceRow* m_statusRow = nullptr;
    std::array<QCheckBox*, kUserRightCount> m_boxes{};
    QPushButton* m_update = nullptr;
};

}  // namespace nv
