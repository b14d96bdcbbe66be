#include "user_screens/account_request.h"

#include "shell/api/call_api.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"

namespace nv {

QCoro::Task<std::optional<ActionAnswer>> postAction(nv::json::Json body, QString route,
                                                    std::function<void(const QByteArray&)> alsoRead)
{
    try {
        const std::optional<ApiResponse> reply = co_await CallApi().postData(body, route);
        const QByteArray content = requireStatusOk(reply);
        ActionAnswer answer = readActionAnswer(content);
        if (answer.isSuccess() && alsoRead)
            alsoRead(content);
        co_return answer;
    } catch (...) {
        co_return std::nullopt;
    }
}

bool acceptAnswer(QWidget* screen, const std::optional<ActionAnswer>& answer, std::function<void()> retry)
{
    if (!answer) {
        globalNoConnectivity(screen, std::move(retry));
        return false;
    }
    if (!answer->isSuccess()) {
        globalAlertDialog(screen, answer->response, answer->message);
        return false;
    }
    return true;
}

}  // namespace nv
