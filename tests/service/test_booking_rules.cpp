// How the local service books money: amounts and ids that no till holds refused before
// anything is written, ids compared whole, refunds bounded and put on the record's own party,
// and a deleted sale or purchase taking its money with it, also while it is being returned.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"
#include "service_client.h"
#include "support/exact_sums.h"
#include "support/local_service.h"

#include <QTest>

#include <thread>

using namespace nv;

namespace {

// Ids that the demo store already holds before a test runs. The balance checks read these parties
// straight from the records, and a purchase or sale naming an unknown one would be refused, so a
// change in the demo data shows up here first.
const std::string kBusiness = service::kDemoBusinessId;
const std::string kSupplier = "v0006123a4b5c6d7e8f900000000001";
const std::string kOtherSupplier = "v0006123a4b5c6d7e8f900000000002";
const std::string kAsha = "c0006123a4b5c6d7e8f900000000001";
const std::string kVikram = "c0006123a4b5c6d7e8f900000000002";
// These two product ids are not part of the demo data: initTestCase puts them into the store with
// 100.00 units each, their barcode being the same text as their id. The tests that provoke a
// barcode clash count on that equality.
constexpr const char* kCost10 = "bk-p1";  // 10.00 with 18 % GST: 11.80 a unit
constexpr const char* kCost50 = "bk-p2";  // 50.00 without tax

// A return in a table of cases: units, refund, the unit price or cost it restates (below 0: none).
struct Back {
    // A negative `stated` means that the return names no line at all, and giveBack then leaves the
    // price key out of the body. A stated 0 would still be sent, as the test there is `>= 0`.
    double qty, refund, stated;
};
using Lines = std::vector<std::pair<double, double>>;
using Backs = std::vector<Back>;

}  // namespace

// QFETCH and addColumn carry these types through QVariant, which needs them declared as metatypes
// at global scope, outside the unnamed namespace. The alias for Lines matters too: the comma
// inside std::pair<double, double> would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(Back)
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(Backs)

class TestBookingRules : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;
    // Filled once by initTestCase after the two seed records are booked, then compared by init
    // before every row. A row that leaks changes past the restore is thus caught at the start of
    // the next one and not through odd balances later.
    std::string m_start;  // the store every row starts from

    // Valid only between initTestCase and cleanupTestCase, since it dereferences m_local
    // unchecked. Everything below goes through it, both the requests and the direct looks into the
    // store.
    service::Service& service() { return m_local->service(); }
    std::string access() { return service().config().accessString; }
    std::string owner() { return service().config().demoMobile; }

    // Gives the whole answer: status, raw body and parsed JSON. Tests that expect a 400 or a list
    // use this one.
    test::ServiceAnswer post(const std::string& route, const json::Json& body)
    {
        return test::postTo(service(), route, body);
    }
    // Keeps just the answer's short word, such as "success" or "not exists", and drops the status.
    // It suits steps that must succeed, where a failed QCOMPARE then prints the word that came
    // instead.
    std::string response(const std::string& route, const json::Json& body) { return post(route, body).response(); }

    // The owner's number travels under a key that depends on the route: the bodies here use
    // "client_id" for most writes, and "user_id" for the lists and for deleting a product. Each
    // body builder starts from this and adds its own keys.
    json::Json head(const char* key) { return {{"auth", access()}, {key, owner()}, {"business_id", kBusiness}}; }

    // One purchase line with its three bill figures left at 0, because they belong to the whole
    // document and not to the line. A caller must fill them in on every line once it knows the
    // sum, as purchase() and document() do; sent as it is, the line would not match its bill.
    json::Json purchaseLine(const std::string& id, const char* productId, double qty)
    {
        // Compared as text, not as pointers, so any string with the same letters counts as the
        // taxed product. The flag picks cost, price and GST together: 10.00 at 18 % or 50.00 at 0
        // %.
        const bool taxed = std::string(productId) == kCost10;
        json::Json l = head("client_id");
        l["purchase_id"] = id;
        l["user_id"] = owner();
        l["vendor_id"] = kSupplier;
        l["paid_amount"] = 0.0;
        l["bill_amount"] = 0.0;
        l["balance_amount"] = 0.0;
        l["product_id"] = productId;
        l["item_qty"] = qty;
        l["on_hand_qty"] = 0.0;
        l["unit_cost"] = taxed ? 10.0 : 50.0;
        l["unit_price"] = taxed ? 15.0 : 60.0;
        // All other rates are sent as explicit zeros, so that GST is the only tax in the sums:
        // 10.00 x 1.18 = 11.80.
        for (const char* k :
             {"vat_rate", "igst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "cess_rate", "addl_cess_rate"})
            l[k] = 0.0;
        l["gst_rate"] = taxed ? 18.0 : 0.0;
        l["purchase_date"] = "2026/03/10 09:30:00 AM";
        return l;
    }

    // 2 units at 11.80 and 1 at 50.00: a bill of 73.60; `balance` on the supplier's account.
    json::Json purchase(const std::string& id, double balance = 0.0)
    {
        // The bill comes from 2 x 11.80 + 1 x 50.00 = 73.60, and it is repeated on both lines
        // because every line of a document must carry the same one.
        json::Json lines = json::Json::array({purchaseLine(id, kCost10, 2), purchaseLine(id, kCost50, 1)});
        for (json::Json& l : lines) {
            l["bill_amount"] = 73.6;
            // Keeps the rule that the balance is paid less bill. With a balance of -30 the paid
            // amount is 43.60, so 43.60 - 73.60 = -30 and the supplier is owed 30 more.
            l["paid_amount"] = 73.6 + balance;
            l["balance_amount"] = balance;
        }
        return lines;
    }

    // Gives back 1 of the 2 taxed units, worth 11.80, in a list of one. The return date is fixed,
    // so a test that returns twice from one purchase sets a date of its own on the second return.
    json::Json purchaseReturn(const std::string& id, double refund, const std::string& onAccount = "yes")
    {
        json::Json r = head("client_id");
        r["purchase_id"] = id;
        r["vendor_id"] = kSupplier;
        r["refund_amount"] = refund;
        r["refund_on_account"] = onAccount;
        r["product_id"] = kCost10;
        r["purchased_qty"] = 2.0;
        r["rtnd_qty"] = 1.0;
        r["unit_cost"] = 10.0;
        r["return_date"] = "2026/03/12 04:00:00 PM";
        return json::Json::array({r});
    }

    // 2 units at 15.00 for the customer.
    json::Json sale(const std::string& id, const std::string& customerId = kAsha)
    {
        // The line is untaxed even though the same product is bought with GST, which keeps the
        // sale's sums plain: 2 x 15.00 = 30.00, paid in full with no balance. Tests on credit, tax
        // or rounding overwrite those figures.
        json::Json l = head("client_id");
        l["sales_id"] = id;
        l["user_id"] = owner();
        // Derived from the id, so sales with different ids never clash on their invoice number
        // unless a test makes them. The slash is allowed here; it is the sales_id that may not
        // hold one.
        l["invoice_no"] = id + "/INV";
        l["customer_id"] = customerId;
        l["product_id"] = kCost10;
        l["item_qty"] = 2.0;
        l["unit_cost"] = 10.0;
        l["unit_price"] = 15.0;
        l["price_discount"] = 0.0;
        l["gst_rate"] = 0.0;
        l["paid_amount"] = 30.0;
        l["bill_amount"] = 30.0;
        l["balance_amount"] = 0.0;
        l["sales_date"] = "2026/03/10 10:00:00 AM";
        l["tax_inclusive"] = "false";
        return json::Json::array({l});
    }

    // Gives back 1 of the 2 units, worth 15.00. The customer named here need not be the sale's
    // own, which refundsGoToTheRecordsOwnParty uses to see whose account the refund reaches.
    json::Json saleReturn(
        const std::string& id, double refund, const std::string& customerId = kAsha,
        const std::string& onAccount = "yes")
    {
        json::Json r = head("client_id");
        r["sales_id"] = id;
        r["customer_id"] = customerId;
        r["refund_amount"] = refund;
        r["refund_on_account"] = onAccount;
        r["product_id"] = kCost10;
        r["sold_qty"] = 2.0;
        r["rtnd_qty"] = 1.0;
        r["unit_price"] = 15.0;
        r["return_date"] = "2026/03/12 04:00:00 PM";
        return json::Json::array({r});
    }

    // One builder for both directions: the flag switches the key of the user and the key and id of
    // the party. The payment id is fixed, so a test that pays several times must give each payment
    // its own.
    json::Json payment(bool customer, double amount)
    {
        json::Json b = head("client_id");
        b[customer ? "collected_user_id" : "paid_user_id"] = owner();
        b[customer ? "customer_id" : "vendor_id"] = customer ? kAsha : kSupplier;
        b["name"] = "X";
        b["contact_number"] = "9845012345";
        b["payment_id"] = "bk-pay-1";
        b["paid_amount"] = amount;
        b["description"] = "";
        return b;
    }

    // A stock record whose barcode is made from its id and so differs from the barcodes of the two
    // seeded products. The clash cases in refusedLast overwrite the barcode to collide on purpose.
    json::Json product(const std::string& id)
    {
        json::Json p = head("client_id");
        p["product_id"] = id;
        p["barcode"] = "BK" + id;
        p["item"] = "BOOKING ITEM";
        p["item_qty"] = 5.0;
        p["unit_cost"] = 10.0;
        p["unit_price"] = 15.0;
        return p;
    }

    // Reads the record store directly instead of asking a route, so a check does not depend on how
    // a list presents the record. Without such a record the result is a null value.
    json::Json record(const char* kind, const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, kind, id});
        return text ? json::Json::parse(*text) : json::Json();
    }
    // Joins credit and due into one text such as "15.00 / 0.00", so that one comparison covers
    // both sides of the account. The amounts are compared as the stored text, two decimals
    // included: "15" would not equal "15.00".
    std::string balanceOf(const char* kind, const std::string& id)
    {
        const json::Json party = record(kind, id);
        return party.value("credit_balance", "") + " / " + party.value("due_amount", "");
    }
    std::string stockOf(const char* productId) { return record("inventory", productId).value("item_qty", ""); }

    // Counts the stored returns whose id equals the given one in full, by parsing every record of
    // that kind. The comparison inside yields 0 or 1, which is what gets added. A match on the
    // beginning of the key would count the returns of "Q/9" under "Q".
    size_t returnsOf(const char* kind, const char* idKey, const std::string& id)
    {
        size_t n = 0;
        for (const std::string& text : service().db().records().list(owner(), kBusiness, kind))
            n += json::Json::parse(text).value(idKey, "") == id;
        return n;
    }

private Q_SLOTS:
    // One service for every row: each starts from the store as it stands here.
    void initTestCase()
    {
        // Starting the service once and restoring its state per row spares a fresh start for each
        // of the many table rows.
        m_local = test::startLocalService({.trustedByClient = false});
        // Written straight into the store, so the products exist before anything is bought or
        // sold. The 100.00 units leave room for the largest sale in the tables, 101 units in
        // refundsAreBoundedByTheLinesReturned.
        for (const char* productId : {kCost10, kCost50})
            service().db().records().put(
                {owner(), kBusiness, "inventory", productId},
                json::Json{{"product_id", productId}, {"barcode", productId}, {"item_qty", "100.00"}});
        // BP1 and BS1 are the records that the return and deletion rows work on. They are booked
        // through the real routes, so what those rows undo is what the service itself wrote.
        QCOMPARE(response("nv-add-purchase", purchase("BP1")), std::string("success"));
        QCOMPARE(response("nv-post-sales", sale("BS1")), std::string("success"));
        // Must come after the two seed records, otherwise every restore would drop them and the
        // returns on BP1 and BS1 would find nothing. The text for m_start is taken right after,
        // with no request in between, so both describe the same store.
        m_local->keepState();
        m_start = wholeStore();
    }
    void init()
    {
        // Qt Test calls init before each row of each test, so this puts back whatever the previous
        // row booked, even if that row stopped halfway on a failed check.
        m_local->restoreState();
        QCOMPARE(wholeStore(), m_start);
    }
    void cleanupTestCase() { m_local.reset(); }

    // Each refused with 400 naming what is wrong, and nothing stored. `value` is JSON text put in
    // place of `key` in record `which` (-1: every record) of the route's body.
    void badAmountsAndIdsAreRefusedWhole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("which");
        // The value is raw JSON text and not a C++ value: "\"NaN\"" puts a JSON string in the
        // body, while a bare "NaN" makes the body something that is not JSON. Numbers keep the
        // exact digits written here.
        const auto row = [](const char* name, const char* route, const char* key, const char* value, int which = 0) {
            QTest::newRow(name) << route << key << value << which;
        };
        // Put in both lines, so the lines still agree with each other and the size of the amount
        // is what is at fault.
        row("purchase: balance 1e308", "nv-add-purchase", "balance_amount", "1e308", -1);
        row("purchase: cost NaN", "nv-add-purchase", "unit_cost", "\"NaN\"");
        // A bare NaN is not valid JSON, so this row is refused by the parser before any key is
        // looked at. The test accepts the message "the body is not JSON" for such rows in place of
        // the key's name.
        row("purchase: cost NaN as a literal", "nv-add-purchase", "unit_cost", "NaN");
        row("purchase: cost -10", "nv-add-purchase", "unit_cost", "-10");
        row("purchase: quantity of 30 digits", "nv-add-purchase", "item_qty", "123456789012345678901234567890");
        row("purchase: quantity 0", "nv-add-purchase", "item_qty", "0");
        row("purchase: a rate below 0", "nv-add-purchase", "gst_rate", "-18");
        row("purchase: an id holding /", "nv-add-purchase", "purchase_id", "\"Q/9\"", -1);
        row("purchase: unknown supplier", "nv-add-purchase", "vendor_id", "\"v-nobody\"", -1);
        // Only the second line is changed. The first one is sound, and the check on the whole
        // store shows that it was not booked before the second was refused.
        row("purchase: unknown product", "nv-add-purchase", "product_id", "\"p-nothing\"", 1);
        row("purchase: bill not the lines", "nv-add-purchase", "bill_amount", "100", -1);
        row("purchase: bill -100", "nv-add-purchase", "bill_amount", "-100", -1);
        // The bill of 73.60 is paid with 73.60, so the only balance that fits is 0; a stated 5
        // would be credit out of nowhere.
        row("purchase: balance not paid less bill", "nv-add-purchase", "balance_amount", "5", -1);
        row("purchase: lines of two suppliers",
            "nv-add-purchase",
            "vendor_id",
            "\"v0006123a4b5c6d7e8f900000000002\"",
            1);
        // The first line says 73.60 was paid and the second 70, so the two lines no longer
        // describe one bill.
        row("purchase: lines of two bills", "nv-add-purchase", "paid_amount", "70", 1);
        row("purchase return: refund 1e308", "nv-purchase-item-return", "refund_amount", "1e308");
        row("purchase return: refund -500", "nv-purchase-item-return", "refund_amount", "-500");
        // One unit came to 11.80 with its tax, so this asks for two paise too much.
        row("purchase return: refund beyond the lines", "nv-purchase-item-return", "refund_amount", "11.82");
        row("purchase return: quantity NaN", "nv-purchase-item-return", "rtnd_qty", "\"NaN\"");
        // Line records are stored under the document's id, a slash and the line's index, as the
        // key "Q/9/0" further down shows. "BP1/0" therefore reads like the key of BP1's first line
        // and must not pass for the id of a document.
        row("purchase return: an id holding /", "nv-purchase-item-return", "purchase_id", "\"BP1/0\"");
        row("purchase deletion: an id holding /", "nv-purchase-invoice-delete", "purchase_id", "\"BP1/0\"");
        row("supplier payment: 1e308", "nv-add-vendor-payment", "paid_amount", "1e308");
        row("supplier payment: NaN", "nv-add-vendor-payment", "paid_amount", "\"NaN\"");
        row("supplier payment: Infinity", "nv-add-vendor-payment", "paid_amount", "Infinity");
        row("supplier payment: 30 digits", "nv-add-vendor-payment", "paid_amount", "123456789012345678901234567890");
        row("supplier payment: 0", "nv-add-vendor-payment", "paid_amount", "0");
        // 10.005 lies between two paise and no account could hold it as it stands. It is refused
        // instead of being rounded.
        row("supplier payment: 3 places", "nv-add-vendor-payment", "paid_amount", "10.005");
        row("customer payment: 1e308", "nv-add-customer-payment", "paid_amount", "1e308");
        // The sign alone is not the reason: paymentsAddUpToThePaisa sends -0.30 on this same route
        // and has it accepted. Here it is the size that goes too far.
        row("customer payment: -1e9", "nv-add-customer-payment", "paid_amount", "-1000000000");
        row("sale: quantity 1e308", "nv-post-sales", "item_qty", "1e308");
        row("sale: quantity -1", "nv-post-sales", "item_qty", "-1");
        row("sale: price -1", "nv-post-sales", "unit_price", "-1");
        row("sale: an id holding /", "nv-post-sales", "sales_id", "\"BS2/0\"");
        row("sales return: refund beyond the lines", "nv-sales-item-return", "refund_amount", "5000");
        row("sales return: refund -1", "nv-sales-item-return", "refund_amount", "-1");
        row("sales return: quantity 1e308", "nv-sales-item-return", "rtnd_qty", "1e308");
        row("sales return: an id holding /", "nv-sales-item-return", "sales_id", "\"BS1/0\"");
        row("sale deletion: an id holding /", "nv-sales-invoice-delete", "sales_id", "\"BS1/0\"");
        row("product: cost -10", "nv-add-inventory", "unit_cost", "-10");
        row("product: price 1e308", "nv-add-inventory", "unit_price", "1e308");
        row("product edit: price NaN", "nv-update-inventory", "unit_price", "\"NaN\"");
        row("customer edit: 1e308 points", "nv-edit-customer", "maximum_loyalty_points", "1e308");
        row("cess: rate 1e308", "add-cess", "cess_rate", "1e308");
        row("cess: rate of 30 digits", "add-cess", "cess_rate", "123456789012345678901234567890");
        row("cess: rate -1", "add-cess", "cess_rate", "-1");
        // 312 digits exceed the largest double, about 1.8e308, so the text would overflow to
        // infinity when read as one. The temporary string behind c_str() lives until the call
        // ends, and the row has copied it by then.
        row("loyalty: amount of 312 digits",
            "nv-add-loyalty-programme",
            "loyalty_maximum_amount",
            ("\"" + std::string(312, '9') + "\"").c_str());
        row("loyalty: threshold not a number", "nv-add-loyalty-programme", "loyalty_threshold", "\"abc\"");
        row("loyalty: rate null", "nv-add-loyalty-programme", "loyalty_points_rate", "null");
        row("estimate: price 1e308", "nv-post-estimate", "unit_price", "1e308");
        row("estimate: quantity null", "nv-post-estimate", "item_qty", "null");
        row("estimate: price an array", "nv-post-estimate", "unit_price", "[1]");
        row("estimate: bill a text", "nv-post-estimate", "bill_amount", "\"twenty\"");
        // An estimate carries its own id under "sales_id" when it is posted, because its lines are
        // built from a sale's. The later strike names the same document under "estimate_id".
        row("estimate: an empty sales_id", "nv-post-estimate", "sales_id", "\"\"", -1);
        row("estimate strike: refund -999999", "nv-estimate-item-return", "refund_amount", "-999999");
        row("estimate strike: quantity 1e308", "nv-estimate-item-return", "rtnd_qty", "1e308");
        row("estimate strike: an empty estimate id", "nv-estimate-item-return", "estimate_id", "\"\"");
        row("tax system: GST -18", "update-tax-system", "gst_rate", "\"-18\"");
        row("tax system: CGST abc", "update-tax-system", "cgst_rate", "\"abc\"");
        // A rate is a percentage sent as text on this route, and half a point above 100 is already
        // too much. The next row sends a plausible 18 as a JSON number and is refused for its type
        // alone.
        row("tax system: VAT 100.5", "update-tax-system", "vat_rate", "\"100.5\"");
        row("tax system: a rate as a number", "update-tax-system", "gst_rate", "18");
        row("tax system: e-way bill limit 1e308", "update-tax-system", "eway_bill_threshold_limit", "\"1e308\"");
        // More than 0, so a check on the sign would let it through, yet it comes to 0.00 once
        // written with two decimals. A line like that would book money for no goods.
        row("purchase: 0.0004 units", "nv-add-purchase", "item_qty", "0.0004");
        row("sale: 0.0004 units", "nv-post-sales", "item_qty", "0.0004");
        row("sales return: 0.0004 units", "nv-sales-item-return", "rtnd_qty", "0.0004");
        row("sale: an empty product id", "nv-post-sales", "product_id", "\"\"");
        row("offline product: an empty id", "nv-add-offline-inventory", "product_id", "\"\"");
        // A record no list would show, for want of a date it reads, is kept under none.
        row("sale: a date that is no date", "nv-post-sales", "sales_date", "\"yesterday\"", -1);
        row("sale: an empty date", "nv-post-sales", "sales_date", "\"\"", -1);
        row("sale: month 13", "nv-post-sales", "sales_date", "\"2026/13/01 10:00:00 AM\"");
        // Has the right shape and the right number of digits, but no calendar knows a year, month
        // and day of zero.
        row("estimate: no day", "nv-post-estimate", "sales_date", "\"0000/00/00 00:00:00\"");
        row("purchase: a date that is no date", "nv-add-purchase", "purchase_date", "\"tomorrow\"", -1);
        row("purchase return: an empty date", "nv-purchase-item-return", "return_date", "\"\"");
        row("sales return: a date that is no date", "nv-sales-item-return", "return_date", "\"soon\"");
    }
    void badAmountsAndIdsAreRefusedWhole()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, which);
        // Each branch below builds a body that its route would accept, so the row's one change
        // must be the cause of the refusal. A route added to the table needs a branch here too:
        // without one the body stays null, and the changed key never gets into it.
        json::Json body;
        const std::string r = route.toStdString();
        if (r == "nv-add-purchase")
            body = purchase("BP2");
        else if (r == "nv-purchase-item-return")
            body = purchaseReturn("BP1", 11.8);
        else if (r == "nv-purchase-invoice-delete")
            body = purchase("BP1");
        else if (r == "nv-add-vendor-payment" || r == "nv-add-customer-payment")
            body = payment(r == "nv-add-customer-payment", 10.0);
        else if (r == "nv-post-sales")
            body = sale("BS2");
        else if (r == "nv-sales-item-return")
            body = saleReturn("BS1", 15.0);
        else if (r == "nv-sales-invoice-delete")
            body = sale("BS1");
        else if (r == "nv-add-inventory")
            body = product("bk-new");
        else if (r == "nv-update-inventory")
            body = product(kCost10);
        else if (r == "nv-edit-customer") {
            // The limit on points is left out of the sound body; the row adds that key itself. The
            // number given is this customer's own, so it does not count as taken by somebody else.
            body = head("client_id");
            body["customer_id"] = kAsha;
            body["name"] = "Asha Rao";
            body["contact_no"] = "9845012345";
        } else if (r == "add-cess") {
            body = head("client_id");
            body["cess_id"] = "bk-cess";
            body["cess_name"] = "CESS";
            body["cess_rate"] = 1.0;
        } else if (r == "nv-add-loyalty-programme") {
            // Borrows the loyalty body whose last amount is -5.0 and repairs just that amount, so
            // the programme is sound before the row's value goes in.
            body = refusedLast(r);
            body["loyalty_maximum_amount"] = 5.0;
        } else if (r == "nv-post-estimate") {
            body = json::Json::array({estimateLine("BE2", kCost10, 1)});
        } else if (r == "nv-estimate-item-return") {
            // A strike needs an estimate to strike from, so one of 2 units is posted first. This
            // happens before the store's text is taken below and so does not count as a change by
            // the refused request.
            QCOMPARE(
                response("nv-post-estimate", json::Json::array({estimateLine("BE1", kCost10, 2)})),
                std::string("success"));
            body = refusedLast(r);
            // Drops the entry for 5 units, which is more than the estimate holds. What remains is
            // a strike of 1 unit out of 2, which the service would take.
            body.erase(1);
        } else if (r == "update-tax-system") {
            // The rates and the limit are written as text with two decimals, the form this route
            // expects. All keys are present, so no row is refused for one that is absent.
            body = head("client_id");
            for (const char* k : {"gst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "vat_rate"})
                body[k] = "0.00";
            body["gst_rate"] = "18.00";
            for (const char* k : {"tax_id", "state_gst", "tax_system", "selected_gst_state", "selected_gst_scheme"})
                body[k] = "";
            body["tax_inclusive"] = "false";
            body["active_sms_eway_bill"] = "false";
            body["eway_bill_threshold_limit"] = "50000.00";
        } else if (r == "nv-add-offline-inventory") {
            body = json::Json::array({product("bk-off-1")});
        }
        // The body as it stands is served: the row's change alone is what is refused.
        const auto put = [&](json::Json& object) { object[key.toStdString()] = "@@"; };
        // A body that is one object takes the placeholder directly, and `which` has no meaning
        // there. In a list it goes into the one record with that index, or into all of them for
        // -1.
        if (body.is_object())
            put(body);
        else
            for (size_t i = 0; i < body.size(); ++i)
                if (which < 0 || size_t(which) == i)
                    put(body[i]);
        // The value is swapped in after the body has been turned into text, because a JSON object
        // could not carry it: a bare NaN has no JSON form, and a number of 30 digits would lose
        // digits as a double. The quotes around the placeholder go with it, and all its
        // occurrences are replaced.
        QString text = QString::fromStdString(json::dump(body));
        text.replace("\"@@\"", value);

        // Taken after any preparing request above, so the comparison at the end covers the refused
        // request alone.
        const std::string before = wholeStore();
        const auto answer = test::postTo(service(), r, text.toStdString());
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.response(), std::string("bad_request"));
        // The answer has to name the offending key. Without this a row could pass for a wrong
        // reason, such as a different key that the service dislikes in the test's own body.
        const std::string message = answer.json.value("message", "");
        QVERIFY2(
            message == "the body is not JSON" || message.find(key.toStdString()) != std::string::npos,
            answer.body.c_str());
        QCOMPARE(wholeStore(), before);
    }

    // Every row (and every other table) of the store, to see that a request changed nothing.
    std::string wholeStore()
    {
        // Puts every value of both tables into one text, in the order of seq, with a control
        // character after each value so that two neighbours cannot run together and hide a change.
        // As seq is part of it, a record removed and written again under a new seq shows up as
        // well.
        std::string out;
        for (const char* sql :
             {"SELECT seq, kind, record_id, body FROM records ORDER BY seq",
              "SELECT seq, business_id, record FROM businesses ORDER BY seq"})
            for (const auto& row : service().db().query(sql))
                for (const auto& value : row)
                    out += service::storedText(value) + '\x1f';
        return out;
    }

    // A sale's line with another product, quantity and invoice number. Price and bill stay those
    // of the sale, 15.00 and 30.00, whatever the quantity is; a test that needs them to agree
    // overwrites them.
    json::Json estimateLine(const std::string& id, const char* productId, double qty)
    {
        json::Json l = sale(id)[0];
        l["product_id"] = productId;
        l["item_qty"] = qty;
        l["invoice_no"] = "0000000";
        return l;
    }

    // A body of the route whose last item (or last check) is refused, the items before it sound.
    json::Json refusedLast(const std::string& route)
    {
        // BS2 is a sound new sale. The one after it has a new id as well, but carries the invoice
        // number of the seeded BS1, so the clash is found only when the first is already through.
        if (route == "nv-post-sales") {
            json::Json lines = sale("BS2");
            json::Json taken = sale("BS3")[0];
            taken["invoice_no"] = "BS1/INV";
            lines.push_back(taken);
            return lines;
        }
        // The lines of an existing document come first and an id that was never booked comes last.
        // If the route deleted as it went along, the seeded document would be gone by the time the
        // unknown one is met.
        if (route == "nv-sales-invoice-delete" || route == "nv-purchase-invoice-delete") {
            const bool sales = route == "nv-sales-invoice-delete";
            json::Json lines = sales ? sale("BS1") : purchase("BP1");
            json::Json unknown = lines[0];
            unknown[sales ? "sales_id" : "purchase_id"] = "NO-SUCH";
            lines.push_back(unknown);
            return lines;
        }
        // The first entry gives back 1 unit and the second 2 more: 3 units out of a sale of 2.
        // Each entry would be fine alone, so the refusal depends on counting the entries of one
        // request together.
        if (route == "nv-sales-item-return") {
            json::Json lines = saleReturn("BS1", 15.0);
            json::Json more = lines[0];
            more["rtnd_qty"] = 2.0;
            more["refund_amount"] = 30.0;
            lines.push_back(more);
            return lines;
        }
        if (route == "nv-add-purchase") {
            json::Json lines = purchase("BP2");
            lines[1]["product_id"] = "p-nothing";
            return lines;
        }
        // The same count for a purchase: 1 + 2 units against 2 bought, with refunds of 11.80 and 2
        // x 11.80 = 23.60 that are right for their units.
        if (route == "nv-purchase-item-return") {
            json::Json lines = purchaseReturn("BP1", 11.8);
            json::Json more = lines[0];
            more["rtnd_qty"] = 2.0;
            more["refund_amount"] = 23.6;
            lines.push_back(more);
            return lines;
        }
        if (route == "nv-add-offline-inventory") {
            json::Json lines = json::Json::array({product("bk-off-1"), product("bk-off-2")});
            lines[1]["unit_cost"] = -1.0;
            return lines;
        }
        if (route == "nv-post-estimate") {
            json::Json lines = json::Json::array({estimateLine("BE2", kCost10, 1), estimateLine("BE2", kCost50, 1)});
            lines[1]["unit_price"] = "NaN";
            return lines;
        }
        // Counts on an estimate BE1 of 2 units, which both callers post beforehand. Striking 1
        // leaves 1, so the 5 that follow cannot be met.
        if (route == "nv-estimate-item-return") {
            json::Json lines = json::Json::array();
            for (const double qty : {1.0, 5.0}) {
                json::Json e = head("client_id");
                e["estimate_id"] = "BE1";
                e["product_id"] = kCost10;
                e["rtnd_qty"] = qty;
                e["refund_amount"] = 15.0 * qty;
                lines.push_back(e);
            }
            return lines;
        }
        // A new product id with the barcode of a seeded product; the seeded barcodes equal their
        // ids, hence kCost10 here.
        if (route == "nv-add-inventory") {
            json::Json p = product("bk-new");
            p["barcode"] = kCost10;
            return p;
        }
        if (route == "nv-update-inventory") {
            json::Json p = product(kCost10);
            p["barcode"] = kCost50;
            return p;
        }
        if (route == "nv-delete-product") {
            json::Json p = head("user_id");
            p["product_id"] = "p-nothing";
            p["barcode"] = "";
            p["item"] = "";
            return p;
        }
        if (route == "nv-add-customer-payment" || route == "nv-add-vendor-payment") {
            const bool customer = route == "nv-add-customer-payment";
            json::Json b = payment(customer, 10.0);
            b[customer ? "customer_id" : "vendor_id"] = "nobody";
            return b;
        }
        // Adding uses a fresh id and editing uses the second customer, both with the first
        // customer's number. The edit case also needs the second customer to exist, or the answer
        // would be about the id instead of the number.
        if (route == "nv-add-customer" || route == "nv-edit-customer") {
            json::Json b = head("client_id");
            b["customer_id"] = route == "nv-add-customer" ? "bk-c-new" : kVikram;
            b["name"] = "TAKEN";
            b["contact_no"] = "9845012345";  // Asha's
            return b;
        }
        // Adding clashes on code 9001, which the test has stored under "bk-cat-1" just before.
        // Editing names an id that does not exist and is answered "not exists", although its code
        // is taken too.
        if (route == "nv-add-product-category" || route == "nv-edit-product-category") {
            json::Json b = head("client_id");
            b["category_id"] = route == "nv-add-product-category" ? "bk-cat-new" : "bk-cat-missing";
            b["category_code"] = 9001;
            b["category_name"] = "X";
            b["category_color"] = "4280391411";
            return b;
        }
        // Adding fails on a rate far out of range, sent as text. Editing has a good rate and fails
        // because its id is unknown.
        if (route == "add-cess" || route == "edit-cess") {
            json::Json b = head("client_id");
            b["cess_id"] = route == "add-cess" ? "bk-cess" : "bk-cess-missing";
            b["cess_name"] = "CESS";
            b["cess_rate"] = route == "add-cess" ? json::Json("1e308") : json::Json("1.00");
            return b;
        }
        // Everything is acceptable up to the maximum amount, which is below 0. The other test
        // turns this body into a sound one by setting that amount to 5.0.
        if (route == "nv-add-loyalty-programme") {
            json::Json b = head("client_id");
            b["loyalty_id"] = "bk-loyalty";
            for (const char* k : {"loyalty_programme_name", "loyalty_start_date", "loyalty_expiry_date"})
                b[k] = "2026/03/01";
            b["loyalty_threshold"] = 100.0;
            b["loyalty_points_rate"] = 1.0;
            b["maximum_loyalty"] = 10.0;
            b["loyalty_maximum_amount"] = -5.0;
            return b;
        }
        // Marks the running test as failed but does not leave it: the caller goes on with the null
        // value returned below. A new route in either table that relies on this helper needs a
        // branch above.
        QTest::qFail(("no refused body for " + route).c_str(), __FILE__, __LINE__);
        return {};
    }

    // A request refused at its last item or its last check keeps nothing of what came before
    // it: the store is as it was, row for row.
    void aRefusedRequestKeepsNothing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("refusal");
        // The route serves as the row's name too, so each route can appear once without two rows
        // sharing a name.
        const auto row = [](const char* route, const char* refusal) { QTest::newRow(route) << route << refusal; };
        row("nv-post-sales", "invoice_exists");
        row("nv-sales-invoice-delete", "not exists");
        row("nv-sales-item-return", "failed");
        row("nv-add-purchase", "bad_request");
        row("nv-purchase-item-return", "failed");
        row("nv-purchase-invoice-delete", "not exists");
        row("nv-add-offline-inventory", "bad_request");
        row("nv-post-estimate", "bad_request");
        row("nv-estimate-item-return", "failed");
        row("nv-add-inventory", "exists");
        row("nv-update-inventory", "exists");
        row("nv-delete-product", "not exists");
        row("nv-add-customer-payment", "not exists");
        row("nv-add-vendor-payment", "not exists");
        row("nv-add-customer", "customer exists");
        row("nv-edit-customer", "customer exists");
        row("nv-add-product-category", "exists");
        row("nv-edit-product-category", "not exists");
        row("add-cess", "bad_request");
        row("edit-cess", "not exists");
        row("nv-add-loyalty-programme", "bad_request");
    }
    void aRefusedRequestKeepsNothing()
    {
        QFETCH(QString, route);
        QFETCH(QString, refusal);
        // Stored for every row, though the category clash is the one that depends on it. The
        // estimate posted after it serves the strike in the same way.
        json::Json category = head("client_id");
        category["category_id"] = "bk-cat-1";
        category["category_code"] = 9001;
        category["category_name"] = "ONE";
        category["category_color"] = "4280391411";
        QCOMPARE(response("nv-add-product-category", category), std::string("success"));
        QCOMPARE(
            response("nv-post-estimate", json::Json::array({estimateLine("BE1", kCost10, 2)})), std::string("success"));
        // Read after the two preparing requests, so that both must still be there when the refused
        // request is done.
        const std::string before = wholeStore();
        const auto answer = post(route.toStdString(), refusedLast(route.toStdString()));
        QVERIFY2(answer.response() == refusal.toStdString(), answer.body.c_str());
        QCOMPARE(wholeStore(), before);
    }

    // "Q/9" is a purchase of its own, as the service kept ids before they were refused: "Q" is
    // new beside it, lists and returns its own line only, and its deletion leaves Q/9 whole.
    void idsAreComparedWhole()
    {
        // Only a write straight into the store can produce this record, as the route refuses the
        // slash. The access string is taken out first, since it belongs to the request and not to
        // the stored line.
        json::Json old = purchase("Q/9")[0];
        old.erase("auth");
        service().db().records().put({owner(), kBusiness, "purchases", "Q/9/0"}, old);
        QCOMPARE(response("nv-add-purchase", purchase("Q")), std::string("success"));
        json::Json byId = head("user_id");
        byId["invoice_id"] = "Q";
        // The two lines are those of Q, one per product. A lookup by the beginning of the key
        // would also find "Q/9/0" and give three.
        QCOMPARE(post("nv-get-purchase-id", byId).json.size(), size_t(2));
        json::Json list = head("user_id");
        list["invoice_id"] = "Q";
        list["start_date"] = "";
        list["end_date"] = "";
        list["vendor_id"] = "";
        QCOMPARE(post("nv-get-purchase", list).json.size(), size_t(2));  // Q and Q/9, each once
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("Q")), std::string("success"));
        // The deletion of Q must go by the id in the record: the key of this line begins with "Q/"
        // as well, and a delete by prefix would take it along.
        QVERIFY(service().db().records().get({owner(), kBusiness, "purchases", "Q/9/0"}));
        // A sale the same way.
        json::Json oldSale = sale("S/9")[0];
        oldSale.erase("auth");
        service().db().records().put({owner(), kBusiness, "sales", "S/9/0"}, oldSale);
        QCOMPARE(response("nv-post-sales", sale("S")), std::string("success"));
        QCOMPARE(response("nv-sales-invoice-delete", sale("S")), std::string("success"));
        QVERIFY(service().db().records().get({owner(), kBusiness, "sales", "S/9/0"}));
    }

    // One sale (or purchase) of `lines` (quantity, unit price or cost) of one product, billed what
    // they make, paid in full.
    json::Json document(bool purchases, const std::string& id, const std::vector<std::pair<double, double>>& lines)
    {
        // The bill is known only after all lines are built, so a second loop writes it into each
        // of them. Purchases use the product without tax and sales a GST of 0, which makes
        // quantity times price the full charge.
        json::Json out = json::Json::array();
        double bill = 0.0;
        for (const auto& [qty, price] : lines) {
            json::Json l = purchases ? purchaseLine(id, kCost50, qty) : sale(id)[0];
            l[purchases ? "unit_cost" : "unit_price"] = price;
            l["item_qty"] = qty;
            bill += qty * price;
            out.push_back(l);
        }
        // Rounded to the paisa, as a sum of doubles such as 1 x 1000.00 + 100 x 0.01 may be off by
        // a tiny fraction and the bill should read 1001.00.
        bill = std::round(bill * 100) / 100;
        for (json::Json& l : out) {
            l["bill_amount"] = bill;
            l["paid_amount"] = bill;
            l["balance_amount"] = 0.0;
        }
        return out;
    }
    // A return of `qty` units of that product for `refund` on account; `stated` the unit price
    // (cost) of the line it names, below 0 for none.
    json::Json giveBack(bool purchases, const std::string& id, double qty, double refund, double stated, int n)
    {
        // The sold or purchased quantity stays at the 2.0 of the base return whatever the document
        // holds. Rows that give back 100 units are still expected to be taken, so the limit has to
        // come from the stored lines and not from this figure.
        json::Json r = purchases ? purchaseReturn(id, refund)[0] : saleReturn(id, refund)[0];
        r["product_id"] = purchases ? kCost50 : kCost10;
        r["rtnd_qty"] = qty;
        // Erased first and put back only if the row states a price; the base return always has
        // one, and it would otherwise name a line by accident.
        r.erase(purchases ? "unit_cost" : "unit_price");
        if (stated >= 0)
            r[purchases ? "unit_cost" : "unit_price"] = stated;
        // The number becomes the last digit of the seconds and must stay below 10 for the time to
        // read. It gives each return of one document a different date.
        r["return_date"] = "2026/03/12 04:00:0" + std::to_string(n) + " PM";
        return json::Json::array({r});
    }

    // A product's returns, over all of them, never give back more than the lines they came
    // from charged: a line is named by the price it restates, and units that name none come
    // off the lines in the order sold. Each row: the lines, the returns before (each taken),
    // and the last return with what it is answered.
    void refundsAreBoundedByTheLinesReturned_data()
    {
        QTest::addColumn<bool>("purchases");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<Backs>("before");
        QTest::addColumn<Back>("last");
        QTest::addColumn<int>("status");
        // One unit at 1000.00 and a hundred at 0.01, 1001.00 in all. The gap is wide on purpose: a
        // limit set by an average price or by the bill alone would let cheap units fetch the dear
        // one's money.
        const Lines dearAndCheap{{1, 1000.0}, {100, 0.01}};
        for (const bool purchases : {false, true}) {
            const auto row = [purchases](const char* name, Lines lines, Backs before, Back last, int status) {
                QTest::addRow("%s: %s", purchases ? "purchase" : "sale", name)
                    << purchases << lines << before << last << status;
            };
            // Names the cheap line, whose hundred units were charged 100 x 0.01 = 1.00, and asks
            // for 100000.00. Taking the dear price for all hundred would give exactly that amount.
            row("the cheap units for what the dear one cost", dearAndCheap, {}, {100, 100000.0, 0.01}, 400);
            row("the cheap units for what they cost", dearAndCheap, {}, {100, 1.0, 0.01}, 200);
            // Asks for 1.015 where the units were charged 1.00, which is one and a half paise
            // over.
            row("the cheap units a paisa over", dearAndCheap, {}, {100, 1.01 + 0.005, 0.01}, 400);
            row("the dear unit for what it cost", dearAndCheap, {}, {1, 1000.0, 1000.0}, 200);
            row("the dear unit and then the cheap ones", dearAndCheap, {{1, 1000.0, 1000.0}}, {100, 1.0, 0.01}, 200);
            // The cheap line is used up by the first return, so the one unit left is the dear one,
            // although the price stated is 0.01. Both returns together give 1.00 + 1000.00, which
            // is what was charged.
            row("the cheap ones again at the dear price", dearAndCheap, {{100, 1.0, 0.01}}, {1, 1000.0, 0.01}, 200);
            // All 101 units are back already. The status 0 stands for no HTTP status; it tells the
            // test to look for the answer "failed" instead.
            row("beyond the units sold", dearAndCheap, {{100, 1.0, 0.01}, {1, 1000.0, 1000.0}}, {1, 0.01, 0.01}, 0);
            row("no line named: in the order sold", dearAndCheap, {}, {1, 1000.0, -1}, 200);
            // The first unnamed unit is taken from the dear line, as that was sold first. What
            // remains is the cheap line with 1.00 to give, so 1.50 is refused.
            row("no line named, then the rest", dearAndCheap, {{1, 1000.0, -1}}, {100, 1.5, -1}, 400);
            row("two lines at 10 and 20, all for 50", Lines{{1, 10.0}, {1, 20.0}}, {}, {2, 30.0, -1}, 200);
            // After the line at 20 has gone back, the unit left was charged 10.00. Stating 20 a
            // second time does not bring the dearer line back.
            row("two lines at 10 and 20, one for 20 twice",
                Lines{{1, 10.0}, {1, 20.0}},
                {{1, 20.0, 20.0}},
                {1, 20.0, 20.0},
                400);
        }
    }
    void refundsAreBoundedByTheLinesReturned()
    {
        QFETCH(bool, purchases);
        QFETCH(Lines, lines);
        QFETCH(Backs, before);
        QFETCH(Back, last);
        QFETCH(int, status);
        const std::string id = purchases ? "BP-BOUND" : "BS-BOUND";
        QCOMPARE(
            response(purchases ? "nv-add-purchase" : "nv-post-sales", document(purchases, id, lines)),
            std::string("success"));
        const char* route = purchases ? "nv-purchase-item-return" : "nv-sales-item-return";
        int n = 0;
        // The counter goes on into the last return as well, so no two returns of the document
        // share a date.
        for (const Back& b : before)
            QCOMPARE(response(route, giveBack(purchases, id, b.qty, b.refund, b.stated, n++)), std::string("success"));
        const char* party = purchases ? "vendors" : "customers";
        const std::string partyId = purchases ? kSupplier : kAsha;
        // Read after the earlier returns and before the last one, because the earlier ones did
        // move the account.
        const std::string balance = balanceOf(party, partyId);
        const auto answer = post(route, giveBack(purchases, id, last.qty, last.refund, last.stated, n));
        if (status == 0) {
            QCOMPARE(answer.response(), std::string("failed"));
        } else {
            QVERIFY2(answer.status == status, answer.body.c_str());
        }
        // A refusal of either kind must leave the party's account alone. For a return that is
        // taken, the amount booked is left to other tests.
        if (status != 200)
            QCOMPARE(balanceOf(party, partyId), balance);
    }

    // The cess of a sale is the one its lines carry, not the business's of today: a cess added
    // after the sale gives no more back, with prices with or without tax.
    void aCessAddedAfterTheSaleGivesNothingBack_data()
    {
        QTest::addColumn<bool>("inclusive");
        QTest::newRow("tax on top") << false;
        QTest::newRow("tax inside") << true;
    }
    void aCessAddedAfterTheSaleGivesNothingBack()
    {
        QFETCH(bool, inclusive);
        // 2 units at 118.00 under GST at 18 %, 1 % cess: on top 2 x 140.42 = 280.84; inside
        // 2 x (118 + 1) = 238.00.
        json::Json lines = sale("BS-CESS");
        // On top, the unit comes to 118.00 x (1 + 0.18 + 0.01) = 140.42. Inside, 118.00 already
        // holds the GST on a base of 100.00, and the 1 % cess on that base adds 1.00, giving
        // 119.00.
        lines[0]["unit_price"] = 118.0;
        lines[0]["tax_system"] = "GST";
        lines[0]["gst_rate"] = 18.0;
        lines[0]["cess_rate"] = 1.0;
        lines[0]["tax_inclusive"] = inclusive ? "true" : "false";
        const double unit = inclusive ? 119.0 : 140.42;
        for (const char* key : {"bill_amount", "paid_amount"})
            lines[0][key] = 2 * unit;
        QCOMPARE(response("nv-post-sales", lines), std::string("success"));
        json::Json cess = head("client_id");
        cess["cess_id"] = "bk-cess-later";
        cess["cess_name"] = "LATER";
        // Together with the 1 % on the sale's line this makes the 41 % used below. Worked out at
        // that rate, one unit would give back 187.62 on top or 159.00 inside, against the 140.42
        // or 119.00 that was paid.
        cess["cess_rate"] = 40.0;
        QCOMPARE(response("add-cess", cess), std::string("success"));
        json::Json back = saleReturn("BS-CESS", 0.0);
        back[0]["unit_price"] = 118.0;
        // Today's 41 % of cess on the unit: refused; the sale's 1 %: taken.
        back[0]["refund_amount"] = inclusive ? 118.0 + 100 * 0.41 : 118.0 * 1.59;
        // The refused return comes first while both units are still out, so the amount must be the
        // reason. The same body with the right amount is then taken.
        QCOMPARE(post("nv-sales-item-return", back).status, 400);
        back[0]["refund_amount"] = unit;
        QCOMPARE(response("nv-sales-item-return", back), std::string("success"));
    }

    // A sale's bill is what its lines make, to the paisa or rounded to whole units, carried by
    // every line with its balance; else the sale is refused with 400 naming the key.
    void aSaleIsBilledWhatItsLinesMake_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("rounding");
        QTest::addColumn<QString>("refusedKey");
        const auto row = [](const char* name,
                            double price,
                            double bill,
                            double paid,
                            double balance,
                            double rounding,
                            const char* refusedKey) {
            QTest::newRow(name) << price << bill << paid << balance << rounding << refusedKey;
        };
        // 2 units: the lines make twice the price.
        row("a price of 99 999 999 billed 0", 99999999.0, 0.0, 0.0, 0.0, 0.0, "bill_amount");
        // Two units at 15.00 make 30.00, and one paisa of difference is let through. The row after
        // it, at two paise, marks the other side of that limit.
        row("billed a paisa off", 15.0, 30.01, 30.01, 0.0, 0.0, "");
        row("billed two paise off", 15.0, 30.02, 30.02, 0.0, 0.0, "bill_amount");
        // The lines make 100.40 and the bill says 100.00 with no rounding stated: a bill in whole
        // units is accepted if it is the nearest one. Likewise 100.60 may be billed 101.00 but not
        // 100.00, which is 0.60 away.
        row("rounded to whole units", 50.2, 100.0, 100.0, 0.0, 0.0, "");
        row("rounded up to whole units", 50.3, 101.0, 101.0, 0.0, 0.0, "");
        row("more than half a unit off whole", 50.3, 100.0, 100.0, 0.0, 0.0, "bill_amount");
        row("a balance not paid less bill", 15.0, 30.0, 30.0, -5.0, 0.0, "balance_amount");
        // 10.00 is left unpaid but the balance says 0, so nothing is booked as due. A balance may
        // be left out in this way; a wrong one, as in the row before, may not.
        row("a balance left off the account", 15.0, 30.0, 20.0, 0.0, 0.0, "");
        // Rounded bills owe their NET: 100.60 with 0.40 rounding off owes 101.
        row("a balance against the NET", 50.3, 100.6, 200.0, 99.0, 0.4, "");
        // Both readings are accepted: 200.00 - 101.00 = 99.00 against the rounded amount, and
        // 200.00 - 100.60 = 99.40 against the bill. The 99.20 in the next row fits neither.
        row("a balance against the bill", 50.3, 100.6, 200.0, 99.4, 0.4, "");
        row("a balance against neither", 50.3, 100.6, 200.0, 99.2, 0.4, "balance_amount");
        // The rounding makes the NET whole units, half a unit at most either way: no rounding
        // books a due or a credit of its own.
        row("rounded down to whole units", 50.2, 100.4, 100.0, 0.0, -0.4, "");
        // The balance agrees with the rounding: 0 - (30 + 1000000) = -1000030. Checking the
        // balance alone would book that due, so the rounding needs a limit of its own.
        row("a rounding of a million as a due", 15.0, 30.0, 0.0, -1000030.0, 1000000.0, "rounding_off");
        row("a rounding of a million as a credit", 15.0, 30.0, 20.0, 1000010.0, -1000000.0, "rounding_off");
        // 100.60 + 0.30 = 100.90, which is no whole amount, even though the balance of 0.10 fits
        // it. In the next row the result of 101.00 is whole, but the rounding of 1.00 is more than
        // half a unit.
        row("a rounding to no whole NET", 50.3, 100.6, 101.0, 0.1, 0.3, "rounding_off");
        row("a rounding of more than half a unit", 50.0, 100.0, 101.0, 0.0, 1.0, "rounding_off");
    }
    void aSaleIsBilledWhatItsLinesMake()
    {
        QFETCH(double, price);
        QFETCH(double, bill);
        QFETCH(double, paid);
        QFETCH(double, balance);
        QFETCH(double, rounding);
        QFETCH(QString, refusedKey);
        // One line of 2 units; the row sets the unit price and all four money figures, and nothing
        // else differs between the rows.
        json::Json lines = sale("BS-BILL");
        lines[0]["unit_price"] = price;
        lines[0]["bill_amount"] = bill;
        lines[0]["paid_amount"] = paid;
        lines[0]["balance_amount"] = balance;
        lines[0]["rounding_off"] = rounding;
        const std::string before = wholeStore();
        const auto answer = post("nv-post-sales", lines);
        if (refusedKey.isEmpty()) {
            QCOMPARE(answer.response(), std::string("success"));
            return;
        }
        QCOMPARE(answer.status, 400);
        QVERIFY2(
            answer.json.value("message", "").find(refusedKey.toStdString()) != std::string::npos, answer.body.c_str());
        QCOMPARE(wholeStore(), before);
    }

    // Every line of a sale carries its one bill and its one customer.
    void aSaleCarriesOneBill()
    {
        // Two lines of 30.00 under one id, so the bill of both is 60.00 and is written into each.
        json::Json lines = json::Json::array({sale("BS-TWO")[0], sale("BS-TWO")[0]});
        for (json::Json& l : lines)
            for (const char* key : {"bill_amount", "paid_amount"})
                l[key] = 60.0;
        lines[1]["customer_id"] = kVikram;
        QCOMPARE(post("nv-post-sales", lines).status, 400);
        lines[1]["customer_id"] = kAsha;
        lines[1]["bill_amount"] = 30.0;
        QCOMPARE(post("nv-post-sales", lines).status, 400);
        lines[1]["bill_amount"] = 60.0;
        // The same body with both faults put right is taken, which shows that the second customer
        // and the differing bill were the causes of the two refusals.
        QCOMPARE(response("nv-post-sales", lines), std::string("success"));
    }

    // A credit sale books its due on the customer's account; its return on account pays that
    // due back first, so a credit sale returned whole leaves the customer where they were; a
    // deleted credit sale takes its due back off. What is paid beyond the bill stands to the
    // customer's credit as the prompt asks.
    void aCreditSaleBooksItsDue()
    {
        // The first customer starts at 0.00 / 0.00, as the fixed balances below assume. The test
        // compares with this start wherever an account should come back to it.
        const std::string start = balanceOf("customers", kAsha);
        json::Json credit = sale("BS-CREDIT");
        // Nothing is paid on a bill of 30.00, so the balance is 0 - 30 = -30, and it is booked as
        // a due of 30.00.
        credit[0]["paid_amount"] = 0.0;
        credit[0]["balance_amount"] = -30.0;
        QCOMPARE(response("nv-post-sales", credit), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), std::string("0.00 / 30.00"));
        // Both units go back for 30.00 on account. The refund has to clear the due; if it were
        // added as credit, the account would read 30.00 / 30.00 instead of its start.
        json::Json back = saleReturn("BS-CREDIT", 30.0);
        back[0]["rtnd_qty"] = 2.0;
        QCOMPARE(response("nv-sales-item-return", back), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), start);

        // A sale paid in full stands beside the credit sale and books nothing, so the 20.00 due
        // comes from the second one alone, and its deletion must take off just that.
        QCOMPARE(response("nv-post-sales", sale("BS-CREDIT2")), std::string("success"));
        json::Json second = sale("BS-CREDIT3");
        second[0]["paid_amount"] = 10.0;
        second[0]["balance_amount"] = -20.0;
        QCOMPARE(response("nv-post-sales", second), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), std::string("0.00 / 20.00"));
        QCOMPARE(response("nv-sales-invoice-delete", second), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), start);
        // 40.00 paid on a bill of 30.00 with a stated balance of 10.00: the excess becomes credit.
        json::Json over = sale("BS-OVER");
        over[0]["paid_amount"] = 40.0;
        over[0]["balance_amount"] = 10.0;
        QCOMPARE(response("nv-post-sales", over), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), std::string("10.00 / 0.00"));
        // The cash customer keeps no account: a sale short of its bill books nothing.
        json::Json cash = sale("BS-CASH-SHORT", "1001");
        cash[0]["paid_amount"] = 0.0;
        cash[0]["balance_amount"] = -30.0;
        QCOMPARE(response("nv-post-sales", cash), std::string("success"));
    }

    // What went back before counts: 1 unit returned for 11.80, then the second for 11.81 is a
    // paisa too much; rounding a line to the paisa is no excess.
    void refundsAreBoundedByWhatWentBack()
    {
        QCOMPARE(response("nv-purchase-item-return", purchaseReturn("BP1", 11.8)), std::string("success"));
        json::Json second = purchaseReturn("BP1", 11.81);
        // A different date marks this as a second return and not the first one sent again.
        second[0]["return_date"] = "2026/03/13 04:00:00 PM";
        QCOMPARE(post("nv-purchase-item-return", second).status, 400);
        // The exact price of the second unit is accepted after the refusal, so the refused attempt
        // used up neither the unit nor the money. Together the two give 23.60, all that the line
        // cost.
        second[0]["refund_amount"] = 11.8;
        QCOMPARE(response("nv-purchase-item-return", second), std::string("success"));
        // 2 units at 15.00: 15.00 and then 15.00 again.
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS1", 15.0)), std::string("success"));
        json::Json more = saleReturn("BS1", 15.01);
        more[0]["return_date"] = "2026/03/13 04:00:00 PM";
        QCOMPARE(post("nv-sales-item-return", more).status, 400);
    }

    // The returns of a sale give back, together, the rounded running total of what their units
    // were charged: 45 lines of 10.10 at 5 % GST (10.605 each, 477.225 in all, billed 477.23)
    // returned in one go or line by line give back 477.23, each return its share; a return
    // above that (45 x 10.61 in one go, a paisa more on a line) is refused with 400 and nothing
    // is kept. Billed 477.23 and rounded down to 477, they give back the 477 paid. Figures from
    // the test's own exact sums.
    void refundsRunTheTotal_data()
    {
        QTest::addColumn<bool>("eachLine");
        QTest::addColumn<bool>("rounding");
        QTest::newRow("in one go") << false << false;
        QTest::newRow("line by line") << true << false;
        QTest::newRow("rounded down, in one go") << false << true;
        QTest::newRow("rounded down, line by line") << true << true;
    }
    void refundsRunTheTotal()
    {
        QFETCH(bool, eachLine);
        QFETCH(bool, rounding);
        // Each of the four rows gets an id of its own, for example "BS-RUN-ER" for line by line
        // with rounding.
        const std::string id = std::string("BS-RUN-") + (eachLine ? "E" : "A") + (rounding ? "R" : "");
        // Worked out as exact fractions: 10.10 x 1.05 = 10.605, which a double cannot hold. The
        // expected figures must not suffer from the rounding error that this test is looking for.
        const test::Fraction unit =
            test::Fraction::of(QStringLiteral("10.10")) * test::Fraction::of(QStringLiteral("1.05"));
        const qint64 bill = (unit * test::Fraction::of(QStringLiteral("45"))).paise();
        // Pins the helper's rounding: 477.225 is exactly half a paisa and must go up to 477.23. If
        // it went down, all shares below would be off.
        QCOMPARE(bill, qint64(47723));
        const qint64 paid = rounding ? 47700 : bill;
        json::Json lines = json::Json::array();
        for (int i = 0; i < 45; ++i) {
            json::Json l = sale(id)[0];
            l["item_qty"] = 1.0;
            l["unit_price"] = 10.1;
            l["gst_rate"] = 5.0;
            l["tax_system"] = "GST";
            l["bill_amount"] = 477.23;
            l["paid_amount"] = double(paid) / 100;
            // (47700 - 47723) / 100 = -0.23 for the rounded rows and 0 for the others, so bill and
            // rounding together make what is paid.
            l["rounding_off"] = double(paid - bill) / 100;
            lines.push_back(l);
        }
        QCOMPARE(response("nv-post-sales", lines), std::string("success"));
        // What the returns give back once k units are back.
        const auto due = [&](int k) {
            // Rounds the running total and not the single unit: 10.605 gives 10.61 after one unit,
            // 21.21 after two, so the second refund is 10.60. The last unit brings the total to
            // what was paid, however the shares fell before: 477.23 - 466.62 = 10.61, or 477.00 -
            // 466.62 = 10.38 when rounded down.
            return k == 45 ? paid : std::min(paid, (unit * test::Fraction::of(QString::number(k))).paise());
        };
        // The refund is not put on account, so no customer balance moves in this test. The date is
        // built from the number of the return; adding 10 keeps two digits, and the 45 returns get
        // the times 04:10:10 to 04:10:54.
        const auto backLine = [&](int n, qint64 refund) {
            json::Json r = saleReturn(id, double(refund) / 100, kAsha, "no")[0];
            r["sold_qty"] = 1.0;
            r["unit_price"] = 10.1;
            r["price_discount"] = 0.0;
            r["return_date"] =
                "2026/03/12 04:" + std::to_string(10 + n / 60) + ":" + std::to_string(10 + n % 50) + " PM";
            return r;
        };
        qint64 refunded = 0;
        // Counts units over all requests and not within one, since each share depends on how many
        // units went back before it.
        int back = 0;
        for (int r = 0; r < (eachLine ? 45 : 1); ++r) {
            json::Json ret = json::Json::array();
            json::Json hostile = json::Json::array();
            const int units = eachLine ? 1 : 45;
            qint64 total = 0;
            for (int u = 0; u < units; ++u, ++back) {
                // The share of a unit is the step between two rounded totals. The steps therefore
                // always add up to the final total, which rounding each unit by itself would not
                // achieve.
                const qint64 refund = due(back + 1) - due(back);
                ret.push_back(backLine(r, refund));
                // Asks for too much in the smallest way: one paisa more on a single line, or 10.61
                // for each of the 45 in one go. The latter makes 477.45, although 10.61 is the
                // right rounding for one unit.
                hostile.push_back(backLine(r, eachLine ? refund + 1 : 1061));
                total += refund;
            }
            // Tried on the first and the last request only, and before the proper return is sent,
            // as afterwards the units would be gone and the answer would be about them. The last
            // one matters because there the final share is fixed by what was paid.
            if (r == 0 || r == (eachLine ? 44 : 0)) {
                const std::string before = wholeStore();
                const auto refused = post("nv-sales-item-return", hostile);
                QVERIFY2(refused.status == 400, refused.body.c_str());
                QVERIFY2(
                    refused.json.value("message", "").find("refund_amount") != std::string::npos, refused.body.c_str());
                QCOMPARE(wholeStore(), before);
            }
            QCOMPARE(response("nv-sales-item-return", ret), std::string("success"));
            refunded += total;
        }
        // However the units were split into requests, the sum is the amount paid, to the paisa.
        QCOMPARE(refunded, paid);
        // Nothing is left to give back.
        QCOMPARE(post("nv-sales-item-return", json::Json::array({backLine(99, 0)})).response(), std::string("failed"));
    }

    // A refund on account goes to the sale's own customer, whoever the lines name; a cash sale's
    // to nobody.
    void refundsGoToTheRecordsOwnParty()
    {
        const std::string vikram = balanceOf("customers", kVikram);
        const std::string asha = balanceOf("customers", kAsha);
        // The sale belongs to the first customer while the return names the second. The second
        // account must stay as it was, and the 15.00 must show up on the first.
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS1", 15.0, kVikram)), std::string("success"));
        QCOMPARE(balanceOf("customers", kVikram), vikram);
        QCOMPARE(balanceOf("customers", kAsha), std::string("15.00 / 0.00"));
        QVERIFY(asha != balanceOf("customers", kAsha));
        // "1001" is the cash customer, who keeps no account. The refund is asked for on account
        // and names the second customer, yet both accounts must stay where they were.
        QCOMPARE(response("nv-post-sales", sale("BS-CASH", "1001")), std::string("success"));
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS-CASH", 15.0, kVikram)), std::string("success"));
        QCOMPARE(balanceOf("customers", kVikram), vikram);
        QCOMPARE(balanceOf("customers", kAsha), std::string("15.00 / 0.00"));
    }

    // A purchase on account (-30) and a refund on account of one unit: its deletion puts the
    // supplier's balances back where they were, takes its returns off the lists, and a return
    // of it after that is refused. The same for a sale and its customer.
    void deletionUndoesItsMoney()
    {
        const std::string supplier = balanceOf("vendors", kSupplier);
        const std::string stock = stockOf(kCost10);
        // 43.60 is paid on 73.60, so the supplier is owed 30.00 more. The return then takes 11.80
        // off, and both have to be undone by the deletion.
        QCOMPARE(response("nv-add-purchase", purchase("BP3", -30)), std::string("success"));
        QCOMPARE(response("nv-purchase-item-return", purchaseReturn("BP3", 11.8)), std::string("success"));
        QVERIFY(balanceOf("vendors", kSupplier) != supplier);
        // This body says paid in full, with a balance of 0, while the stored purchase has -30. The
        // supplier comes back to the start only if the deletion goes by the stored record and not
        // by the figures it is sent.
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("BP3")), std::string("success"));
        QCOMPARE(balanceOf("vendors", kSupplier), supplier);
        // 2 units came in and 1 went back out. The deletion may take out just the 1 that is still
        // there, or the stock would end below where it began.
        QCOMPARE(stockOf(kCost10), stock);
        QCOMPARE(returnsOf("purchase_returns", "purchase_id", "BP3"), size_t(0));
        json::Json late = purchaseReturn("BP3", 11.8);
        late[0]["return_date"] = "2026/03/14 04:00:00 PM";
        QCOMPARE(response("nv-purchase-item-return", late), std::string("not exists"));
        // Deleting once more is answered "success" and must not take the money off a second time,
        // as the next check sees. An id that was never booked is answered "not exists" instead.
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("BP3")), std::string("success"));
        QCOMPARE(balanceOf("vendors", kSupplier), supplier);

        const std::string customer = balanceOf("customers", kAsha);
        // Paid in full, so the sale itself books nothing on the account. The 15.00 of credit comes
        // from the return alone.
        QCOMPARE(response("nv-post-sales", sale("BS3")), std::string("success"));
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS3", 15.0)), std::string("success"));
        QVERIFY(balanceOf("customers", kAsha) != customer);
        QCOMPARE(response("nv-sales-invoice-delete", sale("BS3")), std::string("success"));
        QCOMPARE(balanceOf("customers", kAsha), customer);
        QCOMPARE(stockOf(kCost10), stock);
        QCOMPARE(returnsOf("sales_returns", "sales_id", "BS3"), size_t(0));
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS3", 15.0)), std::string("not exists"));
    }

    // A return and the deletion of the same record sent at once, a number of rounds: whichever
    // comes first, the deletion leaves balances and stock as before the record.
    void deletionBesideAReturn_data()
    {
        QTest::addColumn<bool>("purchases");
        QTest::newRow("purchase") << true;
        QTest::newRow("sale") << false;
    }
    void deletionBesideAReturn()
    {
        QFETCH(bool, purchases);
        const char* party = purchases ? "vendors" : "customers";
        const std::string partyId = purchases ? kSupplier : kAsha;
        const std::string balance = balanceOf(party, partyId);
        const std::string stock = stockOf(kCost10);
        // How the two requests fall together is left to the threads, so several rounds give both
        // orders a chance. Each round has a new id, as the record before it is deleted.
        for (int round = 0; round < 15; ++round) {
            const std::string id = (purchases ? "RACE-P" : "RACE-S") + std::to_string(round);
            // The purchase is on account and so moves a balance itself; the sale is paid in full,
            // and only its refund does.
            const json::Json record = purchases ? purchase(id, -30) : sale(id);
            QCOMPARE(response(purchases ? "nv-add-purchase" : "nv-post-sales", record), std::string("success"));
            std::string returned, deleted;
            // The thread writes `returned`, which is read only after join(). No check may stand
            // between here and the join: a failed QCOMPARE returns at once, and destroying a
            // thread that is not yet joined ends the program.
            std::thread back([&] {
                returned = purchases ? response("nv-purchase-item-return", purchaseReturn(id, 11.8))
                                     : response("nv-sales-item-return", saleReturn(id, 15.0));
            });
            deleted = response(purchases ? "nv-purchase-invoice-delete" : "nv-sales-invoice-delete", record);
            back.join();
            QCOMPARE(deleted, std::string("success"));
            // Both orders are right. If the return came first it succeeded and the deletion undid
            // it; if the deletion came first, the return finds no record.
            QVERIFY2(returned == "success" || returned == "not exists", returned.c_str());
            QCOMPARE(balanceOf(party, partyId), balance);
            QCOMPARE(stockOf(kCost10), stock);
            QCOMPARE(
                returnsOf(purchases ? "purchase_returns" : "sales_returns", purchases ? "purchase_id" : "sales_id", id),
                size_t(0));
        }
    }

    // 45 x 10.10 at 5 % is 22.725, which a double sums to 22.72499...: each list gives the exact
    // sum rounded once, of one line of 45 units or of 45 lines of one. The tax rows tax 454.50 at
    // 5 % on top (a bill of 477.225, billed 477.23); the discount row gives 5 % off it untaxed (a
    // bill of 431.775, billed 431.78).
    void listTotalsAreExactSums_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("lineCount");
        // Each list with the figure it is asked for. The trends are the one that reports a
        // discount; the others report GST.
        const std::pair<const char*, const char*> figures[] = {
            {"nv-get-sales", "total_gst"},
            {"nv-get-sales-id", "total_gst"},
            {"nv-get-estimate", "total_gst"},
            {"nv-get-purchase", "total_gst"},
            {"nv-get-purchase-id", "total_gst"},
            {"nv-get-sales-item-trends", "discount"}};
        // 45 units on one line need one multiplication, 45 lines of one unit need a long sum. Both
        // must end at the same figure, so the total may not depend on how the goods were split.
        for (const int lineCount : {1, 45})
            for (const auto& [list, key] : figures) {
                // A line list gives each line's own figure.
                if (lineCount > 1 && std::string(list).ends_with("-id"))
                    continue;
                QTest::addRow("%s %s, %s", list, key, lineCount == 1 ? "one line of 45" : "45 lines of one")
                    << list << key << lineCount;
            }
    }
    void listTotalsAreExactSums()
    {
        QFETCH(QString, list);
        QFETCH(QString, key);
        QFETCH(int, lineCount);
        const std::string route = list.toStdString();
        const bool purchases = route.find("purchase") != std::string::npos;
        const bool discounted = key == "discount";
        // The quantity balances the number of lines, so every row holds 45 units in all.
        const double qty = lineCount == 1 ? 45.0 : 1.0;
        const std::string id = purchases ? "BP-EXACT" : route == "nv-get-estimate" ? "BE-EXACT" : "BS-EXACT";
        json::Json lines = json::Json::array();
        for (int i = 0; i < lineCount; ++i) {
            json::Json l = purchases ? purchaseLine(id, kCost50, qty) : estimateLine(id, kCost50, qty);
            // 45 x 10.10 = 454.50, and 5 % of that is 22.725, as tax in one case and as discount
            // in the other. That is why one expected figure serves all rows.
            l[purchases ? "unit_cost" : "unit_price"] = 10.1;
            l["gst_rate"] = discounted ? 0.0 : 5.0;
            l["price_discount"] = discounted ? 5.0 : 0.0;
            l["tax_system"] = "GST";
            l["invoice_no"] = id + "/INV";
            // The bill has to match the lines or the document would be refused: 454.50 + 22.725 =
            // 477.225, or 454.50 - 22.725 = 431.775, both rounded up to the paisa.
            for (const char* k : {"bill_amount", "paid_amount"})
                l[k] = discounted ? 431.78 : 477.23;
            lines.push_back(l);
        }
        const bool estimate = route == "nv-get-estimate";
        QCOMPARE(
            response(
                purchases      ? "nv-add-purchase"
                    : estimate ? "nv-post-estimate"
                               : "nv-post-sales",
                lines),
            std::string("success"));
        json::Json query = head("user_id");
        query["invoice_id"] = id;
        // Empty values set no limit on dates or parties, so only the id narrows the query.
        for (const char* k : {"start_date", "end_date", "customer_id", "vendor_id"})
            query[k] = "";
        const auto answer = post(route, query);
        QVERIFY2(answer.json.is_array(), answer.body.c_str());
        // Rows with an "_id" are totals per product, and just the row of the product sold here
        // counts; the seeded sale of the other product may stand beside it. Rows without an "_id"
        // belong to the document asked for. If no row fits, the figure stays empty and the check
        // fails.
        std::string figure;
        for (const json::Json& row : answer.json)
            if (row.value("_id", "") == kCost50 || !row.contains("_id"))
                figure = row.value(key.toStdString(), "");
        // 22.725 rounded once gives 22.73. A sum in doubles that ends at 22.72499... would give
        // 22.72.
        QCOMPARE(figure, std::string("22.73"));
    }

    // Every return on account was booked to the paisa: a sale or purchase deleted after several
    // such returns takes back what they booked, to the paisa, and its party stands where it did.
    // Each return gives 1 unit back for a refund of 14.996 (11.796 a unit of the purchase), a
    // tenth of a paisa short of what the unit sold for, which each booked as 15.00 (11.80).
    void deletionTakesBackWhatEachReturnBooked_data()
    {
        QTest::addColumn<bool>("purchases");
        QTest::newRow("sale") << false;
        QTest::newRow("purchase") << true;
    }
    void deletionTakesBackWhatEachReturnBooked()
    {
        QFETCH(bool, purchases);
        const char* party = purchases ? "vendors" : "customers";
        const std::string partyId = purchases ? kSupplier : kAsha;
        const std::string start = balanceOf(party, partyId);
        const std::string id = purchases ? "BP1" : "BS1";
        // Two returns are needed for the difference to show: 2 x 14.996 = 29.992 would read 29.99,
        // while two bookings of 15.00 make 30.00. For the supplier, 2 x 11.796 = 23.592 stands
        // against 2 x 11.80 = 23.60, which takes 4200.00 to 4176.40.
        for (int n = 0; n < 2; ++n) {
            json::Json back = purchases ? purchaseReturn(id, 11.796) : saleReturn(id, 14.996);
            back[0]["return_date"] = "2026/03/12 04:00:0" + std::to_string(n) + " PM";
            QCOMPARE(
                response(purchases ? "nv-purchase-item-return" : "nv-sales-item-return", back), std::string("success"));
        }
        // The supplier was owed 4 200.00.
        QCOMPARE(balanceOf(party, partyId), purchases ? std::string("0.00 / 4176.40") : std::string("30.00 / 0.00"));
        // Has to take back the amounts as booked. Summing the refunds as they were sent would
        // leave a paisa on the account.
        QCOMPARE(
            response(
                purchases ? "nv-purchase-invoice-delete" : "nv-sales-invoice-delete",
                purchases ? purchase(id) : sale(id)),
            std::string("success"));
        QCOMPARE(balanceOf(party, partyId), start);
    }

    // Payments of 0.10, 0.20 and 0.30, thirty of them, come to 6.00 of credit; twenty credits of
    // 0.30 take it back to nothing.
    void paymentsAddUpToThePaisa()
    {
        const std::string start = balanceOf("customers", kAsha);
        // The fixed balance of 6.00 below holds only from an empty account, so that is made sure
        // of first.
        QCOMPARE(start, std::string("0.00 / 0.00"));
        // None of these amounts is exact as a double. Ten rounds of 0.10 + 0.20 + 0.30 = 0.60 make
        // 6.00.
        const double amounts[] = {0.1, 0.2, 0.3};
        for (int i = 0; i < 30; ++i) {
            json::Json b = payment(true, amounts[i % 3]);
            b["payment_id"] = "bk-pay-d" + std::to_string(i);
            QCOMPARE(response("nv-add-customer-payment", b), std::string("success"));
        }
        QCOMPARE(balanceOf("customers", kAsha), std::string("6.00 / 0.00"));
        for (int i = 0; i < 20; ++i) {
            // A payment below 0 takes credit away: 20 x 0.30 = 6.00 empties the account again.
            // Drift in the stored sum would show as a paisa left over on either side.
            json::Json b = payment(true, -0.3);
            b["payment_id"] = "bk-pay-c" + std::to_string(i);
            QCOMPARE(response("nv-add-customer-payment", b), std::string("success"));
        }
        QCOMPARE(balanceOf("customers", kAsha), start);
    }

    // The dates of a report must read as dates.
    void reportDatesThatDoNotReadAreRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        for (const char* route :
             {"nv-get-sales",
              "nv-get-purchase",
              "nv-get-returned-sales",
              "nv-get-returned-purchase",
              "nv-get-estimate",
              "nv-get-sales-item-trends"})
            for (const char* key : {"start_date", "end_date"})
                QTest::addRow("%s %s", route, key) << route << key;
        // The payment lists use keys of their own for the period, so they get a row each instead
        // of a place in the loop above.
        QTest::newRow("receipts from") << "nv-get-customer-payments"
                                       << "payment_date";
        QTest::newRow("supplier payments to") << "nv-get-vendor-payments"
                                              << "end_payment_date";
    }
    void reportDatesThatDoNotReadAreRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        // Holds the keys of all the routes in the table at once, each with a value that reads, so
        // one body serves them all.
        json::Json body = head("user_id");
        body["invoice_id"] = "";
        body["customer_id"] = "";
        body["vendor_id"] = "";
        body["start_date"] = "2026/03/01 00:00:00";
        body["end_date"] = "2026/03/31 23:59:59";
        body["payment_date"] = "2026/03/01 12:00:00 AM";
        body["end_payment_date"] = "2026/03/31 11:59:59 PM";
        // The sound body is tried first. Without this, a 400 further down could come from some
        // other key and the row would prove nothing about the date.
        QCOMPARE(post(route.toStdString(), body).status, 200);
        body[key.toStdString()] = "yesterday";
        const auto answer = post(route.toStdString(), body);
        QCOMPARE(answer.status, 400);
        QVERIFY2(answer.json.value("message", "").find(key.toStdString()) != std::string::npos, answer.body.c_str());
    }
};

// Runs the tests with a core application and no window system, as nothing here shows a window. The
// moc file has to be included after it because the class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestBookingRules)
#include "test_booking_rules.moc"
