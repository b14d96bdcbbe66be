#pragma once

#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"
#include "user_screens/core/otp_entry.h"
#include "user_screens/user_form_parts.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>
#include <QPointer>

#include <array>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QWidget;

namespace nv {

class NetworkDialog;

// The screen on which a code sent by SMS is entered on a keypad. The countdown of 90 s gives
// way to "Resend OTP"; the fourth digit is compared at once and a match runs the opener's
// next step, after which the keypad takes nothing more.
class OtpVerificationScreen : public AccountPage {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCountdown{90000};


    void _setCurrentDigit(int digit);
    void _backspace();

    QString prompt() const;
    bool errorShown() const { return m_error; }
    bool resendShown() const { return !_hideResendButton; }
    QString timerText() const;
    const OtpEntry& entry() const { return m_entry; }
    QPushButton* keyButton(int digit) const { return m_keys[std::size_t(digit)]; }
    QPushButton* backspaceButton() const { return m_backspace; }
    QPushButton* resendButton() const { return m_resend; }
    QLabel* promptLabel() const { return m_promptLabel; }
    // The number and text a resend goes out with.
    QString resendText() const;
    QString recipient() const;

protected:
    OtpVerificationScreen(QString code, nv::json::Json map, QString prompt, QWidget* parent);

    // What a matching code starts.
    virtual void matchAction() = 0;
    // "Dear <name>" or "Dear user".
    virtual QString resendGreeting() const = 0;
    // The sign-up screen keeps the dialog's Retry off while it is busy.
    virtual bool retryFollowsBusy() const { return false; }

    void _startCountdown();
    QCoro::Task<> _sendOTP(QString mobile, QString text);
    void _noConnectivity(const QString& mobile, const QString& text);
    void rebuild() override;

    QString m_code;
    nv::json::Json m_map;
    OtpEntry m_entry;

private:
    void buildPage();

    QString m_prompt;
    bool m_error = false;
    bool _hideResendButton = true;
    QVariantAnimation* _controller = nullptr;
    QLabel* m_promptLabel = nullptr;
    std::array<QLabel*, 4> m_boxes{};
    QWidget* m_timerRow = nullptr;
    QLabel* m_timer = nullptr;
    QPushButton* m_resend = nullptr;
    std::array<QPushButton*, 10> m_keys{};
    QPushButton* m_backspace = nullptr;
    QPointer<NetworkDialog> m_dialog;
};

// Sign-up: a match posts the registration the form built ("nv-register-client"); the new
// owner is signed in as "Admin" with every right and the first-business form opens.
class OtpScreen : public OtpVerificationScreen {
    Q_OBJECT
public:
    OtpScreen(QString code, nv::json::Json registration, QWidget* parent = nullptr);
    QCoro::Task<> _postRegister();

protected:
    void matchAction() override;
    QString resendGreeting() const override;
    bool retryFollowsBusy() const override { return true; }
};

// Password reset: the map {"auth", "token", "mobile", "otp"}; a match opens the new-password form.
class PasswordResetOtp : public OtpVerificationScreen {
    Q_OBJECT
public:
    explicit PasswordResetOtp(nv::json::Json map, QWidget* parent = nullptr);

protected:
    void matchAction() override;
    QString resendGreeting() const override;
};

// A new user of the account: a match calls back the add-user form, then closes.
class AddUserOtpScreen : public OtpVerificationScreen {
    Q_OBJECT
public:
    AddUserOtpScreen(QString code, nv::json::Json map, std::function<void()> postUser, QWidget* parent = nullptr);

protected:
    void matchAction() override;
    QString resendGreeting() const override;

private:
    std::function<void()> m_postUser;
};

}  // namespace nv
