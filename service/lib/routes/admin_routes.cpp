// Admin routes of the running program: fault injection and a look at the request log.
// Each needs the admin token of service.conf in the X-Admin-Token header.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include <openssl/crypto.h>

namespace nv::service {

namespace {

bool authorised(const RouteRequest& req)
{
    const std::string given = req.header(kAdminTokenHeader);
    const std::string token = req.service.config().adminToken;
    return !token.empty() && given.size() == token.size()
        && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

Reply refused()
{
    return Reply::action("forbidden", "A valid admin token is needed", 403);
}

// {"route": text, "delay_ms": n, "drop": bool, "status": n, "body": text, "times": n}
Reply setFault(const RouteRequest& req)
{
    const auto& body = req.json;
    if (!body || !body->is_object() || !body->contains("route") || !(*body)["route"].is_string())
        return Reply::action("failed", "The body needs a \"route\" text", 400);
    Fault fault;
    try {
        fault.delay = std::chrono::milliseconds(body->value("delay_ms", 0));
        fault.drop = body->value("drop", false);
        if (body->contains("status"))
            fault.status = body->at("status").get<int>();
        if (body->contains("body"))
            fault.body = body->at("body").get<std::string>();
        fault.times = body->value("times", -1);
    } catch (const nv::json::Json::exception&) {
        return Reply::action("failed", "delay_ms, status and times are numbers, drop a flag, body a text", 400);
    }
    req.service.faults().set((*body)["route"].get<std::string>(), fault);
    return Reply::action("success", "Fault set");
}

nv::json::Json logEntries(const RouteRequest& req)
{
    nv::json::Json list = nv::json::Json::array();
    for (const auto& entry : req.service.log().entries()) {
        nv::json::Json headers = nv::json::Json::object();
        for (const auto& [name, value] : entry.headers)
            headers[name] = value;
        list.push_back({{"method", entry.method},
                        {"route", entry.route},
                        {"target", entry.target},
                        {"headers", headers},
                        {"body", entry.body}});
    }
    return list;
}

}  // namespace

void registerAdminRoutes(RouteTable& table)
{
    table.post("nv-admin/fault", [](const RouteRequest& req) { return authorised(req) ? setFault(req) : refused(); });
    table.post("nv-admin/clear-faults", [](const RouteRequest& req) {
        if (!authorised(req))
            return refused();
        req.service.clearFaults();
        return Reply::action("success", "Faults cleared");
    });
    table.get("nv-admin/requests", [](const RouteRequest& req) {
        return authorised(req) ? Reply::json(logEntries(req)) : refused();
    });
}

}  // namespace nv::service
