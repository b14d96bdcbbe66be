// The businesses of an account: the list, the selection of one, the lookup at sign-in, new
// businesses, the profile and the tax settings.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/service_error.h"

namespace nv::service {

namespace {

// The demo account's one business: a shop in India under GST.
nv::json::Json demoBusiness(const std::string& clientId)
{
    nv::json::Json shop;
    shop["client_id"] = clientId;
    shop["business_id"] = kDemoBusinessId;
    shop["business_name"] = "Demo Store";
    shop["business_description"] = "Groceries and daily needs";
    shop["business_address"] = "12 Market Road, Bengaluru";
    shop["business_country"] = "India";
    shop["business_country_code"] = "91";
    // prepareBusinesses passes the demo mobile number as the client id, so the same value serves
    // as the shop's phone.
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
    // Rates are kept as texts with two places. The central and the state share add up to the full
    // rate, 9.00 + 9.00 = 18.00; the rates that don't apply to this shop stay "0.00".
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

// Merges the stored record into the top level of the answer, beside "response" and "message",
// instead of nesting it. The merge comes last and overwrites equal names, so a record must not use
// those two names for fields of its own.
Reply withBusiness(const std::string& message, const std::string& record)
{
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = message;
    // The false turns parse exceptions off: unreadable text gives a discarded value, which is no
    // object, and the merge is skipped.
    const auto shop = nv::json::Json::parse(record, nullptr, false);
    if (shop.is_object())
        answer.update(shop);
    return Reply::json(answer);
}

// {"auth", "client_id", "business_id"}: the business, when it is one of the account's.
Reply selectBusiness(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string clientId = body.text("client_id");
    const std::string businessId = body.text("business_id");
    // Both ids have to match the same row, so a business of another account gets the same answer
    // as one that does not exist.
    const auto record =
        req.db.scalar("SELECT record FROM businesses WHERE business_id = ? AND client_id = ?", {businessId, clientId});
    if (!record)
        return Reply::action("not exists", "No such business in this account");
    return withBusiness("Business selected", storedText(*record));
}

// {"auth", "parent_id"}: the one business of the account, or how many there are.
Reply businessId(const RouteRequest& req)
{
    const std::string parentId = req.fields().text("parent_id");
    // Two rows are enough to tell none, one and several apart: no row is "not exists", one row is
    // answered with its record, and a second row means "many shops" however many follow.
    const auto rows =
        req.db.query("SELECT record FROM businesses WHERE client_id = ? ORDER BY seq LIMIT 2", {parentId});
    if (rows.empty())
        return Reply::action("not exists", "The account has no business yet");
    if (rows.size() > 1)
        return Reply::action("many shops", "The account has several businesses");
    return withBusiness("Business found", storedText(rows.front().front()));
}

// Reads a business that is about to be changed. The edit handlers alter the parsed record and hand
// it back to putBusiness, so the keys they leave alone survive. The result is empty when no row
// matches both ids and also when the stored text is no JSON object; the callers answer both cases
// with "not exists".
std::optional<nv::json::Json>
storedBusiness(const RouteRequest& req, const std::string& clientId, const std::string& businessId)
{
    const auto record =
        req.db.scalar("SELECT record FROM businesses WHERE business_id = ? AND client_id = ?", {businessId, clientId});
    if (!record)
        return std::nullopt;
    auto shop = nv::json::Json::parse(storedText(*record), nullptr, false);
    if (!shop.is_object())
        return std::nullopt;
    return shop;
}

// {"auth", "user_id"}: every business of the account, oldest first.
Reply shops(const RouteRequest& req)
{
    const std::string clientId = req.fields().text("user_id");
    nv::json::Json list = nv::json::Json::array();
    // The seq of a row is given at its insert and stays when putBusiness updates it, so an edited
    // business keeps its place in the list.
    for (const auto& row : req.db.query("SELECT record FROM businesses WHERE client_id = ? ORDER BY seq", {clientId})) {
        auto shop = nv::json::Json::parse(storedText(row.front()), nullptr, false);
        // A record that cannot be read is left out, so one bad row does not cost the account the
        // rest of its list.
        if (shop.is_object())
            list.push_back(std::move(shop));
    }
    return Reply::json(list);
}

// The account a new business belongs to: the signed-in account, or without sessions the account
// of the user the body names; nothing when the body names no account.
std::optional<std::string> accountAdding(const RouteRequest& req)
{
    if (req.caller.session)
        return req.caller.session->account;
    const auto user = req.db.users().find(req.caller.account);
    if (!user)
        return std::nullopt;
    return user->parent;
}

// The first or a further business: made once per "business_id", so a request sent again
// (a retry after a lost answer) makes no second business. The further ones are an Admin's (the
// route guard table); the first is offered to any user whose account has none.
Reply addBusiness(const RouteRequest& req, bool first)
{
    const BodyFields body = req.fields();
    const std::optional<std::string> account = accountAdding(req);
    if (!account)
        return Reply::action("not_registered", "No account has this client id");
    const std::string& clientId = *account;
    const std::string businessId = body.text("business_id");
    if (businessId.empty())
        return Reply::action("failed", "A business needs an id");
    // Business ids are unique over all accounts, so the owner is looked up by the id alone. No row
    // means the id is free. Another account's row is refused here, because the upsert in
    // putBusiness would otherwise move that business to this account. A row of this account is a
    // repeated request: it succeeds without a write, and the record stored first stands even if
    // the new body differs.
    const auto owner = req.db.scalar("SELECT client_id FROM businesses WHERE business_id = ?", {businessId});
    if (owner && storedText(*owner) != clientId)
        return Reply::action("exists", "This business id is taken");
    if (owner)
        return Reply::action("success", "Business profile added");
    // Refuses when three things meet: the route for the first business, a session whose role is
    // not "Admin", and an account that already has a business. It has to follow the check for a
    // repeated request, or the retry of a successful first business would end in Forbidden.
    if (first && req.caller.session && req.caller.session->role != "Admin"
        && req.db.scalar("SELECT 1 FROM businesses WHERE client_id = ?", {clientId}))
        throw Forbidden("The account has a business already: further businesses need the role \"Admin\"");
    nv::json::Json shop;
    shop["client_id"] = clientId;
    shop["business_id"] = businessId;
    // These values come from the body. The bank, print and tax fields below start from fixed
    // values, whatever the body says, and get their real ones later through editShop and
    // updateTaxSystem.
    for (const char* key :
         {"business_name",
          "business_description",
          "business_address",
          "business_country",
          "business_country_code",
          "contact_number",
          "business_email",
          "business_website",
          "campaign_name"})
        shop[key] = body.text(key);
    for (const char* key :
         {"business_bank_name",
          "business_bank_account_holder_name",
          "business_bank_account_number",
          "business_bank_branch",
          "business_bank_ifsc",
          "business_upi_id"})
        shop[key] = "";
    for (const char* key :
         {"business_print_bank_details_invoice", "business_print_qr_code_invoice", "business_qr_code_thermal_print"})
        shop[key] = "no";
    shop["latlong"] = body.text("latlong");
    shop["tax_system"] = "";
    shop["tax_id"] = "";
    shop["state_gst"] = "";
    shop["tax_inclusive"] = "false";
    for (const char* key : {"gst_rate", "vat_rate", "cgst_rate", "sgst_rate", "utgst_rate"})
        shop[key] = "0.00";
    // Neither editShop nor updateTaxSystem writes the fiscal year, so what is stored here outlasts
    // their changes.
    shop["fiscal_year_start"] = body.text("fiscal_year_start");
    shop["fiscal_year_end"] = body.text("fiscal_year_end");
    putBusiness(req.db, shop);
    return Reply::action("success", "Business profile added");
}

// The profile of one business of the account; phone and web site arrive under their own names.
Reply editShop(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string clientId = body.text("client_id");
    auto shop = storedBusiness(req, clientId, body.text("business_id"));
    if (!shop)
        return Reply::action("not exists", "No such business in this account");
    // Each of these keys is overwritten from the body. Country, location, tax values and fiscal
    // year are not in the list and keep what is stored, and so do the two ids, from which
    // putBusiness fills the columns of the row.
    for (const char* key :
         {"business_name",
          "business_description",
          "business_address",
          "business_email",
          "business_bank_name",
          "business_bank_account_holder_name",
          "business_bank_account_number",
          "business_bank_branch",
          "business_bank_ifsc",
          "business_upi_id",
          "business_print_bank_details_invoice",
          "business_print_qr_code_invoice",
          "business_qr_code_thermal_print",
          "campaign_name"})
        (*shop)[key] = body.text(key);
    (*shop)["contact_number"] = body.text("business_phone");
    (*shop)["business_website"] = body.text("business_web");
    putBusiness(req.db, *shop);
    return Reply::action("success", "Business profile updated");
}

// Rewrites the tax part of a stored business and leaves the profile as it is. All values are taken
// into the parsed record first, and the single write comes at the end.
Reply updateTaxSystem(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    auto shop = storedBusiness(req, body.text("client_id"), body.text("business_id"));
    if (!shop)
        return Reply::action("not exists", "No such business in this account");
    for (const char* key : {"gst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "vat_rate"})
        (*shop)[key] = body.percentText(key);
    body.amount("eway_bill_threshold_limit", amounts::kComputed);
    for (const char* key :
         {"tax_id",
          "state_gst",
          "tax_system",
          "tax_inclusive",
          "selected_gst_state",
          "selected_gst_scheme",
          "active_sms_eway_bill",
          "eway_bill_threshold_limit"})
        (*shop)[key] = body.text(key);
    putBusiness(req.db, *shop);
    return Reply::action("success", "Tax details updated");
}

}  // namespace

// The ownership test for handlers that work on a business's records, such as putCess. An unknown
// id and a business of another account both give false. It says nothing about what the user may do
// there.
bool ownsBusiness(StateDb& db, const std::string& clientId, const std::string& businessId)
{
    return db.scalar("SELECT 1 FROM businesses WHERE business_id = ? AND client_id = ?", {businessId, clientId})
        .has_value();
}

// The throwing form of ownsBusiness: it hands back the business id of the body or ends the request
// with BadRequest. The account tested is the caller's, not one that the body names.
std::string ownBusiness(const RouteRequest& req, const BodyFields& body)
{
    std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        throw BadRequest("no such business in this account");
    return businessId;
}

// The upsert in putBusiness relies on business_id being unique, as its conflict clause names that
// column. client_id repeats a value of the record so that queries can filter by account without
// parsing JSON, and seq supplies the order of creation for the lists.
void addBusinessMigrations(Migrations& all)
{
    all.add(
        "businesses",
        {
            sqlStep("CREATE TABLE businesses ("
                    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " business_id TEXT NOT NULL UNIQUE,"
                    " client_id TEXT NOT NULL,"
                    " record TEXT NOT NULL)"),
        });
}

// Needs the table from addBusinessMigrations. The demo shop is stored just when the demo account
// has no business, so a further run leaves an edited shop alone.
void prepareBusinesses(StateDb& db, const ServiceConfig& config)
{
    const auto count = db.scalar("SELECT COUNT(*) FROM businesses WHERE client_id = ?", {config.demoMobile});
    if (!count || storedText(*count) == "0")
        putBusiness(db, demoBusiness(config.demoMobile));
}

// Inserts a business or replaces the one with the same id. The id columns are taken from the
// record itself, which keeps columns and JSON in step; a record without either id, or with one
// that is no text, throws. On a conflict the row takes over the new client_id too, so a caller
// must have settled who owns the id beforehand.
void putBusiness(StateDb& db, const nv::json::Json& record)
{
    db.execute(
        "INSERT INTO businesses (business_id, client_id, record) VALUES (?, ?, ?)"
        " ON CONFLICT(business_id) DO UPDATE SET client_id = excluded.client_id, record = excluded.record",
        {record.at("business_id").get<std::string>(),
         record.at("client_id").get<std::string>(),
         nv::json::dump(record)});
}

void registerBusinessRoutes(RouteTable& table)
{
    table.post("select-business", Access::Account, selectBusiness);
    table.post("get-business-id", Access::Account, businessId);
    table.post("get-shops", Access::Account, shops);
    // Both add routes run addBusiness; the flag switches on the check for a business the account
    // already has.
    table.post(
        "nv-add-first-business", Access::Account, [](const RouteRequest& req) { return addBusiness(req, true); });
    table.post("nv-add-business", Access::Account, [](const RouteRequest& req) { return addBusiness(req, false); });
    table.post("nv-edit-shop", Access::Account, editShop);
    table.post("update-tax-system", Access::Account, updateTaxSystem);
}

}  // namespace nv::service
