/*
 * Sends the gateway's GET through sendRequest, with no body and no authorization.
 */
#include "shell/api/sms_api.h"

#include "shell/api/http_request.h"

#include <QUrl>

namespace nv {

QCoro::Task<std::optional<ApiResponse>> SmsApi::getData(const QString& address) const
{
    return sendRequest(QUrl(address, QUrl::TolerantMode), std::nullopt, kTimeout);
}

}  // namespace nv
