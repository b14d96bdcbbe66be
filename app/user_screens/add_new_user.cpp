/*
 * Builds the form for a new user and takes it through a chain of requests. onSend() checks the
 * input, _userValidate() asks the service about mobile number and email, _sendOTP() sends the
 * one-time code and opens the screen that asks for it, and that screen's callback leads through
 * postUser() to the registration itself. Success runs the caller's refresh and closes the page.
 * m_isLoading keeps the send button from starting a second chain while a request runs, and a Retry
 * repeats the failed step, not the chain from its start.
 */
#include "user_screens/add_new_user.h"

#include "shell/api/api_conventions.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "user_screens/core/one_time_password.h"
#include "user_screens/otp_verification_screen.h"
#include "user_screens/core/user_rights.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

QWidget* formHeading(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    QFont f = heading->font();
    f.setPixelSize(16);
    f.setBold(true);
    heading->setFont(f);
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, home_colors::primary);
    heading->setPalette(pal);
    heading->setContentsMargins(0, 8, 0, 2);
    return heading;
}

// The validator returns the message as the error and an empty string for valid input. It tests
// isEmpty() only, so a text of blanks counts as given.
AccountField::Validator requiredText(QString message)
{
    return [message = std::move(message)](const QString& text) { return text.isEmpty() ? message : QString(); };
}

// Creates the four fields under `parent` and wires them, but puts them in no layout: the caller
// does that and so decides their order. `capitalizeName` affects the full name only; the address
// is capitalized either way.
PersonalFields PersonalFields::build(QWidget* parent, bool capitalizeName, const QString& emailMessage)
{
    PersonalFields f;
    f.name = new AccountField(L10n::pick(QStringLiteral("Full Name"), QStringLiteral("الاسم الكامل")), 60, parent);
    if (capitalizeName)
        f.name->field()->addInputFilter(capitalizeWords);
    f.name->setValidator(requiredText(L10n::pick(QStringLiteral("Please enter the full name"),
                                                 QStringLiteral("يرجى إدخال الاسم الكامل"))));
    f.displayName = new AccountField(L10n::pick(QStringLiteral("Display Name for Billing"),
                                             QStringLiteral("الاسم المعروض في الفواتير")),
                                  15, parent);
    f.displayName->field()->addInputFilter([](InputEdit& edit) {
        edit.text = edit.text.toUpper();
        return true;
    });
    f.displayName->setValidator(requiredText(L10n::pick(QStringLiteral("Please enter the display name"),
                                                        QStringLiteral("يرجى إدخال الاسم المعروض"))));
    // The handler outlives this function, so it captures the field pointer by value; a reference
    // to the local `f` would dangle after the return.
    AccountField* displayName = f.displayName;
    // The copying goes one way and happens on each change of the name, so editing the name again
    // overwrites a display name typed by hand. With the display field as context object the
    // connection ends when that field is destroyed.
    QObject::connect(f.name->field(), &QLineEdit::textChanged, displayName,
                     [displayName](const QString& text) { displayName->setText(text); });
    f.address = new AccountField(L10n::pick(QStringLiteral("User Address"), QStringLiteral("عنوان المستخدم")), 120, parent);
    f.address->field()->addInputFilter(capitalizeWords);
    f.address->setValidator(requiredText(L10n::pick(QStringLiteral("Please enter the user address"),
                                                    QStringLiteral("يرجى إدخال عنوان المستخدم"))));
    f.email = new AccountField(L10n::pick(QStringLiteral("User Email"), QStringLiteral("البريد الإلكتروني للمستخدم")), 35, parent);
    f.email->setValidator(requiredText(emailMessage));
    return f;
}

AddNewUser::AddNewUser(std::function<void()> refresh, QWidget* parent)
    : AccountPage(parent)
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("AddNewUser"));
    // Drawn once for the page, not per attempt, so a repeated send carries the same code. The
    // value may be empty, which _userValidate() handles before the code is used.
    _newOTP = OneTimePassword::generate();
    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::IconName, {},
                                     L10n::pick(QStringLiteral("Add new user"), QStringLiteral("إضافة مستخدم جديد")));
    QVBoxLayout* form = m_parts.form;
    form->addWidget(formHeading(L10n::pick(QStringLiteral("Personal information"), QStringLiteral("المعلومات الشخصية")), this));

    m_mobile = new AccountField(L10n::pick(QStringLiteral("Mobile Number"), QStringLiteral("رقم الجوال")), 15, this);
    // The pattern lets the field be empty, hold a single 0, or hold digits that start with 1 to 9.
    // "501234567" passes; in "05" the second digit is refused, because nothing may follow a
    // leading 0.
    m_mobile->field()->addInputFilter(PatternFilter(QStringLiteral("^$|^(0|([1-9][0-9]{0,15}))?$"),
                                                    PatternFilter::Mismatch::RefuseEdit));
    m_mobile->setValidator(requiredText(L10n::pick(QStringLiteral("Please enter the mobile number"),
                                                   QStringLiteral("يرجى إدخال رقم الجوال"))));
    const PersonalFields personal = PersonalFields::build(
        this, true, L10n::pick(QStringLiteral("Please enter the email address"), QStringLiteral("يرجى إدخال البريد الإلكتروني")));
    m_name = personal.name;
    m_displayName = personal.displayName;
    m_address = personal.address;
    m_email = personal.email;
    m_password = nv::passwordField(L10n::pick(QStringLiteral("User Password"), QStringLiteral("كلمة مرور المستخدم")), this);
    // The empty case is answered first, so passwordCheck() sees only text that was really entered.
    m_password->setValidator([](const QString& text) {
        // The same English text under both languages.
        return text.isEmpty() ? QStringLiteral("Please enter user password") : passwordCheck(text);
    });
    for (AccountField* field : {m_mobile, m_name, m_displayName, m_address, m_email, m_password})
        form->addWidget(field);

    form->addWidget(formHeading(L10n::pick(QStringLiteral("User settings"), QStringLiteral("إعدادات المستخدم")), this));
    m_roleRow = new ChoiceRow(L10n::pick(QStringLiteral("USER ROLE"), QStringLiteral("دور المستخدم")),
                              L10n::pick(QStringLiteral("User"), QStringLiteral("مستخدم")),
                              L10n::pick(QStringLiteral("Admin"), QStringLiteral("مسؤول")), this);
    m_statusRow = new ChoiceRow(L10n::pick(QStringLiteral("STATUS"), QStringLiteral("الحالة")),
                                L10n::pick(QStringLiteral("Active"), QStringLiteral("نشط")),
                                L10n::pick(QStringLiteral("Blocked"), QStringLiteral("محظور")), this);
    connect(m_roleRow, &ChoiceRow::chosen, this, &AddNewUser::_userRoleChanged);
    connect(m_statusRow, &ChoiceRow::chosen, this, &AddNewUser::_userStatusChanged);
    form->addWidget(m_roleRow);
    form->addWidget(m_statusRow);
    // Created without a caption: rebuild() sets it from m_otpSent, which is why the constructor
    // calls rebuild() last, once the button exists.
    m_send = formButton(QString(), this);
    m_send->setObjectName(QStringLiteral("send"));
    form->addWidget(m_send);
    form->addStretch();
    connect(m_send, &QPushButton::clicked, this, &AddNewUser::onSend);
    rebuild();
}

void AddNewUser::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_send->setEnabled(!m_isLoading);
    m_send->setText(m_otpSent ? L10n::pick(QStringLiteral("OTP SENT!"), QStringLiteral("تم إرسال الرمز!"))
                              : L10n::pick(QStringLiteral("SEND OTP TO USER"), QStringLiteral("إرسال الرمز إلى المستخدم")));
}

// Both requests of this page end here before their answer is judged, so the form is out of its
// waiting state when a dialog opens over it. m_otpSent is reset first, so that a rebuild from here
// on shows the button's normal caption again.
void AddNewUser::_setLoadingFalse()
{
    if (!Mounted(this))
        return;
    m_otpSent = false;
    m_loading.setLoadingFalse({&m_isLoading});
}

void AddNewUser::_userRoleChanged(int choice)
{
    m_role = UserRights::roleOfChoice(choice);
}

void AddNewUser::_userStatusChanged(int choice)
{
    m_status = UserRights::statusOfChoice(choice);
}

void AddNewUser::onSend()
{
    if (m_isLoading || !validateAll({m_mobile, m_name, m_displayName, m_address, m_email, m_password}))
        return;
    // The two choice rows are not among the validated fields, so a missing choice has to be caught
    // separately. The values come from _userRoleChanged() and _userStatusChanged().
    if (m_role.isEmpty() || m_status.isEmpty()) {
        ShowToast::info(this, L10n::pick(QStringLiteral("MISSING ROLE OR STATUS IN USER SETTINGS"),
                                         QStringLiteral("الدور أو الحالة غير محددة في إعدادات المستخدم")));
        return;
    }
    m_otpSent = true;
    // The returned task is dropped on purpose of nothing waiting for it: a QCoro task starts at
    // once and runs on after its Task object is gone.
    _userValidate();
}

QCoro::Task<> AddNewUser::_userValidate()
{
    // Taken before the request, because the page can be closed while it runs. After the co_await
    // no member may be touched until this has been tested.
    const Mounted mounted(this);
    setLoading();
    const AccountAnswer answer =
        co_await postAction(userValidateBody(m_mobile->text(), m_email->text()), QStringLiteral("nv-user-validate"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    // Retry calls the coroutine directly, without the checks in onSend(), and builds the body anew
    // from what the fields hold by then.
    if (!acceptAnswer(this, answer, [this] { _userValidate(); }))
        co_return;
    // Without a code there is nothing to send: a new one is drawn for the next press, the user is
    // told, and the chain stops here.
    if (!_newOTP) {
        _newOTP = OneTimePassword::generate();
        showNoCodeAlert(this);
        co_return;
    }
    _sendOTP(m_mobile->text(), OneTimePassword::smsText(QStringLiteral("Dear ") + m_name->text(),
                                                         QString::number(*_newOTP), appData()));
}

// Both strings are taken by value because a coroutine keeps reference parameters as references,
// and the caller's strings may be gone after the first suspension.
QCoro::Task<> AddNewUser::_sendOTP(QString mobile, QString text)
{
    const AppData& data = appData();
    nv::json::Json map = nv::json::Json::object();
    map["auth"] = data.globalAuth.toStdString();
    map["name"] = m_name->text().toUpper().toStdString();
    map["address"] = m_address->text().toStdString();
    map["mobile"] = m_mobile->text().toStdString();
    map["password"] = m_password->text().toStdString();
    map["email"] = m_email->text().toStdString();
    map["profile_image"] = "";
    map["role"] = m_role.toStdString();
    map["status"] = m_status.toStdString();
    map["parent"] = data.globalClientId.toStdString();
    map["device"] = data.globalDevice.toStdString();
    map["referral_code"] = data.globalReferralCode.toStdString();
    // Fixed as text here and handed to the code screen together with `map`, so that screen works
    // on the values of this moment. registrationBody() reads the fields again later.
    const QString code = QString::number(_newOTP.value_or(0));
    // Named locals: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<void()> onSent = [this, code, map] {
        // The code screen may call back after this page has been destroyed; the QPointer is then
        // null and no registration is posted.
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new AddUserOtpScreen(code, map, [self = QPointer<AddNewUser>(this)] {
                if (self)
                    self->postUser();
            })));
    };
    std::function<void()> onFailed = [this, mobile, text] { _noConnectivity(mobile, text); };
    QCoro::Task<> sending = sendCode(mobile, text, std::move(onSent), std::move(onFailed));
    co_await std::move(sending);
}

// Retry sends the same text, and with it the same code, without validating the user again. The
// lambda copies both strings, since the references are good only during this call.
void AddNewUser::_noConnectivity(const QString& mobile, const QString& text)
{
    noConnectivity(this, [this, mobile, text] { _sendOTP(mobile, text); });
}

void AddNewUser::postUser()
{
    _postNewUser();
}

// Differs from the map in _sendOTP(): it adds the display name and the rights of a new user,
// passed through UserRights::consistent(), and sends an empty referral code.
nv::json::Json AddNewUser::registrationBody() const
{
    const AppData& data = appData();
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = data.globalAuth.toStdString();
    body["name"] = m_name->text().toUpper().toStdString();
    body["display_name"] = m_displayName->text().toStdString();
    body["address"] = m_address->text().toStdString();
    body["mobile"] = m_mobile->text().toStdString();
    body["password"] = m_password->text().toStdString();
    body["email"] = m_email->text().toStdString();
    body["referral_code"] = "";
    body["profile_image"] = "";
    body["role"] = m_role.toStdString();
    body["status"] = m_status.toStdString();
    body["parent"] = data.globalClientId.toStdString();
    body["device"] = data.globalDevice.toStdString();
    UserRights::writeTo(body, UserRights::consistent(UserRights::newUser()));
    return body;
}

QCoro::Task<> AddNewUser::_postNewUser()
{
    const Mounted mounted(this);
    setLoading();
    const AccountAnswer answer = co_await postAction(registrationBody(), QStringLiteral("nv-register-client"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    // Retry repeats the registration alone; the code is neither sent nor asked for again.
    if (!acceptAnswer(this, answer, [this] { _postNewUser(); }))
        co_return;
    if (m_refresh)
        m_refresh();
    // pop() acts on the navigator's current page, so it is called only while that is this one;
    // otherwise it would close whatever page lies on top.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

}  // namespace nv

#include "moc_add_new_user.cpp"
