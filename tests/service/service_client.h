#pragma once

#include "service/lib/service.h"

#include "platform/json/json_writer.h"

#include <httplib.h>

#include <memory>
#include <string>

namespace nv::test {

// What one request to the service brought back.
struct ServiceAnswer {
    int status = 0;   // 0: no answer at all
    json::Json json;  // the body parsed (discarded when it is not JSON)
    std::string body;
    httplib::Headers headers;

    std::string response() const { return json.is_object() ? json.value("response", "") : std::string(); }
    std::string header(const std::string& name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A client of the local service that checks its certificate.
inline std::unique_ptr<httplib::SSLClient> serviceClient(service::Service& service)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.port());
    client->set_ca_cert_path(service.caFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(30, 0);
    client->set_write_timeout(30, 0);
    return client;
}

// POSTs the body to the route, with "Authorization: Bearer <token>" when a token is given.
inline ServiceAnswer postTo(
    service::Service& service, const std::string& route, const std::string& body, const std::string& token = {},
    httplib::Headers headers = {})
{
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    auto result = serviceClient(service)->Post("/" + route, headers, body, "application/json");
    ServiceAnswer answer;
    if (!result)
        return answer;
    answer.status = result->status;
    answer.body = result->body;
    answer.headers = result->headers;
    answer.json = json::Json::parse(result->body, nullptr, false);
    return answer;
}

inline ServiceAnswer postTo(
    service::Service& service, const std::string& route, const json::Json& body, const std::string& token = {},
    httplib::Headers headers = {})
{
    return postTo(service, route, json::dump(body), token, std::move(headers));
}

// A further user (or, with `parent` == `mobile`, a new owner) as the add-user form sends it, with
// the password "pw-" and the number's digits from the seventh on; `rights` holds the right keys.
inline json::Json userRegistration(
    const std::string& access, const std::string& mobile, const std::string& parent, const std::string& role,
    const json::Json& rights)
{
    json::Json body{
        {"auth", access},
        {"name", "USER " + mobile},
        {"display_name", "USER"},
        {"address", ""},
        {"mobile", mobile},
        {"password", "pw-" + mobile.substr(6)},
        {"email", mobile + "@shop.invalid"},
        {"referral_code", ""},
        {"profile_image", ""},
        {"role", role},
        {"status", "active"},
        {"parent", parent},
        {"device", ""}};
    body.update(rights);
    return body;
}

// The keys a new business's form must carry, each as "x", on `body`.
inline json::Json withBusinessForm(json::Json body)
{
    for (const char* key :
         {"fiscal_year_start",
          "fiscal_year_end",
          "business_name",
          "business_description",
          "business_address",
          "business_country",
          "business_country_code",
          "contact_number",
          "business_email",
          "business_website",
          "campaign_name",
          "latlong"})
        body[key] = "x";
    return body;
}

}  // namespace nv::test
