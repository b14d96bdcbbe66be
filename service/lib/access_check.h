#pragma once

#include "service/lib/route.h"

#include <string>

namespace nv::service {

// The checks the dispatcher makes before a handler runs, by the route's Access.
//
// Account: the body is a JSON object, or an array of records. Each object must carry "auth",
// a text equal to the access string of the account it names: the first of "client_id",
// "user_id", "parent_id" and "parent" in the object's key order (an object naming none is
// checked against the service's own access string). A missing or wrong "auth" throws
// Unauthorized (401). In an array every record is checked so, and every record must name the
// account and the "business_id" of the first one: a record for another account or business is
// a malformed batch and throws BadRequest (400) naming the record, as do an empty array and
// ids that are not texts.
//
// While the service requires sessions, the request must also carry the session token of a
// signed-in, active user as "Authorization: Bearer ..." (else Unauthorized), and what the body
// names must belong to that session (else Forbidden, 403): the account, the "business_id"
// (one of the account's, or one no account has yet) and a "user_id" beside the account's id
// (a user of the account).
Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess, bool sessionsRequired);

// The session of the request's bearer token; throws Unauthorized when there is none.
Session requireSession(const RouteRequest& request);

// Admin: the X-Admin-Token header equals the admin token; otherwise throws Forbidden (403).
void checkAdmin(const RouteRequest& request, const std::string& adminToken);

}  // namespace nv::service
