#pragma once

#include "shell/api/api_response.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

// The web-service client. It keeps no state: make one for each call. Every operation
// posts or gets base address + route with the JSON headers, waits at most its own
// time-out and hands back the answer (any status), or nothing on that time-out or on a
// body that cannot be encoded; any other failure is thrown (NetworkException). Each call
// reaches the service at most once.
// The base address is ProgramSettings::baseUrl().
class CallApi {
public:
    static constexpr std::chrono::milliseconds kPostTimeout{15000};
    static constexpr std::chrono::milliseconds kGetTimeout{15000};
    static constexpr std::chrono::milliseconds kReportTimeout{180000};
    static constexpr std::chrono::milliseconds kInventoryTimeout{26000};

    // The body is a JSON object or an array of objects.
    QCoro::Task<std::optional<ApiResponse>> postData(const nv::json::Json& body, const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> getData(const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> postDataToReport(const nv::json::Json& body, const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> fetchInventory(const nv::json::Json& body) const;

    // The body's JSON text, or nothing when it is neither an object nor an array or holds
    // a number that JSON cannot write.
    static std::optional<QByteArray> encodeBody(const nv::json::Json& body);

private:
    static QCoro::Task<std::optional<ApiResponse>> post(const nv::json::Json& body, const QString& route,
                                                        std::chrono::milliseconds timeout);
};

// Base address + "nv-add-product-image": where item images are uploaded.
QString globalAddProductUrl();

}  // namespace nv
