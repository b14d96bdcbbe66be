#pragma once

#include "shell/api/api_conventions.h"

#include "platform/json/json_writer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nv {

// How an action request of the account screens ended: "response" and "message" of a
// status-200 answer, or none: a lost connection, an unreadable answer, or an answer of another
// status (`status`).
struct AccountAnswer {
    std::optional<ActionAnswer> answer;
    std::optional<StatusAnswer> status;

    explicit operator bool() const { return answer.has_value(); }
    const ActionAnswer* operator->() const { return &*answer; }
    const ActionAnswer& operator*() const { return *answer; }
};

// Posts an action request of the account screens. `alsoRead` may read more of a success
// answer's body and throw to fail it.
QCoro::Task<AccountAnswer>
postAction(nv::json::Json body, QString route, std::function<void(const QByteArray&)> alsoRead = {});

// What a screen shows where no answer to take came, with "Retry" running `retry`: the status
// dialog for an answer of another status, else the no-internet dialog.
void tellNoAnswer(QWidget* screen, const AccountAnswer& answer, std::function<void()> retry);

// What every account screen does with that answer once its wait has ended: no answer to take
// is told (tellNoAnswer), a refusal opens the alert with the service's "response" and
// "message". True only for "success".
bool acceptAnswer(QWidget* screen, const AccountAnswer& answer, std::function<void()> retry);

}  // namespace nv
