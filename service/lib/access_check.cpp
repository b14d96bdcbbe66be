/*
 * Decides whose request this is and refuses it when its records name something the caller may not
 * use. checkAccount() first tests the "auth" of each record, then binds the account keys either to
 * the signed-in session or, without sessions, to the access string, and at last requires all
 * records to agree on account and business. Refusals are thrown, so a returned Caller has passed
 * these steps. The bindings and the set of opened accounts live for one call and spare repeated
 * database lookups in a large batch.
 */
#include "service/lib/access_check.h"

#include "service/lib/digest.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <map>
#include <set>

namespace nv::service {

namespace {

using Names = AccountKey::Names;

// Null for a key that is not an account key. The pointer leads into the static table of
// accountKeys(), so it stays valid after the call.
const AccountKey* accountKeyOf(std::string_view key)
{
    const auto& keys = accountKeys();
    const auto it = std::find_if(keys.begin(), keys.end(), [key](const AccountKey& k) { return k.key == key; });
    return it == keys.end() ? nullptr : &*it;
}

// The access strings found to open an account, for the records of one batch.
using Opened = std::set<std::pair<std::string, std::string>>;

// Reads one record and tests its access string. A wrong shape is a BadRequest; a missing, non-text
// or wrong "auth" is Unauthorized. The record's other account keys are left to the bindings, which
// must run afterwards.
Caller callerOf(
    const nv::json::Json& object, const std::string& where, StateDb& db, const std::string& serviceAccess,
    Opened& opened)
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
        if (!accountKeyOf(it.key()))
            continue;
        // Tested for each account key, not just the one that names the caller: the bindings pass
        // over values that are not text, so such a value has to be stopped here.
        if (!it->is_string())
            throw BadRequest(where + ": \"" + it.key() + "\" must be a text, not " + kindOf(*it));
        // The first account key in the object's iteration order names the caller. The test is on
        // the key and not the account, so a first key with an empty text still counts and a later
        // key does not replace it.
        if (caller.idKey.empty()) {
            caller.idKey = it.key();
            caller.account = it->get<std::string>();
        }
    }
    if (const auto business = object.find("business_id"); business != object.end()) {
        if (!business->is_string())
            throw BadRequest(where + ": \"business_id\" must be a text, not " + kindOf(*business));
        caller.businessId = business->get<std::string>();
    }
    const std::string& access = auth->get_ref<const std::string&>();
    // Only pairs that matched are kept, so 500 records with the same account and access string ask
    // the database once, while a different string for that account is tested anew.
    if (opened.count({caller.account, access}))
        return caller;
    if (!db.accessMatches(caller.account, access, serviceAccess))
        throw Unauthorized(
            where + ": \"auth\" is not the access string of "
            + (caller.account.empty() ? std::string("this service") : "account " + caller.account));
    opened.emplace(caller.account, access);
    return caller;
}

// What the account keys of each object name, against the session: one rule for every key, the
// answers kept for the records of one batch.
class SessionBinding {
public:
    SessionBinding(const Session& session, StateDb& db)
        : m_session(session),
          m_db(db)
    {}

    void check(const nv::json::Json& object, const std::string& where)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const AccountKey* key = accountKeyOf(it.key());
            if (!key || !it->is_string())
                continue;
            // One key that does not fit refuses the whole object, even when the others name the
            // right account.
            if (!allows(key->names, it->get_ref<const std::string&>()))
                throw Forbidden(where + ": \"" + it.key() + "\" is not " + whom(key->names));
        }
        const auto business = object.find("business_id");
        if (business == object.end() || !business->is_string())
            return;
        const std::string& id = business->get_ref<const std::string&>();
        // An empty id names no business and is not looked up.
        if (id.empty() || m_businesses.contains(id))
            return;
        // Only an id stored under another account is refused; one without a row has no owner to
        // compare and passes.
        const auto owner = m_db.scalar("SELECT client_id FROM businesses WHERE business_id = ?", {id});
        if (owner && storedText(*owner) != m_session.account)
            throw Forbidden(where + ": \"business_id\" is not a business of the signed-in account");
        m_businesses.insert(id);
    }

private:
    bool allows(Names names, const std::string& id)
    {
        switch (names) {
        case Names::Account:
            return id == m_session.account;
        case Names::AccountOrSignedInUser:
            return id == m_session.account || id == m_session.user;
        case Names::SignedInUser:
            return id == m_session.user;
        case Names::UserOfAccount: {
            // The account's own id also passes as a user. Other ids need a stored user whose
            // parent is this account. Only accepted ids are remembered, since a refusal ends the
            // check with an exception.
            if (id == m_session.account || m_users.contains(id))
                return true;
            const auto user = m_db.users().find(id);
            if (!user || user->parent != m_session.account)
                return false;
            m_users.insert(id);
            return true;
        }
        }
        return false;
    }

    static std::string whom(Names names)
    {
        switch (names) {
        case Names::Account:
            return "the signed-in account";
        case Names::AccountOrSignedInUser:
            return "the signed-in account or user";
        case Names::SignedInUser:
            return "the signed-in user";
        case Names::UserOfAccount:
            return "a user of the signed-in account";
        }
        return {};
    }

    // Held by reference, so the session and the database must outlive the binding.
    const Session& m_session;
    StateDb& m_db;
    std::set<std::string> m_businesses;  // checked already
    // Ids already found to be users of the session's account.
    std::set<std::string> m_users;
};

// Without sessions: "auth" must open every account the keys name, a user standing for its own.
class AccessBinding {
public:
    AccessBinding(StateDb& db, const std::string& serviceAccess)
        : m_db(db),
          m_serviceAccess(serviceAccess)
    {}

    void check(const nv::json::Json& object, const std::string& where)
    {
        // Relies on callerOf() having shown that "auth" is present and a text; at() and get_ref()
        // would throw the JSON library's own errors otherwise.
        const std::string& auth = object.at("auth").get_ref<const std::string&>();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const AccountKey* key = accountKeyOf(it.key());
            if (!key || !it->is_string())
                continue;
            std::string account = it->get<std::string>();
            // These keys may hold a user's id, which has no place in the comparison by account: a
            // "user_id" of "7" whose parent is "3" is tested as account "3". An id that is not a
            // stored user is tested as it stands.
            if (key->names != Names::Account)
                if (const auto user = m_db.users().find(account))
                    account = user->parent;
            // The access string is compared too, so an account opened by one record is tested
            // again when a later record brings another string.
            if (const auto known = m_checked.find(account); known != m_checked.end() && known->second == auth)
                continue;
            if (!m_db.accessMatches(account, auth, m_serviceAccess))
                throw Unauthorized(
                    where + ": \"auth\" is not the access string of account " + account + " (\"" + it.key() + "\")");
            m_checked[account] = auth;
        }
    }

private:
    StateDb& m_db;
    const std::string& m_serviceAccess;
    // For each account, the access string that last opened it.
    std::map<std::string, std::string> m_checked;
};

}  // namespace

// The one table behind callerOf() and both bindings: a key added here is type checked, may name
// the caller and is bound by its rule. A key left out is ignored by all three.
const std::vector<AccountKey>& accountKeys()
{
    static const std::vector<AccountKey> keys{
        {"client_id", Names::AccountOrSignedInUser},
        {"user_id", Names::UserOfAccount},
        {"parent_id", Names::Account},
        {"parent", Names::Account},
        {"collected_user_id", Names::SignedInUser},
        {"paid_user_id", Names::SignedInUser},
    };
    return keys;
}

// A missing token and a token without a session are both Unauthorized, with different messages for
// the person signing in.
Session requireSession(const std::string& authorization, StateDb& db)
{
    const std::string token = bearerToken(authorization);
    if (token.empty())
        throw Unauthorized("A session token is needed (\"Authorization: Bearer ...\"); please sign in");
    auto session = db.sessions().find(token);
    if (!session)
        throw Unauthorized("The session has ended; please sign in again");
    return *session;
}

Session requireSession(const RouteRequest& request)
{
    return requireSession(request.header("Authorization"), request.db);
}

// For a single object outside checkAccount(). The binding lasts for this call, so no answers carry
// over to the next one.
void bindToSession(const nv::json::Json& object, const Session& session, StateDb& db, const std::string& where)
{
    SessionBinding(session, db).check(object, where);
}

Caller checkAccount(const RouteRequest& request, const std::string& serviceAccess, bool sessionsRequired)
{
    const auto& body = request.parsedBody();
    if (!body.is_object() && !body.is_array())
        throw BadRequest("the body must be a JSON object or an array of records, not " + kindOf(body));
    // The later steps read callers[0], so at least one record is needed.
    if (body.is_array() && body.empty())
        throw BadRequest("the body holds no records");

    // A single object is handled as a batch of one, so both shapes take the same path; error texts
    // count records from 1.
    const size_t count = body.is_object() ? 1 : body.size();
    const auto objectAt = [&](size_t i) -> const nv::json::Json& { return body.is_object() ? body : body[i]; };
    const auto whereOf = [&](size_t i) {
        return body.is_object() ? std::string("body") : "record " + std::to_string(i + 1);
    };

    std::vector<Caller> callers;
    callers.reserve(count);
    Opened opened;
    // The access strings of all records are tested before any binding starts, so a bad "auth" in
    // the last record is reported ahead of a foreign account in the first. This holds with
    // sessions as well, where "auth" is still needed.
    for (size_t i = 0; i < count; ++i)
        callers.push_back(callerOf(objectAt(i), whereOf(i), request.db, serviceAccess, opened));

    // What a record names is bound before the records are compared: another account's is a 403.
    std::optional<Session> session;
    if (sessionsRequired) {
        session = requireSession(request);
        SessionBinding binding(*session, request.db);
        for (size_t i = 0; i < count; ++i) {
            // Empty when the record has no account key or its first one is an empty text.
            if (callers[i].account.empty())
                throw Forbidden(whereOf(i) + " names no account");
            binding.check(objectAt(i), whereOf(i));
            // What the keys name is the session's account or one of its users: the records are
            // the account's, whoever the body names.
            callers[i].account = session->account;
        }
    } else {
        AccessBinding binding(request.db, serviceAccess);
        for (size_t i = 0; i < count; ++i)
            binding.check(objectAt(i), whereOf(i));
    }

    // With sessions the accounts are already equal here, so that comparison matters only without
    // them. The business is compared in both cases: a record without "business_id" does not go
    // with one that names "B1".
    for (size_t i = 1; i < count; ++i) {
        if (callers[i].account != callers[0].account)
            throw BadRequest(whereOf(i) + " is for another account than record 1");
        if (callers[i].businessId != callers[0].businessId)
            throw BadRequest(whereOf(i) + " is for another business than record 1");
    }
    // The first record stands for the batch now that the others agree with it. Its session stays
    // empty when sessions are not required.
    Caller caller = std::move(callers[0]);
    caller.session = std::move(session);
    return caller;
}

// Returns only when the header matches the token; a mismatch is Forbidden, not Unauthorized.
void checkAdmin(const std::string& header, const std::string& adminToken)
{
    if (!sameSecret(header, adminToken))
        throw Forbidden("A valid admin token is needed");
}

void checkAdmin(const RouteRequest& request, const std::string& adminToken)
{
    checkAdmin(request.header(kAdminTokenHeader), adminToken);
}

}  // namespace nv::service
