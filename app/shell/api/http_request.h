#pragma once

#include "shell/api/api_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

namespace nv {

// The one request path of both web clients. A client made for this request alone and
// dropped after the answer (no connection is reused), on the calling (UI) thread.
// - an HTTP answer of any status: the answer;
// - the time-out (passed through nv::scaledServiceWait here) passes first: nothing, the request is ended;
// - no HTTP answer (network, TLS, protocol failure): NetworkException. The request goes
//   out once: one whose connection ends before any answer is not sent again.
// A body goes out as "application/json; charset=utf-8", or as `contentType` when one is given.
// `authorization`, when not empty, is sent as the Authorization header (the web service's
// session; never to another host).
QCoro::Task<std::optional<ApiResponse>> sendRequest(QUrl url, std::optional<QByteArray> body,
                                                    std::chrono::milliseconds timeout, QByteArray authorization = {},
                                                    QByteArray contentType = {});

// A finished task holding nothing: the answer of a programming fault.
QCoro::Task<std::optional<ApiResponse>> noAnswer();

// The requests sent and not ended yet (answered, failed or timed out); the tests check that
// none outlives its test function.
int openRequests();

// Ends the requests on their way, with their network threads, for a program about to exit:
// one that is resumed after this ends with no answer. UI thread only, after the last event
// loop has ended.
void endOpenRequests();

}  // namespace nv
