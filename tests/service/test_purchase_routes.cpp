// The purchase routes of the local service: a purchase kept once with the stock it brings and
// its balance on the supplier's account, the list's totals worked out from the lines, the
// search taken as plain text, returns bounded by what is left and booked once, the deletion
// taking off what did not go back, and the rights a further user needs.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"
#include "service/lib/user_store.h"
#include "support/local_service.h"

#include <httplib.h>

#include <QTest>

using namespace nv;

namespace {

const std::string kBusiness = service::kDemoBusinessId;
const std::string kSupplier = "v0006123a4b5c6d7e8f900000000001";  // due 4200.00 at start

}  // namespace

// Each test and each data row gets a service of its own from init(), so purchase ids can be chosen
// freely and stock starts at 10.00 for p1 and 0.00 for p2. A body is made line by line with line()
// or returnLine(), purchase() stamps the common amounts on its lines, and post() sends it. Results
// are read back through the list routes, or straight from the store with stockOf() and supplier()
// where the effect on stock or account matters.
class TestPurchaseRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }
    std::string owner() { return service().config().demoMobile; }

    // The body goes out as given, since each line carries its own access string and account. No
    // answer gives null, and a status other than 200 gives an object holding just that status, so
    // "response" then reads as empty and the comparison fails.
    json::Json post(const std::string& route, const json::Json& body)
    {
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        auto answer = client.Post("/" + route, json::dump(body), "application/json");
        if (!answer)
            return json::Json();
        if (answer->status != 200)
            return json::Json{{"status", answer->status}};
        return json::Json::parse(answer->body, nullptr, false);
    }

    // The search text goes under "invoice_id", for the lists as for the lines of one purchase. An
    // empty search or supplier does not narrow the result.
    json::Json listBody(const std::string& search = "", const std::string& vendorId = "")
    {
        json::Json b;
        b["auth"] = service().config().accessString;
        b["user_id"] = owner();
        b["business_id"] = kBusiness;
        b["invoice_id"] = search;
        // The window runs from the first second of 1 March to the last of 15 March; the default
        // dates of line() and returnLine() lie inside it.
        b["start_date"] = "2026/03/01 00:00:00";
        b["end_date"] = "2026/03/15 23:59:59";
        b["vendor_id"] = vendorId;
        return b;
    }

    // A purchase has no header of its own: supplier, bill, paid, balance and date are repeated on
    // each line.
    json::Json line(
        const std::string& purchaseId, const std::string& productId, double qty, double cost, double gst,
        const std::string& vendorId = kSupplier, double balance = 0, const std::string& date = "2026/03/10 09:30:00 AM")
    {
        json::Json l;
        l["auth"] = service().config().accessString;
        l["purchase_id"] = purchaseId;
        l["client_id"] = owner();
        l["user_id"] = owner();
        l["business_id"] = kBusiness;
        l["vendor_id"] = vendorId;
        // Placeholders for paid and bill. purchase() replaces them, and a test that sends a bare
        // line has to set them itself if it checks amounts.
        l["paid_amount"] = 100.0;
        l["bill_amount"] = 236.0;
        l["balance_amount"] = balance;
        l["product_id"] = productId;
        l["product_image"] = "";
        l["barcode"] = "";
        l["item"] = "Item " + productId;
        l["hsn_code"] = "";
        l["rack_code"] = "";
        l["item_qty"] = qty;
        // Sent as 0 whatever the store holds. Stock must grow from the held quantity: p1 goes from
        // 10.00 to 12.00 with a line of 2, not to 2.00.
        l["on_hand_qty"] = 0.0;
        l["unit_cost"] = cost;
        l["unit_price"] = cost * 1.5;
        // All sent as zero, so a test sets only the rates it is about.
        for (const char* k :
             {"vat_rate", "igst_rate", "cgst_rate", "sgst_rate", "utgst_rate", "cess_rate", "addl_cess_rate"})
            l[k] = 0.0;
        l["gst_rate"] = gst;
        l["purchase_date"] = date;
        return l;
    }

    json::Json returnLine(
        const std::string& purchaseId, const std::string& productId, double qty, double refund,
        const std::string& onAccount = "no")
    {
        json::Json r;
        r["auth"] = service().config().accessString;
        r["purchase_id"] = purchaseId;
        r["client_id"] = owner();
        r["business_id"] = kBusiness;
        r["vendor_id"] = kSupplier;
        r["refund_amount"] = refund;
        // With "yes" the refund is set against what is owed to the supplier.
        r["refund_on_account"] = onAccount;
        r["product_id"] = productId;
        // Fixed at 3 even where less was bought, as with PB1, which has 1.
        r["purchased_qty"] = 3.0;
        r["rtnd_qty"] = qty;
        r["unit_cost"] = 100.0;
        // The date is part of what makes a return a new one: the same line with a later time
        // counts as a further return, with the same time as a repeat.
        r["return_date"] = "2026/03/12 04:00:00 PM";
        return r;
    }

    // Filled by push_back because a Json made in braces from a single Json may become a copy of
    // it, and a purchase of one line must still be an array.
    static json::Json array(std::initializer_list<json::Json> items)
    {
        json::Json a = json::Json::array();
        for (const json::Json& i : items)
            a.push_back(i);
        return a;
    }

    // The lines as checkout stamps them: the bill their sum, paid the bill and the first
    // line's balance.
    static json::Json purchase(std::initializer_list<json::Json> items)
    {
        // At least one line is needed, as the balance is read from the first.
        json::Json lines = array(items);
        double bill = 0;
        // Only gst_rate enters the bill. For 2 at 100 with 18 % and 1 at 50 with none it is 236 +
        // 50 = 286. Lines with other taxes need their bill set by hand.
        for (const json::Json& l : lines)
            bill +=
                l["item_qty"].get<double>() * l["unit_cost"].get<double>() * (1 + l["gst_rate"].get<double>() / 100);
        const double balance = lines[0]["balance_amount"].get<double>();
        for (json::Json& l : lines) {
            l["bill_amount"] = bill;
            // A balance below zero is an amount left unpaid: a bill of 100 with -30 means 70 paid,
            // with 20 it means 120 paid.
            l["paid_amount"] = bill + balance;
            l["balance_amount"] = balance;
        }
        return lines;
    }

    // Written straight to the store, replacing a record already there, with the quantity as text
    // as the service keeps it.
    void putProduct(const std::string& productId, const std::string& qty)
    {
        service().db().records().put(
            {owner(), kBusiness, "inventory", productId}, json::Json{{"product_id", productId}, {"item_qty", qty}});
    }
    // Empty when there is no such product, which differs from a stock of "0.00".
    std::string stockOf(const std::string& productId)
    {
        const auto text = service().db().records().get({owner(), kBusiness, "inventory", productId});
        return text ? json::Json::parse(*text).value("item_qty", "") : std::string();
    }
    // Expects the supplier to be held; the result of the lookup is used unchecked.
    json::Json supplier()
    {
        return json::Json::parse(*service().db().records().get({owner(), kBusiness, "vendors", kSupplier}));
    }

private Q_SLOTS:
    // Also runs before each data row, so changes to stock or account do not carry over.
    void init()
    {
        m_local = test::startLocalService();
        putProduct("p1", "10.00");
        putProduct("p2", "0.00");
    }
    void cleanup() { m_local.reset(); }

    // Kept once; the list's amounts are texts worked out from the lines, the bill taken once.
    void aPurchaseIsKeptOnceAndListed()
    {
        putProduct("p1", "10.00");
        const json::Json body = purchase({line("PA1", "p1", 2, 100, 18), line("PA1", "p2", 1, 50, 0)});
        QCOMPARE(post("nv-add-purchase", body).value("response", ""), std::string("success"));
        QCOMPARE(post("nv-add-purchase", body).value("response", ""), std::string("exists"));
        // Sent twice, yet 10 + 2 = 12: the refused repeat must not add to the stock.
        QCOMPARE(stockOf("p1"), std::string("12.00"));
        post("nv-add-purchase", purchase({line("PA2", "p1", 1, 10, 0, "1001")}));
        // One second before the window opens, so it is kept but not listed; that is why the list
        // below has two entries, not three.
        post("nv-add-purchase", purchase({line("PA0", "p1", 1, 10, 0, "1001", 0, "2026/02/28 11:59:59 PM")}));
        const json::Json list = post("nv-get-purchase", listBody());
        QCOMPARE(list.size(), size_t(2));
        const json::Json& first = list.at(0);
        QCOMPARE(first.value("purchase_id", ""), std::string("PA1"));
        QCOMPARE(first.value("vendor_name", ""), std::string("SRI LAKSHMI DISTRIBUTORS"));
        // Both lines carry the bill of 286.00; adding it up per line would give 572.00.
        QCOMPARE(first.value("bill_amount", ""), std::string("286.00"));
        QCOMPARE(first.value("total_cost", ""), std::string("250.00"));
        // 18 % of 200 is 36, and the line of 50 bears no tax. Cost and tax together make the bill
        // of 286.
        QCOMPARE(first.value("total_gst", ""), std::string("36.00"));
        QCOMPARE(first.value("total_igst", ""), std::string("0.00"));
        QCOMPARE(list.at(1).value("vendor_name", "x"), std::string());  // the cash supplier
        // PA0 has this supplier too but lies outside the dates, so only PA2 is found.
        QCOMPARE(post("nv-get-purchase", listBody("", "1001")).size(), size_t(1));
        const json::Json lines = post("nv-get-purchase-id", listBody("PA1"));
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines.at(0).value("item_qty", ""), std::string("2.00"));
        QCOMPARE(lines.at(0).value("total_cost", ""), std::string("200.00"));
        QVERIFY(!lines.at(0).contains("auth"));
    }

    // The list's totals of a purchase are its lines' exact sums, split from the bill it charged
    // so that the cost and the taxes make it to the paisa: three lines of 10.10 at 5 % VAT and
    // 5 % additional cess hold VAT and cess of 1.515 each, and a bill of 33.33 (not the 33.34 of
    // 30.30 + 1.52 + 1.52).
    void theListsPartsMakeTheBill()
    {
        json::Json lines = json::Json::array();
        // p3 is not among the products init() puts, so stock is set here for all three.
        for (const char* id : {"p1", "p2", "p3"}) {
            putProduct(id, "0.00");
            json::Json l = line("PH1", id, 1, 10.10, 0);
            l["vat_rate"] = 5.0;
            l["addl_cess_rate"] = 5.0;
            // Set by hand and not through purchase(), which leaves out VAT and cess and would make
            // the bill 30.30.
            l["bill_amount"] = l["paid_amount"] = 33.33;
            lines.push_back(l);
        }
        QCOMPARE(post("nv-add-purchase", lines).value("response", ""), std::string("success"));
        const json::Json list = post("nv-get-purchase", listBody("PH1"));
        QCOMPARE(list.size(), size_t(1));
        const json::Json& h = list.at(0);
        QCOMPARE(h.value("bill_amount", ""), std::string("33.33"));
        QCOMPARE(h.value("total_cost", ""), std::string("30.30"));
        const std::string vat = h.value("total_vat", ""), cess = h.value("total_addl_cess", "");
        // 33.33 - 30.30 leaves 3.03 for two equal taxes of 1.515, so one is rounded up and the
        // other down. Which one gets the odd paisa is left open. Rounding line by line, 0.505 to
        // 0.51, would give 1.53 for each.
        QVERIFY2((vat == "1.52" && cess == "1.51") || (vat == "1.51" && cess == "1.52"), (vat + " " + cess).c_str());
    }

    // The search is the text itself: "5%" finds the purchase whose id holds "5%" only.
    void theSearchIsPlainText()
    {
        post("nv-add-purchase", purchase({line("PX5%1", "p1", 1, 10, 0)}));
        post("nv-add-purchase", purchase({line("PX521", "p1", 1, 10, 0)}));
        post("nv-add-purchase", purchase({line("PX5_1", "p1", 1, 10, 0)}));
        // Taken as an SQL pattern, the percent sign would stand for any text and all three ids
        // would match, as each holds a 5.
        const json::Json found = post("nv-get-purchase", listBody("5%"));
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.at(0).value("purchase_id", ""), std::string("PX5%1"));
        // Part of an id is enough, and case does not matter.
        QCOMPARE(post("nv-get-purchase", listBody("px5")).size(), size_t(3));
    }

    // A balance of -30.00 owes the supplier 30 more; a refund on account of 59.00 pays that first.
    void balancesMoveAsPaymentsDo()
    {
        // 100 billed and 70 paid, so the due amount rises from 4200 to 4230.
        post("nv-add-purchase", purchase({line("PB1", "p1", 1, 100, 0, kSupplier, -30)}));
        QCOMPARE(supplier().value("due_amount", ""), std::string("4230.00"));
        // 120 paid on a bill of 100: the 20 too much goes against the debt, 4230 to 4210.
        post("nv-add-purchase", purchase({line("PB2", "p1", 1, 100, 0, kSupplier, 20)}));
        QCOMPARE(supplier().value("due_amount", ""), std::string("4210.00"));
        QCOMPARE(
            post("nv-purchase-item-return", array({returnLine("PB1", "p1", 1, 59, "yes")})).value("response", ""),
            std::string("success"));
        // 4210 - 59 = 4151. The refund is smaller than the debt, so nothing is left over to become
        // credit.
        QCOMPARE(supplier().value("due_amount", ""), std::string("4151.00"));
        QCOMPARE(supplier().value("credit_balance", ""), std::string("0.00"));
    }

    // Bought 3: 2 back, then 2 more is refused and nothing is booked; the same batch sent again
    // is booked once; a deletion takes off what did not go back, and again answers "success".
    void returnsAndDeletion()
    {
        putProduct("p1", "5.00");
        post("nv-add-purchase", purchase({line("PR1", "p1", 3, 100, 18)}));
        QCOMPARE(stockOf("p1"), std::string("8.00"));
        // Two pieces at 100 with 18 % tax make the refund of 236.
        const json::Json two = array({returnLine("PR1", "p1", 2, 236)});
        QCOMPARE(post("nv-purchase-item-return", two).value("response", ""), std::string("success"));
        QCOMPARE(post("nv-purchase-item-return", two).value("response", ""), std::string("success"));  // a Retry
        // 8 - 2 = 6: the repeat answers "success" but takes nothing off again.
        QCOMPARE(stockOf("p1"), std::string("6.00"));
        json::Json again = two;
        // Only the time differs, which makes this a new return. One piece is left of the 3 bought,
        // so 2 more are too many.
        again[0]["return_date"] = "2026/03/12 04:05:00 PM";
        const json::Json refused = post("nv-purchase-item-return", again);
        QCOMPARE(refused.value("response", ""), std::string("failed"));
        QVERIFY(!refused.value("message", "").empty());
        QCOMPARE(stockOf("p1"), std::string("6.00"));
        const json::Json returned = post("nv-get-returned-purchase", listBody());
        QCOMPARE(returned.size(), size_t(1));
        QCOMPARE(returned.at(0).value("rtnd_qty", ""), std::string("2.00"));
        // For returned purchases the supplier's id comes under "customer_id".
        QCOMPARE(returned.at(0).value("customer_id", ""), kSupplier);
        json::Json byId = listBody("PR1");
        // The lines of one return are asked for without a supplier field.
        byId.erase("vendor_id");
        const json::Json lines = post("nv-get-return-purchase-id", byId);
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines.at(0).value("product_id", ""), std::string("p1"));

        const json::Json invoice = post("nv-get-purchase-id", listBody("PR1"));
        // The deletion is sent the purchase's own lines as the service gave them. They come
        // without the access string, so it is put back on each line.
        json::Json deletion = invoice;
        for (json::Json& l : deletion)
            l["auth"] = service().config().accessString;
        QCOMPARE(post("nv-purchase-invoice-delete", deletion).value("response", ""), std::string("success"));
        // 3 were bought and 2 went back, so only 1 is taken off: 6 - 1 = 5, the stock from before
        // the purchase.
        QCOMPARE(stockOf("p1"), std::string("5.00"));
        QCOMPARE(post("nv-purchase-invoice-delete", deletion).value("response", ""), std::string("success"));
        QCOMPARE(stockOf("p1"), std::string("5.00"));
        QCOMPARE(post("nv-get-purchase", listBody()).size(), size_t(0));
        // A deleted purchase's id stays taken, so a late repeat of the entry cannot bring the
        // purchase and its stock back.
        QCOMPARE(
            post("nv-add-purchase", purchase({line("PR1", "p1", 3, 100, 18)})).value("response", ""),
            std::string("exists"));
    }

    // With sessions, a further user enters, returns and deletes purchases only with the rights.
    void rightsOfAFurtherUser_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("route");
        QTest::newRow("enter") << "user_enable_purchase"
                               << "nv-add-purchase";
        QTest::newRow("return") << "user_return_purchase_invoices"
                                << "nv-purchase-item-return";
        // Deleting purchases goes by the right named after sales invoices, so the two cannot be
        // granted apart.
        QTest::newRow("delete") << "user_delete_sales_invoice"
                                << "nv-purchase-invoice-delete";
    }
    void rightsOfAFurtherUser()
    {
        QFETCH(QString, right);
        QFETCH(QString, route);
        // Replaces the service that init() started, and its records with it, so p1 has to be put
        // again. A reference from service() taken before this line would dangle.
        m_local = test::startLocalService({.sessions = true});
        putProduct("p1", "10.00");
        post("nv-add-purchase", purchase({line("PS1", "p1", 3, 100, 18)}));  // refused: no session
        service::StateDb& db = service().db();
        // Booked straight on the service, for the return and the deletion to find.
        json::Json stored = line("PS1", "p1", 3, 100, 18);
        stored.erase("auth");
        // Writing the line directly leaves stock alone: p1 stays at 10.00.
        db.records().put({owner(), kBusiness, "purchases", "PS1/0"}, stored);
        // Without the right first: a refused request must leave PS1 as it is, so that the second
        // round still finds something to return or delete. The other way round, the purchase would
        // already be used up.
        for (const bool holds : {false, true}) {
            service::UserRecord clerk;
            clerk.mobile = "9000000555";
            clerk.parent = owner();
            clerk.name = "Clerk";
            clerk.role = "User";
            clerk.status = "active";
            const auto& keys = service::rightKeys();
            // At most the one right under test is given, so a 200 shows that it is enough by
            // itself.
            for (std::size_t i = 0; i < service::kRightCount; ++i)
                clerk.rights[i] = holds && keys[i] == right.toStdString();
            db.users().put(clerk, "secret-7");
            // Opened after the user is stored, so each round has a session of its own for the
            // rights just set.
            const std::string token = db.sessions().open(owner(), clerk.mobile);
            json::Json body;
            // A new id, as PS1 is held already and could only answer "exists".
            if (route == "nv-add-purchase")
                body = purchase({line("PS2", "p1", 1, 10, 0)});
            else if (route == "nv-purchase-item-return")
                body = array({returnLine("PS1", "p1", 1, 118)});
            else
                body = array({line("PS1", "p1", 3, 100, 18)});
            // post() is of no use here: it sends no Authorization header.
            httplib::SSLClient client("127.0.0.1", service().port());
            client.set_ca_cert_path(service().caFile().c_str());
            client.enable_server_certificate_verification(true);
            const auto answer = client.Post(
                "/" + route.toStdString(),
                {{"Authorization", "Bearer " + token}},
                json::dump(body),
                "application/json");
            QVERIFY(answer);
            // Only the status is compared: 403 is the refusal for want of the right, and 200 shows
            // the request got past that check.
            QCOMPARE(answer->status, holds ? 200 : 403);
        }
    }
};

// No display is needed, as the tests only talk to the service over the network and to its store.
QTEST_GUILESS_MAIN(TestPurchaseRoutes)
#include "test_purchase_routes.moc"
