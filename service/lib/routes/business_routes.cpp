// The businesses of an account: the selection of one and the lookup at sign-in.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include <openssl/crypto.h>

#include <optional>

namespace nv::service {

namespace {

// The demo account's one business: a shop in India under GST.
nv::json::Json demoBusiness(const std::string& clientId)
{
    nv::json::Json shop;
    shop["client_id"] = clientId;
    shop["business_id"] = "0006123a4b5c6d7e8f90a1b2c3d40001";
    shop["business_name"] = "Demo Store";
    shop["business_description"] = "Groceries and daily needs";
    shop["business_address"] = "12 Market Road, Bengaluru";
    shop["business_country"] = "India";
    shop["business_country_code"] = "91";
    shop["contact_number"] = clientId;
    shop["business_email"] = "demo@norvado.invalid";
    shop["business_website"] = "";
    shop["campaign_name"] = "";
    shop["business_bank_name"] = "";
    shop["business_bank_account_holder_name"] = "";
    shop["business_bank_account_number"] = "";
    shop["business_bank_branch"] = "";
    shop["business_bank_ifsc"] = "";
    shop["business_upi_id"] = "";
    shop["business_print_bank_details_invoice"] = "no";
    shop["business_print_qr_code_invoice"] = "no";
    shop["business_qr_code_thermal_print"] = "no";
    shop["latlong"] = "";
    shop["tax_system"] = "GST";
    shop["tax_id"] = "29ABCDE1234F1Z5";
    shop["state_gst"] = "SGST";
    shop["tax_inclusive"] = "true";
    shop["gst_rate"] = "18.00";
    shop["vat_rate"] = "0.00";
    shop["cgst_rate"] = "9.00";
    shop["sgst_rate"] = "9.00";
    shop["utgst_rate"] = "0.00";
    shop["selected_gst_state"] = "Karnataka";
    shop["selected_gst_scheme"] = "Regular";
    shop["active_sms_eway_bill"] = "false";
    shop["eway_bill_threshold_limit"] = "50000.00";
    return shop;
}

std::optional<std::string> textIn(const RouteRequest& req, const char* key)
{
    if (!req.json || !req.json->is_object())
        return std::nullopt;
    const auto it = req.json->find(key);
    if (it == req.json->end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool accessGranted(const RouteRequest& req)
{
    const std::string given = textIn(req, "auth").value_or(std::string());
    const std::string expected = req.service.config().accessString;
    return !expected.empty() && given.size() == expected.size()
        && CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

Reply withBusiness(const std::string& message, const std::string& record)
{
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = message;
    const auto shop = nv::json::Json::parse(record, nullptr, false);
    if (shop.is_object())
        answer.update(shop);
    return Reply::json(answer);
}

// {"auth", "client_id", "business_id"}: the business, when it is one of the account's.
Reply selectBusiness(const RouteRequest& req)
{
    if (!accessGranted(req))
        return Reply::action("unauthorized", "The access string is not valid", 401);
    const auto clientId = textIn(req, "client_id");
    const auto businessId = textIn(req, "business_id");
    if (!clientId || !businessId)
        return Reply::action("failed", "The body needs \"client_id\" and \"business_id\" texts", 400);
    const auto record = req.db.scalar("SELECT record FROM businesses WHERE business_id = ? AND client_id = ?",
                                      {*businessId, *clientId});
    if (!record)
        return Reply::action("not exists", "No such business in this account");
    return withBusiness("Business selected", textOf(*record));
}

// {"auth", "parent_id"}: the one business of the account, or how many there are.
Reply businessId(const RouteRequest& req)
{
    if (!accessGranted(req))
        return Reply::action("unauthorized", "The access string is not valid", 401);
    const auto parentId = textIn(req, "parent_id");
    if (!parentId)
        return Reply::action("failed", "The body needs a \"parent_id\" text", 400);
    const auto rows = req.db.query("SELECT record FROM businesses WHERE client_id = ? ORDER BY seq LIMIT 2", {*parentId});
    if (rows.empty())
        return Reply::action("not exists", "The account has no business yet");
    if (rows.size() > 1)
        return Reply::action("many shops", "The account has several businesses");
    return withBusiness("Business found", textOf(rows.front().front()));
}

}  // namespace

void prepareBusinesses(StateDb& db, const ServiceConfig& config)
{
    db.execute("CREATE TABLE IF NOT EXISTS businesses ("
               " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
               " business_id TEXT NOT NULL UNIQUE,"
               " client_id TEXT NOT NULL,"
               " record TEXT NOT NULL)");
    const auto count = db.scalar("SELECT COUNT(*) FROM businesses WHERE client_id = ?", {config.demoMobile});
    if (!count || textOf(*count) == "0")
        putBusiness(db, demoBusiness(config.demoMobile));
}

void putBusiness(StateDb& db, const nv::json::Json& record)
{
    db.execute("INSERT INTO businesses (business_id, client_id, record) VALUES (?, ?, ?)"
               " ON CONFLICT(business_id) DO UPDATE SET client_id = excluded.client_id, record = excluded.record",
               {record.at("business_id").get<std::string>(), record.at("client_id").get<std::string>(),
                nv::json::dump(record)});
}

void registerBusinessRoutes(RouteTable& table)
{
    table.post("select-business", selectBusiness);
    table.post("get-business-id", businessId);
}

}  // namespace nv::service
