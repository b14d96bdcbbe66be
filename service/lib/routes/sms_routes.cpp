// A stand-in SMS gateway: it accepts the GET the program sends and keeps it in the request log.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

namespace nv::service {

void registerSmsRoutes(RouteTable& table)
{
    table.get("nv-sms-gateway", Access::Open, [](const RouteRequest& req) {
        if (req.param("to").empty() || req.param("msg").empty())
            return Reply::json(nv::json::Json{{"status", "rejected"}, {"reason", "to and msg are needed"}}, 400);
        return Reply::json(nv::json::Json{{"status", "queued"}, {"to", req.param("to")}});
    });
}

}  // namespace nv::service
