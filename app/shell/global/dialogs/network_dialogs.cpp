/*
 * Tells the user why a request brought no usable answer and offers a retry where one makes sense.
 * The outcome functions pick title, text and button, and nearly all end in NetworkDialog::open,
 * which fills what they left unset and shows the panel. The coroutines wait for the dialog to
 * close; the functions that return a dialog do so at once.
 */
#include "shell/global/dialogs/network_dialogs.h"

#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace nv {

NetworkDialog::NetworkDialog(QWidget* screen, const NetworkDialogOptions& options, std::function<void()> retry)
    : m_options(options),
      m_retry(std::move(retry)),
      m_screenShown(Mounted::orNoScreen(screen))
{
    setObjectName(QStringLiteral("NetworkDialog"));
    setTitle(options.title.value_or(QString()), true);
    if (options.closeIcon) {
        connect(addCloseIcon(), &QToolButton::clicked, this, [this] {
            // With its screen gone, the dialog just closes, and onClose, which may use that
            // screen, isn't run.
            if (!m_screenShown)
                return dismiss();
            if (m_options.onClose)
                m_options.onClose();
            dismiss();
        });
    }
    setMessage(options.message.value_or(QString()));
    m_action = addButton(options.buttonText.value_or(QString()), ButtonStyle::Filled, 95);
    m_action->setEnabled(options.retryEnabled);
    connect(m_action, &QPushButton::clicked, this, &NetworkDialog::onAction);
}

NetworkDialog* NetworkDialog::open(QWidget* context, NetworkDialogOptions options, std::function<void()> retry)
{
    AppData& app = AppData::instance();
    // Only an unset option takes the default; a title set to an empty string stays empty.
    if (!options.title)
        options.title = app.globalNoInternetTitle;
    if (!options.message)
        options.message = app.globalNoInternetMessage;
    if (!options.buttonText)
        options.buttonText = L10n::pick(QStringLiteral("Retry"), QStringLiteral("حاول مجددا"));
    auto* dialog = new NetworkDialog(context, options, std::move(retry));
    ModalOverlay* overlay = ModalOverlay::open(context, dialog, {false, !options.refuseBack});
    // Null means no overlay was opened, so callers test the result before they use it.
    return overlay ? dialog : nullptr;
}

DialogAwaiter NetworkDialog::closed() const
{
    // Needs the overlay that open has put around the panel; it is called on a dialog that open has
    // just returned.
    return overlay()->result();
}

void NetworkDialog::setRetryEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}

void NetworkDialog::onAction()
{
    // Without a retry the button simply closes the dialog, which is how an "OK" button works here.
    if (!m_screenShown || !m_retry)
        return dismiss();
    // Hold what the retry needs: closing the dialog deletes this panel later.
    auto retry = m_retry;
    // The order matters to a retry that opens a dialog of its own: closeBeforeRetry takes this one
    // away first, otherwise it stays up until the retry call returns.
    if (m_options.closeBeforeRetry) {
        dismiss();
        retry();
    } else {
        retry();
        dismiss();
    }
}

QCoro::Task<> globalNoConnectivity(QWidget* context, std::function<void()> retry)
{
    NetworkDialog* dialog = NetworkDialog::open(context, {}, std::move(retry));
    if (dialog)
        co_await dialog->closed();
}

QCoro::Task<> globalNetworkIssue(QWidget* context)
{
    AppData& app = AppData::instance();
    NetworkDialogOptions options;
    options.title = app.globalNetworkIssueTitle;
    options.message = app.globalNetworkIssueMessage;
    options.buttonText = L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق"));
    // The null retry makes "OK" close the dialog and do nothing else.
    NetworkDialog* dialog = NetworkDialog::open(context, options, nullptr);
    if (dialog)
        co_await dialog->closed();
}

QCoro::Task<> globalConnectivityIssue(QWidget* context, QString title, QString message, std::function<void()> retry)
{
    NetworkDialogOptions options;
    // Both texts are set even when empty, so the AppData defaults don't replace them; the button
    // keeps the default "Retry".
    options.title = title;
    options.message = message;
    NetworkDialog* dialog = NetworkDialog::open(context, options, std::move(retry));
    if (dialog)
        co_await dialog->closed();
}

QString unreadableAnswerMessage(const QString& what, const json::ReadError& error)
{
    return L10n::pick(
               QStringLiteral("The service answered, but the %1 it sent could not be read (%2). Nothing shown "
                              "or kept on this device has changed."),
               QStringLiteral("ردّت الخدمة، لكن تعذرت قراءة ما أرسلته من %1 (%2). لم يتغير شيء مما يُعرض أو "
                              "يُحفظ على هذا الجهاز."))
        .arg(what, placeOf(error));
}

NetworkDialog* unreadableAnswer(
    QWidget* screen, const QString& what, const json::ReadError& error, std::function<void()> retry,
    NetworkDialogOptions options)
{
    if (!options.title)
        options.title = L10n::pick(QStringLiteral("COULD NOT BE READ"), QStringLiteral("تعذرت القراءة"));
    if (!options.message)
        options.message = unreadableAnswerMessage(what, error);
    NetworkDialog* dialog = NetworkDialog::open(screen, std::move(options), std::move(retry));
    if (dialog)
        dialog->setObjectName(QStringLiteral("UnreadableAnswerDialog"));
    // The dialog is returned while still open, and null when it could not be opened.
    return dialog;
}

NetworkDialog* statusAnswerDialog(
    QWidget* screen, const StatusAnswer& answer, std::function<void()> retry, NetworkDialogOptions options)
{
    // The answer's own words replace whatever title, text and button the caller passed; the
    // remaining options still apply.
    options.title = answer.title();
    options.message = answer.text();
    // The retry is tested here, before it is moved into the dialog, because a moved-from function
    // can't tell whether there was one.
    options.buttonText = retry ? L10n::pick(QStringLiteral("Retry"), QStringLiteral("حاول مجددا"))
                               : L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق"));
    NetworkDialog* dialog = NetworkDialog::open(screen, std::move(options), std::move(retry));
    if (dialog)
        dialog->setObjectName(QStringLiteral("StatusAnswerDialog"));
    return dialog;
}

NetworkDialog*
tellNoAnswer(QWidget* screen, const ActionResult& result, std::function<void()> retry, NetworkDialogOptions lost)
{
    // Another status is told first, then an unreadable answer; what remains is treated as no
    // connection, with the screen's own texts from lost.
    if (result.outcome == ActionResult::Outcome::OtherStatus)
        return statusAnswerDialog(screen, result.statusAnswer, std::move(retry), std::move(lost));
    if (result.unreadable()) {
        // Its own title and words, whatever the screen's copy of the no-internet dialog says.
        lost.title.reset();
        lost.message.reset();
        return unreadableAnswer(
            screen,
            L10n::pick(QStringLiteral("answer"), QStringLiteral("الرد")),
            json::ReadError(result.problem.toStdString()),
            std::move(retry),
            std::move(lost));
    }
    return noConnectivity(screen, std::move(retry), std::move(lost));
}

void tellListStatus(
    QWidget* screen, const ListStatus& status, const QString& what, std::function<void()> retry,
    NetworkDialogOptions lost)
{
    switch (status.outcome) {
    case ListStatus::Outcome::Loaded:
        // A list that loaded whole says nothing. With skipped at 3, the toast says "3 records" and
        // names the place of the first error; with 1 it uses the singular sentence, which has no
        // %3.
        if (status.partly() && status.error) {
            const QString place = placeOf(*status.error);
            ShowToast::warning(
                screen,
                status.skipped == 1 ? L10n::pick(
                                          QStringLiteral("One record of the %1 could not be read and is "
                                                         "left out (%2)."),
                                          QStringLiteral("تعذرت قراءة سجل واحد من %1 فتُرك (%2)."))
                                          .arg(what, place)
                                    : L10n::pick(
                                          QStringLiteral("%3 records of the %1 could not be read and are "
                                                         "left out (the first: %2)."),
                                          QStringLiteral("تعذرت قراءة %3 من سجلات %1 فتُركت (أولها: %2)."))
                                          .arg(what, place, QString::number(status.skipped)));
        }
        return;
    case ListStatus::Outcome::NoConnection:
        noConnectivity(screen, std::move(retry), std::move(lost));
        return;
    case ListStatus::Outcome::Unreadable:
        lost.title.reset();
        lost.message.reset();
        // The button text is dropped as well, so the dialog shows the default "Retry" and not the
        // screen's no-internet label.
        lost.buttonText.reset();
        unreadableAnswer(
            screen, what, status.error.value_or(json::ReadError("no list")), std::move(retry), std::move(lost));
        return;
    case ListStatus::Outcome::Refused:
        // The task isn't awaited: the alert stays up on its own while this function returns. The
        // retry isn't used, since a refusal is only told.
        globalAlertDialog(screen, status.refusal.response, status.refusal.message);
        return;
    case ListStatus::Outcome::OtherStatus:
        statusAnswerDialog(screen, status.statusAnswer, std::move(retry), std::move(lost));
        return;
    }
}

QString noListNotice(const ListStatus& status)
{
    // Only another status brings its own text; each other outcome gets the same short notice.
    if (status.outcome == ListStatus::Outcome::OtherStatus)
        return status.statusAnswer.text();
    return L10n::pick(QStringLiteral("NO INTERNET"), QStringLiteral("لا يوجد اتصال بالإنترنت"));
}

NetworkDialog* noConnectivity(QWidget* screen, std::function<void()> retry, NetworkDialogOptions options)
{
    // Options left unset here get the no-internet title and text from AppData inside open.
    return NetworkDialog::open(screen, std::move(options), std::move(retry));
}

}  // namespace nv

#include "moc_network_dialogs.cpp"
