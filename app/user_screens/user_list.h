#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "sync/core/offline_sync.h"
#include "user_screens/user_form_parts.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nv {

struct UserListModel;

// The users of the signed-in account ("nv-get-users"), with the add-user button for an
// Admin, an edit arrow on the rows the signed-in user may change, and the LOGOUT bar.
class UserList : public AccountPage {
    Q_OBJECT
public:
    explicit UserList(QWidget* parent = nullptr);


    QCoro::Task<> _userList();
    void refresh();
    QCoro::Task<> _confirmLogout();
    // The upload of the queues (from `from`, a Retry repeats the failed step), then _logout.
    QCoro::Task<> _uploadThenLogout(OfflineSync::Step from);
    void _logout();

    // The map the edit-user form takes for one row.
    static nv::json::Json editMap(int index, const UserListModel& user);
    // Whether a row shows the edit arrow, and the administrator avatar.
    static bool rowEditable(const UserListModel& user);
    static bool rowIsOwnerAsAdmin(const UserListModel& user);

    bool firstLoad() const { return m_firstLoad; }
    QToolButton* addUserButton() const { return m_addUser; }
    QPushButton* logoutButton() const { return m_logout; }
    // The rows on show, in list order, and the edit arrow of each (null when it has none).
    QList<QWidget*> rows() const { return m_rows; }
    QList<QToolButton*> editArrows() const { return m_arrows; }

private:
    void _setLoadingFalse() override;
    void rebuild() override;
    QWidget* makeRow(int index, const UserListModel& user);

    bool m_firstLoad = true;
    QToolButton* m_addUser = nullptr;
    QWidget* m_spinner = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QWidget*> m_rows;
    QList<QToolButton*> m_arrows;
    QList<QWidget*> m_dividers;
    QPushButton* m_logout = nullptr;
};

}  // namespace nv
