#include "service/lib/access_check.h"

#include "service/lib/digest.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <array>
#include <set>

namespace nv::service {

namespace {

constexpr std::array<std::string_view, 4> kAccountKeys{"client_id", "user_id", "parent_id", "parent"};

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

// What one object names, against the session: its account, its business and its user.
class SessionScope {
public:
    SessionScope(const Session& session, StateDb& db) : m_session(session), m_db(db) {}

    void check(const nv::json::Json& object, const Caller& caller, const std::string& where)
    {
        if (caller.account.empty())
            throw Forbidden(where + " names no account");
        // A user's own forms name the user as "client_id"; the route files it under the account.
        if (caller.account != m_session.account && caller.account != m_session.user)
            throw Forbidden(where + ": \"" + caller.idKey + "\" is not the signed-in account");
        if (caller.businessId && !caller.businessId->empty() && !m_businesses.contains(*caller.businessId)) {
            const auto owner = m_db.scalar("SELECT client_id FROM businesses WHERE business_id = ?", {*caller.businessId});
            if (owner && storedText(*owner) != m_session.account)
                throw Forbidden(where + ": \"business_id\" is not a business of the signed-in account");
            m_businesses.insert(*caller.businessId);
        }
        if (caller.idKey == "user_id")
            return;
        const auto user = object.find("user_id");
        if (user == object.end() || !user->is_string() || m_users.contains(user->get<std::string>()))
            return;
        const auto known = m_db.users().find(user->get<std::string>());
        if (!known || known->parent != m_session.account)
            throw Forbidden(where + ": \"user_id\" is not a user of the signed-in account");
        m_users.insert(known->mobile);
    }

private:
    const Session& m_session;
    StateDb& m_db;
    std::set<std::string> m_businesses;   // checked already
    std::set<std::string> m_users;
};

}  // namespace

Session requireSession(const RouteRequest& request)
{
    const std::string token = bearerToken(request.header("Authorization"));
    if (token.empty())
        throw Unauthorized("A session token is needed (\"Authorization: Bearer ...\"); please sign in");
    auto session = request.db.sessions().find(token);
    if (!session)
        throw Unauthorized("The session has ended; please sign in again");
    return *session;
}

Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess, bool sessionsRequired)
{
    const auto& body = request.parsedBody();
    if (!body.is_object() && !body.is_array())
        throw BadRequest("the body must be a JSON object or an array of records, not " + kindOf(body));
    if (body.is_array() && body.empty())
        throw BadRequest("the body holds no records");

    const std::string first = body.is_object() ? "body" : "record 1";
    Caller caller = callerOf(body.is_object() ? body : body[0], first, request.db, serviceAccess);
    std::vector<Caller> others;
    for (size_t i = 1; body.is_array() && i < body.size(); ++i) {
        const std::string where = "record " + std::to_string(i + 1);
        Caller other = callerOf(body[i], where, request.db, serviceAccess);
        if (other.account != caller.account)
            throw BadRequest(where + " is for another account than record 1");
        if (other.businessId != caller.businessId)
            throw BadRequest(where + " is for another business than record 1");
        others.push_back(std::move(other));
    }
    if (!sessionsRequired)
        return caller;

    caller.session = requireSession(request);
    SessionScope scope(*caller.session, request.db);
    scope.check(body.is_object() ? body : body[0], caller, first);
    for (size_t i = 1; body.is_array() && i < body.size(); ++i)
        scope.check(body[i], others[i - 1], "record " + std::to_string(i + 1));
    return caller;
}

void checkAdmin(const RouteRequest& request, const std::string& adminToken)
{
    if (!sameSecret(request.header(kAdminTokenHeader), adminToken))
        throw Forbidden("A valid admin token is needed");
}

}  // namespace nv::service
