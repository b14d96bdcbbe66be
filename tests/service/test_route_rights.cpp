// The rights of the signed-in user, as the route table declares them. For every route that
// declares one, through real sessions: the demo cashier without the right is refused and nothing
// is written, however the body names the cashier or the owner (and as an Admin too: the role
// gives no right); with the right the cashier is served, as is the owner. The rows are the
// route table, so a route that declares a right later is walked too and needs its body here.
#include "service/lib/access_check.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/user_store.h"
#include "service_client.h"
#include "support/local_service.h"
#include "support/sale_bills.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <functional>
#include <map>
#include <set>

using namespace nv;

namespace {

// This mobile serves three purposes: the login name in initTestCase(), the key under which the
// user record is found and changed, and the value named() writes into the body keys.
constexpr const char* kCashier = "9000000123";
const std::string kBusiness = service::kDemoBusinessId;
// Nothing here stores this supplier or the customer below; the edit, payment, purchase and sale
// bodies name them as records the started service already has.
const std::string kSupplier = "v0006123a4b5c6d7e8f900000000001";
const std::string kCustomer = "c0006123a4b5c6d7e8f900000000001";
// Sold or bought by the purchase, sale and estimate lines alike. putProduct() writes it straight
// to the store, so a change to its price or name there must be matched by the lines.
constexpr const char* kProduct = "rights-p1";
// Stored once by initTestCase(), like the cess below, so that the edit routes find a record to
// change; the add routes use fresh ids instead.
constexpr const char* kCategory = "rights-cat";
constexpr const char* kCess = "rights-cess";
// A picture of 2 by 2 dots, as a WebP encoder writes it.
const std::string
    kWebP("RIFF\x1c\0\0\0WEBPVP8L\x0f\0\0\0\x2f\x01\x40\0\0\x07\x10\xfd\x8f\xfe\x07\x22\xa2\xff\x01\0", 36);

// Who sends the request. Without and AdminWithout are the same cashier with role "User" or
// "Admin". In everyGuardedRouteChecksTheSignedInUser() they lack just the rights of the route and
// hold all others; in everyWritingRouteByRole() they hold none at all.
enum class Who { Owner, Without, AdminWithout, With };

}  // namespace

// Lets addColumn<Who>() and QFETCH carry the enum in a test table. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Who)

class TestRouteRights : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;
    // Both tokens are fetched once, in initTestCase(), while the cashier's role and rights change
    // from row to row. The tests therefore count on a change of the user record taking effect in a
    // session that is already open.
    std::string m_ownerToken;
    std::string m_cashierToken;
    // Shared by all tests and not reset between rows, so ids, names and mobiles built from it stay
    // distinct through the whole run.
    int m_serial = 0;

    service::Service& service() { return m_local->service(); }
    std::string access() { return service().config().accessString; }
    std::string owner() { return service().config().demoMobile; }
    // Counts up before it returns, so the first id ends in 1 and m_serial equals the returned
    // number until the next call.
    std::string next() { return std::to_string(++m_serial); }

    // Sends preparations and the owner's own changes with the owner's session, whatever user the
    // row is about, so that setting up a record doesn't depend on the cashier's rights.
    test::ServiceAnswer asOwner(const std::string& route, const json::Json& body)
    {
        return test::postTo(service(), route, body, m_ownerToken);
    }

    // The keys shared by the requests: the access string, the owner's mobile under whichever key
    // the route uses for the account, and the demo business. The cashier's requests start from the
    // owner's mobile too; named() replaces it where a row asks for that.
    json::Json head(const char* key) { return {{"auth", access()}, {key, owner()}, {"business_id", kBusiness}}; }

    // One piece at 10.00, paid in full, so the balance is 0. Both client_id and user_id name the
    // owner, which gives named() more than one key to try.
    json::Json purchaseLine(const std::string& purchaseId)
    {
        json::Json l = head("client_id");
        l["purchase_id"] = purchaseId;
        l["user_id"] = owner();
        l["vendor_id"] = kSupplier;
        l["paid_amount"] = 10.0;
        l["bill_amount"] = 10.0;
        l["balance_amount"] = 0.0;
        l["product_id"] = kProduct;
        l["item_qty"] = 1.0;
        l["unit_cost"] = 10.0;
        l["unit_price"] = 15.0;
        l["gst_rate"] = 0.0;
        l["purchase_date"] = "2026/03/10 09:30:00 AM";
        return l;
    }

    // A purchase booked by the owner, for a return or a deletion to find.
    std::string bookedPurchase()
    {
        const std::string id = "RP" + next();
        const auto answer = asOwner("nv-add-purchase", json::Json::array({purchaseLine(id)}));
        // QVERIFY returns without a value and can't be used in a function that returns a string. A
        // failed booking is therefore just logged and the id handed back all the same; look for
        // this warning first when a return or deletion is refused.
        if (answer.response() != "success")
            qWarning("the purchase was not booked: %s", answer.body.c_str());
        return id;
    }

    // Two pieces at the stored price of 15.00, with no discount and no item name. A cashier
    // without any right can send this line, which the row for nv-post-sales in kWrites relies on;
    // another price here would need a basket right.
    json::Json saleLine(const std::string& salesId)
    {
        json::Json l = head("client_id");
        l["sales_id"] = salesId;
        l["user_id"] = owner();
        l["invoice_no"] = salesId + "/INV";
        l["customer_id"] = kCustomer;
        l["product_id"] = kProduct;
        l["item_qty"] = 2.0;
        l["unit_price"] = 15.0;
        l["unit_cost"] = 10.0;
        l["price_discount"] = 0.0;
        l["gst_rate"] = 0.0;
        l["sales_date"] = "2026/03/10 10:00:00 AM";
        l["tax_inclusive"] = "false";
        return l;
    }

    // Books the line through test::billed(), then returns its sales_id. The deletion body is built
    // by the same saleLine(), so it names the same product, quantity and price as the booked sale.
    std::string bookedSale()
    {
        const std::string id = "RS" + next();
        const auto answer = asOwner("nv-post-sales", test::billed(json::Json::array({saleLine(id)})));
        if (answer.response() != "success")
            qWarning("the sale was not booked: %s", answer.body.c_str());
        return id;
    }

    // The years 2020 to 2030 take in the fixed dates of March 2026 that the booked lines carry.
    // The empty invoice and supplier leave those two filters unset.
    json::Json listBody()
    {
        json::Json b = head("user_id");
        b["invoice_id"] = "";
        b["start_date"] = "2020/01/01 00:00:00";
        b["end_date"] = "2030/12/31 23:59:59";
        b["vendor_id"] = "";
        return b;
    }

    // The barcode is derived from the id: for kProduct it gives "RBrights-p1", the same text
    // putProduct() stores. An edit of that product thus keeps its barcode.
    json::Json product(const std::string& id)
    {
        json::Json p = head("client_id");
        p["product_id"] = id;
        p["barcode"] = "RB" + id;
        p["item"] = "RIGHTS ITEM";
        p["item_qty"] = 5.0;
        p["unit_cost"] = 10.0;
        p["unit_price"] = 15.0;
        p["gst_rate"] = 0.0;
        return p;
    }

    // A request the program makes on each guarded route, with `signedIn` in the keys that name
    // the signed-in user; nothing for a route without one here. New records per call, so that
    // each is served afresh.
    std::optional<json::Json> bodyFor(const std::string& route, const std::string& signedIn)
    {
        // Taken before the route is known, so a call that finds no body uses up a number too.
        // Inside a branch m_serial equals n until a booked...() helper counts on. With n = 7 a new
        // customer gets the number 70000 followed by 10007, which is ten digits.
        const std::string n = next();
        if (route == "nv-add-inventory")
            return product("rights-new-" + n);
        if (route == "nv-add-offline-inventory")
            return json::Json::array({product("rights-off-" + n)});
        // The edit hits the product that all the lines sell, so the quantity is set back to the
        // 1000 of putProduct(); product() alone would bring the stock down to 5.
        if (route == "nv-update-inventory") {
            json::Json p = product(kProduct);
            p["item_qty"] = 1000.0;
            return p;
        }
        if (route == "nv-delete-product") {
            // Put straight into the store rather than added by its route, so the deletion has a
            // target of its own each time and doesn't depend on the add route. A served deletion
            // uses the record up, which is why a fixed id would not do.
            service().db().records().put(
                {owner(), kBusiness, "inventory", "rights-del-" + n},
                json::Json{{"product_id", "rights-del-" + n}, {"item_qty", "1.00"}});
            json::Json b = head("user_id");
            b["product_id"] = "rights-del-" + n;
            b["barcode"] = "";
            b["item"] = "X";
            return b;
        }
        if (route == "nv-add-product-category") {
            json::Json b = head("client_id");
            b["category_id"] = "rights-cat-" + n;
            // The serial starts at 1, so new codes begin at 1001 and stay clear of the 999 that
            // kCategory keeps.
            b["category_code"] = 1000 + m_serial;
            b["category_name"] = "Rights " + n;
            b["category_color"] = "4280391411";
            return b;
        }
        // Just the text fields; send() adds the picture and turns the body into a form. It reads
        // each value as a string, so a number put in here would throw.
        if (route == "nv-add-product-image") {
            json::Json b = head("client_id");
            b["product_id"] = kProduct;
            b["image_url"] = "";
            b["barcode"] = "RB" + std::string(kProduct);
            return b;
        }
        if (route == "nv-add-customer" || route == "nv-edit-customer") {
            json::Json b = head("client_id");
            // Adding makes a new id, name and contact number from the serial; editing names the
            // existing customer with the same values on each call.
            const bool adding = route == "nv-add-customer";
            b["customer_id"] = adding ? "rights-c-" + n : kCustomer;
            b["name"] = adding ? "Rights " + n : "Asha Rao";
            b["contact_no"] = adding ? "70000" + std::to_string(10000 + m_serial) : "9845012345";
            return b;
        }
        if (route == "nv-add-vendor" || route == "nv-edit-vendor") {
            json::Json b = head("client_id");
            const bool adding = route == "nv-add-vendor";
            b["vendor_id"] = adding ? "rights-v-" + n : kSupplier;
            b["name"] = adding ? "RIGHTS " + n : "SRI LAKSHMI DISTRIBUTORS";
            b["address"] = "";
            // The key itself differs: contact_number when a supplier is added, contact_no when one
            // is edited.
            b[adding ? "contact_number" : "contact_no"] =
                adding ? "71000" + std::to_string(10000 + m_serial) : "9845067890";
            b["email"] = "";
            return b;
        }
        if (route == "nv-add-customer-payment" || route == "nv-add-vendor-payment") {
            const bool customer = route == "nv-add-customer-payment";
            json::Json b = head("client_id");
            // The account stays the owner's client_id, while the person who took or paid the money
            // is the signed-in user. This is one of the two places in bodyFor() where signedIn
            // matters; the other is nv-user-edit.
            b[customer ? "collected_user_id" : "paid_user_id"] = signedIn;
            b[customer ? "customer_id" : "vendor_id"] = customer ? kCustomer : kSupplier;
            b["name"] = "X";
            b["contact_number"] = "9845012345";
            b["payment_id"] = "rights-pay-" + n;
            b["paid_amount"] = 10.0;
            b["description"] = "";
            return b;
        }
        if (route == "nv-get-vendor-payments") {
            json::Json b = head("user_id");
            b["payment_date"] = "2020/01/01 00:00:00 AM";
            b["end_payment_date"] = "2030/12/31 11:59:59 PM";
            b["vendor_id"] = "";
            return b;
        }
        if (route == "nv-add-purchase")
            return json::Json::array({purchaseLine("RP-NEW-" + n)});
        if (route == "nv-get-purchase" || route == "nv-get-returned-purchase")
            return listBody();
        // The invoice need not exist: the tests count any array as served, even an empty one,
        // since the question is whether the request was let through.
        if (route == "nv-get-purchase-id" || route == "nv-get-return-purchase-id") {
            json::Json b = listBody();
            b["invoice_id"] = "RP1";
            return b;
        }
        // Books a purchase as the owner, then returns all of it: 1 of 1 piece at 10.00 gives the
        // refund of 10.00. The booking writes to the account, so a state to compare with must be
        // taken after bodyFor() has returned.
        if (route == "nv-purchase-item-return") {
            json::Json r = head("client_id");
            r["purchase_id"] = bookedPurchase();
            r["vendor_id"] = kSupplier;
            r["refund_amount"] = 10.0;
            r["refund_on_account"] = "yes";
            r["product_id"] = kProduct;
            r["purchased_qty"] = 1.0;
            r["rtnd_qty"] = 1.0;
            r["unit_cost"] = 10.0;
            r["return_date"] = "2026/03/12 04:00:00 PM";
            return json::Json::array({r});
        }
        if (route == "nv-purchase-invoice-delete")
            return json::Json::array({purchaseLine(bookedPurchase())});
        // Returns one of the two pieces that saleLine() sells, hence a refund of 15.00. A new sale
        // is booked for each call, so an earlier return doesn't reduce what can still be returned.
        if (route == "nv-sales-item-return") {
            json::Json r = head("client_id");
            r["sales_id"] = bookedSale();
            r["customer_id"] = kCustomer;
            r["refund_amount"] = 15.0;
            r["refund_on_account"] = "no";
            r["product_id"] = kProduct;
            r["sold_qty"] = 2.0;
            r["rtnd_qty"] = 1.0;
            r["unit_price"] = 15.0;
            r["return_date"] = "2026/03/12 04:00:00 PM";
            return json::Json::array({r});
        }
        if (route == "nv-sales-invoice-delete")
            return json::Json::array({saleLine(bookedSale())});
        if (route == "nv-post-sales")
            return test::billed(json::Json::array({saleLine("RS-NEW-" + n)}));
        if (route == "nv-post-estimate")
            return json::Json::array({estimateLine("RE-NEW-" + n)});
        // The id goes out as estimate_id here and in the return below, although estimateLine()
        // books it under sales_id.
        if (route == "nv-delete-estimate") {
            json::Json b = head("client_id");
            b["estimate_id"] = bookedEstimate();
            return b;
        }
        if (route == "nv-estimate-item-return") {
            json::Json r = head("client_id");
            r["estimate_id"] = bookedEstimate();
            r["product_id"] = kProduct;
            r["rtnd_qty"] = 1.0;
            r["refund_amount"] = 15.0;
            return json::Json::array({r});
        }
        // Edits the same category again and again; the code stays at 999 and the name changes with
        // the serial.
        if (route == "nv-edit-product-category") {
            json::Json b = head("client_id");
            b["category_id"] = kCategory;
            b["category_code"] = 999;
            b["category_name"] = "Rights " + n;
            b["category_color"] = "4280391411";
            return b;
        }
        if (route == "nv-edit-shop") {
            json::Json b = head("client_id");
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
                  "campaign_name",
                  "business_phone",
                  "business_web"})
                b[key] = "Rights " + n;
            // The UPI id gets the form of name and handle, "rights7@upi" for n = 7, whereas the
            // fields above all take the same plain text.
            b["business_upi_id"] = "rights" + n + "@upi";
            for (const char* key :
                 {"business_print_bank_details_invoice",
                  "business_print_qr_code_invoice",
                  "business_qr_code_thermal_print"})
                b[key] = "no";
            return b;
        }
        if (route == "update-tax-system") {
            json::Json b = head("client_id");
            // The rates swap with the parity of the serial, and the two halves add up to the
            // whole: serial 7 sends 18.00 as 9.00 and 9.00, serial 8 sends 12.00 as 6.00 and 6.00.
            // Change the three together.
            b["gst_rate"] = m_serial % 2 ? "18.00" : "12.00";
            b["cgst_rate"] = m_serial % 2 ? "9.00" : "6.00";
            b["sgst_rate"] = m_serial % 2 ? "9.00" : "6.00";
            b["utgst_rate"] = "0.00";
            b["vat_rate"] = "0.00";
            b["tax_id"] = "29ABCDE1234F1Z5";
            b["state_gst"] = "SGST";
            b["tax_system"] = "GST";
            b["tax_inclusive"] = "true";
            b["selected_gst_state"] = "Karnataka";
            b["selected_gst_scheme"] = "Regular";
            b["active_sms_eway_bill"] = "false";
            b["eway_bill_threshold_limit"] = "50000.00";
            return b;
        }
        if (route == "add-cess" || route == "edit-cess") {
            json::Json b = head("client_id");
            // Adding takes a fresh id, editing the cess that initTestCase() stored with a rate of
            // 0.00, which the first served edit raises to 1.00.
            b["cess_id"] = route == "add-cess" ? "rights-cess-" + n : std::string(kCess);
            b["cess_name"] = "Cess " + n;
            b["cess_rate"] = "1.00";
            return b;
        }
        // Like the product deletion, this stores its own target first, because a served request
        // removes it.
        if (route == "delete-cess") {
            const std::string id = "rights-cess-del-" + n;
            service().db().records().put(
                {owner(), kBusiness, "cess", id},
                json::Json{{"cess_id", id}, {"cess_name", "X"}, {"cess_rate", "1.00"}});
            json::Json b = head("user_id");
            b["cess_id"] = id;
            return b;
        }
        if (route == "nv-add-business" || route == "nv-add-first-business") {
            json::Json b = head("client_id");
            // Replaces the demo business that head() filled in. The 28 fixed characters and the
            // four digits of 1000 plus the serial make an id of 32 characters, up to a serial of
            // 8999.
            b["business_id"] = "0006123a4b5c6d7e8f90c0de0000" + std::to_string(1000 + m_serial);
            return test::withBusinessForm(b);
        }
        if (route == "nv-add-loyalty-programme") {
            json::Json b = head("client_id");
            b["loyalty_id"] = "rights-loyalty-" + n;
            b["loyalty_programme_name"] = "Points " + n;
            b["loyalty_start_date"] = "2026/01/01";
            b["loyalty_expiry_date"] = "2026/12/31";
            b["loyalty_threshold"] = 100.0;
            b["loyalty_points_rate"] = 1.0;
            b["maximum_loyalty"] = 50.0;
            b["loyalty_maximum_amount"] = 500.0;
            return b;
        }
        if (route == "nv-user-edit") {
            // The signed-in user's own record with a new name, as every user may change it.
            json::Json b = service().db().users().find(signedIn)->toJson();
            // Built from the stored user at the time of the call, so the body carries the record
            // as the last setCashier...() left it. The lookup result is used unchecked: signedIn
            // has to be an existing user.
            b.erase("joined_date");
            b["name"] = "RENAMED " + n;
            b["auth"] = access();
            b["parent"] = owner();
            return b;
        }
        // The new user is given no rights, so the request can't be refused for granting something
        // the sender lacks; addingAUserGrantsNoRightBeyondOnesOwn() covers that side.
        if (route == "nv-register-client")
            return newUser("90000" + std::to_string(10000 + m_serial), service::allRights(false));
        if (route == "nv-get-sales-high-profiting-products")
            return listBody();
        // The callers turn this into a failure that asks for a body, so a newly guarded route
        // can't slip through unnoticed.
        return std::nullopt;
    }

    // An estimate line has the shape of a sale line: the estimate's id stands in sales_id, and the
    // invoice number is empty.
    json::Json estimateLine(const std::string& estimateId)
    {
        json::Json l = saleLine(estimateId);
        l["invoice_no"] = "";
        return l;
    }

    // Posts the bare lines, without the test::billed() that a sale goes through. A failed booking
    // is logged and the id returned, as for purchases.
    std::string bookedEstimate()
    {
        const std::string id = "RE" + next();
        const auto answer = asOwner("nv-post-estimate", json::Json::array({estimateLine(id)}));
        if (answer.response() != "success")
            qWarning("the estimate was not booked: %s", answer.body.c_str());
        return id;
    }

    // A further user of the account as the add-user form sends it.
    json::Json newUser(const std::string& mobile, const service::Rights& rights)
    {
        json::Json keys = json::Json::object();
        // Pairs the names of rightKeys() with the values in rights by index, so both must keep the
        // same order. A right that isn't granted is sent as false rather than left out.
        for (size_t i = 0; i < service::kRightCount; ++i)
            keys[std::string(service::rightKeys()[i])] = bool(rights[i]);
        return test::userRegistration(access(), mobile, owner(), "User", keys);
    }

    // The body as sent, with the cashier in the keys that `naming` picks (-1: none, as the
    // program sends it; k: the k-th naming key; size: all of them).
    static json::Json named(json::Json body, int naming, const std::vector<std::string>& keys)
    {
        // For a body with two naming keys, -1 changes nothing, 0 the first key, 1 the second and 2
        // both. The body is taken by value, so the caller's sample keeps the names it had.
        auto apply = [&](json::Json& record) {
            for (size_t k = 0; k < keys.size(); ++k)
                if (naming == int(keys.size()) || naming == int(k))
                    record[keys[k]] = kCashier;
        };
        // In a list all records get the same change; otherwise one line would name the cashier and
        // the next the owner, which is a different case from the one the row describes.
        if (body.is_array())
            for (json::Json& record : body)
                apply(record);
        else
            apply(body);
        return body;
    }

    // The keys of the body by which it may name the cashier as well as the owner.
    static std::vector<std::string> namingKeys(const json::Json& body)
    {
        // Looks at the first record of a list only, so the lines of one body must share their
        // keys, and the list must not be empty. The result follows the order of accountKeys();
        // that keeps an index chosen in the _data function pointing at the same key when the test
        // builds its body anew.
        const json::Json& record = body.is_array() ? body[0] : body;
        std::vector<std::string> keys;
        for (const service::AccountKey& key : service::accountKeys())
            if (record.contains(key.key)
                && (key.names == service::AccountKey::Names::AccountOrSignedInUser
                    || key.names == service::AccountKey::Names::UserOfAccount))
                keys.emplace_back(key.key);
        return keys;
    }

    // Sets the listed rights to `holds` and all the others to the opposite. With holds = false the
    // cashier has everything except the listed rights, so a refusal can be put down to them; with
    // holds = true he has nothing else, so being served can be too.
    void setCashier(const service::NeededRights& rights, bool holds, const std::string& role)
    {
        // The lookup is used unchecked: the cashier exists because the service was started with
        // seedCashier.
        service::UserRecord cashier = *service().db().users().find(kCashier);
        cashier.role = role;
        cashier.rights = service::allRights(!holds);
        for (const std::string_view right : rights)
            cashier.rights[service::rightIndex(right)] = holds;
        // A failure here is recorded but leaves just this helper; the calling test goes on with
        // the rights as they were.
        QVERIFY(service().db().users().update(cashier));
    }

    // The cashier with exactly these rights.
    void setCashierHolding(const service::NeededRights& rights, const std::string& role)
    {
        service::UserRecord cashier = *service().db().users().find(kCashier);
        cashier.role = role;
        // Starts from no rights, so an empty list strips the cashier of all of them, which is how
        // everyWritingRouteByRole() uses it.
        cashier.rights = service::allRights(false);
        for (const std::string_view right : rights)
            cashier.rights[service::rightIndex(right)] = true;
        QVERIFY(service().db().users().update(cashier));
    }

    // Condenses records, businesses and users of the account into one text, to be compared before
    // and after a refused request. Roles and rights of the users are part of it, so
    // setCashier...() has to run before the first of the two calls.
    std::string stateOfTheAccount()
    {
        // SUM and MAX over no rows are NULL, and joining NULL with || makes the whole text NULL;
        // COALESCE keeps the count readable for an account without records.
        const auto records = service().db().scalar(
            "SELECT COUNT(*) || '/' || COALESCE(SUM(LENGTH(body)), 0) || '/' || COALESCE(MAX(seq), 0)"
            " FROM records WHERE account = ?",
            {owner()});
        const auto shops = service().db().scalar(
            "SELECT COUNT(*) || '/' || COALESCE(GROUP_CONCAT(record), '') FROM businesses WHERE client_id = ?",
            {owner()});
        const auto users = service().db().scalar(
            "SELECT COUNT(*) || '/' || GROUP_CONCAT(mobile || name || role || status || rights) FROM users"
            " WHERE parent = ?",
            {owner()});
        return service::storedText(*records) + " " + service::storedText(*shops) + " " + service::storedText(*users);
    }

    // The product the lines sell: its name, price, own discount and a wholesale price.
    void putProduct()
    {
        // Writes the product directly and so undoes what an earlier test changed through
        // nv-update-inventory. The discount here is an amount, 1.50 of 15.00, while the lines
        // carry per cent: the same discount is 10.0 there.
        service().db().records().put(
            {owner(), kBusiness, "inventory", kProduct},
            json::Json{
                {"product_id", kProduct},
                {"barcode", "RB" + std::string(kProduct)},
                {"item", "RIGHTS ITEM"},
                {"item_qty", "1000.00"},
                {"unit_price", "15.00"},
                {"price_discount", "1.50"},
                {"wholesale_price", "12.00"},
                {"wholesale_price_c1", "0.00"}});
    }

    test::ServiceAnswer send(const std::string& route, const json::Json& body, const std::string& token)
    {
        // The picture route takes a multipart form, all the others a JSON body. Both ways return
        // the same kind of answer, so the tests needn't know the difference.
        if (route != "nv-add-product-image")
            return test::postTo(service(), route, body, token);
        httplib::MultipartFormDataItems form;
        for (auto it = body.begin(); it != body.end(); ++it)
            form.push_back({it.key(), it->get<std::string>(), "", ""});
        form.push_back({"image", kWebP, "0a1b2c.webp", "image/webp"});
        const auto result =
            test::serviceClient(service())->Post("/" + route, {{"Authorization", "Bearer " + token}}, form);
        test::ServiceAnswer answer;
        // Without a connection the answer keeps its initial values, which a test then reports
        // through its status check. The parser is told not to throw, so a body that isn't JSON
        // ends in a failed check as well.
        if (result) {
            answer.status = result->status;
            answer.body = result->body;
            answer.json = json::Json::parse(result->body, nullptr, false);
        }
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sessions are switched on and the client isn't trusted by itself, so the token decides
        // who is asking; the cashier is seeded because both users sign in below.
        m_local = test::startLocalService({.trustedByClient = false, .sessions = true, .seedCashier = true});
        const auto signIn = [&](const std::string& mobile) {
            const auto answer = test::postTo(
                service(),
                "nv-client-login",
                json::Json{{"auth", access()}, {"mobile", mobile}, {"password", service().config().demoPassword}});
            // A refused login yields an empty token instead of an exception; the check below
            // catches it.
            return answer.json.value(service::kSessionTokenKey, "");
        };
        m_ownerToken = signIn(owner());
        m_cashierToken = signIn(kCashier);
        // When initTestCase() fails, Qt runs none of the tests. Without this check each row would
        // fail for want of a session and hide the cause.
        QVERIFY(!m_ownerToken.empty() && !m_cashierToken.empty());
        putProduct();
        service().db().records().put(
            {owner(), kBusiness, "product_categories", kCategory},
            json::Json{{"category_id", kCategory}, {"category_code", 999}, {"category_name", "R"}});
        service().db().records().put(
            {owner(), kBusiness, "cess", kCess},
            json::Json{{"cess_id", kCess}, {"cess_name", "R"}, {"cess_rate", "0.00"}});
    }
    // Qt calls this after each row, not just after each test function, so trouble that settle()
    // reports is charged to the row that has just run.
    void cleanup() { QVERIFY(m_local->settle()); }

    // Runs after initTestCase(), so the service is up and its route table can be read. Building
    // the samples already writes to the account, for instance the purchases that bodyFor() books.
    void everyGuardedRouteChecksTheSignedInUser_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Who>("who");
        QTest::addColumn<int>("naming");
        int guarded = 0;
        for (const service::RouteInfo& info : service().routes().list()) {
            if (info.rights.empty())
                continue;
            ++guarded;
            const QString route = QString::fromStdString(info.route);
            const auto sample = bodyFor(info.route, kCashier);
            // A route without a body counts as having no keys. Its rows are added nevertheless,
            // and the test then fails with the request for a body.
            const int keys = sample ? int(namingKeys(*sample).size()) : 0;
            QTest::addRow("%s, the owner", qPrintable(route)) << route << Who::Owner << -1;
            // No naming key gives just -1; one key gives -1 and 0, because "every key" would
            // repeat key 0; two keys give -1, 0, 1 and 2. With the owner's and the Admin's row, a
            // route with two keys has ten rows in all.
            for (int naming = -1; naming <= (keys > 1 ? keys : keys - 1); ++naming) {
                const QString as = naming < 0 ? QStringLiteral("as the program names it")
                    : naming == keys          ? QStringLiteral("the cashier in every key")
                                              : QStringLiteral("the cashier in key %1").arg(naming);
                QTest::addRow("%s, without, %s", qPrintable(route), qPrintable(as)) << route << Who::Without << naming;
                QTest::addRow("%s, with, %s", qPrintable(route), qPrintable(as)) << route << Who::With << naming;
            }
            // The role is tried with the body as the program sends it; the variations of naming
            // are left to the rows of the plain user.
            QTest::addRow("%s, an Admin without", qPrintable(route)) << route << Who::AdminWithout << -1;
        }
        // Guards against a table that lists few or no rights, with which the test would pass for
        // lack of rows.
        QVERIFY(guarded >= 20);
    }
    void everyGuardedRouteChecksTheSignedInUser()
    {
        QFETCH(QString, route);
        QFETCH(Who, who);
        QFETCH(int, naming);
        const std::string name = route.toStdString();
        // The row carries the route's name alone, so its rights are read from the table again; the
        // tests below need them to set up the cashier and to check the message.
        service::NeededRights rights;
        for (const service::RouteInfo& info : service().routes().list())
            if (info.route == name)
                rights = info.rights;
        const std::string signedIn = who == Who::Owner ? owner() : std::string(kCashier);
        const auto body = bodyFor(name, signedIn);
        if (!body)
            QFAIL(qPrintable(route + " declares a right: give it a body in bodyFor()"));
        // The body is built before the cashier's rights are set. That works because bodyFor()
        // books its purchases, sales and estimates with the owner's session.
        const json::Json sent = named(*body, naming, namingKeys(*body));
        const std::string token = who == Who::Owner ? m_ownerToken : m_cashierToken;

        if (who == Who::With) {
            // Holding any one of the rights is enough.
            for (const std::string_view right : rights) {
                // One right at a time, with all the others off: a route that declares two is sent
                // twice, and each of the two must suffice by itself.
                setCashier({right}, true, "User");
                // A fresh body for each right, since a served request may have used up its record,
                // as a deletion or a return does. The first body only supplies the key names here.
                const json::Json again = named(*bodyFor(name, signedIn), naming, namingKeys(*body));
                const auto answer = send(name, again, token);
                QVERIFY2(answer.status == 200, (std::string(right) + ": " + answer.body).c_str());
                // Routes that list answer with an array, those that write with "success"; either
                // counts as served.
                QVERIFY2(answer.json.is_array() || answer.response() == "success", answer.body.c_str());
            }
            return;
        }
        if (who == Who::Owner) {
            // The cashier loses the rights of the route, which must make no difference to the
            // owner's request.
            setCashier(rights, false, "User");
            const auto answer = send(name, sent, token);
            QVERIFY2(answer.status == 200, answer.body.c_str());
            QVERIFY2(answer.json.is_array() || answer.response() == "success", answer.body.c_str());
            return;
        }
        setCashier(rights, false, who == Who::AdminWithout ? "Admin" : "User");
        // Taken after both bodyFor() and setCashier(), since each of them writes to the account.
        // Any earlier, and the comparison below would report the test's own preparations as a
        // change.
        const std::string before = stateOfTheAccount();
        const auto answer = send(name, sent, token);
        QCOMPARE(answer.status, 403);
        QCOMPARE(answer.response(), std::string("forbidden"));
        // The refusal has to name the first right the route declares, which tells the user what is
        // lacking.
        QVERIFY2(
            answer.json.value("message", "").find(std::string(rights.front())) != std::string::npos,
            answer.body.c_str());
        // The status alone doesn't prove that nothing was written: a handler could store first and
        // refuse afterwards.
        QCOMPARE(stateOfTheAccount(), before);
    }
    // Every route that writes, and those shown by role, for a user of role "User" without any
    // right, an "Admin" without any right and the owner: what the program shows each of them is
    // served, anything else refused with 403 and nothing kept. The table says what the program
    // shows whom; every Account route of the service must stand in it or among the reads.
    void everyWritingRouteByRole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Who>("who");
        QTest::addColumn<bool>("served");
        struct Shown {
            const char* route;
            bool toUser;   // a user of role "User" without rights
            bool toAdmin;  // an "Admin" without rights
        };
        // One line per route with the expected outcome for the two kinds of cashier; the owner's
        // is not listed because he is served everywhere. The profit report stands here although it
        // only reads, as its being shown depends on the role.
        static const Shown kWrites[] = {
            // By role: the Settings tiles, the business list's controls, the estimate delete icon,
            // the report choice, the add-user button; the first business goes to any user of an
            // account that has none (this one has one).
            {"nv-edit-shop", false, true},
            {"update-tax-system", false, true},
            {"add-cess", false, true},
            {"edit-cess", false, true},
            {"delete-cess", false, true},
            {"nv-add-business", false, true},
            {"nv-add-first-business", false, true},
            {"nv-add-loyalty-programme", false, true},
            {"nv-delete-estimate", false, true},
            {"nv-get-sales-high-profiting-products", false, true},
            {"nv-register-client", false, true},
            // Shown to every user: the counter's sale and estimate at the stored prices, striking
            // estimate lines, editing a category, one's own name.
            {"nv-post-sales", true, true},
            {"nv-post-estimate", true, true},
            {"nv-estimate-item-return", true, true},
            {"nv-edit-product-category", true, true},
            {"nv-user-edit", true, true},
            // By right: refused to both without it.
            {"nv-add-inventory", false, false},
            {"nv-add-offline-inventory", false, false},
            {"nv-update-inventory", false, false},
            {"nv-delete-product", false, false},
            {"nv-add-product-category", false, false},
            {"nv-add-product-image", false, false},
            {"nv-add-customer", false, false},
            {"nv-edit-customer", false, false},
            {"nv-add-vendor", false, false},
            {"nv-edit-vendor", false, false},
            {"nv-add-customer-payment", false, false},
            {"nv-add-vendor-payment", false, false},
            {"nv-add-purchase", false, false},
            {"nv-purchase-item-return", false, false},
            {"nv-purchase-invoice-delete", false, false},
            {"nv-sales-item-return", false, false},
            {"nv-sales-invoice-delete", false, false},
        };
        // These get no rows in this test; the list is there so that the check below can tell a
        // known reading route from one that nobody has classified.
        static const std::set<std::string> kReads{
            "select-business",
            "get-business-id",
            "get-shops",
            "get-cess",
            "nv-get-customers",
            "nv-get-vendors",
            "nv-get-estimate",
            "nv-get-estimate-id",
            "get-inventory",
            "get-inventory-count",
            "nv-get-product-category",
            "nv-get-loyalty-settings",
            "nv-get-loyalty-programme",
            "nv-get-customer-payments",
            "nv-get-vendor-payments",
            "nv-get-purchase",
            "nv-get-purchase-id",
            "nv-get-returned-purchase",
            "nv-get-return-purchase-id",
            "nv-get-sales",
            "nv-get-sales-id",
            "nv-get-customer-id",
            "nv-get-returned-sales",
            "nv-get-return-sales-id",
            "nv-get-sales-item-trends",
            "nv-get-sales-top-profiting-seller",
            "get-last-sales-invoice-no",
            "nv-get-users"};
        std::set<std::string> listed;
        // Three rows per route, and the route is noted in `listed` for the check that follows.
        for (const Shown& shown : kWrites) {
            listed.insert(shown.route);
            QTest::addRow("%s, the owner", shown.route) << shown.route << Who::Owner << true;
            QTest::addRow("%s, a User without rights", shown.route) << shown.route << Who::Without << shown.toUser;
            QTest::addRow("%s, an Admin without rights", shown.route)
                << shown.route << Who::AdminWithout << shown.toAdmin;
        }
        // Covers the routes with Account access. A new one fails here until it is entered in one
        // of the two lists, so it can't be added without a decision on who may use it.
        for (const service::RouteInfo& info : service().routes().list())
            if (info.access == service::Access::Account)
                QVERIFY2(
                    listed.contains(info.route) || kReads.contains(info.route),
                    qPrintable(QString::fromStdString(info.route + " writes? Say who may in kWrites")));
    }
    void everyWritingRouteByRole()
    {
        QFETCH(QString, route);
        QFETCH(Who, who);
        QFETCH(bool, served);
        const std::string name = route.toStdString();
        // Takes away all rights, not just those of the route, so whatever is served is served by
        // role alone. This runs before bodyFor(), because the body of nv-user-edit is a copy of
        // the stored user.
        setCashierHolding({}, who == Who::AdminWithout ? "Admin" : "User");
        const std::string signedIn = who == Who::Owner ? owner() : std::string(kCashier);
        const auto body = bodyFor(name, signedIn);
        if (!body)
            QFAIL(qPrintable(route + ": give it a body in bodyFor()"));
        const std::string before = stateOfTheAccount();
        // The body goes out with the names bodyFor() gave it; the variations of naming belong to
        // everyGuardedRouteChecksTheSignedInUser().
        const auto answer = send(name, *body, who == Who::Owner ? m_ownerToken : m_cashierToken);
        if (served) {
            QVERIFY2(answer.status == 200, answer.body.c_str());
            QVERIFY2(answer.json.is_array() || answer.response() == "success", answer.body.c_str());
            return;
        }
        QCOMPARE(answer.status, 403);
        QCOMPARE(answer.response(), std::string("forbidden"));
        QCOMPARE(stateOfTheAccount(), before);
    }

    // The counter's three basket rights bind the lines of a sale and of an estimate: a price,
    // a discount or a name the product does not have needs its right; the product's own, or
    // those of a stored estimate of it, do not.
    void basketRightsBindTheLines_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("holds");          // the cashier holds the right the change needs
        QTest::addColumn<QString>("refusedFor");  // the right named by a refusal; "" when served
        const QString sale = "nv-post-sales";
        QTest::newRow("the stored price") << sale << "none" << false << "";
        QTest::newRow("a wholesale price") << sale << "wholesale" << false << "";
        QTest::newRow("another price") << sale << "price" << false << "user_change_price_basket";
        QTest::newRow("another price, with the right") << sale << "price" << true << "";
        // A finite number, but far beyond the range of a 64-bit integer. It must be refused like
        // any other foreign price rather than upset the comparison.
        QTest::newRow("a price beyond any amount") << sale << "huge price" << false << "user_change_price_basket";
        QTest::newRow("the product's own discount") << sale << "own discount" << false << "";
        // 10.02 per cent of 15.00 is 1.503, which is 1.50 to the paisa, so it still counts as the
        // product's own discount. The comparison is thus one of amounts, not of percentages.
        QTest::newRow("the own discount, at the paisa") << sale << "own discount to the paisa" << false << "";
        QTest::newRow("another discount") << sale << "discount" << false << "user_add_discount";
        QTest::newRow("another discount, with the right") << sale << "discount" << true << "";
        // The line carries 15 per cent, which is 2.25 against the product's own 1.50; the part
        // beyond the own discount is what needs the right.
        QTest::newRow("a bill discount on the own one") << sale << "bill discount" << false << "user_add_discount";
        QTest::newRow("another name") << sale << "name" << false << "user_change_product_name_basket";
        QTest::newRow("another name, with the right") << sale << "name" << true << "";
        QTest::newRow("a stored estimate's price and discount") << sale << "estimate" << false << "";
        // There is no stored price, discount or name to hold such a line to, so it is expected to
        // be served without a right.
        QTest::newRow("a product the business does not list") << sale << "unknown product" << false << "";
        QTest::newRow("an estimate at another price") << "nv-post-estimate"
                                                      << "price" << false << "user_change_price_basket";
        QTest::newRow("an estimate with another name") << "nv-post-estimate"
                                                       << "name" << false << "user_change_product_name_basket";
        QTest::newRow("an estimate at the stored price") << "nv-post-estimate"
                                                         << "none" << false << "";
    }
    void basketRightsBindTheLines()
    {
        QFETCH(QString, route);
        QFETCH(QString, change);
        QFETCH(bool, holds);
        QFETCH(QString, refusedFor);
        // Repeated for each row, since edits in other tests may have left a different price,
        // discount or name.
        putProduct();
        static const std::map<QString, std::string_view> kRightOf{
            {"price", "user_change_price_basket"},
            {"discount", "user_add_discount"},
            {"name", "user_change_product_name_basket"}};
        service::NeededRights held;
        if (holds)
            held.push_back(kRightOf.at(change));
        // Every right but the three, so that only they decide.
        service::UserRecord cashier = *service().db().users().find(kCashier);
        cashier.role = "User";
        cashier.rights = service::allRights(true);
        // With holds and the change "price", the price right is on and the other two are off;
        // without holds all three are off. The cashier thus gets by with exactly the one right the
        // change calls for.
        for (const auto& [what, right] : kRightOf)
            cashier.rights[service::rightIndex(right)] = holds && what == change;
        QVERIFY(service().db().users().update(cashier));

        const bool estimate = route == "nv-post-estimate";
        json::Json line = estimate ? estimateLine("RB-E" + next()) : saleLine("RB-S" + next());
        line["user_id"] = kCashier;
        // saleLine() names no item, so the stored name is filled in here; the row "name" then
        // differs from the others in the name alone.
        line["item"] = "RIGHTS ITEM";
        // The product has a discount of its own, yet giving none needs no right: the row "the
        // stored price" sends 0 and is served.
        line["price_discount"] = 0.0;
        if (change == "wholesale")
            line["unit_price"] = 12.0;
        else if (change == "price")
            line["unit_price"] = 9.99;
        else if (change == "own discount")
            line["price_discount"] = 10.0;  // 1.50 of 15.00
        else if (change == "own discount to the paisa")
            line["price_discount"] = 10.02;  // 1.503
        else if (change == "huge price")
            line["unit_price"] = 1e300;
        else if (change == "discount")
            line["price_discount"] = 20.0;
        else if (change == "bill discount")
            line["price_discount"] = 15.0;
        else if (change == "name")
            line["item"] = "SOMETHING ELSE";
        else if (change == "unknown product")
            line["product_id"] = "rights-offline-" + next();
        if (change == "estimate") {
            // The owner's estimate at a price of his own, put into the cashier's basket.
            json::Json quoted = estimateLine("RB-Q" + next());
            // 13.00 is neither the stored 15.00 nor the wholesale 12.00, and 5 per cent is not the
            // own 10, so only the stored estimate can account for this line.
            quoted["unit_price"] = 13.0;
            quoted["price_discount"] = 5.0;
            QCOMPARE(asOwner("nv-post-estimate", json::Json::array({quoted})).response(), std::string("success"));
            line["unit_price"] = 13.0;
            line["price_discount"] = 5.0;
        }
        // Follows the owner's estimate above, which would otherwise show up as a change.
        const std::string before = stateOfTheAccount();
        const auto answer = send(route.toStdString(), test::billed(json::Json::array({line})), m_cashierToken);
        if (refusedFor.isEmpty()) {
            QVERIFY2(answer.status == 200 && answer.response() == "success", answer.body.c_str());
            return;
        }
        QCOMPARE(answer.status, 403);
        QVERIFY2(QString::fromStdString(answer.json.value("message", "")).contains(refusedFor), answer.body.c_str());
        QCOMPARE(stateOfTheAccount(), before);
    }

    // A line is held to the product as it stood at its sale or since (or in the week before it,
    // the list a till that was offline sold from): a sale rung up offline at the price of the
    // day goes up after the owner changed it, in the queue with a sale of today. The owner changed
    // the product `changedDaysAgo` days ago from 15.00 and 1.50 off to 17.00 and 1.70 off, and
    // with `renamed` from "RIGHTS ITEM" to "RIGHTS ITEM NEW"; earlier prices count 30 days, so a
    // back-dated sale reaches no further. Each row: the line's price, discount per cent and name,
    // its sale's age, and the right named by a refusal ("" when the queue is served).
    void aLineIsHeldToTheProductAsItStoodAtItsSale_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<int>("changedDaysAgo");
        QTest::addColumn<int>("saleDaysAgo");
        QTest::addColumn<QString>("refusedFor");
        const QString oldName = "RIGHTS ITEM";
        const QString newName = "RIGHTS ITEM NEW";
        const QString price = "user_change_price_basket";
        const QString naming = "user_change_product_name_basket";
        // Takes the values in the order of the columns; the two day counts are both ints, so
        // swapping them compiles and turns a sale before the change into one after it.
        const auto row =
            [](const char* what, double p, double d, QString n, bool r, int changed, int sold, QString refused) {
                QTest::newRow(what) << p << d << n << r << changed << sold << refused;
            };
        row("today's price, sold today", 17.0, 0.0, oldName, false, 10, 0, "");
        row("the older price, sold before the change", 15.0, 0.0, oldName, false, 10, 12, "");
        // Changed 10 days ago and sold 5 days ago: the change came 5 days before the sale, within
        // the week, so 15.00 still counts. The next row sells 2 days ago, 8 days after the change,
        // and is refused.
        row("the older price, sold 5 days after the change", 15.0, 0.0, oldName, false, 10, 5, "");
        row("the older price, sold 8 days after the change", 15.0, 0.0, oldName, false, 10, 2, price);
        row("the older price, sold today", 15.0, 0.0, oldName, false, 10, 0, price);
        row("a made-up price, sold before the change", 9.99, 0.0, oldName, false, 10, 12, price);
        row("a made-up price, sold today", 9.99, 0.0, oldName, false, 10, 0, price);
        row("the older discount, sold before the change", 15.0, 10.0, oldName, false, 10, 12, "");
        row("a made-up discount at the older price", 15.0, 20.0, oldName, false, 10, 12, "user_add_discount");
        // The sale is older than the change, but the old price was replaced 40 days ago, more than
        // the 30 days it counts. In the next row it was replaced 20 days ago and is accepted,
        // however far back the sale is dated.
        row("a price of 40 days ago, back-dated 45 days", 15.0, 0.0, oldName, false, 40, 45, price);
        row("a price of 20 days ago, back-dated 300 days", 15.0, 0.0, oldName, false, 20, 300, "");
        row("the older name and price, sold before the change", 15.0, 0.0, oldName, true, 10, 12, "");
        row("the older name, sold today", 17.0, 0.0, oldName, true, 10, 0, naming);
        row("a made-up name, sold before the change", 15.0, 0.0, "SOMETHING ELSE", true, 10, 12, naming);
        // Name and price have to belong to the same state of the product: 15.00 went with the old
        // name, so under the new one it is the price that is refused.
        row("the older price under today's name", 15.0, 0.0, newName, true, 10, 12, price);
    }
    void aLineIsHeldToTheProductAsItStoodAtItsSale()
    {
        QFETCH(double, price);
        QFETCH(double, percent);
        QFETCH(QString, name);
        QFETCH(bool, renamed);
        QFETCH(int, changedDaysAgo);
        QFETCH(int, saleDaysAgo);
        QFETCH(QString, refusedFor);
        // Holds four rights that have nothing to do with the basket, and none of the three that
        // do.
        setCashierHolding(
            {"user_add_product", "user_edit_product", "user_report_sales_invoices", "user_add_customer"}, "User");
        // The order matters: first the old state, then the clearing of what earlier rows left,
        // then the edit. Clearing after the edit would also remove the earlier version that the
        // row is about.
        putProduct();
        // Only what this row stores counts: no other estimate of the product, no earlier change.
        service().db().execute("DELETE FROM product_versions WHERE product_id = ?", {std::string(kProduct)});
        service().db().execute(
            "DELETE FROM records WHERE kind = 'estimates' AND json_extract(body, '$.product_id') = ?",
            {std::string(kProduct)});
        const std::string nameNow = renamed ? "RIGHTS ITEM NEW" : "RIGHTS ITEM";
        json::Json edit = head("client_id");
        edit["product_id"] = kProduct;
        edit["barcode"] = "RB" + std::string(kProduct);
        edit["item"] = nameNow;
        edit["item_qty"] = "1000.00";
        edit["unit_price"] = "17.00";
        // 1.70 of 17.00 is 10 per cent again, as 1.50 of 15.00 was, so the price and not the
        // percentage tells the two states apart.
        edit["price_discount"] = "1.70";
        edit["wholesale_price"] = "12.00";
        QCOMPARE(asOwner("nv-update-inventory", edit).response(), std::string("success"));
        const std::int64_t day = 24 * 60 * 60;
        // Moves the edit just made into the past instead of waiting: replaced_at counts seconds,
        // so 10 days take 864000 off it.
        service().db().execute(
            "UPDATE product_versions SET replaced_at = replaced_at - ? WHERE product_id = ?",
            {changedDaysAgo * day, std::string(kProduct)});
        // The C locale gives AM and PM in English whatever the language of the machine, and "AP"
        // makes hh a 12-hour figure, the form of the other sales dates here.
        const auto dated = [](int daysAgo) {
            return QLocale::c()
                .toString(QDateTime::currentDateTime().addDays(-daysAgo), QStringLiteral("yyyy/MM/dd hh:mm:ss AP"))
                .toStdString();
        };
        // The offline sale first, then one of today at today's price.
        json::Json offline = saleLine("RB-OFF" + next());
        offline["user_id"] = kCashier;
        offline["unit_price"] = price;
        offline["price_discount"] = percent;
        offline["item"] = name.toStdString();
        offline["sales_date"] = dated(saleDaysAgo);
        json::Json today = saleLine("RB-NOW" + next());
        today["user_id"] = kCashier;
        // Today's price and name with no discount, so this line gives no cause for a refusal and
        // the outcome rests on the offline line.
        today["unit_price"] = 17.0;
        today["item"] = nameNow;
        today["sales_date"] = dated(0);
        const std::string before = stateOfTheAccount();
        const auto answer = send("nv-post-sales", test::billed(json::Json::array({offline, today})), m_cashierToken);
        if (refusedFor.isEmpty()) {
            QVERIFY2(answer.status == 200 && answer.response() == "success", answer.body.c_str());
            return;
        }
        QCOMPARE(answer.status, 403);
        const std::string message = answer.json.value("message", "");
        QVERIFY2(QString::fromStdString(message).contains(refusedFor), message.c_str());
        // The message counts the lines from 1, and the offline sale was put first; this shows that
        // the refusal is about it and not about today's sale.
        QVERIFY2(message.starts_with("record 1:"), message.c_str());
        // One refused line holds back the whole queue: today's sale, though in order, must not
        // have been stored either.
        QCOMPARE(stateOfTheAccount(), before);
    }

    // An Admin adds users, granting no right he does not hold; the owner grants any.
    void addingAUserGrantsNoRightBeyondOnesOwn_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("granted");  // "none", "held", "not held", "all"
        QTest::addColumn<int>("status");
        QTest::newRow("an Admin without rights grants none") << Who::AdminWithout << "none" << 200;
        QTest::newRow("an Admin without rights grants all 21") << Who::AdminWithout << "all" << 403;
        QTest::newRow("an Admin grants a right he holds") << Who::With << "held" << 200;
        QTest::newRow("an Admin grants one he does not") << Who::With << "not held" << 403;
        QTest::newRow("the owner grants all 21") << Who::Owner << "all" << 200;
    }
    void addingAUserGrantsNoRightBeyondOnesOwn()
    {
        QFETCH(Who, who);
        QFETCH(QString, granted);
        QFETCH(int, status);
        // The cashier is an Admin in all rows, with or without the one right; in the owner's row
        // he isn't the sender and his rights don't matter.
        setCashierHolding(
            who == Who::With ? service::NeededRights{"user_add_customer"} : service::NeededRights{}, "Admin");
        // "all" turns everything on and the other words start from nothing; the two lines below
        // then add a single right, the one the Admin of the Who::With rows holds or one he
        // doesn't.
        service::Rights rights = service::allRights(granted == "all");
        if (granted == "held")
            rights[service::rightIndex("user_add_customer")] = true;
        if (granted == "not held")
            rights[service::rightIndex("user_add_product")] = true;
        // Counts from 20000 where bodyFor() counts from 10000, so that the mobiles of the two
        // don't meet: a serial of 7 gives 9000020007 here and 9000010007 there.
        const std::string mobile = "90000" + std::to_string(20000 + m_serial++);
        const std::string before = stateOfTheAccount();
        const auto answer =
            send("nv-register-client", newUser(mobile, rights), who == Who::Owner ? m_ownerToken : m_cashierToken);
        QCOMPARE(answer.status, status);
        if (status == 200) {
            QCOMPARE(answer.response(), std::string("success"));
            // The new user must have exactly the rights that were sent: none dropped silently and
            // none added.
            QVERIFY(service().db().users().find(mobile)->rights == rights);
            return;
        }
        // Both refused rows ask for user_add_product, one by itself and one among all, and the
        // Admin lacks it in both, so the message must name it.
        QVERIFY2(answer.json.value("message", "").find("user_add_product") != std::string::npos, answer.body.c_str());
        // Refusing means that no user is created at all, rather than one with the excess rights
        // removed.
        QVERIFY(!service().db().users().find(mobile));
        QCOMPARE(stateOfTheAccount(), before);
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestRouteRights)
#include "test_route_rights.moc"
