/*
 * Collects the details of a new account and proves the mobile number before anything is
 * registered. A press on the button runs the field checks, then _userValidate asks the service
 * about number, address and referral code, and _sendOTP texts the code. The account is not created
 * here: the finished request travels with the code to OtpScreen. The code in _newOTP is made in
 * the constructor and replaced only when it is missing, so sending again texts the same code.
 */
#include "user_screens/register_form.h"

#include "shell/api/api_conventions.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "user_screens/core/one_time_password.h"
#include "user_screens/otp_verification_screen.h"
#include "user_screens/core/user_rights.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace nv {

RegisterForm::RegisterForm(QString mobile, QString password, QString message, QWidget* parent)
    : AccountPage(parent)
    , m_givenMobile(std::move(mobile))
    , m_givenPassword(std::move(password))
    , m_message(std::move(message))
{
    setObjectName(QStringLiteral("RegisterForm"));
    generateOtp();
    // Whoever signs up here owns the account, so the role is fixed and not offered as a field.
    m_role = QString::fromLatin1(UserRights::kAdmin);

    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::Title,
                                     L10n::pick(QStringLiteral("Signup with Norvado"), QStringLiteral("التسجيل في نورفادو")));
    QVBoxLayout* form = m_parts.form;
    auto* logo = productLogo(this);
    form->addSpacing(10);
    form->addWidget(logo, 0, Qt::AlignHCenter);
    form->addSpacing(15);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("message"));
    m_messageLabel->setWordWrap(true);
    if (m_message.isEmpty()) {
        m_messageLabel->setText(L10n::pick(
            QStringLiteral("Launch into success with Norvado, leaving business hassles in the rearview."),
            QStringLiteral("انطلق نحو النجاح مع نورفادو، واترك متاعب العمل خلفك.")));
        m_messageLabel->setAlignment(Qt::AlignCenter);
    } else {
        m_messageLabel->setText(m_message);
        m_messageLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        m_messageLabel->setStyleSheet(QStringLiteral("QLabel { background: #FFF3CD; color: #5D4200; padding: 8px;"
                                                     " border-radius: 4px; }"));
    }
    form->addWidget(m_messageLabel);

    m_name = new AccountField(L10n::pick(QStringLiteral("Your Name"), QStringLiteral("اسمك")), 30, this);
    // Only the first letter of each word is raised and the rest stays as typed: "anna mcKay"
    // becomes "Anna McKay". Each character is replaced by exactly one, so the length and the
    // cursor position remain valid.
    m_name->field()->addInputFilter([](InputEdit& edit) {
        // Words start with capitals as typed.
        for (qsizetype i = 0; i < edit.text.size(); ++i) {
            if (i == 0 || edit.text[i - 1].isSpace())
                edit.text[i] = edit.text[i].toUpper();
        }
        return true;
    });
    m_name->setValidator([](const QString& text) {
        return text.isEmpty() ? L10n::pick(QStringLiteral("Please enter your name"), QStringLiteral("يرجى إدخال اسمك"))
                              : QString();
    });
    m_mobile = mobileNumberField(this);
    // The nv:: prefix is needed because the member passwordField() hides the free function of the
    // same name inside this class.
    m_password = nv::passwordField(L10n::pick(QStringLiteral("Confirmed Password"), QStringLiteral("كلمة المرور المؤكدة")), this);
    m_email = new AccountField(L10n::pick(QStringLiteral("Email Address"), QStringLiteral("البريد الإلكتروني")), 40, this);
    m_email->field()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setValidator([](const QString& text) {
        return isValidEmail(text) ? QString()
                                  : L10n::pick(QStringLiteral("Please enter a valid email"),
                                               QStringLiteral("يرجى إدخال بريد إلكتروني صحيح"));
    });
    m_referral = new AccountField(L10n::pick(QStringLiteral("Referral Code (Optional)"), QStringLiteral("رمز الإحالة (اختياري)")),
                               10, this);
    // Upper-casing a whole string can change its length, as "ß" becomes "SS", so the cursor is set
    // from the new text. It lands at the end after an edit in the middle too.
    m_referral->field()->addInputFilter([](InputEdit& edit) {
        edit.text = edit.text.toUpper();
        edit.cursor = int(edit.text.size());
        return true;
    });
    for (AccountField* field : {m_name, m_mobile, m_password, m_email, m_referral})
        form->addWidget(field);

    m_verify = formButton(L10n::pick(QStringLiteral("OTP VERIFICATION  →"), QStringLiteral("التحقق برمز OTP  ←")), this);
    m_verify->setObjectName(QStringLiteral("verify"));
    form->addSpacing(6);
    form->addWidget(m_verify);
    form->addStretch();
    connect(m_verify, &QPushButton::clicked, this, &RegisterForm::onVerify);

    // The given values can be set only now that the fields exist. They are not checked until the
    // button is pressed.
    if (!m_givenMobile.isEmpty())
        m_mobile->setText(m_givenMobile);
    if (!m_givenPassword.isEmpty())
        m_password->setText(m_givenPassword);
    rebuild();
}

bool RegisterForm::isValidEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9.]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    return email.size() >= 3 && pattern.match(email).hasMatch();
}

void RegisterForm::generateOtp()
{
    _newOTP = OneTimePassword::generate();
}

void RegisterForm::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_verify->setEnabled(!m_isLoading);
}

bool RegisterForm::validateForm()
{
    // The referral field has no validator and so passes even when empty; it is listed so that all
    // fields go through the same call.
    return validateAll({m_name, m_mobile, m_password, m_email, m_referral});
}

void RegisterForm::onVerify()
{
    if (m_isLoading || !validateForm())
        return;
    _userValidate();
}

nv::json::Json RegisterForm::registrationRequest() const
{
    const AppData& data = appData();
    nv::json::Json request = nv::json::Json::object();
    request["auth"] = data.globalAuth.toStdString();
    // The service gets the whole name in capitals, "Anna Lee" as "ANNA LEE"; the SMS greeting uses
    // the name as it stands in the field.
    request["name"] = m_name->text().toUpper().toStdString();
    request["address"] = "";
    request["mobile"] = m_mobile->text().toStdString();
    request["password"] = m_password->text().toStdString();
    request["email"] = m_email->text().toStdString();
    request["referral_code"] = m_referral->text().toStdString();
    request["profile_image"] = "";
    request["role"] = m_role.toStdString();
    request["status"] = UserRights::kActive;
    // A new owner has nobody above them, so the account names its own number as its parent.
    request["parent"] = m_mobile->text().toStdString();
    request["device"] = data.globalDevice.toStdString();
    UserRights::writeTo(request, UserRights::signUp());
    return request;
}

QCoro::Task<> RegisterForm::_userValidate()
{
    const Mounted mounted(this);
    setLoading();
    // The referral text is passed even when empty, so the body carries "referral_code" in either
    // case; userValidateBody leaves the key out only for an absent optional.
    const nv::json::Json body = userValidateBody(m_mobile->text(), m_email->text(), m_referral->text());
    const AccountAnswer answer = co_await postAction(body, QStringLiteral("nv-user-validate"));
    if (!mounted)
        co_return;
    // Loading ends before the answer is judged, so a retry from acceptAnswer starts from an idle
    // page. On the good path sendCode sets it again.
    _setLoadingFalse();
    if (!acceptAnswer(this, answer, [this] { _userValidate(); }))
        co_return;
    // Without a code there is nothing to text. The user is told, a new code is tried, and the next
    // press goes through the validation again.
    if (!_newOTP) {
        showNoCodeAlert(this);
        generateOtp();
        co_return;
    }
    const QString text = OneTimePassword::smsText(QStringLiteral("Dear ") + m_name->text(), QString::number(*_newOTP),
                                                  appData());
    // The referral code reaches the shared app data only after the service has accepted the
    // answer's checks, never while it is merely typed.
    appData().globalReferralCode = m_referral->text();
    _sendOTP(m_mobile->text(), text);
}

QCoro::Task<> RegisterForm::_sendOTP(QString mobile, QString text)
{
    // Request and code are taken before the SMS is awaited and copied into onSent. OtpScreen
    // therefore gets the details as they stood when sending began, whatever is edited in the
    // meantime.
    const nv::json::Json request = registrationRequest();
    const QString code = QString::number(_newOTP.value_or(0));
    // Named locals: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<void()> onSent = [this, code, request] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new OtpScreen(code, request));
    };
    // The lambda keeps number and text, so a retry can send the same message without another round
    // of validation.
    std::function<void()> onFailed = [this, mobile, text] { _noConnectivity(mobile, text); };
    QCoro::Task<> sending = sendCode(mobile, text, std::move(onSent), std::move(onFailed));
    co_await std::move(sending);
}

void RegisterForm::_noConnectivity(const QString& mobile, const QString& text)
{
    // The retry goes back into _sendOTP, which builds the registration request anew from the
    // fields but reuses this number and text.
    noConnectivity(this, [this, mobile, text] { _sendOTP(mobile, text); });
}

}  // namespace nv

#include "moc_register_form.cpp"
