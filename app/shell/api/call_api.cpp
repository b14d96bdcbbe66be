#include "shell/api/call_api.h"

#include "shell/api/http_request.h"
#include "shell/global/program_settings.h"

#include <QUrl>

namespace nv {

namespace {

QUrl serviceUrl(const QString& route)
{
    return QUrl(ProgramSettings::instance().baseUrl() + route);
}

}  // namespace

std::optional<QByteArray> CallApi::encodeBody(const nv::json::Json& body)
{
    if (!body.is_object() && !body.is_array())
        return std::nullopt;
    try {
        return QByteArray::fromStdString(nv::json::dump(body));
    } catch (const nv::json::EncodeError& e) {
        qDebug("request body cannot be encoded: %s", e.what());
        return std::nullopt;
    }
}

// The coroutines below take everything by value, so a CallApi made for one call may go
// before the answer does.
QCoro::Task<std::optional<ApiResponse>> CallApi::post(const nv::json::Json& body, const QString& route,
                                                      std::chrono::milliseconds timeout)
{
    auto encoded = encodeBody(body);
    if (!encoded)
        return noAnswer();
    return sendRequest(serviceUrl(route), std::move(encoded), timeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::postData(const nv::json::Json& body, const QString& route) const
{
    return post(body, route, kPostTimeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::getData(const QString& route) const
{
    return sendRequest(serviceUrl(route), std::nullopt, kGetTimeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::postDataToReport(const nv::json::Json& body,
                                                                  const QString& route) const
{
    return post(body, route, kReportTimeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::fetchInventory(const nv::json::Json& body) const
{
    return post(body, QStringLiteral("get-inventory"), kInventoryTimeout);
}

QString globalAddProductUrl()
{
    return ProgramSettings::instance().baseUrl() + QStringLiteral("nv-add-product-image");
}

}  // namespace nv
