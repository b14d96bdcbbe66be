/*
 * Compares a four-digit code typed on an on-screen keypad and, on a match, runs the subclass's
 * next step: post a registration, open a new-password form, or call back and close. Key clicks go
 * through _setCurrentDigit into m_entry, whose result sets the prompt and the error flag; rebuild
 * copies that state to the widgets before matchAction takes over. An animation falling from 1 to 0
 * drives the timer text, and its end swaps the timer for the resend button. A failed send puts up
 * a dialog from which the same message can be sent again.
 */
#include "user_screens/otp_verification_screen.h"

#include "business_screen/add_first_shop.h"
#include "shell/api/api_conventions.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/mounted.h"
#include "user_screens/core/one_time_password.h"
#include "user_screens/reset_password_form.h"
#include "user_screens/core/signed_in_user.h"

#include "platform/timing/time_scale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace nv {

namespace {

const QColor kNearBlack{0xFF212121u};
const QColor kRed{0xFFD32F2Fu};

QString verifiedText()
{
    return QStringLiteral("Your OTP code has been verified!");
}

QString wrongText()
{
    return QStringLiteral("You have entered wrong OTP! please verify your otp code and try again.");
}

// The radius of 36 is half the fixed side of 72, which makes the key a circle; change the two
// together. Without focus, a clicked key does not take the keyboard focus from another widget.
QPushButton* keypadKey(const QString& text, QWidget* parent)
{
    auto* key = new QPushButton(text, parent);
    key->setFixedSize(72, 72);
    key->setCursor(Qt::PointingHandCursor);
    key->setFocusPolicy(Qt::NoFocus);
    key->setStyleSheet(QStringLiteral("QPushButton { border-radius: 36px; background: %1; color: %2;"
                                      " font-size: 24px; font-weight: 600; }"
                                      "QPushButton:pressed { background: %3; }")
                           .arg(home_colors::lightTab.name(), home_colors::selected.name(), home_colors::hint.name()));
    return key;
}

}  // namespace

// m_entry is built from the member m_code, not from the parameter, which has been moved from by
// then; this relies on m_code being declared before m_entry. The page is built before the
// countdown starts because rebuild uses the widgets without null checks. Virtual calls made in
// here do not reach the subclasses.
OtpVerificationScreen::OtpVerificationScreen(QString code, nv::json::Json map, QString prompt, QWidget* parent)
    : AccountPage(parent)
    , m_code(std::move(code))
    , m_map(std::move(map))
    , m_entry(m_code)
    , m_prompt(std::move(prompt))
{
    setObjectName(QStringLiteral("OtpVerificationScreen"));
    buildPage();
    _controller = new QVariantAnimation(this);
    _controller->setDuration(scaledMs(int(kCountdown.count())));
    _controller->setStartValue(1.0);
    _controller->setEndValue(0.0);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this] {
        if (m_timer)
            m_timer->setText(timerText());
    });
    // Qt emits finished when the animation reaches its end, not when stop() cuts it short, so
    // restarting a running countdown does not reveal the resend button. _startCountdown has set
    // the flag to true, so the flip here turns it false.
    connect(_controller, &QVariantAnimation::finished, this, [this] {
        if (!Mounted(this))
            return;
        _hideResendButton = !_hideResendButton;
        rebuild();
    });
    _startCountdown();
}

void OtpVerificationScreen::_startCountdown()
{
    _hideResendButton = true;
    rebuild();
    // stop() comes first because start() does nothing on an animation that is already running.
    _controller->stop();
    _controller->start();
}

// Turns the animation's fraction into time left: at 0.5, 90,000,000 µs become 45,000,000 µs, or 45
// s. Since the fraction counts and not the elapsed time, the text still runs down from 90 s when
// scaledMs changes the real duration. Before the animation exists the full 90 s are used.
QString OtpVerificationScreen::timerText() const
{
    const double value = _controller ? _controller->currentValue().toDouble() : 1.0;
    const auto remaining = std::chrono::microseconds(
        std::llround(double(std::chrono::duration_cast<std::chrono::microseconds>(kCountdown).count()) * value));
    return timerString(remaining);
}

QString OtpVerificationScreen::prompt() const
{
    return m_prompt;
}

QString OtpVerificationScreen::recipient() const
{
    return mapText(m_map, "mobile");
}

// The text carries m_code, the code the entry was built with, so a resent message matches what the
// keypad expects and m_entry needs no change.
QString OtpVerificationScreen::resendText() const
{
    return OneTimePassword::smsText(resendGreeting(), m_code, appData());
}

void OtpVerificationScreen::buildPage()
{
    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::BackOnly);
    QVBoxLayout* form = m_parts.form;
    form->setSpacing(14);

    auto* heading = new QLabel(L10n::pick(QStringLiteral("OTP VERIFICATION"), QStringLiteral("التحقق من الرمز")), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    hf.setBold(true);
    heading->setFont(hf);
    form->addWidget(heading);

    m_promptLabel = new QLabel(this);
    m_promptLabel->setObjectName(QStringLiteral("prompt"));
    m_promptLabel->setAlignment(Qt::AlignCenter);
    m_promptLabel->setWordWrap(true);
    form->addWidget(m_promptLabel);

    // Codes read from left to right in both languages, and so does the keypad.
    auto* boxesHolder = new QWidget(this);
    boxesHolder->setLayoutDirection(Qt::LeftToRight);
    auto* boxes = new QHBoxLayout(boxesHolder);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(18);
    boxes->addStretch();
    // The loop variable is a reference, so each new label is stored in m_boxes, where rebuild
    // later writes the digits by slot.
    for (auto& box : m_boxes) {
        box = new QLabel(this);
        box->setFixedSize(52, 56);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("QLabel { border: none; border-bottom: 2px solid %1; font-size: 30px;"
                                          " font-weight: bold; color: %2; }")
                               .arg(home_colors::primary.name(), kNearBlack.name()));
        boxes->addWidget(box);
    }
    boxes->addStretch();
    form->addWidget(boxesHolder);

    m_timerRow = new QWidget(this);
    auto* timerLayout = new QHBoxLayout(m_timerRow);
    timerLayout->setContentsMargins(0, 0, 0, 0);
    timerLayout->addStretch();
    auto* clock = new QLabel(m_timerRow);
    clock->setPixmap(drawnIcon(DrawnIcon::Clock, 18, Qt::black));
    timerLayout->addWidget(clock);
    m_timer = new QLabel(m_timerRow);
    m_timer->setObjectName(QStringLiteral("OtpTimer"));
    QFont tf = m_timer->font();
    tf.setPixelSize(15);
    tf.setWeight(QFont::DemiBold);
    m_timer->setFont(tf);
    timerLayout->addWidget(m_timer);
    timerLayout->addStretch();
    form->addWidget(m_timerRow);

    m_resend = formButton(L10n::pick(QStringLiteral("Resend OTP"), QStringLiteral("إعادة إرسال الرمز")), this);
    m_resend->setObjectName(QStringLiteral("resend"));
    // The rule is appended to the button's own style sheet: a later rule of equal weight wins, so
    // the radius changes while the other styling stays.
    m_resend->setStyleSheet(m_resend->styleSheet() + QStringLiteral("QPushButton { border-radius: 22px; }"));
    m_resend->setMaximumWidth(220);
    form->addWidget(m_resend, 0, Qt::AlignHCenter);
    connect(m_resend, &QPushButton::clicked, this, [this] { _sendOTP(recipient(), resendText()); });

    auto* keypad = new QGridLayout;
    keypad->setHorizontalSpacing(28);
    keypad->setVerticalSpacing(8);
    for (int digit = 0; digit <= 9; ++digit) {
        QPushButton* key = keypadKey(QString::number(digit), this);
        key->setObjectName(QStringLiteral("key%1").arg(digit));
        m_keys[std::size_t(digit)] = key;
        // Keys 1 to 9 fill three rows of three, and 0 sits in the middle of the fourth. For 6, (6
        // - 1) / 3 gives row 1 and (6 - 1) % 3 gives column 2; 0 needs its own case and goes to
        // row 3, column 1, with the backspace to its right.
        const int row = digit == 0 ? 3 : (digit - 1) / 3;
        const int column = digit == 0 ? 1 : (digit - 1) % 3;
        keypad->addWidget(key, row, column);
        connect(key, &QPushButton::clicked, this, [this, digit] { _setCurrentDigit(digit); });
    }
    m_backspace = keypadKey(QStringLiteral("⌫"), this);
    m_backspace->setObjectName(QStringLiteral("backspace"));
    keypad->addWidget(m_backspace, 3, 2);
    connect(m_backspace, &QPushButton::clicked, this, &OtpVerificationScreen::_backspace);
    // The grid takes its direction from the widget that holds it, so the holder is needed to keep
    // 1, 2, 3 from being mirrored in a right-to-left interface.
    auto* keypadHolder = new QWidget(this);
    keypadHolder->setLayoutDirection(Qt::LeftToRight);
    auto* keypadRow = new QHBoxLayout(keypadHolder);
    keypadRow->setContentsMargins(0, 0, 0, 0);
    keypadRow->addStretch();
    keypadRow->addLayout(keypad);
    keypadRow->addStretch();
    form->addWidget(keypadHolder);
    form->addStretch();
}

// Brings the widgets in line with the members and changes no state of its own, so it can be called
// after any change. The timer row and the resend button hang on the same flag with opposite sense,
// so one of them is shown at a time. An open connectivity dialog has its Retry button updated here
// too, where the subclass ties it to the busy state.
void OtpVerificationScreen::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_promptLabel->setText(m_prompt);
    QPalette pal = m_promptLabel->palette();
    pal.setColor(QPalette::WindowText, m_error ? kRed : kNearBlack);
    m_promptLabel->setPalette(pal);
    for (int slot = 0; slot < 4; ++slot) {
        const auto digit = m_entry.digit(slot);
        m_boxes[std::size_t(slot)]->setText(digit ? QString::number(*digit) : QString());
    }
    m_timerRow->setVisible(_hideResendButton);
    m_resend->setVisible(!_hideResendButton);
    m_timer->setText(timerText());
    if (m_dialog && retryFollowsBusy())
        m_dialog->setRetryEnabled(!m_isLoading);
}

// A refused digit changes nothing on the screen. A result that is neither wrong nor matched just
// shows the new digit and leaves the prompt as it was. The prompt given to the constructor is
// overwritten by the first verdict and is not kept.
void OtpVerificationScreen::_setCurrentDigit(int digit)
{
    const OtpEntry::Result result = m_entry.setCurrentDigit(digit);
    if (result == OtpEntry::Result::Refused)
        return;
    if (result == OtpEntry::Result::Wrong) {
        m_error = true;
        m_prompt = wrongText();
    } else if (result == OtpEntry::Result::Matched) {
        m_error = false;
        m_prompt = verifiedText();
    }
    rebuild();
    // Runs last, once the verified text is set, because the next step may push another page or
    // close this one; no member is touched after it.
    if (result == OtpEntry::Result::Matched)
        matchAction();
}

void OtpVerificationScreen::_backspace()
{
    m_entry.backspace();
    rebuild();
}

// Both strings are taken by value, so the coroutine owns them while it is suspended; references
// could dangle by then. The failure callback holds its own copies, which let the dialog repeat the
// same message.
QCoro::Task<> OtpVerificationScreen::_sendOTP(QString mobile, QString text)
{
    // Named locals: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<void()> onFailed = [this, mobile, text] { _noConnectivity(mobile, text); };
    QCoro::Task<> sending = sendCode(mobile, text, nullptr, std::move(onFailed));
    co_await std::move(sending);
}

void OtpVerificationScreen::_noConnectivity(const QString& mobile, const QString& text)
{
    if (!Mounted(this))
        return;
    NetworkDialogOptions options;
    // Retry starts disabled only when the subclass asks for it and a request is running; rebuild
    // adjusts it later through m_dialog.
    options.retryEnabled = !(retryFollowsBusy() && m_isLoading);
    m_dialog = noConnectivity(
        this, [this, mobile, text] { _sendOTP(mobile, text); }, options);
}

// ---- sign-up

OtpScreen::OtpScreen(QString code, nv::json::Json registration, QWidget* parent)
    : OtpVerificationScreen(std::move(code), std::move(registration),
                            QStringLiteral("Please enter the OTP sent to the mobile number you provided."), parent)
{
    setObjectName(QStringLiteral("OtpScreen"));
}

QString OtpScreen::resendGreeting() const
{
    return QStringLiteral("Dear ") + mapText(m_map, "name");
}

void OtpScreen::matchAction()
{
    _postRegister();
}

// Posts the map as the registration, then signs the new owner in and opens the first-business
// form. The guard is made before the wait because the screen may be gone when the answer arrives,
// and members must not be touched then. The session token is written into a local of this
// coroutine, which stays alive across the wait.
QCoro::Task<> OtpScreen::_postRegister()
{
    const Mounted mounted(this);
    setLoading();
    QString session;
    const AccountAnswer answer =
        co_await postAction(m_map, QStringLiteral("nv-register-client"), [&session](const QByteArray& content) {
            session = SignedInUser::sessionTokenOf(content);
        });
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!acceptAnswer(this, answer, [this] { _postRegister(); })) {
        // A fourth digit entered again posts once more.
        m_entry.unlock();
        co_return;
    }

    SignedInUser owner;
    // The mobile number doubles as the user id. The profile comes from the map that was posted;
    // only the session token is taken from the answer, and the rights come from the fixed sign-up
    // set.
    owner.userId = mapText(m_map, "mobile");
    owner.role = mapText(m_map, "role");
    owner.displayName = mapText(m_map, "name");
    owner.clientId = mapText(m_map, "parent");
    owner.email = mapText(m_map, "email");
    owner.referralCode = mapText(m_map, "referral_code");
    owner.rights = UserRights::signUp();
    owner.sessionToken = session;
    // A failed store does not stop the sign-in: the owner is still applied to the running app's
    // data and the next form opens, with a warning that it was not kept on the device.
    const bool stored = owner.store(localStorage(), mapText(m_map, "password"));
    owner.applyTo(appData());
    if (!stored)
        ShowToast::warning(this, L10n::pick(QStringLiteral("The sign-in could not be kept on this device: ")
                                                + localStorage().errorString(),
                                            QStringLiteral("تعذّر حفظ تسجيل الدخول على هذا الجهاز: ")
                                                + localStorage().errorString()));
    if (Navigator* nav = Navigator::of(this))
        nav->push(new AddFirstShop, QStringLiteral("/add_shops"));
}

// ---- password reset

PasswordResetOtp::PasswordResetOtp(nv::json::Json map, QWidget* parent)
    : OtpVerificationScreen(mapText(map, "otp"), map,
                            QStringLiteral("Please enter the OTP sent on your mobile number which you have entered."),
                            parent)
{
    setObjectName(QStringLiteral("PasswordResetOtp"));
}

QString PasswordResetOtp::resendGreeting() const
{
    return QStringLiteral("Dear user");
}

// The form receives the whole map, so what this screen was opened with travels on to the next
// step.
void PasswordResetOtp::matchAction()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new ResetPasswordForm(m_map)));
}

// ---- add user

AddUserOtpScreen::AddUserOtpScreen(QString code, nv::json::Json map, std::function<void()> postUser, QWidget* parent)
    : OtpVerificationScreen(std::move(code), std::move(map),
                            QStringLiteral("Please enter the OTP which you have received on your mobile number."),
                            parent)
    , m_postUser(std::move(postUser))
{
    setObjectName(QStringLiteral("AddUserOtpScreen"));
}

QString AddUserOtpScreen::resendGreeting() const
{
    return QStringLiteral("Dear ") + mapText(m_map, "name");
}

void AddUserOtpScreen::matchAction()
{
    // Calling an empty std::function throws, hence the test.
    if (m_postUser)
        m_postUser();
    if (!Mounted(this))
        return;
    // The callback may have changed the page stack. Popping only while this screen is on top
    // avoids closing a page that was opened above it.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

}  // namespace nv

#include "moc_otp_verification_screen.cpp"
