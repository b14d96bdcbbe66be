// How the local service books money: amounts and ids that no till holds refused before
// anything is written, ids compared whole, refunds bounded and put on the record's own party,
// and a deleted sale or purchase taking its money with it, also while it is being returned.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"
#include "service_client.h"
#include "support/local_service.h"

#include <QTest>

#include <thread>

using namespace nv;

namespace {

const std::string kBusiness = service::kDemoBusinessId;
const std::string kSupplier = "v0006123a4b5c6d7e8f900000000001";
const std::string kOtherSupplier = "v0006123a4b5c6d7e8f900000000002";
const std::string kAsha = "c0006123a4b5c6d7e8f900000000001";
const std::string kVikram = "c0006123a4b5c6d7e8f900000000002";
constexpr const char* kCost10 = "bk-p1";  // 10.00 with 18 % GST: 11.80 a unit
constexpr const char* kCost50 = "bk-p2";  // 50.00 without tax

}  // namespace

class TestBookingRules : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }
    std::string access() { return service().config().accessString; }
    std::string owner() { return service().config().demoMobile; }

    test::ServiceAnswer post(const std::string& route, const json::Json& body)
    {
        return test::postTo(service(), route, body);
    }
    std::string response(const std::string& route, const json::Json& body) { return post(route, body).response(); }

    json::Json head(const char* key) { return {{"auth", access()}, {key, owner()}, {"business_id", kBusiness}}; }

    json::Json purchaseLine(const std::string& id, const char* productId, double qty)
    {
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
        for (const char* k : {"vat_rate", "igst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "cess_rate",
                              "addl_cess_rate"})
            l[k] = 0.0;
        l["gst_rate"] = taxed ? 18.0 : 0.0;
        l["purchase_date"] = "2026/03/10 09:30:00 AM";
        return l;
    }

    // 2 units at 11.80 and 1 at 50.00: a bill of 73.60; `balance` on the supplier's account.
    json::Json purchase(const std::string& id, double balance = 0.0)
    {
        json::Json lines = json::Json::array({purchaseLine(id, kCost10, 2), purchaseLine(id, kCost50, 1)});
        for (json::Json& l : lines) {
            l["bill_amount"] = 73.6;
            l["paid_amount"] = 73.6 + balance;
            l["balance_amount"] = balance;
        }
        return lines;
    }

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
        json::Json l = head("client_id");
        l["sales_id"] = id;
        l["user_id"] = owner();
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

    json::Json saleReturn(const std::string& id, double refund, const std::string& customerId = kAsha,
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

    json::Json record(const char* kind, const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, kind, id});
        return text ? json::Json::parse(*text) : json::Json();
    }
    std::string balanceOf(const char* kind, const std::string& id)
    {
        const json::Json party = record(kind, id);
        return party.value("credit_balance", "") + " / " + party.value("due_amount", "");
    }
    std::string stockOf(const char* productId) { return record("inventory", productId).value("item_qty", ""); }

    std::string stateOfTheAccount()
    {
        return service::storedText(*service().db().scalar(
            "SELECT COUNT(*) || '/' || COALESCE(SUM(LENGTH(body)), 0) || '/' || COALESCE(MAX(seq), 0)"
            " FROM records WHERE account = ?",
            {owner()}));
    }

    size_t returnsOf(const char* kind, const char* idKey, const std::string& id)
    {
        size_t n = 0;
        for (const std::string& text : service().db().records().list(owner(), kBusiness, kind))
            n += json::Json::parse(text).value(idKey, "") == id;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        m_local = test::startLocalService({.trustedByClient = false});
        for (const char* productId : {kCost10, kCost50})
            service().db().records().put(
                {owner(), kBusiness, "inventory", productId},
                json::Json{{"product_id", productId}, {"barcode", productId}, {"item_qty", "100.00"}});
        QCOMPARE(response("nv-add-purchase", purchase("BP1")), std::string("success"));
        QCOMPARE(response("nv-post-sales", sale("BS1")), std::string("success"));
    }
    void cleanup() { m_local.reset(); }

    // Each refused with 400 naming what is wrong, and nothing stored. `value` is JSON text put in
    // place of `key` in record `which` (-1: every record) of the route's body.
    void badAmountsAndIdsAreRefusedWhole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("which");
        const auto row = [](const char* name, const char* route, const char* key, const char* value, int which = 0) {
            QTest::newRow(name) << route << key << value << which;
        };
        row("purchase: balance 1e308", "nv-add-purchase", "balance_amount", "1e308", -1);
        row("purchase: cost NaN", "nv-add-purchase", "unit_cost", "\"NaN\"");
        row("purchase: cost NaN as a literal", "nv-add-purchase", "unit_cost", "NaN");
        row("purchase: cost -10", "nv-add-purchase", "unit_cost", "-10");
        row("purchase: quantity of 30 digits", "nv-add-purchase", "item_qty", "123456789012345678901234567890");
        row("purchase: quantity 0", "nv-add-purchase", "item_qty", "0");
        row("purchase: a rate below 0", "nv-add-purchase", "gst_rate", "-18");
        row("purchase: an id holding /", "nv-add-purchase", "purchase_id", "\"Q/9\"", -1);
        row("purchase: unknown supplier", "nv-add-purchase", "vendor_id", "\"v-nobody\"", -1);
        row("purchase: unknown product", "nv-add-purchase", "product_id", "\"p-nothing\"", 1);
        row("purchase: bill not the lines", "nv-add-purchase", "bill_amount", "100", -1);
        row("purchase: bill -100", "nv-add-purchase", "bill_amount", "-100", -1);
        row("purchase: balance not paid less bill", "nv-add-purchase", "balance_amount", "5", -1);
        row("purchase: lines of two suppliers", "nv-add-purchase", "vendor_id",
            "\"v0006123a4b5c6d7e8f900000000002\"", 1);
        row("purchase: lines of two bills", "nv-add-purchase", "paid_amount", "70", 1);
        row("purchase return: refund 1e308", "nv-purchase-item-return", "refund_amount", "1e308");
        row("purchase return: refund -500", "nv-purchase-item-return", "refund_amount", "-500");
        row("purchase return: refund beyond the lines", "nv-purchase-item-return", "refund_amount", "11.82");
        row("purchase return: quantity NaN", "nv-purchase-item-return", "rtnd_qty", "\"NaN\"");
        row("purchase return: an id holding /", "nv-purchase-item-return", "purchase_id", "\"BP1/0\"");
        row("purchase deletion: an id holding /", "nv-purchase-invoice-delete", "purchase_id", "\"BP1/0\"");
        row("supplier payment: 1e308", "nv-add-vendor-payment", "paid_amount", "1e308");
        row("supplier payment: NaN", "nv-add-vendor-payment", "paid_amount", "\"NaN\"");
        row("supplier payment: Infinity", "nv-add-vendor-payment", "paid_amount", "Infinity");
        row("supplier payment: 30 digits", "nv-add-vendor-payment", "paid_amount", "123456789012345678901234567890");
        row("supplier payment: 0", "nv-add-vendor-payment", "paid_amount", "0");
        row("supplier payment: 3 places", "nv-add-vendor-payment", "paid_amount", "10.005");
        row("customer payment: 1e308", "nv-add-customer-payment", "paid_amount", "1e308");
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
    }
    void badAmountsAndIdsAreRefusedWhole()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, which);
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
            body = head("client_id");
            body["customer_id"] = kAsha;
            body["name"] = "Asha Rao";
            body["contact_no"] = "9845012345";
        }
        // The body as it stands is served: the row's change alone is what is refused.
        const auto put = [&](json::Json& object) { object[key.toStdString()] = "@@"; };
        if (body.is_object())
            put(body);
        else
            for (size_t i = 0; i < body.size(); ++i)
                if (which < 0 || size_t(which) == i)
                    put(body[i]);
        QString text = QString::fromStdString(json::dump(body));
        text.replace("\"@@\"", value);

        const std::string before = stateOfTheAccount();
        const auto answer = test::postTo(service(), r, text.toStdString());
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.response(), std::string("bad_request"));
        QVERIFY(!answer.json.value("message", "").empty());
        QCOMPARE(stateOfTheAccount(), before);
    }

    // "Q/9" is a purchase of its own, as the service kept ids before they were refused: "Q" is
    // new beside it, lists and returns its own line only, and its deletion leaves Q/9 whole.
    void idsAreComparedWhole()
    {
        json::Json old = purchase("Q/9")[0];
        old.erase("auth");
        service().db().records().put({owner(), kBusiness, "purchases", "Q/9/0"}, old);
        QCOMPARE(response("nv-add-purchase", purchase("Q")), std::string("success"));
        json::Json byId = head("user_id");
        byId["invoice_id"] = "Q";
        QCOMPARE(post("nv-get-purchase-id", byId).json.size(), size_t(2));
        json::Json list = head("user_id");
        list["invoice_id"] = "Q";
        list["start_date"] = "";
        list["end_date"] = "";
        list["vendor_id"] = "";
        QCOMPARE(post("nv-get-purchase", list).json.size(), size_t(2));  // Q and Q/9, each once
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("Q")), std::string("success"));
        QVERIFY(service().db().records().get({owner(), kBusiness, "purchases", "Q/9/0"}));
        // A sale the same way.
        json::Json oldSale = sale("S/9")[0];
        oldSale.erase("auth");
        service().db().records().put({owner(), kBusiness, "sales", "S/9/0"}, oldSale);
        QCOMPARE(response("nv-post-sales", sale("S")), std::string("success"));
        QCOMPARE(response("nv-sales-invoice-delete", sale("S")), std::string("success"));
        QVERIFY(service().db().records().get({owner(), kBusiness, "sales", "S/9/0"}));
    }

    // What went back before counts: 1 unit returned for 11.80, then the second for 11.81 is a
    // paisa too much; rounding a line to the paisa is no excess.
    void refundsAreBoundedByWhatWentBack()
    {
        QCOMPARE(response("nv-purchase-item-return", purchaseReturn("BP1", 11.8)), std::string("success"));
        json::Json second = purchaseReturn("BP1", 11.81);
        second[0]["return_date"] = "2026/03/13 04:00:00 PM";
        QCOMPARE(post("nv-purchase-item-return", second).status, 400);
        second[0]["refund_amount"] = 11.8;
        QCOMPARE(response("nv-purchase-item-return", second), std::string("success"));
        // 2 units at 15.00: 15.00 and then 15.00 again.
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS1", 15.0)), std::string("success"));
        json::Json more = saleReturn("BS1", 15.01);
        more[0]["return_date"] = "2026/03/13 04:00:00 PM";
        QCOMPARE(post("nv-sales-item-return", more).status, 400);
    }

    // A refund on account goes to the sale's own customer, whoever the lines name; a cash sale's
    // to nobody.
    void refundsGoToTheRecordsOwnParty()
    {
        const std::string vikram = balanceOf("customers", kVikram);
        const std::string asha = balanceOf("customers", kAsha);
        QCOMPARE(response("nv-sales-item-return", saleReturn("BS1", 15.0, kVikram)), std::string("success"));
        QCOMPARE(balanceOf("customers", kVikram), vikram);
        QCOMPARE(balanceOf("customers", kAsha), std::string("15.00 / 0.00"));
        QVERIFY(asha != balanceOf("customers", kAsha));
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
        QCOMPARE(response("nv-add-purchase", purchase("BP3", -30)), std::string("success"));
        QCOMPARE(response("nv-purchase-item-return", purchaseReturn("BP3", 11.8)), std::string("success"));
        QVERIFY(balanceOf("vendors", kSupplier) != supplier);
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("BP3")), std::string("success"));
        QCOMPARE(balanceOf("vendors", kSupplier), supplier);
        QCOMPARE(stockOf(kCost10), stock);
        QCOMPARE(returnsOf("purchase_returns", "purchase_id", "BP3"), size_t(0));
        json::Json late = purchaseReturn("BP3", 11.8);
        late[0]["return_date"] = "2026/03/14 04:00:00 PM";
        QCOMPARE(response("nv-purchase-item-return", late), std::string("not exists"));
        QCOMPARE(response("nv-purchase-invoice-delete", purchase("BP3")), std::string("success"));
        QCOMPARE(balanceOf("vendors", kSupplier), supplier);

        const std::string customer = balanceOf("customers", kAsha);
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
        for (int round = 0; round < 15; ++round) {
            const std::string id = (purchases ? "RACE-P" : "RACE-S") + std::to_string(round);
            const json::Json record = purchases ? purchase(id, -30) : sale(id);
            QCOMPARE(response(purchases ? "nv-add-purchase" : "nv-post-sales", record), std::string("success"));
            std::string returned, deleted;
            std::thread back([&] {
                returned = purchases ? response("nv-purchase-item-return", purchaseReturn(id, 11.8))
                                     : response("nv-sales-item-return", saleReturn(id, 15.0));
            });
            deleted = response(purchases ? "nv-purchase-invoice-delete" : "nv-sales-invoice-delete", record);
            back.join();
            QCOMPARE(deleted, std::string("success"));
            QVERIFY2(returned == "success" || returned == "not exists", returned.c_str());
            QCOMPARE(balanceOf(party, partyId), balance);
            QCOMPARE(stockOf(kCost10), stock);
            QCOMPARE(returnsOf(purchases ? "purchase_returns" : "sales_returns",
                               purchases ? "purchase_id" : "sales_id", id),
                     size_t(0));
        }
    }

    // The dates of a report must read as dates.
    void reportDatesThatDoNotReadAreRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        for (const char* route :
             {"nv-get-sales", "nv-get-purchase", "nv-get-returned-sales", "nv-get-returned-purchase", "nv-get-estimate",
              "nv-get-sales-item-trends"})
            for (const char* key : {"start_date", "end_date"})
                QTest::addRow("%s %s", route, key) << route << key;
        QTest::newRow("receipts from") << "nv-get-customer-payments"
                                       << "payment_date";
        QTest::newRow("supplier payments to") << "nv-get-vendor-payments"
                                              << "end_payment_date";
    }
    void reportDatesThatDoNotReadAreRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        json::Json body = head("user_id");
        body["invoice_id"] = "";
        body["customer_id"] = "";
        body["vendor_id"] = "";
        body["start_date"] = "2026/03/01 00:00:00";
        body["end_date"] = "2026/03/31 23:59:59";
        body["payment_date"] = "2026/03/01 12:00:00 AM";
        body["end_payment_date"] = "2026/03/31 11:59:59 PM";
        QCOMPARE(post(route.toStdString(), body).status, 200);
        body[key.toStdString()] = "yesterday";
        const auto answer = post(route.toStdString(), body);
        QCOMPARE(answer.status, 400);
        QVERIFY2(answer.json.value("message", "").find(key.toStdString()) != std::string::npos, answer.body.c_str());
    }
};

QTEST_GUILESS_MAIN(TestBookingRules)
#include "test_booking_rules.moc"
