/*
 * Sets a new password under a token that the caller passes in with the mobile number.
 * NewPasswordForm builds the page, checks the two entries and posts the change; after a good
 * answer it calls the virtual onChanged, where the two subclasses part ways. ResetPasswordForm
 * confirms in a dialog and restarts at the splash route, while UserResetPassword updates the
 * stored sign-in if it belongs to the same number and closes itself. Both rely on m_map holding
 * "token" and "mobile" as texts.
 */
#include "user_screens/reset_password_form.h"

#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "user_screens/account_request.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include "platform/json/json_reader.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <simdjson.h>

namespace nv {

namespace {

// The "title" of a success answer; throws AnswerFormatException when it is not a text.
QString answerTitle(const QByteArray& body)
{
    simdjson::dom::object object;
    if (json::Reader::shared().parse(std::string_view(body.constData(), size_t(body.size()))).get(object)
        != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("the answer is not a JSON object"));
    std::string_view title;
    // A missing "title" and one of another type both end here, because the failed lookup carries
    // its error through get_string().
    if (object["title"].get_string().get(title) != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("\"title\" is not a text"));
    // The view points into memory of the shared parser, which the next parse reuses, so the text
    // has to be copied out before returning.
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

}  // namespace

NewPasswordForm::NewPasswordForm(nv::json::Json map, QWidget* parent)
    : AccountPage(parent)
    , m_map(std::move(map))
{
    m_parts = UserScreenParts::build(this, UserScreenParts::Bar::Title, appData().globalAppName);
    QVBoxLayout* form = m_parts.form;
    form->addSpacing(20);
    form->addWidget(productLogo(this), 0, Qt::AlignHCenter);
    form->addSpacing(30);
    auto* prompt = new QLabel(
        L10n::pick(QStringLiteral("Enter a new password twice and click the reset button to reset your password."),
                   QStringLiteral("أدخل كلمة مرور جديدة مرتين واضغط زر إعادة التعيين لإعادة تعيين كلمة المرور.")),
        this);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignCenter);
    form->addWidget(prompt);
    // The nv:: prefix reaches the free function, which the member passwordField() would otherwise
    // hide.
    m_password = nv::passwordField(L10n::pick(QStringLiteral("Enter Password"), QStringLiteral("أدخل كلمة المرور")), this);
    m_confirm = nv::passwordField(L10n::pick(QStringLiteral("Confirm Password"), QStringLiteral("تأكيد كلمة المرور")), this);
    // This replaces the length check that nv::passwordField installed. The length is still
    // enforced through the first field: "abc" entered twice matches here but fails there, and
    // validateAll needs both.
    m_confirm->setValidator([this](const QString& text) {
        return text != m_password->text()
                   ? L10n::pick(QStringLiteral("The password is not matching"), QStringLiteral("كلمة المرور غير متطابقة"))
                   : QString();
    });
    form->addWidget(m_password);
    form->addWidget(m_confirm);
    m_reset = formButton(L10n::pick(QStringLiteral("RESET PASSWORD"), QStringLiteral("إعادة تعيين كلمة المرور")), this);
    m_reset->setObjectName(QStringLiteral("reset"));
    form->addWidget(m_reset);
    form->addStretch();
    connect(m_reset, &QPushButton::clicked, this, &NewPasswordForm::onReset);
    // A virtual call in a constructor runs this class's own version, which is the one wanted; the
    // parts and the button it uses exist by now.
    rebuild();
}

void NewPasswordForm::rebuild()
{
    m_parts.progress->setBusy(m_isLoading);
    m_reset->setEnabled(!m_isLoading);
}

void NewPasswordForm::onReset()
{
    // Both fields are checked and show their messages even during a request; only the posting
    // waits for the page to be idle.
    const bool valid = validateAll({m_password, m_confirm});
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (valid && !m_isLoading)
        _postPasswordChangeRequest();
}

QCoro::Task<> NewPasswordForm::_postPasswordChangeRequest()
{
    const Mounted mounted(this);
    setLoading();
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = appData().globalAuth.toStdString();
    // mapText gives an empty text when the key is missing or not a string, so the request is
    // posted with "" in that case.
    body["token"] = mapText(m_map, "token").toStdString();
    body["mobile"] = mapText(m_map, "mobile").toStdString();
    body["password"] = m_password->text().toStdString();
    QString title;
    // The callback writes to title by reference. That holds because title lives in this
    // coroutine's frame, which stays alive for as long as the request is awaited.
    const AccountAnswer answer =
        co_await postAction(body, QStringLiteral("nv-client-reset-password"), [&title](const QByteArray& content) {
            title = answerTitle(content);
        });
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!acceptAnswer(this, answer, [this] { _postPasswordChangeRequest(); }))
        co_return;
    onChanged(title, answer->message);
}

ResetPasswordForm::ResetPasswordForm(nv::json::Json map, QWidget* parent)
    : NewPasswordForm(std::move(map), parent)
{
    setObjectName(QStringLiteral("ResetPasswordForm"));
}

void ResetPasswordForm::onChanged(const QString& title, const QString& message)
{
    _passwordChangedAlert(title, message);
}

// The texts are taken by value because onChanged passes references into the caller's frame, which
// may be gone once this coroutine waits for the dialog.
QCoro::Task<> ResetPasswordForm::_passwordChangedAlert(QString title, QString message)
{
    const Mounted mounted(this);
    auto* panel = new DialogPanel;
    panel->setTitle(title);
    panel->setMessage(message);
    QPushButton* ok = panel->addButton(QStringLiteral("OK"), DialogPanel::ButtonStyle::Filled);
    QObject::connect(ok, &QPushButton::clicked, panel, [panel] { panel->done(QVariant(true)); });
    const DialogResult result = co_await showDialog(this, panel);
    // A dialog that closes without a result changes nothing and leaves the form open.
    if (!mounted || !result)
        co_return;
    // The flag is cleared before the route is built, so the splash page finds it false from the
    // start.
    appData().globalDataConnected = false;
    if (Navigator* nav = Navigator::of(this)) {
        if (QWidget* splash = nav->buildRoute(QStringLiteral("/splash")))
            nav->pushAndRemoveAll(splash, QStringLiteral("/splash"));
    }
}

UserResetPassword::UserResetPassword(nv::json::Json map, QWidget* parent)
    : NewPasswordForm(std::move(map), parent)
{
    setObjectName(QStringLiteral("UserResetPassword"));
}

void UserResetPassword::onChanged(const QString&, const QString&)
{
    const QString mobile = mapText(m_map, "mobile");
    SharedPreferences& store = localStorage();
    // The stored password is replaced only when the user remembered on this device is the one
    // whose password changed; a change for anybody else leaves the store alone.
    if (store.getString(QStringLiteral("username")).value_or(QString()) == mobile) {
        // A failed save gives just a warning, since the service has already taken the new
        // password, and the page still closes.
        if (!store.setAll({{QStringLiteral("username"), mobile}, {QStringLiteral("password"), passwordField()->text()}}))
            ShowToast::warning(this, L10n::pick(QStringLiteral("The new password could not be kept on this device: "),
                                                QStringLiteral("تعذّر حفظ كلمة المرور الجديدة على هذا الجهاز: "))
                                         + store.errorString());
    }
    // The page pops only while it is on top; otherwise pop() would close some other page.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

}  // namespace nv

#include "moc_reset_password_form.cpp"
