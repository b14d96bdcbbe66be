// The loyalty programme of a business: one record per business, kept in the record store
// (tests seed it with the kind "loyalty_settings").
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"

namespace nv::service {

namespace {

constexpr const char* kKind = "loyalty_settings";

// The answer's keys in their order; a key the record lacks reads as the empty text, or "0.00"
// for the numbers.
const char* const kTexts[] = {"loyalty_id", "loyalty_programme_name", "loyalty_start_date", "loyalty_expiry_date"};
const char* const kNumbers[] = {"loyalty_points_threshold", "loyalty_points_reduction", "maximum_points",
                                "loyalty_maximum_amount"};

std::string textOf(const nv::json::Json& record, const char* key, const char* absent)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return absent;
    if (it->is_string())
        return it->get<std::string>();
    return nv::json::dump(*it);
}

// "nv-get-loyalty-settings": {"auth", "client_id", "business_id"}.
Reply loyaltySettings(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::vector<std::string> records = req.db.records().list(req.caller.account, businessId, kKind);
    const nv::json::Json record =
        records.empty() ? nv::json::Json() : nv::json::Json::parse(records.front(), nullptr, false);
    if (!record.is_object())
        return Reply::action("not exists", "No loyalty programme for this business");
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Loyalty settings";
    for (const char* key : kTexts)
        answer[key] = textOf(record, key, "");
    for (const char* key : kNumbers)
        answer[key] = textOf(record, key, "0.00");
    return Reply::json(answer);
}

}  // namespace

void registerLoyaltyRoutes(RouteTable& table)
{
    table.post("nv-get-loyalty-settings", Access::Account, loyaltySettings);
}

}  // namespace nv::service
