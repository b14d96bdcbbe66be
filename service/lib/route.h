#pragma once

#include "service/lib/body_fields.h"
#include "service/lib/sessions.h"

#include "platform/json/json_writer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nv::service {

class Service;
class StateDb;

// What a route needs before its handler runs; the dispatcher checks it once.
enum class Access {
    Open,     // anyone: the auth configuration, sign-in, the SMS stand-in
    Account,  // the body's "auth" is the access string of the account the body names
    Admin,    // the admin token header of service.conf
};

// Who called an Account route: the account its body (or its first record) names, and the
// business, when it names one.
struct Caller {
    std::string account;  // the client id; empty when the body names none
    std::string idKey;    // where it was found: "client_id", "user_id" or "parent_id"
    std::optional<std::string> businessId;
    std::optional<Session> session;  // the signed-in user, while the service requires sessions
};

// What a handler sees of one request.
struct RouteRequest {
    std::string method;  // "GET" or "POST"
    std::string route;   // the path without its leading "/", e.g. "nv-get-user-auth/com.norvado.app"
    std::multimap<std::string, std::string> params;  // the decoded query
    std::multimap<std::string, std::string> headers;
    std::string body;                    // the raw bytes
    std::optional<nv::json::Json> json;  // the body parsed, when it is JSON; a form's fields
    StateDb& db;
    Service& service;
    Caller caller;  // set for Account routes
    // The parts of a multipart/form-data body (which then leaves `body` empty), by name.
    struct FormPart {
        std::string fileName;
        std::string contentType;
        std::string content;
    };
    std::multimap<std::string, FormPart> form;

    std::string param(const std::string& name) const;
    std::string header(const std::string& name) const;  // name compared without case

    // The body as an object (throws BadRequest when it is not JSON or not an object).
    BodyFields fields() const;
    // The body as an array of records, each an object ("record 1", "record 2", ...).
    std::vector<BodyFields> records() const;
    // The parsed body, or BadRequest saying why there is none.
    const nv::json::Json& parsedBody() const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};  // besides the content headers
    std::string response{};                                      // the "response" of an action's answer

    static Reply json(const nv::json::Json& value, int status = 200);
    // {"response": ..., "message": ...}, the answer of an action route.
    static Reply action(const std::string& response, const std::string& message, int status = 200);
};

// A booking that answers anything but "success" keeps nothing of what it wrote (StateDb::book).
bool keeps(const Reply& reply);

using Handler = std::function<Reply(const RouteRequest&)>;

// The rights (keys of rightKeys()) of which the signed-in user needs one for an Account route;
// empty for a route that no right guards. The dispatcher checks them, against the user whose
// session token came with the request, before the handler runs.
using NeededRights = std::vector<std::string_view>;

// The role the signed-in user needs, as the program shows a route's action only to an Admin.
enum class Role {
    AnyUser,
    Admin,
};

// The bodies a route takes at most: a form (one record), or a batch the program uploads whole
// (a queue of offline sales, the lines of an invoice), which it sends within its 15 s.
inline constexpr size_t kFormBody = 1024u * 1024;
inline constexpr size_t kImageBody = 8u * 1024 * 1024;
inline constexpr size_t kBatchBody = 16u * 1024 * 1024;
// The records a batch holds at most: more than 16 MiB of the program's own sale lines make (some
// 19 000), few enough that each is booked in well under a second however small its records.
inline constexpr size_t kBatchRecords = 20000;

struct RouteEntry {
    Access access = Access::Open;
    Handler handler;
    // From the route guard table (route_guards.h).
    Role role = Role::AnyUser;
    NeededRights rights;
    size_t maxBody = kFormBody;
    // Body members the request log keeps as "***" besides those of every route (passwords);
    // such a route's body that is not JSON is kept as "***" whole.
    std::vector<std::string> hiddenInLog;
};

// One route of the table, as list() gives it.
struct RouteInfo {
    std::string method;
    std::string route;  // the exact path, or the prefix of a file store
    Access access = Access::Open;
    bool prefix = false;
    Role role = Role::AnyUser;
    NeededRights rights;
    size_t maxBody = kFormBody;
};

// Routes by method and exact path, each with the access it needs. Each area of the service
// adds its own in one file (routes/<area>_routes.cpp) through a register function listed in
// routes/routes.cpp; the role, the rights and the body size of each POST route come from the
// one route guard table (route_guards.cpp). Add routes before the service starts, or while no
// request is in flight.
class RouteTable {
public:
    void get(const std::string& route, Access access, Handler handler);
    void post(const std::string& route, Access access, Handler handler);
    // The request log keeps these members of the route's POST bodies as "***" too (the
    // secrets of every body always are); a body that is not JSON is kept as "***" whole.
    void hideInLog(const std::string& route, std::vector<std::string> keys);
    // GETs of every path that starts with `prefix` (a file store), where no exact route is.
    void getPrefix(const std::string& prefix, Access access, Handler handler);
    const RouteEntry* find(const std::string& method, const std::string& route) const;
    // Throws std::logic_error when the route guard table names a route that is not here.
    void checkGuards() const;
    // Every route, exact ones by method and path, then the prefixes.
    std::vector<RouteInfo> list() const;

private:
    std::map<std::pair<std::string, std::string>, RouteEntry> m_routes;
    std::vector<std::pair<std::string, RouteEntry>> m_getPrefixes;
};

}  // namespace nv::service
