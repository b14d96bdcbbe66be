#include "service/lib/route.h"

#include "service/lib/text.h"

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

Reply Reply::json(const nv::json::Json& value, int status)
{
    return Reply{status, nv::json::dump(value)};
}

Reply Reply::action(const std::string& response, const std::string& message, int status)
{
    nv::json::Json body;
    body["response"] = response;
    body["message"] = message;
    return json(body, status);
}

void RouteTable::get(const std::string& route, Handler handler)
{
    m_handlers[{"GET", route}] = std::move(handler);
}

void RouteTable::post(const std::string& route, Handler handler)
{
    m_handlers[{"POST", route}] = std::move(handler);
}

const Handler* RouteTable::find(const std::string& method, const std::string& route) const
{
    const auto it = m_handlers.find({method, route});
    return it == m_handlers.end() ? nullptr : &it->second;
}

}  // namespace nv::service
