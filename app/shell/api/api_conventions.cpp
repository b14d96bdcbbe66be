#include "shell/api/api_conventions.h"

#include "shell/api/app_exception.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

namespace nv {

nv::json::Json requestBody(const QString& auth, const char* idKey, const QString& callerId,
                           const std::optional<QString>& businessId)
{
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = auth.toStdString();
    body[idKey] = callerId.toStdString();
    if (businessId)
        body["business_id"] = businessId->toStdString();
    return body;
}

QByteArray requireStatusOk(const std::optional<ApiResponse>& answer)
{
    if (!answer || answer->status != 200)
        throw NoInternetException();
    return answer->body;
}

namespace {

QString textMember(simdjson::dom::object object, const char* key)
{
    std::string_view text;
    if (object[key].get_string().get(text) != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ActionAnswer readActionAnswer(const QByteArray& body)
{
    thread_local simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(body.constData(), static_cast<size_t>(body.size())).get_object().get(object) != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("the answer is not a JSON object"));
    return ActionAnswer{textMember(object, "response"), textMember(object, "message")};
}

simdjson::dom::object answerObject(const QByteArray& body)
{
    simdjson::dom::object object;
    if (json::Reader::shared().parse(std::string_view(body.constData(), size_t(body.size()))).get(object)
        != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("the answer is not a JSON object"));
    return object;
}

}  // namespace nv
