#pragma once

#include "shell/api/list_answer.h"
#include "shell/api/period_request.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace nv {

// "auth", "user_id" and "business_id" of the signed-in business: how the lists' bodies begin.
json::Json businessRequest();

}  // namespace nv
