// The rankings of the local service: the sales of a period grouped by product or by seller,
// the period compared as dates (12-hour stamps), the customer filter, every amount a decimal
// text, and the demo sales in every payment mode of the counter.
#include "business_screen/sample_shop.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/sales_book.h"
#include "service/lib/state_db.h"
#include "support/local_service.h"
#include "support/sale_bills.h"

#include <httplib.h>

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

const std::string kBusiness = "b-rankings";

json::Json line(
    const std::string& salesId, const std::string& productId, const std::string& item, double qty, double price,
    const std::string& biller, const std::string& name, const std::string& date, const std::string& customer = "1001")
{
    json::Json l = json::Json::object();
    l["sales_id"] = salesId;
    l["user_id"] = biller;
    l["user_display_name"] = name;
    l["business_id"] = kBusiness;
    l["invoice_no"] = salesId;
    l["customer_id"] = customer;
    l["product_id"] = productId;
    l["item"] = item;
    l["item_qty"] = qty;
    l["unit_price"] = price;
    l["unit_cost"] = price / 2;
    l["price_discount"] = 10.0;
    l["sales_date"] = date;
    l["tax_inclusive"] = "false";
    return l;
}

}  // namespace

class TestReportRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;
    service::Service& service() { return m_local->service(); }
    std::string owner() { return service().config().demoMobile; }

    json::Json
    post(const std::string& route, const std::string& start, const std::string& end, const std::string& customer = "")
    {
        json::Json b = json::Json::object();
        b["auth"] = service().config().accessString;
        b["user_id"] = owner();
        b["business_id"] = kBusiness;
        b["start_date"] = start;
        b["end_date"] = end;
        b["customer_id"] = customer;
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        auto answer = client.Post("/" + route, json::dump(b), "application/json");
        if (!answer || answer->status != 200)
            return json::Json();
        return json::Json::parse(answer->body, nullptr, false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_local = test::startLocalService();
        service::putBusiness(service().db(), test::sampleShop(owner(), kBusiness, "Ranking Shop"));
        json::Json lines = json::Json::array();
        // 11:59 AM and 01:05 PM of the 10th, an evening sale of the 9th and one of the 11th.
        lines.push_back(line("S1", "p1", "Rice", 2, 50, "9000000001", "Demo Owner", "2024/05/10 11:59:00 AM"));
        lines.push_back(line("S1", "p2", "Oil", 1, 120, "9000000001", "Demo Owner", "2024/05/10 11:59:00 AM"));
        lines.push_back(
            line("S2", "p1", "Rice", 1.5, 50, "9000000123", "Demo Cashier", "2024/05/10 01:05:00 PM", "c-7"));
        lines.push_back(line("S3", "p3", "Tea", 9, 10, "9000000123", "Demo Cashier", "2024/05/09 11:30:00 PM"));
        lines.push_back(line("S4", "p3", "Tea", 9, 10, "9000000123", "Demo Cashier", "2024/05/11 12:05:00 AM"));
        service::SalesBook(service().db()).post(owner(), kBusiness, test::billed(lines));
    }

    // One row per product of the period, in the order first sold, every number a decimal
    // text: REVENUE the price less the discount, PROFIT that less the cost.
    void productsOfThePeriod()
    {
        for (const char* route : {"nv-get-sales-item-trends", "nv-get-sales-high-profiting-products"}) {
            const json::Json rows = post(route, "2024/05/10 00:00:00", "2024/05/10 23:59:59");
            QVERIFY2(rows.is_array() && rows.size() == 2, route);
            QCOMPARE(rows[0]["_id"].get<std::string>(), std::string("p1"));
            QCOMPARE(rows[0]["item"].get<std::string>(), std::string("Rice"));
            QCOMPARE(rows[0]["qty_sold"].get<std::string>(), std::string("3.50"));
            QCOMPARE(rows[0]["price"].get<std::string>(), std::string("175.00"));
            QCOMPARE(rows[0]["discount"].get<std::string>(), std::string("17.50"));
            QCOMPARE(rows[0]["total_price"].get<std::string>(), std::string("157.50"));
            QCOMPARE(rows[0]["cost"].get<std::string>(), std::string("87.50"));
            QCOMPARE(rows[0]["profit"].get<std::string>(), std::string("70.00"));
            QCOMPARE(rows[1]["_id"].get<std::string>(), std::string("p2"));
            QCOMPARE(rows[0]["client_id"].get<std::string>(), owner());
            QCOMPARE(rows[0]["business_id"].get<std::string>(), kBusiness);
            for (const auto& row : rows)
                for (const char* key : {"qty_sold", "price", "cost", "discount", "total_price", "profit"})
                    QVERIFY2(row[key].is_string(), key);
        }
    }

    // Sellers by the lines' user: the mobile as "_id", the display name as "seller_name"; the
    // customer filter takes that customer's sales only.
    void sellersAndCustomer()
    {
        const json::Json rows = post("nv-get-sales-top-profiting-seller", "2024/05/09 00:00:00", "2024/05/11 23:59:59");
        QVERIFY(rows.is_array() && rows.size() == 2);
        QCOMPARE(rows[0]["_id"].get<std::string>(), std::string("9000000001"));
        QCOMPARE(rows[0]["seller_name"].get<std::string>(), std::string("Demo Owner"));
        QCOMPARE(rows[1]["_id"].get<std::string>(), std::string("9000000123"));
        QCOMPARE(rows[1]["qty_sold"].get<std::string>(), std::string("19.50"));
        const json::Json one = post("nv-get-sales-item-trends", "2024/05/01 00:00:00", "2024/05/31 23:59:59", "c-7");
        QVERIFY(one.is_array() && one.size() == 1);
        QCOMPARE(one[0]["qty_sold"].get<std::string>(), std::string("1.50"));
        QVERIFY(post("nv-get-sales-item-trends", "2024/06/01 00:00:00", "2024/06/30 23:59:59") == json::Json::array());
        // 12:05 AM is five past midnight, inside a period that ends at 06:00.
        const json::Json early = post("nv-get-sales-item-trends", "2024/05/11 00:00:00", "2024/05/11 06:00:00");
        QVERIFY(early.is_array() && early.size() == 1);
        QCOMPARE(early[0]["item"].get<std::string>(), std::string("Tea"));
    }

    // The demo sales are paid in every mode the counter has; a credit sale is owed in full,
    // never by the cash customer.
    void demoSalesInEveryMode()
    {
        QTemporaryDir dir;
        service::Service demo(
            service::ServiceOptions{.dataDir = dir.path().toStdString(), .requireSessions = false, .seedSales = true});
        demo.start();
        QSet<QString> modes;
        for (const std::string& text :
             demo.db().records().list(demo.config().demoMobile, service::kDemoBusinessId, "sales")) {
            const json::Json l = json::Json::parse(text);
            const QString mode = QString::fromStdString(l.at("payment_method").get<std::string>());
            modes.insert(mode);
            if (mode == QLatin1String("credit")) {
                QVERIFY(l.at("customer_id").get<std::string>() != "1001");
                QCOMPARE(l.at("paid_amount").get<double>(), 0.0);
                QCOMPARE(l.at("balance_amount").get<double>(), -l.at("bill_amount").get<double>());
            }
        }
        QCOMPARE(modes, (QSet<QString>{"cash", "card", "upi", "netbank", "cheque", "dd", "credit", "cash upi"}));
        demo.stop();
    }

    // The demo data lies in the past whenever the service is first started: every sale, return,
    // purchase, purchase return and supplier payment is dated no later than the start, and the
    // product of the README's first sale has stock after them all.
    void demoDataLiesInThePast()
    {
        QTemporaryDir dir;
        service::Service demo(service::ServiceOptions{
            .dataDir = dir.path().toStdString(), .requireSessions = false, .seedSales = true, .seedCashier = true});
        demo.start();
        const QDateTime started = QDateTime::currentDateTime();
        const std::string account = demo.config().demoMobile;
        const std::pair<const char*, const char*> dated[] = {
            {"sales", "sales_date"},
            {"sales_returns", "return_date"},
            {"purchases", "purchase_date"},
            {"purchase_returns", "return_date"},
            {"vendor_payments", "payment_date"}};
        for (const auto& [kind, key] : dated) {
            const std::vector<std::string> records = demo.db().records().list(account, service::kDemoBusinessId, kind);
            QVERIFY2(!records.empty(), kind);
            for (const std::string& text : records) {
                const QString stamp = QString::fromStdString(json::Json::parse(text).at(key).get<std::string>());
                const QDateTime at = QLocale::c().toDateTime(stamp, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
                QVERIFY2(at.isValid(), qPrintable(stamp));
                QVERIFY2(at <= started, qPrintable(QString::fromLatin1(kind) + QStringLiteral(" ") + stamp));
            }
        }
        bool found = false;
        for (const std::string& text : demo.db().records().list(account, service::kDemoBusinessId, "inventory")) {
            const json::Json p = json::Json::parse(text);
            if (p.at("barcode").get<std::string>() != "8901234000007")
                continue;
            found = true;
            QVERIFY2(std::stod(p.at("item_qty").get<std::string>()) > 0, p.at("item_qty").get<std::string>().c_str());
        }
        QVERIFY(found);
        demo.stop();
    }
};

QTEST_MAIN(TestReportRoutes)
#include "test_report_routes.moc"
