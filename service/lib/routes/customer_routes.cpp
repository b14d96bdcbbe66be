// The customers and the suppliers of a business, with the demo business's regulars.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/service_config.h"
#include "service/lib/state_db.h"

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
    const char* due;
};

const DemoCustomer kDemoCustomers[] = {
    {"c0006123a4b5c6d7e8f900000000001", "Asha Rao", "", "9845012345", "retail", "na", "taxable", "state", "",
     "Karnataka", "0.00"},
    {"c0006123a4b5c6d7e8f900000000002", "Vikram Nair", "Nair Provisions", "9845023456", "wholesale", "general",
     "taxable", "state", "29AAACN1234F1Z2", "Karnataka", "1250.00"},
    {"c0006123a4b5c6d7e8f900000000003", "Meena Iyer", "Iyer Caterers", "9845034567", "wholesale", "c1", "taxable",
     "state", "29AAACI5678K1Z9", "Karnataka", "0.00"},
    {"c0006123a4b5c6d7e8f900000000004", "Farhan Sheikh", "Sheikh Traders", "9822045678", "retail", "na", "taxable",
     "out_of_state", "27AAACS4321L1Z4", "Maharashtra", "0.00"},
    {"c0006123a4b5c6d7e8f900000000005", "Green Valley School", "Green Valley School", "9845056789", "retail", "na",
     "exempt", "state", "", "Karnataka", "0.00"},
};

nv::json::Json demoCustomers(const std::string& clientId, const std::string& businessId)
{
    nv::json::Json list = nv::json::Json::array();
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
        c["loyalty_programme_name"] = "";
        c["loyalty_points_start_date"] = "";
        c["loyalty_points_expiry_date"] = "";
        c["credit_balance"] = "0.00";
        c["due_amount"] = d.due;
        c["maximum_loyalty_points"] = "0.00";
        c["loyalty_points_reduction_rate"] = "0.00";
        c["loyalty_points_redeem_threshold"] = "0.00";
        c["loyalty_maximum_bill_amount"] = "0.00";
        c["loyalty_points"] = "0.00";
        c["redeemed_loyalty_points"] = nv::json::Json::array();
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

void prepareDemoCustomers(StateDb& db, const ServiceConfig& config)
{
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
}

}  // namespace nv::service
