#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace nv {

class AppData;
class TextField;

// Sign-in with a mobile number and a password. A signed-in user goes on to the business of
// the account: the main frame, the first-business form or the business list.
class LoginScreen : public Page {
    Q_OBJECT
public:
    explicit LoginScreen(QString message, QWidget* parent = nullptr);

    bool onBackPressed() override;

    TextField* mobileField() const { return m_mobile; }
    TextField* passwordField() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* signupButton() const { return m_signup; }
    QPushButton* forgotButton() const { return m_forgot; }
    QAction* eyeAction() const { return m_eye; }
    QLabel* mobileError() const { return m_mobileError; }
    QLabel* passwordError() const { return m_passwordError; }
    bool isBusy() const { return m_isLoading; }
    DialogPanel* blockedDialog() const { return m_blocked; }

    // The form's checks: the error text of a field, empty when it passes.
    static QString mobileProblem(const QString& text);
    static QString passwordProblem(const QString& text);

    // The keys of which any one means a business is cached.
    static const QStringList& cachedBusinessKeys();
    // What a sign-out leaves in the record: the user, the business and the sale totals gone,
    // the rights of nobody signed in.
    static void resetForSignOut(AppData& data);

    static constexpr std::chrono::milliseconds foundBusinessDelay{2000};
    static constexpr std::chrono::milliseconds cachedBusinessDelay{3000};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    bool validate();
    void onLogin();
    QCoro::Task<> _userLogin();
    QCoro::Task<> _getBusinessId();
    void _setLoadingFalse();
    void _alertDialog(const QString& title, const QString& message);
    void _logout();

    QString m_message;
    int m_year = 0;
    bool m_isLoading = false;
    bool m_passwordVisible = false;
    bool m_focused = false;
    LoadingState m_loading{this, [this] { build(); }};

    QProgressBar* m_progress = nullptr;
    TextField* m_mobile = nullptr;
    TextField* m_password = nullptr;
    QAction* m_eye = nullptr;
    QLabel* m_mobileError = nullptr;
    QLabel* m_passwordError = nullptr;
    QPushButton* m_signup = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_forgot = nullptr;
    QLabel* m_messageLabel = nullptr;
    QPointer<DialogPanel> m_blocked;
};

}  // namespace nv
