#pragma once

#include "platform/json/json_writer.h"

#include <string>

namespace nv::service {

class RouteTable;
struct ServiceConfig;

// Every area of the service adds its routes here; a new area is a new file and one line
// in routes.cpp.
void registerRoutes(RouteTable& table);

void registerAuthRoutes(RouteTable& table);
void registerSmsRoutes(RouteTable& table);
void registerAdminRoutes(RouteTable& table);
void registerDiagnosticRoutes(RouteTable& table);

// The auth configuration in the clear, keys in the order the client reads them.
nv::json::Json authConfiguration(const ServiceConfig& config, const std::string& baseUrl);

// The header that carries the admin token.
inline constexpr const char* kAdminTokenHeader = "X-Admin-Token";

}  // namespace nv::service
