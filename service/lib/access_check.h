#pragma once

#include "service/lib/route.h"

#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

class StateDb;

// The keys by which a body names an account or one of its users, and whom each may name.
// Every route that picks an account, a user or their records by a key reads one of these;
// a route that needs another such key adds it here, and the check below binds it too.
struct AccountKey {
    enum class Names {
        Account,                // the account itself
        AccountOrSignedInUser,  // the account, or the signed-in user (a user's own forms)
        UserOfAccount,          // the account or any user of it (the biller of a sale)
        SignedInUser,           // the signed-in user (who collected or paid)
    };
    std::string_view key;
    Names names;
};
const std::vector<AccountKey>& accountKeys();

// The checks the dispatcher makes before a handler runs, by the route's Access.
//
// Account: the body is a JSON object, or an array of records (a multipart form counts as the
// object of its fields). Each object must carry "auth", a text equal to the access string of
// the account it names: the first of accountKeys() in the object's key order (an object
// naming none is checked against the service's own access string). A missing or wrong "auth"
// throws Unauthorized (401).
//
// Every key of accountKeys() that an object holds is bound by one rule, whatever the route
// reads: a key that is not a text is a BadRequest (400); while the service requires sessions,
// each must name whom its entry allows of the session's account, and "business_id" must be
// one of that account's businesses or one no account has yet, else Forbidden (403); without
// sessions, "auth" must also be the access string of every account a key names (a user
// stands for its account), else Unauthorized.
//
// While the service requires sessions, the request must carry the session token of a
// signed-in, active user as "Authorization: Bearer ..." (else Unauthorized), and the caller's
// account is the session's, also when a key names one of its users.
//
// In an array every record is checked so, and every record must name the account and the
// "business_id" of the first one: a record for another account or business is a malformed
// batch and throws BadRequest (400) naming the record, as do an empty array and ids that are
// not texts.
Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess, bool sessionsRequired);

// The rule above for one object under a session, for the open routes that name an account
// only in some of their requests (a further user's registration).
void bindToSession(const nv::json::Json& object, const Session& session, StateDb& db, const std::string& where);

// The session of the request's bearer token; throws Unauthorized when there is none. Also from
// the "Authorization" header alone, before the body is read.
Session requireSession(const RouteRequest& request);
Session requireSession(const std::string& authorization, StateDb& db);

// Admin: the X-Admin-Token header equals the admin token; otherwise throws Forbidden (403).
void checkAdmin(const RouteRequest& request, const std::string& adminToken);
void checkAdmin(const std::string& header, const std::string& adminToken);

}  // namespace nv::service
