// The routes the main frame's refresh and the offline upload read: suppliers, loyalty settings,
// cess and the last invoice number that tests set per business.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "support/local_service.h"

#include <httplib.h>

#include <QTest>

using namespace nv;

namespace {

const std::string kBusiness = service::kDemoBusinessId;

}  // namespace

class TestSyncRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }

    // The answer of a post to `route` with the demo owner's "auth" and `idKey`, then `extra`.
    json::Json post(const std::string& route, const char* idKey, json::Json extra = json::Json::object(),
                    const std::string& businessId = kBusiness, int* status = nullptr)
    {
        json::Json body;
        body["auth"] = service().config().accessString;
        body[idKey] = service().config().demoMobile;
        body["business_id"] = businessId;
        for (const auto& [key, value] : extra.items())
            body[key] = value;
        return send("/" + route, json::dump(body), {}, status);
    }

    json::Json send(const std::string& path, const std::string& body, const httplib::Headers& headers, int* status = nullptr)
    {
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        auto answer = client.Post(path, headers, body, "application/json");
        if (!answer)
            return json::Json();
        if (status)
            *status = answer->status;
        return json::Json::parse(answer->body, nullptr, false);
    }

    json::Json setLastNo(const std::string& businessId, const std::string& number, bool withToken = true, int* status = nullptr)
    {
        httplib::Headers headers;
        if (withToken)
            headers.emplace(service::kAdminTokenHeader, service().config().adminToken);
        const json::Json body{{"client_id", service().config().demoMobile}, {"business_id", businessId}, {"invoice_no", number}};
        return send("/nv-admin/last-invoice-no", json::dump(body), headers, status);
    }

    std::string lastNo(const std::string& businessId)
    {
        const json::Json answer = post("get-last-sales-invoice-no", "client_id", json::Json::object(), businessId);
        return answer.value("response", "") == "success" ? answer.value("invoice_no", "<none>") : "<refused>";
    }

private Q_SLOTS:
    // No request outlives its test function.
    void cleanup() { QVERIFY(m_local->settle()); }
    void initTestCase() { m_local = test::startLocalService(); }

    void suppliersOfTheBusiness_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("every supplier") << QString() << QStringList{"v0006123a4b5c6d7e8f900000000001", "v0006123a4b5c6d7e8f900000000002", "v0006123a4b5c6d7e8f900000000003"};
        QTest::newRow("by name") << QStringLiteral("Dairy") << QStringList{"v0006123a4b5c6d7e8f900000000002"};
        QTest::newRow("nobody") << QStringLiteral("Nobody") << QStringList{};
    }
    void suppliersOfTheBusiness()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ids);
        const json::Json list = post("nv-get-vendors", "user_id", {{"name", name.toStdString()}, {"contact_number", ""}});
        QVERIFY(list.is_array());
        QStringList got;
        for (const json::Json& v : list) {
            got << QString::fromStdString(v.at("vendor_id").get<std::string>());
            QVERIFY(v.at("due_amount").is_string());
        }
        QCOMPARE(got, ids);
        const json::Json foreign = post("nv-get-vendors", "user_id", {{"name", ""}, {"contact_number", ""}}, "not-mine");
        QCOMPARE(foreign.value("response", ""), std::string("not exists"));
    }

    void loyaltySettingsOfTheBusiness()
    {
        QCOMPARE(post("nv-get-loyalty-settings", "client_id").value("response", ""), std::string("not exists"));
        service().db().records().seed(service().config().demoMobile, kBusiness, "loyalty_settings", {"loyalty_id"},
                                      json::Json::array({{{"loyalty_id", "L1"}, {"loyalty_programme_name", "Stars"},
                                                          {"loyalty_points_reduction", "0.25"}}}));
        const json::Json answer = post("nv-get-loyalty-settings", "client_id");
        std::vector<std::string> keys;
        for (const auto& [key, value] : answer.items())
            keys.push_back(key);
        QCOMPARE(keys, (std::vector<std::string>{"response", "message", "loyalty_id", "loyalty_programme_name",
                                                 "loyalty_start_date", "loyalty_expiry_date", "loyalty_points_threshold",
                                                 "loyalty_points_reduction", "maximum_points", "loyalty_maximum_amount"}));
        QCOMPARE(answer.at("loyalty_programme_name").get<std::string>(), std::string("Stars"));
        QCOMPARE(answer.at("loyalty_points_reduction").get<std::string>(), std::string("0.25"));
        QCOMPARE(answer.at("maximum_points").get<std::string>(), std::string("0.00"));
        QCOMPARE(answer.at("loyalty_start_date").get<std::string>(), std::string());
    }

    void cessOfTheBusiness()
    {
        const std::string business = "cess-business";
        QVERIFY(post("get-cess", "user_id", json::Json::object(), business) == json::Json::array());
        service().db().records().seed(service().config().demoMobile, business, "cess", {"cess_id"},
                                      json::Json::array({{{"cess_id", "1"}, {"cess_name", "A"}, {"cess_rate", "1.125"}}}));
        const json::Json list = post("get-cess", "user_id", json::Json::object(), business);
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0].at("cess_rate").get<std::string>(), std::string("1.125"));
    }

    // The number a test sets is answered until a stored sale goes beyond it; the empty text is a
    // business without any number yet; only the admin token sets it.
    void lastInvoiceNumberPerBusiness()
    {
        const std::string business = "invoice-business";
        QVERIFY(QString::fromStdString(lastNo(business)).startsWith("00000/INV/B2C/"));

        int status = 0;
        setLastNo(business, "00041/P/Q/R", false, &status);
        QVERIFY(status == 401 || status == 403);
        QVERIFY(QString::fromStdString(lastNo(business)).startsWith("00000/INV/B2C/"));

        QCOMPARE(setLastNo(business, "00041/P/Q/R").value("response", ""), std::string("success"));
        QCOMPARE(lastNo(business), std::string("00041/P/Q/R"));
        QVERIFY(QString::fromStdString(lastNo(kBusiness)) != "00041/P/Q/R");

        // Sales at or below it leave it; one beyond it is the last from then on.
        const std::string account = service().config().demoMobile;
        service().db().records().seed(account, business, "sales", {"sales_id", "product_id"},
                                      json::Json::array({{{"sales_id", "S1"}, {"product_id", "p"}, {"invoice_no", "00040/X/Y/R"}}}));
        QCOMPARE(lastNo(business), std::string("00041/P/Q/R"));
        service().db().records().seed(account, business, "sales", {"sales_id", "product_id"},
                                      json::Json::array({{{"sales_id", "S2"}, {"product_id", "p"}, {"invoice_no", "00042/ON/B2C/R"}}}));
        QCOMPARE(lastNo(business), std::string("00042/ON/B2C/R"));

        const std::string fresh = "new-business";
        QCOMPARE(setLastNo(fresh, "").value("response", ""), std::string("success"));
        QCOMPARE(lastNo(fresh), std::string());
        QCOMPARE(setLastNo(fresh, "7").value("response", ""), std::string("success"));
        QCOMPARE(lastNo(fresh), std::string("7"));
    }
};

QTEST_GUILESS_MAIN(TestSyncRoutes)
#include "test_sync_routes.moc"
