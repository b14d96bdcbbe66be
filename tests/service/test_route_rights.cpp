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

#include <QTest>

#include <functional>
#include <map>

using namespace nv;

namespace {

constexpr const char* kCashier = "9000000123";
const std::string kBusiness = service::kDemoBusinessId;
const std::string kSupplier = "v0006123a4b5c6d7e8f900000000001";
const std::string kCustomer = "c0006123a4b5c6d7e8f900000000001";
constexpr const char* kProduct = "rights-p1";

enum class Who { Owner, Without, AdminWithout, With };

}  // namespace

Q_DECLARE_METATYPE(Who)

class TestRouteRights : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;
    std::string m_ownerToken;
    std::string m_cashierToken;
    int m_serial = 0;

    service::Service& service() { return m_local->service(); }
    std::string access() { return service().config().accessString; }
    std::string owner() { return service().config().demoMobile; }
    std::string next() { return std::to_string(++m_serial); }

    test::ServiceAnswer asOwner(const std::string& route, const json::Json& body)
    {
        return test::postTo(service(), route, body, m_ownerToken);
    }

    json::Json head(const char* key) { return {{"auth", access()}, {key, owner()}, {"business_id", kBusiness}}; }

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
        if (answer.response() != "success")
            qWarning("the purchase was not booked: %s", answer.body.c_str());
        return id;
    }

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

    std::string bookedSale()
    {
        const std::string id = "RS" + next();
        const auto answer = asOwner("nv-post-sales", test::billed(json::Json::array({saleLine(id)})));
        if (answer.response() != "success")
            qWarning("the sale was not booked: %s", answer.body.c_str());
        return id;
    }

    json::Json listBody()
    {
        json::Json b = head("user_id");
        b["invoice_id"] = "";
        b["start_date"] = "2020/01/01 00:00:00";
        b["end_date"] = "2030/12/31 23:59:59";
        b["vendor_id"] = "";
        return b;
    }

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
        const std::string n = next();
        if (route == "nv-add-inventory")
            return product("rights-new-" + n);
        if (route == "nv-add-offline-inventory")
            return json::Json::array({product("rights-off-" + n)});
        if (route == "nv-update-inventory") {
            json::Json p = product(kProduct);
            p["item_qty"] = 1000.0;
            return p;
        }
        if (route == "nv-delete-product") {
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
            b["category_code"] = 1000 + m_serial;
            b["category_name"] = "Rights " + n;
            b["category_color"] = "4280391411";
            return b;
        }
        if (route == "nv-add-product-image") {
            json::Json b = head("client_id");
            b["product_id"] = kProduct;
            b["image_url"] = "";
            b["barcode"] = "RB" + std::string(kProduct);
            return b;
        }
        if (route == "nv-add-customer" || route == "nv-edit-customer") {
            json::Json b = head("client_id");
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
            b[adding ? "contact_number" : "contact_no"] =
                adding ? "71000" + std::to_string(10000 + m_serial) : "9845067890";
            b["email"] = "";
            return b;
        }
        if (route == "nv-add-customer-payment" || route == "nv-add-vendor-payment") {
            const bool customer = route == "nv-add-customer-payment";
            json::Json b = head("client_id");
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
        if (route == "nv-get-purchase-id" || route == "nv-get-return-purchase-id") {
            json::Json b = listBody();
            b["invoice_id"] = "RP1";
            return b;
        }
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
        return std::nullopt;
    }

    // The body as sent, with the cashier in the keys that `naming` picks (-1: none, as the
    // program sends it; k: the k-th naming key; size: all of them).
    static json::Json named(json::Json body, int naming, const std::vector<std::string>& keys)
    {
        auto apply = [&](json::Json& record) {
            for (size_t k = 0; k < keys.size(); ++k)
                if (naming == int(keys.size()) || naming == int(k))
                    record[keys[k]] = kCashier;
        };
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
        const json::Json& record = body.is_array() ? body[0] : body;
        std::vector<std::string> keys;
        for (const service::AccountKey& key : service::accountKeys())
            if (record.contains(key.key)
                && (key.names == service::AccountKey::Names::AccountOrSignedInUser
                    || key.names == service::AccountKey::Names::UserOfAccount))
                keys.emplace_back(key.key);
        return keys;
    }

    void setCashier(const service::NeededRights& rights, bool holds, const std::string& role)
    {
        service::UserRecord cashier = *service().db().users().find(kCashier);
        cashier.role = role;
        cashier.rights = service::allRights(!holds);
        for (const std::string_view right : rights)
            cashier.rights[service::rightIndex(right)] = holds;
        QVERIFY(service().db().users().update(cashier));
    }

    std::string stateOfTheAccount()
    {
        const auto records = service().db().scalar(
            "SELECT COUNT(*) || '/' || COALESCE(SUM(LENGTH(body)), 0) || '/' || COALESCE(MAX(seq), 0)"
            " FROM records WHERE account = ?",
            {owner()});
        return service::storedText(*records);
    }

    test::ServiceAnswer send(const std::string& route, const json::Json& body, const std::string& token)
    {
        if (route != "nv-add-product-image")
            return test::postTo(service(), route, body, token);
        httplib::MultipartFormDataItems form;
        for (auto it = body.begin(); it != body.end(); ++it)
            form.push_back({it.key(), it->get<std::string>(), "", ""});
        form.push_back({"image", "RIFF....WEBP", "0a1b2c.webp", "image/webp"});
        const auto result =
            test::serviceClient(service())->Post("/" + route, {{"Authorization", "Bearer " + token}}, form);
        test::ServiceAnswer answer;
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
        m_local = test::startLocalService({.trustedByClient = false, .sessions = true, .seedCashier = true});
        const auto signIn = [&](const std::string& mobile) {
            const auto answer = test::postTo(
                service(),
                "nv-client-login",
                json::Json{{"auth", access()}, {"mobile", mobile}, {"password", service().config().demoPassword}});
            return answer.json.value(service::kSessionTokenKey, "");
        };
        m_ownerToken = signIn(owner());
        m_cashierToken = signIn(kCashier);
        QVERIFY(!m_ownerToken.empty() && !m_cashierToken.empty());
        service().db().records().put(
            {owner(), kBusiness, "inventory", kProduct},
            json::Json{{"product_id", kProduct}, {"barcode", "RB" + std::string(kProduct)}, {"item_qty", "1000.00"}});
    }
    void cleanup() { QVERIFY(m_local->settle()); }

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
            const int keys = sample ? int(namingKeys(*sample).size()) : 0;
            QTest::addRow("%s, the owner", qPrintable(route)) << route << Who::Owner << -1;
            for (int naming = -1; naming <= (keys > 1 ? keys : keys - 1); ++naming) {
                const QString as = naming < 0 ? QStringLiteral("as the program names it")
                    : naming == keys          ? QStringLiteral("the cashier in every key")
                                              : QStringLiteral("the cashier in key %1").arg(naming);
                QTest::addRow("%s, without, %s", qPrintable(route), qPrintable(as)) << route << Who::Without << naming;
                QTest::addRow("%s, with, %s", qPrintable(route), qPrintable(as)) << route << Who::With << naming;
            }
            QTest::addRow("%s, an Admin without", qPrintable(route)) << route << Who::AdminWithout << -1;
        }
        QVERIFY(guarded >= 20);
    }
    void everyGuardedRouteChecksTheSignedInUser()
    {
        QFETCH(QString, route);
        QFETCH(Who, who);
        QFETCH(int, naming);
        const std::string name = route.toStdString();
        service::NeededRights rights;
        for (const service::RouteInfo& info : service().routes().list())
            if (info.route == name)
                rights = info.rights;
        const std::string signedIn = who == Who::Owner ? owner() : std::string(kCashier);
        const auto body = bodyFor(name, signedIn);
        if (!body)
            QFAIL(qPrintable(route + " declares a right: give it a body in bodyFor()"));
        const json::Json sent = named(*body, naming, namingKeys(*body));
        const std::string token = who == Who::Owner ? m_ownerToken : m_cashierToken;

        if (who == Who::With) {
            // Holding any one of the rights is enough.
            for (const std::string_view right : rights) {
                setCashier({right}, true, "User");
                const json::Json again = named(*bodyFor(name, signedIn), naming, namingKeys(*body));
                const auto answer = send(name, again, token);
                QVERIFY2(answer.status == 200, (std::string(right) + ": " + answer.body).c_str());
                QVERIFY2(answer.json.is_array() || answer.response() == "success", answer.body.c_str());
            }
            return;
        }
        if (who == Who::Owner) {
            setCashier(rights, false, "User");
            const auto answer = send(name, sent, token);
            QVERIFY2(answer.status == 200, answer.body.c_str());
            QVERIFY2(answer.json.is_array() || answer.response() == "success", answer.body.c_str());
            return;
        }
        setCashier(rights, false, who == Who::AdminWithout ? "Admin" : "User");
        const std::string before = stateOfTheAccount();
        const auto answer = send(name, sent, token);
        QCOMPARE(answer.status, 403);
        QCOMPARE(answer.response(), std::string("forbidden"));
        QVERIFY2(
            answer.json.value("message", "").find(std::string(rights.front())) != std::string::npos,
            answer.body.c_str());
        QCOMPARE(stateOfTheAccount(), before);
    }
};

QTEST_GUILESS_MAIN(TestRouteRights)
#include "test_route_rights.moc"
