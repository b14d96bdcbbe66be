#pragma once

#include "service/lib/route.h"

#include <string_view>
#include <vector>

namespace nv::service {

class StateDb;

// What a POST route needs of the signed-in user beyond the account check, as the program shows
// its action: the role, and one of the rights; and the largest body it takes. A route not in the
// table is open to every user of the account and takes a form. The dispatcher checks the role
// and the rights of an Account route against the user of the session's token (never against a
// user the body names); the rows marked "by the route" are checked by their handlers.
struct RouteGuard {
    RouteGuard() = default;
    RouteGuard(
        std::string_view route, Role role, NeededRights rights = {}, size_t maxBody = kFormBody,
        bool checkedByRoute = false)
        : route(route),
          role(role),
          rights(std::move(rights)),
          maxBody(maxBody),
          checkedByRoute(checkedByRoute)
    {}

    std::string_view route;
    Role role = Role::AnyUser;
    NeededRights rights;
    size_t maxBody = kFormBody;
    bool checkedByRoute = false;  // the handler applies it (an open route, or a rule beyond it)
};

// The table, one row per guarded route.
const std::vector<RouteGuard>& routeGuards();
// The row of a route, or the default for one that has none.
const RouteGuard& guardOf(std::string_view route);

// While the service requires sessions: the signed-in user has the role (an owner too: he
// holds it like anyone else) and one of the rights (the owner holds every right, any other user
// those stored with him; the role Admin adds none). Else Forbidden (403) naming what is missing.
// Without sessions nothing is checked: the access string is all a request shows.
void checkGuard(Role role, const NeededRights& rights, const Caller& caller, StateDb& db);
// The role alone, for a session the handler found itself.
void checkRole(Role role, const Session& session);

}  // namespace nv::service
