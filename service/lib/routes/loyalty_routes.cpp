// The loyalty programme of a business: one record per business, kept in the record store
// under the kind "loyalty_settings" with its amounts as decimal texts.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"

#include "platform/decimal/shortest_decimal.h"

namespace nv::service {

namespace {

constexpr const char* kLoyaltyKind = "loyalty_settings";

// The answer's keys in their order; a key the record lacks reads as the empty text, or "0.00"
// for the numbers.
const char* const kTexts[] = {"loyalty_id", "loyalty_programme_name", "loyalty_start_date", "loyalty_expiry_date"};
const char* const kNumbers[] = {
    "loyalty_points_threshold", "loyalty_points_reduction", "maximum_points", "loyalty_maximum_amount"};

std::string textOr(const nv::json::Json& record, const char* key, const char* absent)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return absent;
    if (it->is_string())
        return it->get<std::string>();
    return nv::json::dump(*it);
}

// The stored programme of a business, or a null value.
nv::json::Json storedProgramme(const RouteRequest& req, const std::string& businessId)
{
    const std::vector<std::string> records = req.db.records().list(req.caller.account, businessId, kLoyaltyKind);
    return records.empty() ? nv::json::Json() : nv::json::Json::parse(records.front(), nullptr, false);
}

// The programme of the caller's business as the two load routes answer it: the amounts as
// the stored decimal texts, or as numbers.
Handler programmeAnswer(const char* message, bool amountsAsNumbers)
{
    return [message, amountsAsNumbers](const RouteRequest& req) {
        const BodyFields body = req.fields();
        const std::string businessId = body.text("business_id");
        if (!ownsBusiness(req.db, req.caller.account, businessId))
            return Reply::action("not exists", "No such business in this account");
        const nv::json::Json record = storedProgramme(req, businessId);
        if (!record.is_object())
            return Reply::action("not exists", "No loyalty programme for this business");
        nv::json::Json answer;
        answer["response"] = "success";
        answer["message"] = message;
        for (const char* key : kTexts)
            answer[key] = textOr(record, key, "");
        for (const char* key : kNumbers) {
            const std::string text = textOr(record, key, "0.00");
            if (amountsAsNumbers)
                answer[key] = parseDecimalText(text).value_or(0.0);
            else
                answer[key] = text;
        }
        return Reply::json(answer);
    };
}

// The save's amount keys and the record's.
struct SavedAmount {
    const char* sent;
    const char* stored;
};
const SavedAmount kSavedAmounts[] = {
    {"loyalty_threshold", "loyalty_points_threshold"},
    {"loyalty_points_rate", "loyalty_points_reduction"},
    {"maximum_loyalty", "maximum_points"},
    {"loyalty_maximum_amount", "loyalty_maximum_amount"}};

// "nv-add-loyalty-programme": {"auth", "client_id", "business_id", "loyalty_id", the three
// texts, "loyalty_threshold", "loyalty_points_rate", "maximum_loyalty",
// "loyalty_maximum_amount"}. The business keeps one programme: a save replaces the one before.
Reply addLoyaltyProgramme(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string loyaltyId = body.text("loyalty_id");
    if (loyaltyId.empty())
        return Reply::action("failed", "A loyalty programme needs an id");
    nv::json::Json record;
    record["loyalty_id"] = loyaltyId;
    for (const char* key : {"loyalty_programme_name", "loyalty_start_date", "loyalty_expiry_date"})
        record[key] = body.text(key);
    for (const SavedAmount& a : kSavedAmounts)
        record[a.stored] = decimal::fixed(body.amount(a.sent, amounts::kComputed), 2);
    // The programme takes the place of the one before in one transaction.
    return req.db.book([&](nv::sql::Database& db) {
        for (const std::string& text : RecordStore::listIn(db, req.caller.account, businessId, kLoyaltyKind)) {
            const nv::json::Json old = nv::json::Json::parse(text, nullptr, false);
            const std::string oldId = old.is_object() ? textOr(old, "loyalty_id", "") : "";
            if (oldId != loyaltyId)
                RecordStore::removeIn(db, RecordKey{req.caller.account, businessId, kLoyaltyKind, oldId});
        }
        RecordStore::putIn(
            db, RecordKey{req.caller.account, businessId, kLoyaltyKind, loyaltyId}, nv::json::dump(record));
        return Reply::action("success", "Loyalty programme updated");
    });
}

}  // namespace

void registerLoyaltyRoutes(RouteTable& table)
{
    // "nv-get-loyalty-settings" and "nv-get-loyalty-programme": {"auth", "client_id", "business_id"}.
    table.post("nv-get-loyalty-settings", Access::Account, programmeAnswer("Loyalty settings", false));
    table.post("nv-get-loyalty-programme", Access::Account, programmeAnswer("Loyalty programme", true));
    table.post("nv-add-loyalty-programme", Access::Account, addLoyaltyProgramme);
}

}  // namespace nv::service
