#include "service/lib/access_check.h"

#include "service/lib/digest.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <array>

namespace nv::service {

namespace {

constexpr std::array<std::string_view, 3> kAccountKeys{"client_id", "user_id", "parent_id"};

Caller callerOf(const nv::json::Json& object, const std::string& where, StateDb& db, const std::string& serviceAccess)
{
    if (!object.is_object())
        throw BadRequest(where + " must be a JSON object, not " + kindOf(object));
    const auto auth = object.find("auth");
    if (auth == object.end())
        throw Unauthorized(where + " has no \"auth\"");
    if (!auth->is_string())
        throw Unauthorized(where + ": \"auth\" must be a text, not " + kindOf(*auth));

    Caller caller;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(kAccountKeys.begin(), kAccountKeys.end(), it.key()) == kAccountKeys.end())
            continue;
        if (!it->is_string())
            throw BadRequest(where + ": \"" + it.key() + "\" must be a text, not " + kindOf(*it));
        caller.idKey = it.key();
        caller.account = it->get<std::string>();
        break;
    }
    if (const auto business = object.find("business_id"); business != object.end()) {
        if (!business->is_string())
            throw BadRequest(where + ": \"business_id\" must be a text, not " + kindOf(*business));
        caller.businessId = business->get<std::string>();
    }
    if (!db.accessMatches(caller.account, auth->get_ref<const std::string&>(), serviceAccess))
        throw Unauthorized(where + ": \"auth\" is not the access string of "
                           + (caller.account.empty() ? std::string("this service") : "account " + caller.account));
    return caller;
}

}  // namespace

Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess)
{
    const auto& body = request.parsedBody();
    if (body.is_object())
        return callerOf(body, "body", request.db, serviceAccess);
    if (!body.is_array())
        throw BadRequest("the body must be a JSON object or an array of records, not " + kindOf(body));
    if (body.empty())
        throw BadRequest("the body holds no records");
    const Caller caller = callerOf(body[0], "record 1", request.db, serviceAccess);
    for (size_t i = 1; i < body.size(); ++i) {
        const std::string where = "record " + std::to_string(i + 1);
        const Caller other = callerOf(body[i], where, request.db, serviceAccess);
        if (other.account != caller.account)
            throw BadRequest(where + " is for another account than record 1");
        if (other.businessId != caller.businessId)
            throw BadRequest(where + " is for another business than record 1");
    }
    return caller;
}

void checkAdmin(const RouteRequest& request, const std::string& adminToken)
{
    if (!sameSecret(request.header(kAdminTokenHeader), adminToken))
        throw Forbidden("A valid admin token is needed");
}

}  // namespace nv::service
