/*
 * Runs a posted request of an account screen down to a single AccountAnswer and tells the user
 * when it was no success. Exceptions of the request end inside postAction(), so callers test the
 * answer and need no try block.
 */
#include "user_screens/account_request.h"

#include "shell/api/call_api.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"

namespace nv {

QCoro::Task<AccountAnswer>
postAction(nv::json::Json body, QString route, std::function<void(const QByteArray&)> alsoRead)
{
    AccountAnswer out;
    try {
        const std::optional<ApiResponse> reply = co_await CallApi().postData(body, route);
        const QByteArray content = requireStatusOk(reply);
        ActionAnswer answer = readActionAnswer(content);
        // Runs before out.answer is set: if alsoRead throws, the answer stays empty and the caller
        // sees the same state as after a lost connection.
        if (answer.isSuccess() && alsoRead)
            alsoRead(content);
        out.answer = std::move(answer);
    } catch (const StatusAnswerException& e) {
        out.status = e.answer();
    } catch (...) {}
    co_return out;
}

void tellNoAnswer(QWidget* screen, const AccountAnswer& answer, std::function<void()> retry)
{
    if (answer.status)
        statusAnswerDialog(screen, *answer.status, std::move(retry));
    else
        globalNoConnectivity(screen, std::move(retry));
}

bool acceptAnswer(QWidget* screen, const AccountAnswer& answer, std::function<void()> retry)
{
    if (!answer) {
        tellNoAnswer(screen, answer, std::move(retry));
        return false;
    }
    if (!answer->isSuccess()) {
        globalAlertDialog(screen, answer->response, answer->message);
        return false;
    }
    return true;
}

}  // namespace nv
