#include "service/lib/route.h"

#include "service/lib/service_error.h"
#include "service/lib/text.h"
#include "service/lib/user_store.h"

#include <stdexcept>

namespace nv::service {

std::string RouteRequest::param(const std::string& name) const
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::string RouteRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name))
            return value;
    }
    return {};
}

const nv::json::Json& RouteRequest::parsedBody() const
{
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

void declare(RouteEntry& entry, const std::string& route, Access access, Handler handler, NeededRights rights)
{
    for (const std::string_view right : rights)
        if (rightIndex(right) == kRightCount)
            throw std::logic_error(route + " names no right: " + std::string(right));
    if (!rights.empty() && access != Access::Account)
        throw std::logic_error(route + ": only an Account route has a signed-in user whose rights count");
    entry.access = access;
    entry.handler = std::move(handler);
    entry.rights = std::move(rights);
}

}  // namespace

void RouteTable::get(const std::string& route, Access access, Handler handler, NeededRights rights)
{
    declare(m_routes[{"GET", route}], route, access, std::move(handler), std::move(rights));
}

void RouteTable::post(const std::string& route, Access access, Handler handler, NeededRights rights)
{
    declare(m_routes[{"POST", route}], route, access, std::move(handler), std::move(rights));
}

void RouteTable::hideInLog(const std::string& route, std::vector<std::string> keys)
{
    m_routes[{"POST", route}].hiddenInLog = std::move(keys);
}

void RouteTable::getPrefix(const std::string& prefix, Access access, Handler handler)
{
    RouteEntry entry;
    entry.access = access;
    entry.handler = std::move(handler);
    m_getPrefixes.emplace_back(prefix, std::move(entry));
}

const RouteEntry* RouteTable::find(const std::string& method, const std::string& route) const
{
    const auto it = m_routes.find({method, route});
    if (it != m_routes.end())
        return &it->second;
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
            out.push_back({key.first, key.second, entry.access, false, entry.rights});
    for (const auto& [prefix, entry] : m_getPrefixes)
        out.push_back({"GET", prefix, entry.access, true, entry.rights});
    return out;
}

}  // namespace nv::service
