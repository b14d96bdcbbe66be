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

// An action request of the account screens: "response" and "message" of a status-200
// answer; none for a lost connection, another status or an unreadable answer. `alsoRead`
// may read more of a success answer's body and throw to fail it.
QCoro::Task<std::optional<ActionAnswer>> postAction(nv::json::Json body, QString route,
                                                    std::function<void(const QByteArray&)> alsoRead = {});

// What every account screen does with that answer once its wait has ended: a lost
// connection opens the no-internet dialog whose "Retry" runs `retry`, a refusal the alert
// with the service's "response" and "message". True only for "success".
bool acceptAnswer(QWidget* screen, const std::optional<ActionAnswer>& answer, std::function<void()> retry);

}  // namespace nv
