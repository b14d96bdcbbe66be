#pragma once

#include "shell/api/list_answer.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace nv {

struct ActionResult;

// How one network dialog is set up. The defaults are those of globalNoConnectivity; the
// screens' own copies (_noConnectivity) change only what their variant names.
struct NetworkDialogOptions {
    std::optional<QString> title;       // unset: AppData.globalNoInternetTitle
    std::optional<QString> message;     // unset: AppData.globalNoInternetMessage
    std::optional<QString> buttonText;  // unset: "Retry" in the language in force
    bool closeIcon = true;
    // What the close icon does before the dialog closes (the splash screen ends the program).
    std::function<void()> onClose;
    // False lets the back key close the dialog (without a retry).
    bool refuseBack = true;
    // Close the dialog first and then start the retry, for screens that do it in that order.
    bool closeBeforeRetry = false;
    // Retry can be pressed (screens disable it while their busy flag is set).
    bool retryEnabled = true;
};

// The no-internet and network-issue dialogs: bold title with a close icon and a rule
// below, the message justified, one filled button 95 wide. A click outside never closes it.
// The button starts the retry without waiting for it and closes the dialog; the close icon
// never runs the retry. Nothing runs once the screen that opened it has gone.
class NetworkDialog : public DialogPanel {
    Q_OBJECT
public:
    // Opens the dialog over `context`; a null retry makes the button only close it.
    static NetworkDialog* open(QWidget* context, NetworkDialogOptions options, std::function<void()> retry);

    QPushButton* actionButton() const { return m_action; }
    void setRetryEnabled(bool enabled);
    // Completes when the dialog has closed.
    DialogAwaiter closed() const;

private:
    NetworkDialog(QWidget* screen, const NetworkDialogOptions& options, std::function<void()> retry);
    void onAction();

    NetworkDialogOptions m_options;
    std::function<void()> m_retry;
    QPushButton* m_action = nullptr;
    Mounted m_screenShown;
};

// The no-internet dialog with AppData's texts and "Retry".
QCoro::Task<> globalNoConnectivity(QWidget* context, std::function<void()> retry);
// The network-issue dialog with AppData's texts and "OK", which only closes it.
QCoro::Task<> globalNetworkIssue(QWidget* context);
// The no-internet dialog with the caller's title and message.
QCoro::Task<> globalConnectivityIssue(QWidget* context, QString title, QString message, std::function<void()> retry);

// The service answered but its answer could not be read: a dialog beside the no-internet one,
// with the same rules and a "Retry", titled "COULD NOT BE READ", that names what came and where
// it first goes wrong (`record 4, key "unit_price"`).
NetworkDialog* unreadableAnswer(
    QWidget* screen, const QString& what, const json::ReadError& error, std::function<void()> retry,
    NetworkDialogOptions options = {});
// Its message, for a screen that shows the same words another way.
QString unreadableAnswerMessage(const QString& what, const json::ReadError& error);

// The service answered with a status other than 200: a dialog beside the no-internet one,
// with the same rules, titled "REFUSED BY THE SERVICE" (or "THE SERVICE HAD A FAULT" for a
// 5xx), that gives the status and what the answer says. Its button runs `retry` when one is
// given ("Retry"), else only closes it ("OK"). `options` sets it up as a screen's own copy of
// the no-internet dialog does; its title, message and button text are the dialog's own.
NetworkDialog* statusAnswerDialog(
    QWidget* screen, const StatusAnswer& answer, std::function<void()> retry, NetworkDialogOptions options = {});

// What a screen shows where an action did not succeed and no refusal answer ("response",
// "message") came: the status dialog for an answer of another status, the unreadable-answer
// dialog for a status-200 answer that does not read, else the no-internet dialog set up by
// `lost` (a lost connection, a time-out).
NetworkDialog*
tellNoAnswer(QWidget* screen, const ActionResult& result, std::function<void()> retry, NetworkDialogOptions lost = {});

// What a screen shows after a list request that did not load whole: the no-internet dialog for a
// lost connection, the status dialog for an answer of another status, the unreadable-answer dialog for an answer that
// does not read, the alert for a refusal, and a warning notice naming what was left out of a list used in part. `what`
// names the list ("customer list"). Both dialogs' "Retry" run `retry`. `lost` sets up the
// no-internet dialog, as a screen's own copy does; the unreadable-answer dialog keeps its own
// title and words and takes the rest of it.
void tellListStatus(QWidget* screen, const ListStatus& status, const QString& what, std::function<void()> retry,
                    NetworkDialogOptions lost = {});

// The notice of a list that did not come, where a screen says it in a notice: "NO INTERNET", or
// the status and what an answer of another status says.
QString noListNotice(const ListStatus& status);

// A screen's own copy of the no-internet dialog: Retry runs the screen's routine again
// (the lambda holds its arguments) while the screen is still shown. The screen names its
// variant in `options`; the dialog is returned so the screen can follow its busy flag.
NetworkDialog* noConnectivity(QWidget* screen, std::function<void()> retry, NetworkDialogOptions options = {});

}  // namespace nv
