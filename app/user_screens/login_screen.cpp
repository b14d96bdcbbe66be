/*
 * Signs a user in and leads on to the next page. onLogin() checks the two fields, _userLogin()
 * sends them and on success stores the user and fills AppData, and _getBusinessId() then finds the
 * business and picks the home, add-shop or shops page. A blocked account gets a dialog whose
 * button runs _logout(), which clears the data before the splash page is built. Widgets are made
 * once in the constructor, and build() sets what depends on the loading flag, the password's
 * visibility and the message.
 */
#include "user_screens/login_screen.h"

#include "business_screen/core/business_lookup.h"
#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/my_navigator.h"
#include "shell/utils/window_manager.h"
#include "user_screens/password_reset_form.h"
#include "user_screens/register_form.h"
#include "user_screens/core/signed_in_user.h"

#include "platform/json/json_reader.h"
#include "platform/timing/time_scale.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <simdjson.h>

namespace nv {

namespace {

// Used twice: as the input limit of the mobile field and as the least length in mobileProblem().
// With the limit in force, a number passes at exactly 10 characters.
constexpr int kMobileLimit = 10;
// The upper bound only. passwordProblem() holds the lower one, so a password has 6 to 15
// characters.
constexpr int kPasswordLimit = 15;
constexpr int kColumnWidth = 440;

// Takes the bare file name: "eye" becomes ":/assets/images/icons/eye.svg" in the Qt resources.
QIcon icon(const char* name)
{
    return QIcon(QStringLiteral(":/assets/images/icons/%1.svg").arg(QLatin1String(name)));
}

// The label starts hidden and takes no room in the column until validate() gives it a text and
// shows it.
QLabel* errorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 13px; padding-left: 4px; padding-right: 4px;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

QString fieldStyle()
{
    return QStringLiteral("QLineEdit { background: white; border: 1px solid #B0BEC5; border-radius: 6px;"
                          " padding: 10px 8px; font-size: 16px; color: #263238; }"
                          "QLineEdit:focus { border: 2px solid #3FC6F3; }");
}

// The colours fill %1 to %3 in the order background, text, border. The disabled look is fixed, so
// both buttons turn the same grey during a request.
QString buttonStyle(const char* background, const char* text, const char* border)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 11px 12px; font-size: 15px; font-weight: bold; }"
                          "QPushButton:disabled { background: #CFD8DC; color: #78909C; border-color: #CFD8DC; }")
        .arg(QLatin1String(background), QLatin1String(text), QLatin1String(border));
}

// A string_view need not end in a null character, so the length is passed along. The result is a
// copy, which lets the text outlive the parsed answer it came from.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

LoginScreen::LoginScreen(QString message, QWidget* parent)
    : Page(parent),
      m_message(std::move(message)),
      m_year(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("LoginScreen"));
    // A plain widget paints no background of its own. With this flag Qt fills it with the
    // palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFFF3F5F7));
    setPalette(pal);
    // While this screen shows, the window's close button closes the window at once.
    WindowManager::instance().setPreventClose(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("loginAppBar"));
    bar->setFixedHeight(56);
    // The id selector limits the colour to the bar; a rule without it would also apply to the
    // title label inside.
    bar->setStyleSheet(QStringLiteral("#loginAppBar { background: #465866; }"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 0, 20, 0);
    auto* title =
        new QLabel(L10n::pick(QStringLiteral("Login with Norvado"), QStringLiteral("تسجيل الدخول إلى نورفادو")), bar);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 19px; font-weight: bold;"));
    barLayout->addWidget(title);
    layout->addWidget(bar);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("loginProgress"));
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                             "QProgressBar::chunk { background: #3FC6F3; }"));
    layout->addWidget(m_progress);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it. Its layout is in place before that call, as QScrollArea requires.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    page->setStyleSheet(QStringLiteral("#loginPage { background: #F3F5F7; }"));
    auto* outer = new QHBoxLayout(page);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    // Equal stretches on both sides keep the column in the middle however wide the window is.
    outer->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    auto* logo = new QLabel(page);
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap pix(QStringLiteral(":/assets/images/icon.png"));
    // If the image cannot be loaded, the label stays empty, and its fixed height still keeps the
    // place.
    if (!pix.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio, so the logo stays sharp: at a
        // ratio of 2 it is fitted into 350 x 350 pixels and drawn at 175 x 175.
        QPixmap scaled = pix.scaled(QSize(175, 175) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        logo->setPixmap(scaled);
    }
    logo->setFixedHeight(175);
    column->addSpacing(20);
    column->addWidget(logo);
    column->addSpacing(30);

    auto* intro = new QLabel(
        L10n::pick(
            QStringLiteral("If you are using Norvado, please log in. Otherwise, feel free to "
                           "sign up as a new user."),
            QStringLiteral("إذا كنت تستخدم نورفادو، يرجى تسجيل الدخول. وإلا، يمكنك التسجيل "
                           "كمستخدم جديد.")),
        page);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    intro->setFixedWidth(kColumnWidth);
    intro->setStyleSheet(QStringLiteral("color: #455A64; font-size: 15px;"));
    column->addWidget(intro);
    column->addSpacing(12);

    m_mobile = new TextField(page);
    m_mobile->setObjectName(QStringLiteral("mobileField"));
    m_mobile->setPlaceholderText(L10n::pick(QStringLiteral("Mobile Number"), QStringLiteral("رقم الجوال")));
    m_mobile->setInputLimit(kMobileLimit);
    m_mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_mobile->addAction(icon("phone"), QLineEdit::LeadingPosition);
    QAction* clearMobile = m_mobile->addAction(icon("clear"), QLineEdit::TrailingPosition);
    clearMobile->setObjectName(QStringLiteral("clearMobile"));
    // The clearing waits for the next turn of the event loop, when the click on the action has
    // been dealt with. The field is the timer's context object, so nothing runs if the field is
    // gone by then.
    connect(clearMobile, &QAction::triggered, m_mobile, [field = m_mobile] {
        QTimer::singleShot(0, field, &QLineEdit::clear);
    });
    m_mobileError = errorLabel(page);

    m_password = new TextField(page);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(L10n::pick(QStringLiteral("Account Password"), QStringLiteral("كلمة مرور الحساب")));
    m_password->setInputLimit(kPasswordLimit);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->addAction(icon("lock"), QLineEdit::LeadingPosition);
    m_eye = m_password->addAction(icon("eye_off"), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    // Only the flag changes here; build() derives both the echo mode and the icon from it, so the
    // two cannot drift apart.
    connect(m_eye, &QAction::triggered, this, [this] {
        m_passwordVisible = !m_passwordVisible;
        build();
    });
    QAction* clearPassword = m_password->addAction(icon("clear"), QLineEdit::TrailingPosition);
    clearPassword->setObjectName(QStringLiteral("clearPassword"));
    connect(clearPassword, &QAction::triggered, m_password, [field = m_password] {
        QTimer::singleShot(0, field, &QLineEdit::clear);
    });
    m_passwordError = errorLabel(page);

    for (TextField* field : {m_mobile, m_password}) {
        field->setFixedWidth(kColumnWidth);
        field->setStyleSheet(fieldStyle());
        // Enter in either field takes the same way as the LOGIN button, through onLogin() and its
        // checks.
        connect(field, &QLineEdit::returnPressed, this, &LoginScreen::onLogin);
    }
    column->addWidget(m_mobile);
    column->addWidget(m_mobileError);
    column->addSpacing(4);
    column->addWidget(m_password);
    column->addWidget(m_passwordError);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_signup = new QPushButton(L10n::pick(QStringLiteral("SIGNUP"), QStringLiteral("التسجيل")), page);
    m_signup->setObjectName(QStringLiteral("SIGNUP"));
    m_signup->setStyleSheet(buttonStyle("white", "#465866", "#465866"));
    m_login = new QPushButton(L10n::pick(QStringLiteral("LOGIN"), QStringLiteral("تسجيل الدخول")), page);
    m_login->setObjectName(QStringLiteral("LOGIN"));
    m_login->setStyleSheet(buttonStyle("#3FC6F3", "white", "#3FC6F3"));
    m_login->setDefault(true);
    for (QPushButton* b : {m_signup, m_login}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    // Opens the form with three empty texts. The not-registered case in _userLogin() opens the
    // same form with the mobile number, the password and a notice.
    connect(m_signup, &QPushButton::clicked, this, [this] {
        if (m_isLoading)
            return;
        if (auto* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new RegisterForm(QString(), QString(), QString())));
    });
    connect(m_login, &QPushButton::clicked, this, &LoginScreen::onLogin);

    m_forgot = new QPushButton(L10n::pick(QStringLiteral("Forgot Password"), QStringLiteral("نسيت كلمة المرور")), page);
    m_forgot->setObjectName(QStringLiteral("forgotPassword"));
    m_forgot->setFlat(true);
    m_forgot->setCursor(Qt::PointingHandCursor);
    m_forgot->setStyleSheet(
        QStringLiteral("QPushButton { color: #0288D1; border: none; font-size: 15px; padding: 8px; }"
                       "QPushButton:disabled { color: #90A4AE; }"));
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        if (m_isLoading)
            return;
        if (auto* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new PasswordResetForm));
    });
    column->addWidget(m_forgot, 0, Qt::AlignHCenter);

    m_messageLabel = new QLabel(page);
    m_messageLabel->setObjectName(QStringLiteral("loginMessage"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setFixedWidth(kColumnWidth);
    m_messageLabel->setStyleSheet(QStringLiteral("color: #FFA000; font-size: 15px; font-weight: bold;"));
    column->addWidget(m_messageLabel);
    column->addStretch(1);

    auto* footIcon = new QLabel(page);
    footIcon->setAlignment(Qt::AlignCenter);
    const QPixmap small(QStringLiteral(":/assets/images/icon.png"));
    if (!small.isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled = small.scaled(QSize(28, 28) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        footIcon->setPixmap(scaled);
    }
    column->addSpacing(16);
    column->addWidget(footIcon);
    // The year was read once in the constructor, so it stays the same while the screen is open.
    auto* copyright = new QLabel(QStringLiteral("\u00A9 Norvado Cloud %1").arg(m_year), page);
    copyright->setObjectName(QStringLiteral("loginCopyright"));
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setStyleSheet(QStringLiteral("color: #78909C; font-size: 13px;"));
    column->addWidget(copyright);
    column->addSpacing(12);

    // Set by hand because SIGNUP is created before LOGIN and would come first in Qt's default
    // order. Tab goes from the mobile number to the password, LOGIN, SIGNUP and then the forgotten
    // password.
    setTabOrder(m_mobile, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_signup);
    setTabOrder(m_signup, m_forgot);
    // Has to come last: build() uses the progress bar, the buttons, the password field, the eye
    // action and the message label without null tests.
    build();
}

void LoginScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A widget can be shown many times. The flag limits this to the first time, so a later show
    // does not pull the focus back to the mobile field.
    if (!m_focused) {
        m_focused = true;
        // After the slide has placed the page, so no one else takes the focus back.
        QTimer::singleShot(0, m_mobile, [field = m_mobile] { field->setFocus(Qt::OtherFocusReason); });
    }
}

// Reads the flag in AppData that the whole app shares, not this screen's m_isLoading.
bool LoginScreen::onBackPressed()
{
    return !appData().globalIsLoading;
}

void LoginScreen::build()
{
    // A range of 0 to 0 is Qt's sign for a busy bar without a known end. When idle the range is 0
    // to 1 with the value 0.
    m_progress->setRange(0, m_isLoading ? 0 : 1);
    m_progress->setValue(0);
    // The bar is never hidden; when idle it is only transparent. Its 4 pixels stay in the layout,
    // so the page below does not jump when loading starts or ends.
    m_progress->setVisible(true);
    m_progress->setStyleSheet(
        m_isLoading ? QStringLiteral("QProgressBar { border: none; background: #B3E5FC; }"
                                     "QProgressBar::chunk { background: #3FC6F3; }")
                    : QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                     "QProgressBar::chunk { background: transparent; }"));
    for (QPushButton* b : {m_signup, m_login, m_forgot})
        b->setEnabled(!m_isLoading);
    m_password->setEchoMode(m_passwordVisible ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(icon(m_passwordVisible ? "eye" : "eye_off"));
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(!m_message.isEmpty());
}

// An empty result means that there is no problem. Only the length counts: 9 characters give the
// message, 10 give the empty text.
QString LoginScreen::mobileProblem(const QString& text)
{
    if (text.size() >= kMobileLimit)
        return {};
    return L10n::pick(
        QStringLiteral("Please enter your valid mobile number"), QStringLiteral("يرجى إدخال رقم جوال صالح"));
}

// Follows the same rule as mobileProblem(), with 6 as the least length: "12345" gives the message,
// "123456" passes.
QString LoginScreen::passwordProblem(const QString& text)
{
    if (text.size() >= 6)
        return {};
    return L10n::pick(QStringLiteral("Please enter your password"), QStringLiteral("يرجى إدخال كلمة المرور"));
}

bool LoginScreen::validate()
{
    // Both texts are worked out before anything is returned, so two wrong fields show their
    // messages together. A corrected field gets an empty text and its label is hidden again.
    const QString mobile = mobileProblem(m_mobile->text());
    const QString password = passwordProblem(m_password->text());
    m_mobileError->setText(mobile);
    m_mobileError->setVisible(!mobile.isEmpty());
    m_passwordError->setText(password);
    m_passwordError->setVisible(!password.isEmpty());
    return mobile.isEmpty() && password.isEmpty();
}

void LoginScreen::onLogin()
{
    // Enter in a field arrives here without passing through the button, so disabling LOGIN is not
    // enough to hold back a second request.
    if (m_isLoading || !Mounted(this))
        return;
    if (validate())
        _userLogin();
}

void LoginScreen::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isLoading});
}

// Works in two stages. The try block turns the answer, or the way it failed, into one value of
// next plus copied texts; the switch after it acts on that value. This way loading ends in one
// place, before a dialog or another page opens.
QCoro::Task<> LoginScreen::_userLogin()
{
    Mounted mounted(this);
    m_loading.setLoading({&m_isLoading});
    // Copied before the wait, so the values that are stored or handed to the register form are the
    // ones that were sent, even if the fields change meanwhile.
    const QString mobile = m_mobile->text();
    const QString password = m_password->text();
    nv::json::Json body;
    body["auth"] = appData().globalAuth.toStdString();
    body["mobile"] = mobile.toStdString();
    body["password"] = password.toStdString();

    enum class Next {
        Lost,
        Unreadable,
        OtherStatus,
        SignedIn,
        Blocked,
        Refused,
        NotRegistered,
        Other
    } next = Next::Lost;
    StatusAnswer status;
    QString response;
    QString message;
    // Set in both handlers that choose Next::Unreadable, which is why the switch can dereference
    // it in that case without a test.
    std::optional<json::ReadError> unreadable;
    try {
        const QString route = QStringLiteral("nv-client-login");
        QCoro::Task<std::optional<ApiResponse>> request = CallApi().postData(body, route);
        const std::optional<ApiResponse> answer = co_await std::move(request);
        // The screen may have been closed during the wait. Nothing is stored or applied for an
        // answer that arrives after that.
        if (!mounted)
            co_return;
        const QByteArray reply = requireStatusOk(answer);
        // A simdjson object only points into its parser's memory. There is no further co_await
        // while it is in use, and the texts needed after the try block are copied into QStrings.
        const simdjson::dom::object object = answerObject(reply);
        response = toQString(json::memberText(object, "response"));
        std::string_view text;
        // The message is optional here: if it is missing or not a string, the text stays empty and
        // the login goes on.
        if (object["message"].get_string().get(text) == simdjson::SUCCESS)
            message = toQString(text);
        // Only the comparison uses lower case, so "Success" and "SUCCESS" both match. The dialogs
        // get response in its original spelling.
        const QString normalized = response.toLower();
        if (normalized == QLatin1String("success")) {
            // The whole user is read before anything is written. If reading throws, neither the
            // local store nor AppData has been changed.
            const SignedInUser user = SignedInUser::fromLoginAnswer(object, mobile);
            user.store(localStorage(), password);
            user.applyTo(appData());
            next = Next::SignedIn;
        } else if (normalized == QLatin1String("blocked") || normalized == QLatin1String("login failed")) {
            message = toQString(json::memberText(object, "message"));
            next = normalized == QLatin1String("blocked") ? Next::Blocked : Next::Refused;
        } else if (normalized == QLatin1String("not_registered")) {
            next = Next::NotRegistered;
        } else {
            // An unknown response is not an error: it is shown as it came, with its message, like
            // a refused login.
            next = Next::Other;
        }
    } catch (const json::ReadError& e) {
        next = Next::Unreadable;
        unreadable = e;
    } catch (const AnswerFormatException& e) {
        next = Next::Unreadable;
        unreadable = json::ReadError(e.message().toStdString());
    } catch (const StatusAnswerException& e) {
        next = Next::OtherStatus;
        status = e.answer();
    } catch (const std::exception&) {
        // The last handler takes whatever the ones above did not, and it must stay behind them,
        // because handlers are tried in order. Such a failure is treated as a lost connection.
        next = Next::Lost;
    }
    // Tested again because an exception thrown out of co_await skips the first test and arrives
    // here through a handler.
    if (!mounted)
        co_return;
    _setLoadingFalse();
    switch (next) {
    case Next::OtherStatus:
        statusAnswerDialog(this, status, [this] { _userLogin(); });
        break;
    case Next::Unreadable:
        unreadableAnswer(this, SignedInUser::answerName(), *unreadable, [this] { _userLogin(); });
        break;
    case Next::SignedIn:
        // The second half of signing in; it switches loading on again for itself.
        _getBusinessId();
        break;
    case Next::Blocked:
        _alertDialog(QStringLiteral("UNAUTHORIZED"), message);
        break;
    case Next::Refused:
    case Next::Other:
        globalAlertDialog(this, response, message);
        break;
    case Next::NotRegistered:
        // The typed number and password go along, so the user need not enter them again to
        // register.
        if (auto* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new RegisterForm(
                mobile,
                password,
                QStringLiteral("No user found. Create a new account by entering your name and email address."))));
        break;
    case Next::Lost:
        noConnectivity(this, [this] { _userLogin(); });
        break;
    }
}

// The list is built on the first call and lives until the program ends, so returning a reference
// to it is fine for callers.
const QStringList& LoginScreen::cachedBusinessKeys()
{
    static const QStringList keys{
        QStringLiteral("business_id"),
        QStringLiteral("business_country_code"),
        QStringLiteral("tax_system"),
        QStringLiteral("tax_id"),
        QStringLiteral("gst_rate"),
        QStringLiteral("vat_rate"),
        QStringLiteral("cgst_rate"),
        QStringLiteral("sgst_rate"),
    };
    return keys;
}

// Tries the stored business first and asks the server only when that fails. Retries from the
// dialogs call the whole method again, so they start with the stored values too.
QCoro::Task<> LoginScreen::_getBusinessId()
{
    Mounted mounted(this);
    m_loading.setLoading({&m_isLoading});
    // No request is made in this case. Loading stays on through the short delay and ends just
    // before the home page opens, so the buttons cannot be used in between.
    if (restoreStoredBusiness(cachedBusinessKeys())) {
        afterWhileMounted(this, cachedBusinessDelay, [this] {
            _setLoadingFalse();
            MyNavigator::goToHomeScreen(this);
        });
        co_return;
    }
    const BusinessLookupResult result = co_await lookUpBusiness();
    if (!mounted)
        co_return;
    switch (result.outcome) {
    case BusinessLookupOutcome::Found:
        // Like the stored case, this one keeps loading on until the delay is over. The other
        // outcomes end it at once, before their page or dialog appears.
        afterWhileMounted(this, foundBusinessDelay, [this] {
            _setLoadingFalse();
            MyNavigator::goToHomeScreen(this);
        });
        co_return;
    case BusinessLookupOutcome::NotExists:
        _setLoadingFalse();
        MyNavigator::goToAddShop(this);
        co_return;
    case BusinessLookupOutcome::ManyShops:
        _setLoadingFalse();
        MyNavigator::goToShops(this);
        co_return;
    case BusinessLookupOutcome::Other:
        _setLoadingFalse();
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    case BusinessLookupOutcome::OtherStatus:
        _setLoadingFalse();
        statusAnswerDialog(this, result.status, [this] { _getBusinessId(); });
        co_return;
    case BusinessLookupOutcome::Failed:
        _setLoadingFalse();
        noConnectivity(this, [this] { _getBusinessId(); });
        co_return;
    case BusinessLookupOutcome::Unreadable:
        _setLoadingFalse();
        // result.error may be empty, so a stand-by text takes its place; the login case needs
        // none, because unreadable is always set there.
        unreadableAnswer(this, businessLookupAnswerName(), result.error.value_or(json::ReadError("no answer")), [this] {
            _getBusinessId();
        });
        co_return;
    }
}

// Tells the user of a blocked account why the login ended. Pressing OK runs _logout() and then
// dismisses the panel.
void LoginScreen::_alertDialog(const QString& title, const QString& message)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("BlockedDialog"));
    panel->setTitle(title);
    panel->setMessage(message);
    QPushButton* ok =
        panel->addButton(L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق")), DialogPanel::ButtonStyle::Outlined);
    connect(ok, &QPushButton::clicked, this, [this, panel] {
        _logout();
        panel->dismiss();
    });
    m_blocked = panel;
    ModalOverlay::open(this, panel, {true, true});
}

// Puts AppData back to its signed-out state: signOut() handles the user, the loops below the
// business, tax, bank and sale values, and the last call the lists. A new account-related member
// must be covered by one of these, or its value stays for the next user.
void LoginScreen::resetForSignOut(AppData& d)
{
    SignedInUser::signOut(d);
    for (QString* text :
         {&d.globalAuth,
          &d.globalCaption,
          &d.globalDevice,
          &d.globalCustomerId,
          &d.globalTaxSystem,
          &d.globalTaxId,
          &d.globalVatRate,
          &d.globalGstRate,
          &d.globalCgstRate,
          &d.globalSgstRate,
          &d.globalStateGst,
          &d.globalBusinessName,
          &d.globalBusinessDescription,
          &d.globalBusinessAddress,
          &d.globalContactNumber,
          &d.globalBusinessEmail,
          &d.globalBusinessWebsite,
          &d.globalCampaignName,
          &d.globalBusinessId,
          &d.globalBusinessCountryCode,
          &d.globalBusinessBankName,
          &d.globalBusinessBankAccountHolderName,
          &d.globalBusinessBankAccountNumber,
          &d.globalBusinessBankBranch,
          &d.globalBusinessBankIfsc,
          &d.globalBusinessUpiId,
          &d.globalSalesId,
          &d.globalPurchaseId,
          &d.globalUpiPayload})
        text->clear();
    // Flags whose signed-out value is false. The two set right after this loop go back to true, so
    // they must not be added here.
    for (bool* flag :
         {&d.globalPrintBankDetailsInInvoice,
          &d.globalPrintQrCodeInInvoice,
          &d.globalPrintUPIQrCodeInThermalBill,
          &d.globalHasLastPrint,
          &d.globalDataConnected,
          &d.globalIgstSale})
        *flag = false;
    d.globalSmartCheckout = true;
    d.globalAutoPrint = true;
    d.globalCessRate = 0.0;
    // Assigning {} gives each amount a default Decimal, so no total from the last sale or purchase
    // is left.
    for (Decimal* amount :
         {&d.globalPurchaseTaxTotal,
          &d.globalPurchaseNetAmount,
          &d.globalPurchaseQuantity,
          &d.globalSalesTaxTotal,
          &d.globalSalesSubTotal,
          &d.globalSalesNetAmount,
          &d.globalSalesGrossTotal,
          &d.globalSalesDiscount,
          &d.globalBasketQuantity})
        *amount = {};
    d.globalTotalCessTaxIncl = {};
    d.globalInventoryCount = 0;
    d.emptySignedOutLists();
}

// The order counts: the session ends first, then the stored preferences and AppData are cleared,
// and only after that is the splash page built, so it starts from signed-out data.
void LoginScreen::_logout()
{
    CallApi::endSession();
    appData().clearSharedPreference();
    resetForSignOut(appData());
    auto* nav = Navigator::of(this);
    // Without a navigator no page is built, and without a page nothing is pushed; the data has
    // been cleared in either case.
    if (QWidget* splash = nav ? nav->buildRoute(QStringLiteral("/splash")) : nullptr)
        nav->pushAndRemoveAll(splash, QStringLiteral("/splash"));
}

}  // namespace nv

#include "moc_login_screen.cpp"
