#pragma once

#include "shell/api/api_conventions.h"

#include <QCoroTask>
#include <QString>

namespace nv {

enum class SelectBusinessOutcome {
    Selected,  // the business is in AppData and the settings store
    Refused,   // the service answered another "response" (kept in `answer`); nothing changed
    Failed,    // no answer, a status other than 200 or an unreadable answer; nothing changed
};

struct SelectBusinessResult {
    SelectBusinessOutcome outcome = SelectBusinessOutcome::Failed;
    ActionAnswer answer;                 // what the service said, when it could be read
    std::optional<StatusAnswer> status;  // Failed by an answer of another status
    QString problem;                     // why it failed, for the log of a developer; never shown
};

// The body of "select-business": "auth", "client_id", "business_id", in this order.
nv::json::Json selectBusinessBody(const QString& businessId);

// Selects a business: posts "select-business" (the client's own time-out only) and, on
// "success" in any case, copies the business profile and tax settings of the answer into
// the settings store (one transaction) and then into AppData. A malformed answer or a failed
// write changes neither. Never throws; the caller's busy flags are its own.
QCoro::Task<SelectBusinessResult> selectBusiness(QString businessId);

}  // namespace nv
