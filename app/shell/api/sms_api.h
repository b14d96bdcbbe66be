#pragma once

#include "shell/api/api_response.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace nv {

// The SMS-gateway client: a GET of a complete address with the JSON headers, 10 s at most.
// The address is read as a URI, so spaces and other characters that may not stand in a
// query travel percent-encoded. Answers as CallApi does.
class SmsApi {
public:
    static constexpr std::chrono::milliseconds kTimeout{10000};

    QCoro::Task<std::optional<ApiResponse>> getData(const QString& address) const;
};

}  // namespace nv
