// Admin routes of the running program: fault injection, test data and a look at the request
// log. Each needs the admin token of service.conf in the X-Admin-Token header.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/digest.h"
#include "service/lib/text.h"

#include <climits>

namespace nv::service {

namespace {

constexpr std::int64_t kMaxDelayMs = 10 * 60 * 1000;

// {"route": text, "delay_ms": n, "drop": bool, "status": n, "body": text, "times": n,
//  "after_handling": bool}
// Values the service cannot honour are refused, so a test never runs on a fault it did not get.
Reply setFault(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    body.allowOnly({"route", "delay_ms", "drop", "status", "body", "times", "after_handling"});
    const std::string route = body.text("route");
    if (route.empty())
        body.fail("route", "must name a route");
    if (route.starts_with("/"))
        body.fail("route", "is the path without its leading \"/\"");
    if (route.starts_with("nv-admin/"))
        body.fail("route", "names an admin route, which takes no faults");

    Fault fault;
    if (const auto delay = body.optionalInteger("delay_ms")) {
        if (*delay < 0 || *delay > kMaxDelayMs)
            body.fail("delay_ms", "must be from 0 to " + std::to_string(kMaxDelayMs) + " (10 minutes)");
        fault.delay = std::chrono::milliseconds(*delay);
    }
    fault.drop = body.optionalFlag("drop").value_or(false);
    fault.afterHandling = body.optionalFlag("after_handling").value_or(false);
    if (const auto status = body.optionalInteger("status")) {
        if (*status < 100 || *status > 599)
            body.fail("status", "must be an HTTP status from 100 to 599");
        fault.status = static_cast<int>(*status);
    }
    fault.body = body.optionalText("body");
    if (const auto times = body.optionalInteger("times")) {
        if (*times < 1 || *times > INT_MAX)
            body.fail("times", "must be a count of 1 or more (leave it out for every request)");
        fault.times = static_cast<int>(*times);
    }
    if (fault.delay.count() == 0 && !fault.drop && !fault.status && !fault.body)
        throw BadRequest("body: the fault changes nothing; give delay_ms, drop, status or body");
    req.service.faults().set(route, fault);
    return Reply::action("success", "Fault set");
}

// {"client_id": text, "business_id": text, "kind": text, "id_keys": [text, ...], "records": [...]}
Reply seedRecords(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    body.allowOnly({"client_id", "business_id", "kind", "id_keys", "records"});
    std::vector<std::string> idKeys;
    for (const auto& key : body.array("id_keys")) {
        if (!key.is_string())
            body.fail("id_keys", "must hold texts only");
        idKeys.push_back(key.get<std::string>());
    }
    if (idKeys.empty())
        body.fail("id_keys", "must name at least one key");
    const size_t added = req.db.records().seed(
        body.text("client_id"),
        body.optionalText("business_id").value_or(""),
        body.text("kind"),
        idKeys,
        body.array("records"));
    return Reply::action("success", std::to_string(added) + " records added");
}

// The log as JSON whatever the requests held: a text that is not UTF-8 has its stray bytes
// written as "\xNN" (and its backslashes doubled); a body so written is marked
// "body_not_utf8" and given with the SHA-256 of the bytes kept.
nv::json::Json logEntries(const RouteRequest& req)
{
    nv::json::Json list = nv::json::Json::array();
    for (const auto& entry : req.service.log().entries()) {
        nv::json::Json headers = nv::json::Json::object();
        for (const auto& [name, value] : entry.headers)
            headers[escapedUtf8(name)] = escapedUtf8(value);
        bool bodyEscaped = false;
        std::string body = escapedUtf8(entry.body, &bodyEscaped);
        nv::json::Json item{
            {"method", escapedUtf8(entry.method)},
            {"route", escapedUtf8(entry.route)},
            {"target", escapedUtf8(entry.target)},
            {"headers", headers},
            {"body", std::move(body)},
            {"body_length", entry.bodyLength}};
        if (entry.bodyCut) {
            item["body_cut"] = true;
            item["body_sha256"] = entry.bodySha256;
        } else if (bodyEscaped) {
            item["body_sha256"] = sha256Hex(entry.body);
        }
        if (bodyEscaped)
            item["body_not_utf8"] = true;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

void registerAdminRoutes(RouteTable& table)
{
    table.post("nv-admin/fault", Access::Admin, setFault);
    table.post("nv-admin/clear-faults", Access::Admin, [](const RouteRequest& req) {
        req.service.clearFaults();
        return Reply::action("success", "Faults cleared");
    });
    table.post("nv-admin/seed-records", Access::Admin, seedRecords);
    table.get("nv-admin/requests", Access::Admin, [](const RouteRequest& req) { return Reply::json(logEntries(req)); });
}

}  // namespace nv::service
