/*
 * Gives handlers checked access to a request's body, builds their replies, and holds the table
 * that maps method and path to a handler. Registering a POST route merges in its entry from the
 * route guard table, and a contradiction between the two throws std::logic_error at registration,
 * not on a request. checkGuards covers the opposite direction, so it belongs after the last
 * registration. Lookup tries exact routes first, then prefixes for GET.
 */
#include "service/lib/route.h"

#include "service/lib/route_guards.h"
#include "service/lib/service_error.h"
#include "service/lib/text.h"
#include "service/lib/user_store.h"

#include <stdexcept>

namespace nv::service {

std::string RouteRequest::param(const std::string& name) const
{
    const auto it = params.find(name);
    // A missing parameter and an empty one look the same to the caller.
    return it == params.end() ? std::string() : it->second;
}

std::string RouteRequest::header(const std::string& name) const
{
    // The map orders names with case, so its own find would miss "content-type" for
    // "Content-Type"; hence the scan.
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name))
            return value;
    }
    return {};
}

const nv::json::Json& RouteRequest::parsedBody() const
{
    // Tested before the empty body, because a multipart form leaves `body` empty and can still
    // have its fields in `json`.
    if (json)
        return *json;
    if (body.empty())
        throw BadRequest("the body is empty; a JSON body is needed");
    throw BadRequest("the body is not JSON");
}

BodyFields RouteRequest::fields() const
{
    return BodyFields(parsedBody(), "body");
}

std::vector<BodyFields> RouteRequest::records() const
{
    const auto& list = parsedBody();
    if (!list.is_array())
        throw BadRequest("the body must be a JSON array of records, not " + kindOf(list));
    std::vector<BodyFields> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i], "record " + std::to_string(i + 1));
    return out;
}

Reply Reply::json(const nv::json::Json& value, int status)
{
    Reply reply{status, nv::json::dump(value)};
    // Copied out of the body so that keeps() can judge the reply without parsing it again. A value
    // without a text "response", such as an array, leaves it empty, and keeps() then gives false.
    if (const auto at = value.find("response"); at != value.end() && at->is_string())
        reply.response = at->get<std::string>();
    return reply;
}

bool keeps(const Reply& reply)
{
    return reply.status == 200 && reply.response == "success";
}

Reply Reply::action(const std::string& response, const std::string& message, int status)
{
    nv::json::Json body;
    body["response"] = response;
    body["message"] = message;
    return json(body, status);
}

namespace {

void declare(RouteEntry& entry, const std::string& method, const std::string& route, Access access, Handler handler)
{
    entry.access = access;
    entry.handler = std::move(handler);
    // Other methods keep the RouteEntry defaults: any user, no rights, kFormBody.
    if (method != "POST")
        return;
    const RouteGuard& guard = guardOf(route);
    for (const std::string_view right : guard.rights)
        if (rightIndex(right) == kRightCount)
            throw std::logic_error(route + " names no right: " + std::string(right));
    // A guard marked checkedByRoute is exempt: there the route makes the check itself.
    if ((!guard.rights.empty() || guard.role != Role::AnyUser) && access != Access::Account && !guard.checkedByRoute)
        throw std::logic_error(route + ": only an Account route has a signed-in user whose role and rights count");
    entry.role = guard.role;
    entry.rights = guard.rights;
    entry.maxBody = guard.maxBody;
}

}  // namespace

void RouteTable::get(const std::string& route, Access access, Handler handler)
{
    declare(m_routes[{"GET", route}], "GET", route, access, std::move(handler));
}

void RouteTable::post(const std::string& route, Access access, Handler handler)
{
    declare(m_routes[{"POST", route}], "POST", route, access, std::move(handler));
}

void RouteTable::checkGuards() const
{
    for (const RouteGuard& guard : routeGuards()) {
        const auto it = m_routes.find({"POST", std::string(guard.route)});
        // An entry without a handler comes from hideInLog, which creates one when the route is not
        // registered yet; it does not count as a route here or in list().
        if (it == m_routes.end() || !it->second.handler)
            throw std::logic_error(
                "the route guard table names a route that is not there: " + std::string(guard.route));
    }
}

void RouteTable::hideInLog(const std::string& route, std::vector<std::string> keys)
{
    // Replaces keys set earlier. It may run before or after post, since declare leaves hiddenInLog
    // alone.
    m_routes[{"POST", route}].hiddenInLog = std::move(keys);
}

void RouteTable::getPrefix(const std::string& prefix, Access access, Handler handler)
{
    RouteEntry entry;
    entry.access = access;
    entry.handler = std::move(handler);
    // Growing the vector can move its entries, so pointers that find() gave to prefix entries do
    // not survive this call.
    m_getPrefixes.emplace_back(prefix, std::move(entry));
}

const RouteEntry* RouteTable::find(const std::string& method, const std::string& route) const
{
    const auto it = m_routes.find({method, route});
    if (it != m_routes.end())
        return &it->second;
    // Prefixes are tried in the order they were added and the first match wins, so a longer prefix
    // must be added before a shorter one that covers it. The path must go beyond the prefix:
    // "files/" matches "files/a" but not "files/" itself.
    if (method == "GET")
        for (const auto& [prefix, entry] : m_getPrefixes)
            if (route.size() > prefix.size() && route.starts_with(prefix))
                return &entry;
    return nullptr;
}

std::vector<RouteInfo> RouteTable::list() const
{
    std::vector<RouteInfo> out;
    for (const auto& [key, entry] : m_routes)
        if (entry.handler)
            out.push_back({key.first, key.second, entry.access, false, entry.role, entry.rights, entry.maxBody});
    for (const auto& [prefix, entry] : m_getPrefixes)
        out.push_back({"GET", prefix, entry.access, true, entry.role, entry.rights, entry.maxBody});
    return out;
}

}  // namespace nv::service
