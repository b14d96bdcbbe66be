#pragma once

#include "platform/json/json_writer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace nv::service {

class Service;
class StateDb;

// What a handler sees of one request.
struct RouteRequest {
    std::string method;   // "GET" or "POST"
    std::string route;    // the path without its leading "/", e.g. "nv-get-user-auth/com.norvado.app"
    std::multimap<std::string, std::string> params;   // the decoded query
    std::multimap<std::string, std::string> headers;
    std::string body;                                  // the raw bytes
    std::optional<nv::json::Json> json;                // the body parsed, when it is JSON
    StateDb& db;
    Service& service;

    std::string param(const std::string& name) const;
    std::string header(const std::string& name) const;   // name compared without case
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";

    static Reply json(const nv::json::Json& value, int status = 200);
    // {"response": ..., "message": ...}, the answer of an action route.
    static Reply action(const std::string& response, const std::string& message, int status = 200);
};

using Handler = std::function<Reply(const RouteRequest&)>;

// Routes by method and exact path. Each area of the service adds its own in one file
// (routes/<area>_routes.cpp) through a register function listed in routes/routes.cpp.
class RouteTable {
public:
    void get(const std::string& route, Handler handler);
    void post(const std::string& route, Handler handler);
    const Handler* find(const std::string& method, const std::string& route) const;

private:
    std::map<std::pair<std::string, std::string>, Handler> m_handlers;
};

}  // namespace nv::service
