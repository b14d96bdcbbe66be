#pragma once

#include "shell/api/api_response.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace nv {

// The web-service client. It keeps no state: make one for each call. Every operation
// posts or gets base address + route with the JSON headers, waits at most its own
// time-out and hands back the answer (any status), or nothing on that time-out or on a
// body that cannot be encoded; any other failure is thrown (NetworkException). Each call
// reaches the service at most once.
// The base address is ProgramSettings::baseUrl().
//
// While the signed-in user holds a session token (AppData::globalSessionToken) every request
// carries it as "Authorization: Bearer ..."; without one a request is exactly as before. A
// 401 to a request that carried one starts the session renewal (setSessionRenewal), once, and
// the request goes once more with the new token; its answer is the answer.
class CallApi {
public:
    static constexpr std::chrono::milliseconds kPostTimeout{15000};
    static constexpr std::chrono::milliseconds kGetTimeout{15000};
    static constexpr std::chrono::milliseconds kReportTimeout{180000};
    static constexpr std::chrono::milliseconds kInventoryTimeout{26000};

    // The body is a JSON object or an array of objects.
    QCoro::Task<std::optional<ApiResponse>> postData(const nv::json::Json& body, const QString& route) const;
    // The same, with a body already in JSON text, sent as it is.
    QCoro::Task<std::optional<ApiResponse>> postText(QByteArray body, const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> getData(const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> postDataToReport(const nv::json::Json& body, const QString& route) const;
    QCoro::Task<std::optional<ApiResponse>> fetchInventory(const nv::json::Json& body) const;

    // One part of a multipart form: a field, or a file when `fileName` is not empty.
    struct FormPart {
        QByteArray name;
        QByteArray value;
        QString fileName;
        QByteArray contentType = "application/octet-stream";
    };
    // A "multipart/form-data" post of the parts in their order, within the client's 15 s.
    QCoro::Task<std::optional<ApiResponse>> postForm(const QString& route, const QList<FormPart>& parts) const;
    // The form's body and its content type (with the boundary).
    static std::pair<QByteArray, QByteArray> encodeForm(const QList<FormPart>& parts);

    // The body's JSON text, or nothing when it is neither an object nor an array or holds
    // a number that JSON cannot write.
    static std::optional<QByteArray> encodeBody(const nv::json::Json& body);

    // What gets a new session when the service refuses the one held (true: a new token is in
    // AppData). None by default: a 401 is then an answer like any other.
    using SessionRenewal = std::function<QCoro::Task<bool>()>;
    static void setSessionRenewal(SessionRenewal renew);
    // Tells the service that the session held ends ("nv-client-logout", sent with its token;
    // the answer is not waited for) and forgets it in AppData. Nothing is sent when none is
    // held. Sign-out, the sign-out of a blocked user and the change of business end theirs.
    static void endSession();

private:
    static QCoro::Task<std::optional<ApiResponse>> post(const nv::json::Json& body, const QString& route,
                                                        std::chrono::milliseconds timeout);
    static QCoro::Task<std::optional<ApiResponse>> send(QString route, std::optional<QByteArray> body,
                                                        std::chrono::milliseconds timeout,
                                                        QByteArray contentType = {});
};

// Base address + "nv-add-product-image": where item images are uploaded.
QString globalAddProductUrl();

}  // namespace nv
