// The customers and the suppliers of a business, with the demo business's regulars and the
// payments to its suppliers.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/collections.h"
#include "service/lib/service_config.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace nv::service {

namespace {

using collections::kCustomers;
using collections::kVendors;
// The record kind of the payments to suppliers, which prepareDemoCustomers fills with demo
// entries.
constexpr const char* kVendorPayments = "vendor_payments";

// One row of the demo list. All fields are texts, so the compiler does not notice two swapped
// initialisers: the order here and in the rows below has to agree. Amounts are written with two
// places because demoCustomers copies them into the records unchanged.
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

// The order of the rows counts: demoRedemptions picks its entries by position, so a row put in
// front of the others would hand the redemptions to different customers. In each row at most one
// of credit and due is above zero.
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
    // Positions count from 0. The first customer has redeemed 12.5 + 20 = 32.5 points and the
    // third 30; the others get an empty array, not a missing key.
    nv::json::Json list = nv::json::Json::array();
    if (index == 0) {
        // The redeemed points are written with one, no and two decimals in these entries, so code
        // that reads them must parse the number and not count on two places.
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

// Builds records with the same set of keys that addCustomer stores, so the list, the search and
// the edit treat demo customers like added ones. A key added to one of the two belongs in the
// other as well.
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
        // The prefix makes the names of both blocks, "billing" + "_city" giving "billing_city".
        // Name, phone and state of the customer serve for both.
        for (const char* block : {"billing", "shipping"}) {
            const std::string b = block;
            c[b + "_recipient_name"] = d.name;
            // The records have no "billing_address": kCustomerTexts knows just "address" and
            // "shipping_address".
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
        // This compares texts, not numbers. Exactly "0.00" puts a customer outside the programme,
        // while "0" or "0.0" in the table would count as loyal and fill in the programme's name,
        // dates and limits.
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
        // The index is raised after its use and so follows the row of the loop.
        c["redeemed_loyalty_points"] = demoRedemptions(index++);
        list.push_back(std::move(c));
    }
    return list;
}

// Whether the record's text under `key` holds `part`; with `anyCase`, in any letter case.
bool containsText(const nv::json::Json& record, const char* key, const std::string& part, bool anyCase = false)
{
    // A missing key or a value that is no text counts as no match, which also keeps get_ref below
    // from throwing on another type.
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return false;
    const std::string& text = it->get_ref<const std::string&>();
    // The exact search compares bytes. The other one goes through QString, so letters beyond ASCII
    // are matched without regard to case too.
    if (!anyCase)
        return text.find(part) != std::string::npos;
    return QString::fromStdString(text).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

// {"auth", "user_id", "business_id", "name", "contact_number"}: the customers or suppliers of
// the business; a non-empty name or contact number keeps those whose name or contact number
// holds it. Supplier names match in any letter case: the supplier forms store them in capitals.
Handler partiesOf(const char* kind, bool namesAnyCase)
{
    // The handler keeps the pointer `kind`, not a copy of the text, so it must be given a string
    // that lives as long as the route table, as the constants in collections.h do.
    return [kind, namesAnyCase](const RouteRequest& req) {
        const BodyFields body = req.fields();
        const std::string businessId = body.text("business_id");
        // The account is the caller's; the "user_id" of the body is not read.
        if (!ownsBusiness(req.db, req.caller.account, businessId))
            return Reply::action("not exists", "No such business in this account");
        const std::string name = body.optionalText("name").value_or("");
        const std::string contact = body.optionalText("contact_number").value_or("");
        // Without a filter the list goes out as the record store builds it, and the records are
        // not parsed here.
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
            // One match is enough: with both a name and a number given, a record that holds either
            // of them stays. The tests for empty are needed because an empty text is contained in
            // every text, so a filter left blank would let all records through.
            if ((!name.empty() && containsText(record, "name", name, namesAnyCase))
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
// The names differ for the two dates: "loyalty_start_date" is sent, "loyalty_points_start_date" is
// stored. addCustomer uses just the stored names, to blank the values; editCustomer uses both.
const LoyaltyKey kLoyaltyTexts[] = {{"loyalty_programme_name", "loyalty_programme_name"},
                                    {"loyalty_start_date", "loyalty_points_start_date"},
                                    {"loyalty_expiry_date", "loyalty_points_expiry_date"}};
// These four are sent and stored under the same names. editCustomer pairs them by position with
// its array of amount texts.
const char* const kLoyaltyAmounts[] = {"maximum_loyalty_points", "loyalty_points_reduction_rate",
                                       "loyalty_points_redeem_threshold", "loyalty_maximum_bill_amount"};

// Removes the space character and nothing else: "98450 12345" and "9845012345" become equal, while
// "98450-12345" stays different.
std::string withoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Whether a stored party of the kind ("customers", "vendors"), other than the one whose id
// (under `idKey`) is `except`, has the contact number `contact`, blanks left out.
bool contactTaken(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const char* kind,
    const char* idKey, const std::string& contact, const std::string& except)
{
    const std::string wanted = withoutBlanks(contact);
    // The contact number sits inside the JSON text, so each record of the kind is parsed until one
    // matches. Reading through the `db` handed in keeps the check in the same booking as the
    // caller's write.
    for (const std::string& text : RecordStore::listIn(db, account, businessId, kind)) {
        const nv::json::Json record = nv::json::Json::parse(text, nullptr, false);
        // Skipping the party's own record lets an edit keep its phone number without being refused
        // as a duplicate.
        if (!record.is_object() || record.value(idKey, "") == except)
            continue;
        if (withoutBlanks(record.value("contact_no", "")) == wanted)
            return true;
    }
    return false;
}

// The texts of a request as the record keeps them; a key left out reads as empty.
void takeTexts(const BodyFields& body, nv::json::Json& record)
{
    // Each listed key is written, so on an edit a text left out of the request clears the stored
    // one. Keys outside the list are not touched.
    for (const char* key : kCustomerTexts)
        record[key] = body.optionalText(key).value_or("");
}

// A customer's amount as the records keep it: a decimal text with two places.
std::string amountText(const BodyFields& body, const char* key)
{
    // An amount left out counts as zero and gives "0.00"; an amount of 2000 gives "2000.00".
    return nv::decimal::fixed(body.optionalAmount(key, amounts::kComputed).value_or(0.0), 2);
}

// "nv-add-customer": {"auth", "client_id" (the user who adds), "business_id", "customer_id",
// the customer's texts}. A customer id already stored is answered "success" again, so a
// repeated request leaves one customer; a contact number that another customer has is
// "customer exists".
Reply addCustomer(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    // The "client_id" of the body may be a cashier's number, while customers are stored under the
    // account. From here on `*account` is the owner in the business check, the key and the record.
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
    // Refused before the store is asked, so a record already kept under one of these ids does not
    // lead to the "success" of a repeated request.
    if (customerId == "1001" || customerId == "1002")
        return Reply::action("failed", "This customer id is kept for the cash customers");

    const RecordKey key{*account, businessId, kCustomers, customerId};
    // The record is put together before the booking starts, so the booking holds just the two
    // checks and the write.
    nv::json::Json c;
    c["client_id"] = *account;
    c["business_id"] = businessId;
    c["customer_id"] = customerId;
    takeTexts(body, c);
    // A new customer starts outside the loyalty programme and with zero balances, even if the body
    // carries such values; editCustomer can set the loyalty values afterwards.
    for (const LoyaltyKey& k : kLoyaltyTexts)
        c[k.stored] = "";
    c["credit_balance"] = "0.00";
    c["due_amount"] = "0.00";
    for (const char* k : kLoyaltyAmounts)
        c[k] = "0.00";
    c["loyalty_points"] = "0.00";
    c["redeemed_loyalty_points"] = nv::json::Json::array();
    // The edits of the business's customers and the moves of their balances wait for each other.
    return req.db.book([&](nv::sql::Database& db) {
        // A repeated request is settled first. The stored customer stays as it is, including
        // changes made since the first request, even if the new body has other texts.
        if (RecordStore::getIn(db, key))
            return Reply::action("success", "Customer added successfully");
        if (contactTaken(db, *account, businessId, kCustomers, "customer_id", contact, customerId))
            return Reply::action("customer exists", "A customer with this phone number exists");
        // The check of the phone number and this write have to share one booking: apart, two adds
        // with the same number could both pass the check and both be stored.
        RecordStore::putIn(db, key, nv::json::dump(c));
        return Reply::action("success", "Customer added successfully");
    });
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
    // The amounts are turned into texts before the booking. The size comes from kLoyaltyAmounts,
    // so a name added there needs no change here.
    std::array<std::string, std::size(kLoyaltyAmounts)> amounts;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        amounts[i] = amountText(body, kLoyaltyAmounts[i]);

    const RecordKey key{*account, businessId, kCustomers, customerId};
    return req.db.book([&](nv::sql::Database& db) {
        const auto stored = RecordStore::getIn(db, key);
        if (!stored)
            return Reply::action("not exists", "No such customer");
        // The stored record is changed in place, not built anew; that is how balances, points and
        // redemptions survive. If it cannot be read the edit stops, since writing a fresh record
        // over it would lose them.
        nv::json::Json c = nv::json::Json::parse(*stored, nullptr, false);
        if (!c.is_object())
            return Reply::action("failed", "The stored customer cannot be read");
        if (contactTaken(db, *account, businessId, kCustomers, "customer_id", contact, customerId))
            return Reply::action("customer exists", "A customer with this phone number exists");
        takeTexts(body, c);
        // A loyalty text left out becomes empty and an amount left out "0.00", so a request has to
        // carry all the loyalty values, not just the changed ones.
        for (const LoyaltyKey& k : kLoyaltyTexts)
            c[k.stored] = body.optionalText(k.sent).value_or("");
        for (std::size_t i = 0; i < amounts.size(); ++i)
            c[kLoyaltyAmounts[i]] = amounts[i];
        RecordStore::putIn(db, key, nv::json::dump(c));
        return Reply::action("success", "Customer updated successfully");
    });
}

// One row of the supplier list. The demo payments refer to these rows by position, so a row
// inserted in front or taken out shifts payments to other suppliers.
struct DemoVendor {
    const char* id;
    const char* name;
    const char* address;
    const char* contact;
    const char* email;
    const char* credit;
    const char* due;
};

// Stored in capitals, as the supplier forms send them.
const DemoVendor kDemoVendors[] = {
    {"v0006123a4b5c6d7e8f900000000001",
     "SRI LAKSHMI DISTRIBUTORS",
     "12 Market Road, Bengaluru",
     "9845067890",
     "orders@srilakshmi.example",
     "0.00",
     "4200.00"},
    {"v0006123a4b5c6d7e8f900000000002",
     "COASTAL DAIRY FARMS",
     "Plot 7, Dairy Circle, Mangaluru",
     "9845078901",
     "",
     "350.00",
     "0.00"},
    {"v0006123a4b5c6d7e8f900000000003",
     "METRO WHOLESALE MART",
     "Outer Ring Road, Bengaluru",
     "9845089012",
     "",
     "0.00",
     "860.50"},
    {"v0006123a4b5c6d7e8f900000000004",
     "RAVI TRADERS",
     "4 Temple Street, Mysuru",
     "9845090123",
     "ravi.traders@example.com",
     "0.00",
     "0.00"},
    {"v0006123a4b5c6d7e8f900000000005",
     "مؤسسة النور للتجارة",
     "شارع الملك فهد، الرياض",
     "966501234567",
     "",
     "0.00",
     "1250.00"},
};

// The records have the same keys as those of addVendor. The join date is a fixed day here, where
// addVendor takes the current one.
nv::json::Json demoVendors(const std::string& clientId, const std::string& businessId)
{
    nv::json::Json list = nv::json::Json::array();
    for (const DemoVendor& d : kDemoVendors) {
        nv::json::Json v;
        v["client_id"] = clientId;
        v["business_id"] = businessId;
        v["vendor_id"] = d.id;
        v["name"] = d.name;
        v["address"] = d.address;
        v["contact_no"] = d.contact;
        v["email"] = d.email;
        v["credit_balance"] = d.credit;
        v["due_amount"] = d.due;
        v["join_date"] = "2024/04/01";
        list.push_back(std::move(v));
    }
    return list;
}

// A few payments of each kind to the demo suppliers, in the last weeks and today, each dated
// a span before the moment of seeding (but not before the start of its day), so none lies ahead
// of the clock.
struct DemoVendorPayment {
    std::size_t vendor;  // place in kDemoVendors
    int daysAgo;
    int minutesEarlier;  // on top of the days
    const char* amount;  // above 0 a debit, below 0 a credit
    const char* description;
    bool byCashier;
};

// The first row reads: supplier at position 0, 20 days and 150 minutes before the seeding, a debit
// of 5000.00. The balances in kDemoVendors are not worked out from these rows, so a changed amount
// here leaves the supplier's due and credit as they are.
const DemoVendorPayment kDemoVendorPayments[] = {
    {0, 20, 150, "5000.00", "Cheque 004512", false},
    {0, 9, 30, "-1200.00", "Returned goods credit", false},
    {1, 6, 240, "2500.00", "Milk supply April", true},
    {2, 3, 60, "-860.50", "Short supply adjustment", false},
    {4, 2, 90, "1250.00", "Bank transfer", false},
    {0, 0, 220, "750.00", "Cash paid", true},
    {1, 0, 95, "-350.00", "Damaged crates", false},
    {3, 0, 20, "1800.00", "Advance for rice", false},
};

// Turns the relative rows into dated records. The supplier's name and phone are copied into each
// payment, so a later change of the supplier does not reach them.
nv::json::Json demoVendorPayments(const std::string& ownerMobile, const std::string& cashierMobile)
{
    nv::json::Json list = nv::json::Json::array();
    // The clock is read once, so the spans between the payments are those of the table.
    const QDateTime now = QDateTime::currentDateTime();
    int n = 0;
    for (const DemoVendorPayment& p : kDemoVendorPayments) {
        const DemoVendor& v = kDemoVendors[p.vendor];
        nv::json::Json r;
        r["vendor_id"] = v.id;
        r["name"] = v.name;
        r["contact_number"] = v.contact;
        // Today's stay today when the seeding comes soon after midnight.
        const QDateTime day = now.addDays(-p.daysAgo);
        // Example with the row of 0 days and 220 minutes: seeded at 15:00 it is dated 11:20 the
        // same day. Seeded at 01:00 it would fall on 21:20 of the day before, so the later of the
        // two moments, 00:00 today, is taken.
        const QDateTime at = std::max(day.addSecs(-60 * p.minutesEarlier), QDateTime(day.date(), QTime(0, 0)));
        // The C locale writes English AM or PM whatever language the system uses. With AP in the
        // pattern the hours run to 12, so 15:05 becomes "03:05:00 PM".
        r["payment_date"] = QLocale::c().toString(at, QStringLiteral("yyyy/MM/dd hh:mm:ss AP")).toStdString();
        r["paid_user_id"] = p.byCashier ? cashierMobile : ownerMobile;
        r["paid_amount"] = p.amount;
        r["description"] = p.description;
        // The running number is raised before use and padded with zeros to 12 digits, so the first
        // id is "d3e0000000000001". The ids depend on the position alone and differ within the
        // list.
        r["payment_id"] = QStringLiteral("d3e0%1").arg(++n, 12, 10, QLatin1Char('0')).toStdString();
        list.push_back(std::move(r));
    }
    return list;
}

// The supplier's texts as the add and edit forms send them; the add form names the phone
// "contact_number", the edit form "contact_no".
void takeVendorTexts(const BodyFields& body, const char* phoneKey, nv::json::Json& record)
{
    // Name and phone are checked by both callers beforehand; address and email may be left out and
    // are then stored empty, which on an edit clears the old value. The phone ends up under
    // "contact_no" whichever key brought it, and that is where contactTaken and the search look.
    record["name"] = body.text("name");
    record["address"] = body.optionalText("address").value_or("");
    record["contact_no"] = body.text(phoneKey);
    record["email"] = body.optionalText("email").value_or("");
}

// "nv-add-vendor": {"auth", "client_id" (the user who adds), "business_id", "vendor_id",
// "name", "address", "contact_number", "email"}. A supplier id already stored is answered
// "success" and nothing is stored, so a repeated request leaves one supplier; a contact number
// that another supplier of the business has (blanks left out) is "vendor exists".
Reply addVendor(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const auto account = accountOfUser(req, body.text("client_id"), "user_add_supplier", body.text("auth"));
    if (!account)
        return Reply::action("not allowed", "This user may not add suppliers");
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, *account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string vendorId = body.text("vendor_id");
    const std::string contact = body.text("contact_number");
    // The blanks are taken out for this test, so a phone number made of spaces alone is refused
    // too.
    if (vendorId.empty() || body.text("name").empty() || withoutBlanks(contact).empty())
        return Reply::action("failed", "The supplier id, the name and the phone number are needed");
    if (vendorId == "1001")
        return Reply::action("failed", "This supplier id is kept for the cash supplier");

    const RecordKey key{*account, businessId, kVendors, vendorId};
    nv::json::Json v;
    v["client_id"] = *account;
    v["business_id"] = businessId;
    v["vendor_id"] = vendorId;
    takeVendorTexts(body, "contact_number", v);
    v["credit_balance"] = "0.00";
    v["due_amount"] = "0.00";
    // The join date is set once: editVendor does not write it.
    v["join_date"] = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    return req.db.book([&](nv::sql::Database& db) {
        // As with customers, the id is looked up before the phone number and all of it runs in one
        // booking, so a retry gets its "success" and two suppliers added at once cannot share a
        // number.
        if (RecordStore::getIn(db, key))
            return Reply::action("success", "Supplier added successfully");
        if (contactTaken(db, *account, businessId, kVendors, "vendor_id", contact, vendorId))
            return Reply::action("vendor exists", "A supplier with this phone number exists");
        RecordStore::putIn(db, key, nv::json::dump(v));
        return Reply::action("success", "Supplier added successfully");
    });
}

// "nv-edit-vendor": {"auth", "client_id", "business_id", "vendor_id", "name", "address",
// "contact_no", "email"}. The texts change; the balances stay as they are.
Reply editVendor(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const auto account = accountOfUser(req, body.text("client_id"), "user_edit_supplier", body.text("auth"));
    if (!account)
        return Reply::action("not allowed", "This user may not change suppliers");
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, *account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string vendorId = body.text("vendor_id");
    const std::string contact = body.text("contact_no");
    if (body.text("name").empty() || withoutBlanks(contact).empty())
        return Reply::action("failed", "The supplier name and the phone number are needed");

    const RecordKey key{*account, businessId, kVendors, vendorId};
    return req.db.book([&](nv::sql::Database& db) {
        const auto stored = RecordStore::getIn(db, key);
        if (!stored)
            return Reply::action("not exists", "No such supplier");
        // Changing the parsed record keeps the balances, the ids and the join date, which the
        // request does not bring. An unreadable record is left as it is.
        nv::json::Json v = nv::json::Json::parse(*stored, nullptr, false);
        if (!v.is_object())
            return Reply::action("failed", "The stored supplier cannot be read");
        if (contactTaken(db, *account, businessId, kVendors, "vendor_id", contact, vendorId))
            return Reply::action("vendor exists", "A supplier with this phone number exists");
        takeVendorTexts(body, "contact_no", v);
        RecordStore::putIn(db, key, nv::json::dump(v));
        return Reply::action("success", "Supplier updated successfully");
    });
}

}  // namespace

// Finds the account a request acts for, in one of two ways. With a session it is the session's
// account, and the user, the right and the "auth" passed in are not looked at. Without one, the
// user is traced to an account: anyone but an owner must be active and hold the right, and "auth"
// must then match that account. An empty result means the user may not do this; a wrong "auth"
// throws Unauthorized instead.
std::optional<std::string> accountOfUser(const RouteRequest& req, const std::string& userId, std::string_view right,
                                         const std::string& auth)
{
    // The route's right was the signed-in user's to hold, whoever the body names.
    if (req.caller.session)
        return req.caller.session->account;
    std::string account = userId;
    // An owner, and also a number with no user record, stands for the account itself and skips the
    // test of rights; the access check below still has to pass.
    if (const auto user = req.db.users().find(userId); user && !user->isOwner()) {
        if (user->status != "active")
            return std::nullopt;
        const auto& keys = rightKeys();
        // rightKeys and the user's rights run in parallel: the position of the name in the first
        // is the index of the flag in the second. A name that is not in the list is refused, so a
        // misspelt right locks users out and does not let them in.
        const auto at = std::find(keys.begin(), keys.end(), right);
        if (at == keys.end() || !user->rights[static_cast<std::size_t>(at - keys.begin())])
            return std::nullopt;
        account = user->parent;
    }
    // The access string belongs to the account, not to the cashier, so this check has to wait
    // until a cashier's number has been replaced by the parent's.
    if (!req.db.accessMatches(account, auth, req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of account " + account);
    return account;
}

// Fills the demo account with a cashier, if asked for, and with customers, suppliers and payments.
// Each part is tested on its own and skipped when something is there, so a further run keeps
// changes made since. A collection that has been emptied completely is filled again.
void prepareDemoCustomers(StateDb& db, const ServiceConfig& config, bool withCashier)
{
    // A cashier of the demo account, who adds customers and takes payments for it.
    const std::string clerkMobile = "9000000123";
    // An existing cashier is not written again, so changes to the name, the rights or the password
    // stay.
    if (withCashier && !db.users().find(clerkMobile)) {
        UserRecord clerk;
        clerk.mobile = clerkMobile;
        clerk.parent = config.demoMobile;
        clerk.name = "Demo Cashier";
        clerk.displayName = "Demo Cashier";
        clerk.role = "User";
        clerk.status = "active";
        const auto& keys = rightKeys();
        // Each right gets a definite value: on for the six named, off for the rest. The supplier
        // rights are not among the six, so without a session addVendor and editVendor answer this
        // cashier with "not allowed".
        for (std::size_t i = 0; i < kRightCount; ++i) {
            const std::string_view k = keys[i];
            clerk.rights[i] = k == "user_add_customer" || k == "user_edit_customer"
                              || k == "user_record_customer_payments" || k == "user_report_sales_invoices"
                              || k == "user_report_return_sales_invoices" || k == "user_change_product_name_basket";
        }
        db.users().put(clerk, config.demoPassword);
    }
    RecordStore& records = db.records();
    // The field named in braces holds the same id that addCustomer uses as the last part of its
    // RecordKey.
    if (records.count(config.demoMobile, kDemoBusinessId, kCustomers) == 0)
        records.seed(config.demoMobile, kDemoBusinessId, kCustomers, {"customer_id"},
                     demoCustomers(config.demoMobile, kDemoBusinessId));
    if (records.count(config.demoMobile, kDemoBusinessId, kVendors) == 0)
        records.seed(config.demoMobile, kDemoBusinessId, kVendors, {"vendor_id"},
                     demoVendors(config.demoMobile, kDemoBusinessId));
    // Without a cashier the owner's number stands in for both payers, so the payments do not name
    // a user that this run has not provided for.
    if (records.count(config.demoMobile, kDemoBusinessId, kVendorPayments) == 0)
        records.seed(
            config.demoMobile,
            kDemoBusinessId,
            kVendorPayments,
            {"payment_id"},
            demoVendorPayments(config.demoMobile, withCashier ? clerkMobile : config.demoMobile));
}

void registerCustomerRoutes(RouteTable& table)
{
    // partiesOf runs once for each list, here at registration, and the handler it returns serves
    // the requests. The flag makes the name search exact for customers and free of letter case for
    // suppliers.
    table.post("nv-get-customers", Access::Account, partiesOf(kCustomers, false));
    table.post("nv-get-vendors", Access::Account, partiesOf(kVendors, true));
    table.post("nv-add-customer", Access::Account, addCustomer);
    table.post("nv-edit-customer", Access::Account, editCustomer);
    table.post("nv-add-vendor", Access::Account, addVendor);
    table.post("nv-edit-vendor", Access::Account, editVendor);
}

}  // namespace nv::service
