#pragma once

#include "service/lib/route.h"

#include <string>

namespace nv::service {

// The checks the dispatcher makes before a handler runs, by the route's Access.
//
// Account: the body is a JSON object, or an array of records. Each object must carry "auth",
// a text equal to the access string of the account it names: the first of "client_id",
// "user_id" and "parent_id" in the object's key order (an object naming none is checked
// against the service's own access string). A missing or wrong "auth" throws Unauthorized
// (401). In an array every record is checked so, and every record must name the account and
// the "business_id" of the first one: a record for another account or business is a
// malformed batch and throws BadRequest (400) naming the record, as do an empty array and ids
// that are not texts.
Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess);

// Admin: the X-Admin-Token header equals the admin token; otherwise throws Forbidden (403).
void checkAdmin(const RouteRequest& request, const std::string& adminToken);

}  // namespace nv::service
