#pragma once

#include <QByteArray>

namespace nv {

// The HTTP answer as it came: status code and body bytes. The caller reads the body.
struct ApiResponse {
    int status = 0;
    QByteArray body;
};

}  // namespace nv
