#pragma once

#include "shell/api/api_conventions.h"

#include "platform/json/json_writer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

// How one post to an action route ended, as the shared conventions tell them apart.
struct ActionResult {
    enum class Outcome {
        Success,       // status 200 and "response" "success" in any case
        Refused,       // status 200 and another "response" (in `answer`)
        OtherStatus,   // an answer of another status (in `statusAnswer`): the service is there
        NoConnection,  // no answer, the client's time-out, a lost network
        Fault,         // the caller's own time-out, an unreadable answer
    };
    Outcome outcome = Outcome::Fault;
    ActionAnswer answer;
    StatusAnswer statusAnswer;
    int status = 0;   // the HTTP status of the answer; 0 when none came
    QByteArray body;  // the answer's body when the status was 200
    QString problem;  // why it failed, for a developer

    bool succeeded() const { return outcome == Outcome::Success; }
    // The service said no: a "response" other than "success", or another status.
    bool refused() const { return outcome == Outcome::Refused || outcome == Outcome::OtherStatus; }
    // No answer that can be taken as one: no connection, a time-out, an unreadable answer.
    bool failed() const { return outcome == Outcome::NoConnection || outcome == Outcome::Fault; }
    // Status 200 and an answer that does not read (`problem` says why).
    bool unreadable() const { return outcome == Outcome::Fault && status == 200; }
    // What a refusal says, for an alert: "response" and "message", or for another status the
    // status dialog's title and text.
    QString refusalTitle() const { return outcome == Outcome::OtherStatus ? statusAnswer.title() : answer.response; }
    QString refusalText() const { return outcome == Outcome::OtherStatus ? statusAnswer.text() : answer.message; }
};

// Posts the body to an action route (within `bound` besides the client's own time-out, when
// given) and sorts the answer. Never throws.
QCoro::Task<ActionResult> postAction(nv::json::Json body, QString route,
                                     std::optional<std::chrono::milliseconds> bound = std::nullopt);
// The same, with a body already in JSON text (an object or a list of objects).
QCoro::Task<ActionResult> postAction(QByteArray body, QString route,
                                     std::optional<std::chrono::milliseconds> bound = std::nullopt);

}  // namespace nv
