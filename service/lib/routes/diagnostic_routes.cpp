// Routes that only help to test the client: they answer what they were sent.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

namespace nv::service {

void registerDiagnosticRoutes(RouteTable& table)
{
    table.post("nv-echo", Access::Open, [](const RouteRequest& req) { return Reply{200, req.body}; });
    table.get("nv-echo", Access::Open, [](const RouteRequest&) { return Reply::action("success", "pong"); });
}

}  // namespace nv::service
