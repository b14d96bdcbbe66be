#pragma once

#include "shell/api/api_response.h"
#include "shell/api/app_exception.h"

#include "platform/json/json_writer.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace simdjson::dom {
class object;
}

namespace nv {

// The start of every request body, keys in this order: "auth", the caller's id under
// `idKey` ("client_id", "user_id", ...), then "business_id" when the request concerns a
// business. The operation adds its own keys after these.
nv::json::Json requestBody(const QString& auth, const char* idKey, const QString& callerId,
                           const std::optional<QString>& businessId = std::nullopt);

// An answer with a status other than 200: the service is there and said no (4xx and the
// rest) or had a fault of its own (5xx). Never a lost connection.
struct StatusAnswer {
    int status = 0;
    // What the answer says: its "message" when it is an action answer, else the start of its
    // text (markup left out); empty when it says nothing.
    QString message;

    bool isFault() const { return status >= 500; }
    // "REFUSED BY THE SERVICE" or "THE SERVICE HAD A FAULT", in the language in force.
    QString title() const;
    // The status and what the answer says, in the language in force.
    QString text() const;
};
StatusAnswer statusAnswerOf(const ApiResponse& answer);

// An answer with a status other than 200, where a caller throws.
class StatusAnswerException : public AppException {
public:
    explicit StatusAnswerException(StatusAnswer answer)
        : AppException(answer.message, QStringLiteral("Status %1: ").arg(answer.status)),
          m_answer(std::move(answer))
    {}
    const StatusAnswer& answer() const { return m_answer; }

private:
    StatusAnswer m_answer;
};

// The body of an answer that counts: one with status 200. No answer throws
// NoInternetException ("No Internet Connection"), the caller's lost-connection path; another
// status throws StatusAnswerException.
QByteArray requireStatusOk(const std::optional<ApiResponse>& answer);

// What an action route answers: {"response": text, "message": text, ...}.
struct ActionAnswer {
    QString response;   // as sent (the title of the refusal dialog)
    QString message;

    // "response" lower-cased, the form that callers compare.
    QString normalized() const { return response.toLower(); }
    bool is(QStringView lowerCaseAnswer) const { return normalized() == lowerCaseAnswer; }
    bool isSuccess() const { return is(u"success"); }
};

// Throws AnswerFormatException when the body is not a JSON object, or "response" or
// "message" is missing or not a text.
ActionAnswer readActionAnswer(const QByteArray& body);

// The body as a JSON object, parsed by the calling thread's shared json::Reader: valid until
// that reader's next parse. Throws AnswerFormatException when it is not a JSON object.
simdjson::dom::object answerObject(const QByteArray& body);

}  // namespace nv
