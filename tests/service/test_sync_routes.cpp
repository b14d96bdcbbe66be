// The routes the main frame's refresh and the offline upload read: suppliers, loyalty settings,
// cess and the last invoice number that tests set per business.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "support/local_service.h"
#include "support/sale_bills.h"

#include <httplib.h>

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace nv;

namespace {

// The business the helpers use unless a test names another.
const std::string kBusiness = service::kDemoBusinessId;

}  // namespace

// One service is shared by all slots, and what a slot stores stays for the next. Slots therefore
// keep to businesses, sales ids and invoice numbers of their own; a new one must do the same, or
// it may meet "exist" or "invoice_exists" from an earlier sale. Routes are called through send(),
// while stockOf() and salesCount() look into the database directly.
class TestSyncRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }

    // The answer of a post to `route` with the demo owner's "auth" and `idKey`, then `extra`.
    json::Json post(
        const std::string& route, const char* idKey, json::Json extra = json::Json::object(),
        const std::string& businessId = kBusiness, int* status = nullptr)
    {
        json::Json body;
        body["auth"] = service().config().accessString;
        // Some routes name the account in "user_id" and others in "client_id", so the caller gives
        // the key.
        body[idKey] = service().config().demoMobile;
        body["business_id"] = businessId;
        // Copied last, so a test can also replace one of the keys set above.
        for (const auto& [key, value] : extra.items())
            body[key] = value;
        return send("/" + route, json::dump(body), {}, status);
    }

    // Returns the parsed answer. Without an answer it returns null and leaves *status as it was,
    // so callers should start it at a value no answer has. A body that is not JSON gives a
    // discarded value instead of an exception.
    json::Json
    send(const std::string& path, const std::string& body, const httplib::Headers& headers, int* status = nullptr)
    {
        // A client for each call, which also lets the threads of twoTillsOneNumber post at the
        // same time without sharing one.
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        // The certificate is checked against the CA file of the service itself, so the test goes
        // over a verified TLS connection as well.
        client.enable_server_certificate_verification(true);
        auto answer = client.Post(path, headers, body, "application/json");
        if (!answer)
            return json::Json();
        if (status)
            *status = answer->status;
        return json::Json::parse(answer->body, nullptr, false);
    }

    // Returns the answer of the admin route. With withToken false the header is left out
    // altogether, which is how the refusal is tested.
    json::Json
    setLastNo(const std::string& businessId, const std::string& number, bool withToken = true, int* status = nullptr)
    {
        httplib::Headers headers;
        if (withToken)
            headers.emplace(service::kAdminTokenHeader, service().config().adminToken);
        // There is no "auth" here: this route goes by the admin token in the header.
        const json::Json body{
            {"client_id", service().config().demoMobile}, {"business_id", businessId}, {"invoice_no", number}};
        return send("/nv-admin/last-invoice-no", json::dump(body), headers, status);
    }

    std::string lastNo(const std::string& businessId)
    {
        const json::Json answer = post("get-last-sales-invoice-no", "client_id", json::Json::object(), businessId);
        return answer.value("response", "") == "success" ? answer.value("invoice_no", "<none>") : "<refused>";
    }

    // The lines of one sale of the demo business, each product with its quantity.
    json::Json sale(
        const std::string& salesId, const std::string& invoiceNo,
        const std::vector<std::pair<std::string, double>>& products)
    {
        // Makes one line for each product, all with the same sales id and invoice number; those
        // two are what ties the lines to one sale.
        json::Json lines = json::Json::array();
        for (const auto& [productId, qty] : products)
            lines.push_back(
                {{"auth", service().config().accessString},
                 {"sales_id", salesId},
                 {"client_id", service().config().demoMobile},
                 {"user_id", service().config().demoMobile},
                 {"business_id", kBusiness},
                 {"invoice_no", invoiceNo},
                 {"token_number", 1},
                 {"sales_date", "2025/01/02 10:11:12 AM"},
                 {"product_id", productId},
                 {"item_qty", qty}});
        return test::billed(lines);
    }

    json::Json postSales(const json::Json& lines, const std::string& route = "nv-post-sales")
    {
        // The lines are the whole body, as an array, so this goes past post(), which builds an
        // object. The delete route takes the same lines.
        return send("/" + route, json::dump(lines), {});
    }

    // Returns the quantity as the stored text, so a test can check its decimals as well as its
    // value.
    std::string stockOf(const std::string& productId)
    {
        const auto text =
            service().db().records().get({service().config().demoMobile, kBusiness, "inventory", productId});
        return text ? json::Json::parse(*text).value("item_qty", "<none>") : "<no product>";
    }

    size_t salesCount() { return service().db().records().count(service().config().demoMobile, kBusiness, "sales"); }

private Q_SLOTS:
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_local->settle()); }
    // Qt Test calls this before the first slot, wherever it stands in the class.
    void initTestCase() { m_local = test::startLocalService(); }

    void suppliersOfTheBusiness_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ids");
        QStringList every;
        for (int i = 1; i <= 5; ++i)
            every << QStringLiteral("v0006123a4b5c6d7e8f90000000000%1").arg(i);
        // An empty name filters nothing. The ids are listed in the order the answer must have, as
        // the lists are compared item by item.
        QTest::newRow("every supplier") << QString() << every;
        // The names are stored in capitals; a name matches in any letter case.
        QTest::newRow("by name") << QStringLiteral("Dairy") << QStringList{"v0006123a4b5c6d7e8f900000000002"};
        QTest::newRow("nobody") << QStringLiteral("Nobody") << QStringList{};
    }
    void suppliersOfTheBusiness()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ids);
        const json::Json list =
            post("nv-get-vendors", "user_id", {{"name", name.toStdString()}, {"contact_number", ""}});
        QVERIFY(list.is_array());
        QStringList got;
        for (const json::Json& v : list) {
            got << QString::fromStdString(v.at("vendor_id").get<std::string>());
            // Amounts travel as text in the answers, not as JSON numbers.
            QVERIFY(v.at("due_amount").is_string());
        }
        QCOMPARE(got, ids);
        // An unknown business is answered with an object, whereas a name that matches nobody gives
        // an empty list.
        const json::Json foreign =
            post("nv-get-vendors", "user_id", {{"name", ""}, {"contact_number", ""}}, "not-mine");
        QCOMPARE(foreign.value("response", ""), std::string("not exists"));
    }

    void loyaltySettingsOfTheBusiness()
    {
        // Has to come before the seeding: this is the answer for a business without settings.
        QCOMPARE(post("nv-get-loyalty-settings", "client_id").value("response", ""), std::string("not exists"));
        // Only three fields are stored, so the checks below can show what the route fills in for
        // the others.
        service().db().records().seed(
            service().config().demoMobile,
            kBusiness,
            "loyalty_settings",
            {"loyalty_id"},
            json::Json::array(
                {{{"loyalty_id", "L1"}, {"loyalty_programme_name", "Stars"}, {"loyalty_points_reduction", "0.25"}}}));
        const json::Json answer = post("nv-get-loyalty-settings", "client_id");
        std::vector<std::string> keys;
        for (const auto& [key, value] : answer.items())
            keys.push_back(key);
        // Compares the order of the keys as well as their names, so a field moved or added in the
        // answer fails here.
        QCOMPARE(
            keys,
            (std::vector<std::string>{
                "response",
                "message",
                "loyalty_id",
                "loyalty_programme_name",
                "loyalty_start_date",
                "loyalty_expiry_date",
                "loyalty_points_threshold",
                "loyalty_points_reduction",
                "maximum_points",
                "loyalty_maximum_amount"}));
        QCOMPARE(answer.at("loyalty_programme_name").get<std::string>(), std::string("Stars"));
        QCOMPARE(answer.at("loyalty_points_reduction").get<std::string>(), std::string("0.25"));
        // Not seeded: a missing amount comes as "0.00", a missing date as empty text.
        QCOMPARE(answer.at("maximum_points").get<std::string>(), std::string("0.00"));
        QCOMPARE(answer.at("loyalty_start_date").get<std::string>(), std::string());
    }

    void cessOfTheBusiness()
    {
        const std::string business = "cess-business";
        // A business without cess gets an empty list, not the "not exists" of the loyalty
        // settings.
        QVERIFY(post("get-cess", "user_id", json::Json::object(), business) == json::Json::array());
        service().db().records().seed(
            service().config().demoMobile,
            business,
            "cess",
            {"cess_id"},
            json::Json::array({{{"cess_id", "1"}, {"cess_name", "A"}, {"cess_rate", "1.125"}}}));
        const json::Json list = post("get-cess", "user_id", json::Json::object(), business);
        QCOMPARE(list.size(), std::size_t(1));
        // All three decimals must survive; a rate cut to two would no longer be 1.125.
        QCOMPARE(list[0].at("cess_rate").get<std::string>(), std::string("1.125"));
    }

    // The number a test sets is answered until a stored sale goes beyond it; the empty text is a
    // business without any number yet; only the admin token sets it.
    void lastInvoiceNumberPerBusiness()
    {
        const std::string business = "invoice-business";
        // Only the beginning is compared, as the rest of the default number is not fixed by this
        // test.
        QVERIFY(QString::fromStdString(lastNo(business)).startsWith("00000/INV/B2C/"));

        // Zero is no HTTP status, so a request that got no answer fails the check below.
        int status = 0;
        setLastNo(business, "00041/P/Q/R", false, &status);
        QVERIFY(status == 401 || status == 403);
        // The refused request must not have stored its number either.
        QVERIFY(QString::fromStdString(lastNo(business)).startsWith("00000/INV/B2C/"));

        QCOMPARE(setLastNo(business, "00041/P/Q/R").value("response", ""), std::string("success"));
        QCOMPARE(lastNo(business), std::string("00041/P/Q/R"));
        QVERIFY(QString::fromStdString(lastNo(kBusiness)) != "00041/P/Q/R");

        // Sales at or below it leave it; one beyond it is the last from then on.
        const std::string account = service().config().demoMobile;
        // Seeded directly, past the checks of the sales route. 40 is below 41, so the number set
        // by hand stays the last, although the text after the digits differs.
        service().db().records().seed(
            account,
            business,
            "sales",
            {"sales_id", "product_id"},
            json::Json::array({{{"sales_id", "S1"}, {"product_id", "p"}, {"invoice_no", "00040/X/Y/R"}}}));
        QCOMPARE(lastNo(business), std::string("00041/P/Q/R"));
        service().db().records().seed(
            account,
            business,
            "sales",
            {"sales_id", "product_id"},
            json::Json::array({{{"sales_id", "S2"}, {"product_id", "p"}, {"invoice_no", "00042/ON/B2C/R"}}}));
        // 42 is beyond 41, and the answer is the whole number of that sale, with its own ending.
        QCOMPARE(lastNo(business), std::string("00042/ON/B2C/R"));

        const std::string fresh = "new-business";
        QCOMPARE(setLastNo(fresh, "").value("response", ""), std::string("success"));
        // Setting the empty text is not the same as never setting one: a business never set
        // answers with the "00000/INV/B2C/" default.
        QCOMPARE(lastNo(fresh), std::string());
        QCOMPARE(setLastNo(fresh, "7").value("response", ""), std::string("success"));
        // The number comes back just as it was set, without zeros in front.
        QCOMPARE(lastNo(fresh), std::string("7"));
    }

    // The demo sales, from November 2020 to today, carry the fiscal year (April to March) of
    // their own day.
    void demoSalesNumberedInTheirFiscalYear()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Needs a service of its own with the demo sales switched on. It is declared after the
        // directory and so is destroyed before its data folder is removed.
        service::Service demo(
            service::ServiceOptions{.dataDir = dir.path().toStdString(), .requireSessions = false, .seedSales = true});
        demo.start();
        QStringList wrong;
        QSet<QString> years;
        for (const std::string& text : demo.db().records().list(demo.config().demoMobile, kBusiness, "sales")) {
            const json::Json line = json::Json::parse(text);
            const QString date = QString::fromStdString(line.at("sales_date").get<std::string>());
            const QString number = QString::fromStdString(line.at("invoice_no").get<std::string>());
            const int year = date.left(4).toInt();
            // January to March belong to the year before: 2021/03/31 gives start 2020 and
            // "2020-21", 2021/04/01 gives "2021-22".
            const int start = date.mid(5, 2).toInt() < 4 ? year - 1 : year;
            // The second year is padded to two digits, so 2008 gives "2008-09" and not "2008-9".
            const QString fiscal = QStringLiteral("%1-%2").arg(start).arg((start + 1) % 100, 2, 10, QLatin1Char('0'));
            years.insert(fiscal);
            if (!number.endsWith("/INV/B2C/" + fiscal))
                wrong << date + " " + number;
        }
        // Mismatches are collected first, and at most five are shown, so one run tells whether a
        // few sales or all of them are wrong.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(", ")));
        // Without this an empty list of sales would pass, and so would one that covers only recent
        // years.
        QVERIFY2(years.contains("2020-21") && years.size() >= 6, qPrintable(QStringList(years.values()).join(" ")));
        demo.stop();
    }

    // One invoice number per sale of a business; the sales id is looked at first, so a sale sent
    // again is "exist" whatever its number is now.
    void oneSaleForEachInvoiceNumber()
    {
        const std::string p1 = "0006123a4b5c6d7e8f90000000000001";
        QCOMPARE(
            postSales(sale("INV-A", "00101/ON//2024-25", {{p1, 1.0}})).value("response", ""), std::string("success"));
        const json::Json taken = postSales(sale("INV-B", "00101/ON//2024-25", {{p1, 1.0}}));
        QCOMPARE(taken.value("response", ""), std::string("invoice_exists"));
        // The refusal names the number that is taken, so the caller can tell which one to replace.
        QCOMPARE(taken.value("invoice_no", ""), std::string("00101/ON//2024-25"));
        // The sale is known by its id, so the new number is not even looked at. It stays free, and
        // INV-B gets it further down.
        QCOMPARE(
            postSales(sale("INV-A", "00102/ON//2024-25", {{p1, 1.0}})).value("response", ""), std::string("exist"));
        // A batch whose new sales share a number is refused whole; the known one in it is no obstacle.
        json::Json batch = sale("INV-A", "00101/ON//2024-25", {{p1, 1.0}});
        // INV-C and INV-D are both new and share 00103, so the clash lies within the batch and not
        // with a stored sale.
        for (const char* id : {"INV-C", "INV-D"})
            for (auto& line : sale(id, "00103/ON//2024-25", {{p1, 1.0}}))
                batch.push_back(line);
        const size_t before = salesCount();
        QCOMPARE(postSales(batch).value("response", ""), std::string("invoice_exists"));
        // Not even the first of the two may be stored: the batch goes in whole or not at all.
        QCOMPARE(salesCount(), before);
        QCOMPARE(
            postSales(sale("INV-B", "00102/ON//2024-25", {{p1, 1.0}})).value("response", ""), std::string("success"));
        // Another business may use the same number.
        service().db().records().seed(
            service().config().demoMobile,
            "other-business",
            "sales",
            {"sales_id", "product_id"},
            json::Json::array({{{"sales_id", "X"}, {"product_id", p1}, {"invoice_no", "00104/ON//2024-25"}}}));
        QCOMPARE(
            postSales(sale("INV-E", "00104/ON//2024-25", {{p1, 1.0}})).value("response", ""), std::string("success"));
    }

    // Two tills post the same number at once: one sale is stored, the other hears whose it is.
    void twoTillsOneNumber()
    {
        std::vector<std::future<std::string>> tills;
        // Eight threads make it likelier that two requests really meet. The sales ids differ, so a
        // refusal can only be about the number, not about a sale sent twice.
        for (int till = 0; till < 8; ++till)
            tills.push_back(std::async(std::launch::async, [this, till] {
                return postSales(sale(
                                     "TILL-" + std::to_string(till),
                                     "00500/ON//2024-25",
                                     {{"0006123a4b5c6d7e8f90000000000002", 1.0}}))
                    .value("response", "");
            }));
        std::map<std::string, int> answers;
        // get() waits for the thread and passes on what it threw. Counting happens here on the
        // test's own thread, so the map needs no lock.
        for (auto& till : tills)
            ++answers[till.get()];
        QCOMPARE(answers["success"], 1);
        // One stored and seven refused make eight, so no request got any other answer.
        QCOMPARE(answers["invoice_exists"], 7);
    }

    // A stored sale takes its quantities off the stock, a deleted one puts them back, and
    // neither happens twice.
    void stockMovesWithSales()
    {
        const std::string milk = "0006123a4b5c6d7e8f90000000000010";
        const std::string curd = "0006123a4b5c6d7e8f90000000000011";
        // Kept as text, so the return of the goods can be compared to the last decimal.
        const std::string milkBefore = stockOf(milk);
        const std::string curdBefore = stockOf(curd);
        const double milkQty = std::stod(milkBefore);
        // The third product has no stock record. Such a line must neither stop the sale nor keep
        // the other two from moving their stock.
        const auto lines = sale("STOCK-1", "00600/ON//2024-25", {{milk, 2.5}, {curd, 0.125}, {"not-a-product", 1.0}});
        QCOMPARE(postSales(lines).value("response", ""), std::string("success"));
        QCOMPARE(std::stod(stockOf(milk)), milkQty - 2.5);
        // Stock is written with three decimals: 10.000 less 0.125 would have to read "9.875".
        QCOMPARE(stockOf(curd), QString::number(std::stod(curdBefore) - 0.125, 'f', 3).toStdString());
        QCOMPARE(postSales(lines).value("response", ""), std::string("exist"));
        QCOMPARE(std::stod(stockOf(milk)), milkQty - 2.5);

        QCOMPARE(postSales(lines, "nv-sales-invoice-delete").value("response", ""), std::string("success"));
        QCOMPARE(stockOf(milk), milkBefore);
        QCOMPARE(stockOf(curd), curdBefore);
        // A delete sent again after a lost answer; a deleted sale sent again by an old queue.
        QCOMPARE(postSales(lines, "nv-sales-invoice-delete").value("response", ""), std::string("success"));
        // The deleted sale is still known by its id. If it were forgotten, an old queue could
        // store it again and take the goods off the stock a second time.
        QCOMPARE(postSales(lines).value("response", ""), std::string("exist"));
        QCOMPARE(stockOf(milk), milkBefore);
        // A sale that never existed is told apart from one already deleted, which answers
        // "success"; its quantity must not be added to the stock.
        QCOMPARE(
            postSales(sale("NEVER-SOLD", "x", {{milk, 1.0}}), "nv-sales-invoice-delete").value("response", ""),
            std::string("not exists"));
        QCOMPARE(stockOf(milk), milkBefore);
    }

    // The item list from position "current_count" up to "end_count".
    void itemListPositions_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");  // its place among all products
        QTest::newRow("all") << 0 << 100000 << 320 << 0;
        // The end is not included: positions 10 to 19 are ten items.
        QTest::newRow("a page") << 10 << 20 << 10 << 10;
        // The list stops at its 320 products, so 315 to 400 gives five.
        QTest::newRow("past the end") << 315 << 400 << 5 << 315;
        // No item comes back, so there is no first one to compare and -1 is never used as an
        // index.
        QTest::newRow("end before start") << 30 << 20 << 0 << -1;
        // A negative start counts as 0 and does not make the page longer: -5 to 3 gives three
        // items, not eight.
        QTest::newRow("negative start") << -5 << 3 << 3 << 0;
    }
    void itemListPositions()
    {
        QFETCH(int, from);
        QFETCH(int, end);
        QFETCH(int, count);
        QFETCH(int, first);
        // Sent without positions, which gives the whole list; it is the reference for where a page
        // must begin.
        const json::Json all = post("get-inventory", "user_id");
        const json::Json page = post("get-inventory", "user_id", {{"current_count", from}, {"end_count", end}});
        QVERIFY(page.is_array());
        QCOMPARE(int(page.size()), count);
        // Guarded because an empty page has no first item.
        if (count > 0)
            QVERIFY(page[0] == all[size_t(first)]);
    }
};

QTEST_GUILESS_MAIN(TestSyncRoutes)
#include "test_sync_routes.moc"
