// The customers and the suppliers of a business, with the demo business's regulars.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/service_config.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>

namespace nv::service {

namespace {

constexpr const char* kCustomers = "customers";
constexpr const char* kVendors = "vendors";

struct DemoCustomer {
    const char* id;
    const char* name;
    const char* company;
    const char* contact;
    const char* type;
    const char* category;
    const char* preference;
    const char* placeOfSupply;
    const char* taxNumber;
    const char* state;
    const char* credit;
    const char* due;
    const char* points;
};

const DemoCustomer kDemoCustomers[] = {
    {"c0006123a4b5c6d7e8f900000000001", "Asha Rao", "", "9845012345", "retail", "na", "taxable", "state", "",
     "Karnataka", "0.00", "0.00", "42.50"},
    {"c0006123a4b5c6d7e8f900000000002", "Vikram Nair", "Nair Provisions", "9845023456", "wholesale", "general",
     "taxable", "state", "29AAACN1234F1Z2", "Karnataka", "0.00", "1250.00", "0.00"},
    {"c0006123a4b5c6d7e8f900000000003", "Meena Iyer", "Iyer Caterers", "9845034567", "wholesale", "c1", "taxable",
     "state", "29AAACI5678K1Z9", "Karnataka", "300.00", "0.00", "120.00"},
    {"c0006123a4b5c6d7e8f900000000004", "Farhan Sheikh", "Sheikh Traders", "9822045678", "retail", "na", "taxable",
     "out_of_state", "27AAACS4321L1Z4", "Maharashtra", "0.00", "480.75", "0.00"},
    {"c0006123a4b5c6d7e8f900000000005", "Green Valley School", "Green Valley School", "9845056789", "retail", "na",
     "exempt", "state", "", "Karnataka", "0.00", "0.00", "0.00"},
    {"c0006123a4b5c6d7e8f900000000006", "سارة النجار", "", "9845067801", "retail", "na", "taxable", "state", "", "Karnataka",
     "0.00", "95.00", "15.00"},
};

// The points a demo customer has redeemed, by its place in the list above.
nv::json::Json demoRedemptions(std::size_t index)
{
    nv::json::Json list = nv::json::Json::array();
    if (index == 0) {
        list.push_back({{"sales_id", "S-DEMO-0001"}, {"invoice_number", "00012/2024-25"}, {"date", "2024/06/02"},
                        {"loyalty_points", "12.5"}});
        list.push_back({{"sales_id", "S-DEMO-0002"}, {"invoice_number", "00031/2024-25"}, {"date", "2024/07/15"},
                        {"loyalty_points", "20"}});
    } else if (index == 2) {
        list.push_back({{"sales_id", "S-DEMO-0003"}, {"invoice_number", "00044/2024-25"}, {"date", "2024/08/09"},
                        {"loyalty_points", "30.00"}});
    }
    return list;
}

nv::json::Json demoCustomers(const std::string& clientId, const std::string& businessId)
{
    nv::json::Json list = nv::json::Json::array();
    std::size_t index = 0;
    for (const DemoCustomer& d : kDemoCustomers) {
        nv::json::Json c;
        c["client_id"] = clientId;
        c["business_id"] = businessId;
        c["customer_id"] = d.id;
        c["name"] = d.name;
        c["company_name"] = d.company;
        c["address"] = "";
        c["contact_no"] = d.contact;
        c["email"] = "";
        c["customer_type"] = d.type;
        c["wholesale_customer_category"] = d.category;
        c["tax_preference"] = d.preference;
        c["place_of_supply"] = d.placeOfSupply;
        c["tax_registration_number"] = d.taxNumber;
        for (const char* block : {"billing", "shipping"}) {
            const std::string b = block;
            c[b + "_recipient_name"] = d.name;
            if (b == "shipping")
                c["shipping_address"] = "";
            c[b + "_city"] = "";
            c[b + "_state"] = d.state;
            c[b + "_country"] = "India";
            c[b + "_pin_code"] = "";
            c[b + "_phone"] = d.contact;
            c[b + "_fax"] = "";
            c[b + "_email"] = "";
        }
        const bool loyal = std::string(d.points) != "0.00";
        c["loyalty_programme_name"] = loyal ? "Stars" : "";
        c["loyalty_points_start_date"] = loyal ? "2024/04/01" : "";
        c["loyalty_points_expiry_date"] = loyal ? "2025/03/31" : "";
        c["credit_balance"] = d.credit;
        c["due_amount"] = d.due;
        c["maximum_loyalty_points"] = loyal ? "500.00" : "0.00";
        c["loyalty_points_reduction_rate"] = loyal ? "10.00" : "0.00";
        c["loyalty_points_redeem_threshold"] = loyal ? "50.00" : "0.00";
        c["loyalty_maximum_bill_amount"] = loyal ? "2000.00" : "0.00";
        c["loyalty_points"] = d.points;
        c["redeemed_loyalty_points"] = demoRedemptions(index++);
        list.push_back(std::move(c));
    }
    return list;
}

bool containsText(const nv::json::Json& record, const char* key, const std::string& part)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>().find(part) != std::string::npos;
}

// {"auth", "user_id", "business_id", "name", "contact_number"}: the customers or suppliers of
// the business; a non-empty name or contact number keeps those whose name or contact number
// holds it.
Handler partiesOf(const char* kind)
{
    return [kind](const RouteRequest& req) {
        const BodyFields body = req.fields();
        const std::string businessId = body.text("business_id");
        if (!ownsBusiness(req.db, req.caller.account, businessId))
            return Reply::action("not exists", "No such business in this account");
        const std::string name = body.optionalText("name").value_or("");
        const std::string contact = body.optionalText("contact_number").value_or("");
        if (name.empty() && contact.empty()) {
            Reply reply;
            reply.body = req.db.records().listJson(req.caller.account, businessId, kind);
            return reply;
        }
        nv::json::Json list = nv::json::Json::array();
        for (const std::string& text : req.db.records().list(req.caller.account, businessId, kind)) {
            nv::json::Json record = nv::json::Json::parse(text, nullptr, false);
            if (!record.is_object())
                continue;
            if ((!name.empty() && containsText(record, "name", name))
                || (!contact.empty() && containsText(record, "contact_no", contact)))
                list.push_back(std::move(record));
        }
        return Reply::json(list);
    };
}

// The texts of a customer that the add and edit forms send, in the stored record's order.
const char* const kCustomerTexts[] = {
    "name", "company_name", "address", "contact_no", "email", "customer_type", "wholesale_customer_category",
    "tax_preference", "place_of_supply", "tax_registration_number", "billing_recipient_name", "billing_city",
    "billing_state", "billing_country", "billing_pin_code", "billing_phone", "billing_fax", "billing_email",
    "shipping_recipient_name", "shipping_address", "shipping_city", "shipping_state", "shipping_country",
    "shipping_pin_code", "shipping_phone", "shipping_fax", "shipping_email"};

// The customer's own loyalty values: the edit form's key and the record's.
struct LoyaltyKey {
    const char* sent;
    const char* stored;
};
const LoyaltyKey kLoyaltyTexts[] = {{"loyalty_programme_name", "loyalty_programme_name"},
                                    {"loyalty_start_date", "loyalty_points_start_date"},
                                    {"loyalty_expiry_date", "loyalty_points_expiry_date"}};
const char* const kLoyaltyAmounts[] = {"maximum_loyalty_points", "loyalty_points_reduction_rate",
                                       "loyalty_points_redeem_threshold", "loyalty_maximum_bill_amount"};

// Adds and edits read, check and write the customers of one business one at a time.
std::mutex& customersMutex()
{
    static std::mutex m;
    return m;
}

// The stored customer of the business whose contact number is `contact`, other than `except`.
bool contactTaken(StateDb& db, const std::string& account, const std::string& businessId, const std::string& contact,
                  const std::string& except)
{
    for (const std::string& text : db.records().list(account, businessId, kCustomers)) {
        const nv::json::Json record = nv::json::Json::parse(text, nullptr, false);
        if (!record.is_object() || record.value("customer_id", "") == except)
            continue;
        if (record.value("contact_no", "") == contact)
            return true;
    }
    return false;
}

// The texts of a request as the record keeps them; a key left out reads as empty.
void takeTexts(const BodyFields& body, nv::json::Json& record)
{
    for (const char* key : kCustomerTexts)
        record[key] = body.optionalText(key).value_or("");
}

// A customer's amount as the records keep it: a decimal text with two places.
std::string amountText(const BodyFields& body, const char* key)
{
    const double value = body.optionalDecimal(key).value_or(0.0);
    if (!std::isfinite(value))
        body.fail(key, "is not a finite number");
    return nv::decimal::fixed(value, 2);
}

// "nv-add-customer": {"auth", "client_id" (the user who adds), "business_id", "customer_id",
// the customer's texts}. A customer id already stored is answered "success" again, so a
// repeated request leaves one customer; a contact number that another customer has is
// "customer exists".
Reply addCustomer(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const auto account = accountOfUser(req, body.text("client_id"), "user_add_customer", body.text("auth"));
    if (!account)
        return Reply::action("not allowed", "This user may not add customers");
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, *account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string customerId = body.text("customer_id");
    const std::string contact = body.text("contact_no");
    if (customerId.empty() || body.text("name").empty() || contact.empty())
        return Reply::action("failed", "The customer id, the name and the phone number are needed");
    if (customerId == "1001" || customerId == "1002")
        return Reply::action("failed", "This customer id is kept for the cash customers");

    std::lock_guard lock(customersMutex());
    const RecordKey key{*account, businessId, kCustomers, customerId};
    if (req.db.records().get(key))
        return Reply::action("success", "Customer added successfully");
    if (contactTaken(req.db, *account, businessId, contact, customerId))
        return Reply::action("customer exists", "A customer with this phone number exists");
    nv::json::Json c;
    c["client_id"] = *account;
    c["business_id"] = businessId;
    c["customer_id"] = customerId;
    takeTexts(body, c);
    for (const LoyaltyKey& k : kLoyaltyTexts)
        c[k.stored] = "";
    c["credit_balance"] = "0.00";
    c["due_amount"] = "0.00";
    for (const char* k : kLoyaltyAmounts)
        c[k] = "0.00";
    c["loyalty_points"] = "0.00";
    c["redeemed_loyalty_points"] = nv::json::Json::array();
    req.db.records().put(key, c);
    return Reply::action("success", "Customer added successfully");
}

// "nv-edit-customer": the add request's keys and the customer's own loyalty values. Balances,
// points and redemptions stay as they are.
Reply editCustomer(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const auto account = accountOfUser(req, body.text("client_id"), "user_edit_customer", body.text("auth"));
    if (!account)
        return Reply::action("not allowed", "This user may not change customers");
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, *account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string customerId = body.text("customer_id");
    const std::string contact = body.text("contact_no");
    if (body.text("name").empty() || contact.empty())
        return Reply::action("failed", "The customer name and the phone number are needed");
    std::array<std::string, std::size(kLoyaltyAmounts)> amounts;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        amounts[i] = amountText(body, kLoyaltyAmounts[i]);

    std::lock_guard lock(customersMutex());
    const RecordKey key{*account, businessId, kCustomers, customerId};
    const auto stored = req.db.records().get(key);
    if (!stored)
        return Reply::action("not exists", "No such customer");
    nv::json::Json c = nv::json::Json::parse(*stored, nullptr, false);
    if (!c.is_object())
        return Reply::action("failed", "The stored customer cannot be read");
    if (contactTaken(req.db, *account, businessId, contact, customerId))
        return Reply::action("customer exists", "A customer with this phone number exists");
    takeTexts(body, c);
    for (const LoyaltyKey& k : kLoyaltyTexts)
        c[k.stored] = body.optionalText(k.sent).value_or("");
    for (std::size_t i = 0; i < amounts.size(); ++i)
        c[kLoyaltyAmounts[i]] = amounts[i];
    req.db.records().put(key, c);
    return Reply::action("success", "Customer updated successfully");
}

struct DemoVendor {
    const char* id;
    const char* name;
    const char* contact;
    const char* due;
};

const DemoVendor kDemoVendors[] = {
    {"v0006123a4b5c6d7e8f900000000001", "Sri Lakshmi Distributors", "9845067890", "4200.00"},
    {"v0006123a4b5c6d7e8f900000000002", "Coastal Dairy Farms", "9845078901", "0.00"},
    {"v0006123a4b5c6d7e8f900000000003", "Metro Wholesale Mart", "9845089012", "860.50"},
};

nv::json::Json demoVendors(const std::string& clientId, const std::string& businessId)
{
    nv::json::Json list = nv::json::Json::array();
    for (const DemoVendor& d : kDemoVendors) {
        nv::json::Json v;
        v["client_id"] = clientId;
        v["business_id"] = businessId;
        v["vendor_id"] = d.id;
        v["name"] = d.name;
        v["address"] = "";
        v["contact_no"] = d.contact;
        v["email"] = "";
        v["credit_balance"] = "0.00";
        v["due_amount"] = d.due;
        v["join_date"] = "2024/04/01";
        list.push_back(std::move(v));
    }
    return list;
}

}  // namespace

std::optional<std::string> accountOfUser(const RouteRequest& req, const std::string& userId, std::string_view right,
                                         const std::string& auth)
{
    std::string account = userId;
    if (const auto user = req.db.users().find(userId); user && !user->isOwner()) {
        if (user->status != "active")
            return std::nullopt;
        const auto& keys = rightKeys();
        const auto at = std::find(keys.begin(), keys.end(), right);
        if (at == keys.end() || !user->rights[static_cast<std::size_t>(at - keys.begin())])
            return std::nullopt;
        account = user->parent;
    }
    if (!req.db.accessMatches(account, auth, req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of account " + account);
    return account;
}

void prepareDemoCustomers(StateDb& db, const ServiceConfig& config, bool withCashier)
{
    // A cashier of the demo account, who adds customers and takes payments for it.
    const std::string clerkMobile = "9000000123";
    if (withCashier && !db.users().find(clerkMobile)) {
        UserRecord clerk;
        clerk.mobile = clerkMobile;
        clerk.parent = config.demoMobile;
        clerk.name = "Demo Cashier";
        clerk.displayName = "Demo Cashier";
        clerk.role = "User";
        clerk.status = "active";
        const auto& keys = rightKeys();
        for (std::size_t i = 0; i < kRightCount; ++i) {
            const std::string_view k = keys[i];
            clerk.rights[i] = k == "user_add_customer" || k == "user_edit_customer"
                              || k == "user_record_customer_payments" || k == "user_report_sales_invoices"
                              || k == "user_report_return_sales_invoices" || k == "user_change_product_name_basket";
        }
        db.users().put(clerk, config.demoPassword);
    }
    RecordStore& records = db.records();
    if (records.count(config.demoMobile, kDemoBusinessId, kCustomers) == 0)
        records.seed(config.demoMobile, kDemoBusinessId, kCustomers, {"customer_id"},
                     demoCustomers(config.demoMobile, kDemoBusinessId));
    if (records.count(config.demoMobile, kDemoBusinessId, kVendors) == 0)
        records.seed(config.demoMobile, kDemoBusinessId, kVendors, {"vendor_id"},
                     demoVendors(config.demoMobile, kDemoBusinessId));
}

void registerCustomerRoutes(RouteTable& table)
{
    table.post("nv-get-customers", Access::Account, partiesOf(kCustomers));
    table.post("nv-get-vendors", Access::Account, partiesOf(kVendors));
    table.post("nv-add-customer", Access::Account, addCustomer);
    table.post("nv-edit-customer", Access::Account, editCustomer);
}

}  // namespace nv::service
