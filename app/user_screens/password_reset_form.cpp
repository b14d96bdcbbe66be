/*
 * Starts a forgotten-password reset from a mobile number. The constructor makes a token and a
 * one-time code first and then builds the page; the button checks the number and has
 * _initPasswordChangeRequest post it with the token. A "success" answer leads to _sendOTP, which
 * texts the code and opens the next screen with the token, number and code in one map. The token
 * stays the same for the life of the form, so a repeated request names the same one. m_isLoading
 * keeps a second press from starting another request.
 */
#include "user_screens/password_reset_form.h"

#include "shell/api/api_conventions.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "user_screens/core/one_time_password.h"
#include "user_screens/otp_verification_screen.h"
#include "user_screens/register_form.h"

#include "platform/ids/time_ordered_id.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace nv {

PasswordResetForm::PasswordResetForm(QWidget* parent)
    : AccountPage(parent)
{
    setObjectName(QStringLiteral("PasswordResetForm"));
    generateTokenNumber();
    generateOtp();
    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::Title, appData().globalAppName);
    QVBoxLayout* form = m_parts.form;
    form->addSpacing(20);
    form->addWidget(productLogo(this), 0, Qt::AlignHCenter);
    form->addSpacing(30);
    auto* prompt = new QLabel(L10n::pick(QStringLiteral("Enter your mobile number to initiate the password reset process."),
                                         QStringLiteral("أدخل رقم جوالك لبدء إعادة تعيين كلمة المرور.")),
                              this);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignCenter);
    form->addWidget(prompt);
    m_mobile = mobileNumberField(this);
    form->addWidget(m_mobile);
    m_verify = formButton(L10n::pick(QStringLiteral("OTP VERIFICATION  →"), QStringLiteral("التحقق برمز OTP  ←")), this);
    m_verify->setObjectName(QStringLiteral("verify"));
    form->addWidget(m_verify);
    form->addStretch();
    connect(m_verify, &QPushButton::clicked, this, &PasswordResetForm::onVerify);
    // This comes last because rebuild() uses both m_parts.progress and m_verify.
    rebuild();
}

void PasswordResetForm::generateTokenNumber()
{
    m_token = ids::next128(ids::Case::Lower);
}

void PasswordResetForm::generateOtp()
{
    // The result is optional: m_otp stays empty when no code could be made, and
    // _initPasswordChangeRequest checks for that before it sends anything.
    m_otp = OneTimePassword::generate();
}

void PasswordResetForm::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_verify->setEnabled(!m_isLoading);
}

void PasswordResetForm::onVerify()
{
    if (m_isLoading || !m_mobile->validate())
        return;
    _initPasswordChangeRequest();
}

QCoro::Task<> PasswordResetForm::_initPasswordChangeRequest()
{
    // The page can be closed while the request is pending, since the bar's back arrow works even
    // when busy. After the await, no member may be touched until this guard has been asked.
    const Mounted mounted(this);
    setLoading();
    // The number is copied before the await, so the SMS goes to the number the service was asked
    // about even if the field is edited meanwhile.
    const QString mobile = m_mobile->text();
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = appData().globalAuth.toStdString();
    body["token"] = m_token.toStdString();
    body["mobile"] = mobile.toStdString();
    const AccountAnswer answer = co_await postAction(body, QStringLiteral("nv-client-init-password-change"));
    if (!mounted)
        co_return;
    if (!answer) {
        _setLoadingFalse();
        tellNoAnswer(this, answer, [this] { _initPasswordChangeRequest(); });
        co_return;
    }
    // Only the flag is dropped here, without a rebuild: on success sendCode sets loading again
    // before it waits. The other outcomes end loading through _setLoadingFalse below.
    m_isLoading = false;
    if (answer->is(u"success") && m_otp) {
        _sendOTP(mobile, OneTimePassword::smsText(QStringLiteral("Dear user"), QString::number(*m_otp), appData()));
        co_return;
    }
    _setLoadingFalse();
    if (answer->is(u"not_registered")) {
        // The empty password leaves that field blank in the sign-up form, while the number is
        // filled in.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new RegisterForm(
                mobile, QString(),
                QStringLiteral("No user found. Create a new account by entering your name and email address.")));
        co_return;
    }
    // A "success" answer gets this far only when m_otp is empty. The user is told, and a new code
    // is tried for the next press.
    if (answer->isSuccess()) {
        showNoCodeAlert(this);
        generateOtp();
        co_return;
    }
    globalAlertDialog(this, answer->response, answer->message);
}

QCoro::Task<> PasswordResetForm::_sendOTP(QString mobile, QString text)
{
    nv::json::Json map = nv::json::Json::object();
    map["auth"] = appData().globalAuth.toStdString();
    map["token"] = m_token.toStdString();
    map["mobile"] = mobile.toStdString();
    map["otp"] = QString::number(m_otp.value_or(0)).toStdString();
    // Named locals: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<void()> onSent = [this, map] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new PasswordResetOtp(map));
    };
    std::function<void()> onFailed = [this] {
        globalAlertDialog(this, L10n::pick(QStringLiteral("NETWORK ISSUE"), QStringLiteral("مشكلة في الشبكة")),
                          L10n::pick(QStringLiteral("We faced a network issue. Please check your internet connection "
                                                    "or try again later."),
                                     QStringLiteral("واجهنا مشكلة في الشبكة. يرجى التحقق من اتصالك بالإنترنت أو "
                                                    "المحاولة لاحقاً.")));
    };
    QCoro::Task<> sending = sendCode(mobile, text, std::move(onSent), std::move(onFailed));
    co_await std::move(sending);
}

}  // namespace nv

#include "moc_password_reset_form.cpp"
