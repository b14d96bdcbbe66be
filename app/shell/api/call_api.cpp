/*
 * Carries calls to the web service. The operations choose a route, a body and a time-out and go
 * through send, which adds the session token and, after a 401, may renew the session and try once
 * more. The renewal function is shared by the whole process and the token lives in AppData, so
 * both can change while a request waits. encodeBody and encodeForm turn a body into bytes before
 * anything is sent.
 */
#include "shell/api/call_api.h"

#include "shell/api/http_request.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"

#include <QUrl>
#include <QUuid>

namespace nv {

namespace {

QUrl serviceUrl(const QString& route)
{
    return QUrl(ProgramSettings::instance().baseUrl() + route);
}

CallApi::SessionRenewal& renewal()
{
    static CallApi::SessionRenewal renew;
    return renew;
}

QByteArray bearer(const QString& token)
{
    // An empty result makes sendRequest leave the Authorization header out.
    return token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8();
}

// Routes that make or end a session are never retried under a new one.
bool opensOrEndsSession(const QString& route)
{
    // A renewal that itself posts to the login route could otherwise start another renewal on its
    // own 401.
    return route == QLatin1String("nv-client-login") || route == QLatin1String("nv-client-logout");
}

}  // namespace

void CallApi::setSessionRenewal(SessionRenewal renew)
{
    renewal() = std::move(renew);
}

void CallApi::endSession()
{
    AppData& data = appData();
    if (data.globalSessionToken.isEmpty())
        return;
    json::Json body;
    body["auth"] = data.globalAuth.toStdString();
    body["mobile"] = data.globalUserId.toStdString();
    // Goes out now, with the token held; the task ends by itself when the answer comes.
    [[maybe_unused]] QCoro::Task<std::optional<ApiResponse>> request =
        CallApi().postData(body, QStringLiteral("nv-client-logout"));
    // Clearing here is early enough and not too early: a QCoro task runs at once up to its first
    // wait, and send has copied the token by then.
    data.globalSessionToken.clear();
}

QCoro::Task<std::optional<ApiResponse>> CallApi::send(QString route, std::optional<QByteArray> body,
                                                      std::chrono::milliseconds timeout, QByteArray contentType)
{
    // A copy, because AppData may change during the wait and the check after the renewal needs the
    // token this request carried.
    const QString token = appData().globalSessionToken;
    // The body is passed as a copy here, since the second try needs it again; only that last call
    // moves it.
    std::optional<ApiResponse> answer =
        co_await sendRequest(serviceUrl(route), body, timeout, bearer(token), contentType);
    if (!answer || answer->status != 401 || token.isEmpty() || !renewal() || opensOrEndsSession(route))
        co_return answer;
    // A held session the service no longer takes: one quiet sign-in, one more try.
    const CallApi::SessionRenewal renew = renewal();
    // Runs the copy held in this coroutine, so a setSessionRenewal during the wait does not
    // destroy the function while its task is running.
    const bool renewed = co_await renew();
    const QString fresh = appData().globalSessionToken;
    // Without a new and different token there is nothing to retry with, and the caller gets the
    // first 401.
    if (!renewed || fresh.isEmpty() || fresh == token)
        co_return answer;
    co_return co_await sendRequest(serviceUrl(route), std::move(body), timeout, bearer(fresh), contentType);
}

std::pair<QByteArray, QByteArray> CallApi::encodeForm(const QList<FormPart>& parts)
{
    // The 16 bytes of a fresh UUID give 32 hex digits, so a clash with a part's content is
    // improbable; the values are not searched for the boundary.
    const QByteArray boundary = "----norvado" + QUuid::createUuid().toRfc4122().toHex();
    QByteArray body;
    for (const FormPart& part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.fileName.isEmpty()) {
            QByteArray file = part.fileName.toUtf8();
            // A quote would end the file name early and a line break would end the header line:
            // a"b.png goes out as a%22b.png.
            file.replace('"', "%22").replace('\r', "").replace('\n', "");
            body += "; filename=\"" + file + "\"\r\nContent-Type: " + part.contentType;
        }
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    // The two dashes at the end mark the form's close; with no parts this line is the whole body.
    body += "--" + boundary + "--\r\n";
    return {body, "multipart/form-data; boundary=" + boundary};
}

QCoro::Task<std::optional<ApiResponse>> CallApi::postForm(const QString& route, const QList<FormPart>& parts) const
{
    auto [body, type] = encodeForm(parts);
    return send(route, std::move(body), kPostTimeout, std::move(type));
}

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
    // The caller gets a task that ends with nothing, the same result as a time-out, and no request
    // goes out.
    if (!encoded)
        return noAnswer();
    return send(route, std::move(encoded), timeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::postData(const nv::json::Json& body, const QString& route) const
{
    return post(body, route, kPostTimeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::postText(QByteArray body, const QString& route) const
{
    return send(route, std::move(body), kPostTimeout);
}

QCoro::Task<std::optional<ApiResponse>> CallApi::getData(const QString& route) const
{
    // No body at all is what makes sendRequest use GET; an empty byte array would still be posted.
    return send(route, std::nullopt, kGetTimeout);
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
