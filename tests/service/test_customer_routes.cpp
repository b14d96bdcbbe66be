// The customer routes of the local service: adds stored once by their id and refused for a
// known contact number, a further user's customer filed under the account owner, edits with
// the customer's loyalty values, payments that move the balances once, the payments received
// by date range, the suppliers' adds, edits, search and payments, and the loyalty programme
// kept one per business.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "support/local_service.h"

#include <httplib.h>

#include <QTest>

using namespace nv;

namespace {

// Sent in each request body by head() and used again as part of the store keys in customer() and
// vendor(), so both sides look at the same business.
const std::string kBusiness = service::kDemoBusinessId;
// The ids below belong to records that a freshly started local service already holds; the edit and
// payment tests rely on finding them without adding them first.
const std::string kAsha = "c0006123a4b5c6d7e8f900000000001";
const std::string kVikram = "c0006123a4b5c6d7e8f900000000002";
const std::string kLakshmi = "v0006123a4b5c6d7e8f900000000001";

}  // namespace

// Each test posts JSON to a running local service over TLS, then checks the answer and, where the
// stored form matters, reads the record straight from the service's store. The helpers build
// request bodies that a test then adjusts field by field.
class TestCustomerRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;

    // The reference belongs to m_local, so it is valid only between init() and cleanup().
    service::Service& service() { return m_local->service(); }
    // The account owner's mobile number, which is both the user id in requests and the first part
    // of the store keys.
    std::string owner() { return service().config().demoMobile; }

    // Posts the body to the route and returns the parsed answer. No connection gives a null value,
    // and a status other than 200 gives an object holding just that status, so a later look-up of
    // "response" finds no such field and the comparison fails.
    json::Json post(const std::string& route, json::Json body)
    {
        httplib::SSLClient client("127.0.0.1", service().port());
        // Certificate checking stays on, so the client has to be given the service's own CA file;
        // without it the handshake with a locally issued certificate would fail.
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        auto answer = client.Post("/" + route, json::dump(body), "application/json");
        if (!answer)
            return json::Json();
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // throwing out of the helper.
        json::Json out = json::Json::parse(answer->body, nullptr, false);
        if (answer->status != 200)
            return json::Json{{"status", answer->status}};
        return out;
    }

    // The fields shared by the requests here. The id key is a parameter because the routes differ:
    // adds, edits, payments and the loyalty routes take "client_id", the lists take "user_id".
    json::Json head(const std::string& idKey, const std::string& id)
    {
        json::Json b;
        b["auth"] = service().config().accessString;
        b[idKey] = id;
        b["business_id"] = kBusiness;
        return b;
    }

    // A full customer body, used for adds and, with the loyalty fields put on top, for edits. The
    // user may be the owner or a further user.
    json::Json addBody(const std::string& user, const std::string& id, const std::string& contact)
    {
        json::Json b = head("client_id", user);
        b["customer_id"] = id;
        b["name"] = "New One";
        b["company_name"] = "";
        b["address"] = "1 Road";
        b["contact_no"] = contact;
        // Gives the remaining text fields an empty value so that none is absent. Two of them get
        // real values below, which must come after this loop or they would be blanked again.
        for (const char* k : {"email", "customer_type", "wholesale_customer_category", "tax_preference",
                              "place_of_supply", "tax_registration_number"})
            b[k] = "";
        b["customer_type"] = "retail";
        b["wholesale_customer_category"] = "na";
        return b;
    }

    // Reads the stored customer directly, not through a route, and gives null when there is none.
    // The key always starts with the owner, so a customer filed under another user's number would
    // not be found.
    json::Json customer(const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, "customers", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

    // The same direct look-up for a supplier, under "vendors".
    json::Json vendor(const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, "vendors", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

    // Searches the suppliers by name through the route; an empty name lists them without a filter,
    // which the counts before and after an add rely on.
    json::Json suppliers(const std::string& name)
    {
        json::Json b = head("user_id", owner());
        b["name"] = name;
        b["contact_number"] = "";
        return post("nv-get-vendors", b);
    }

    // Lists the customers with both filters empty, for counting.
    json::Json customers()
    {
        json::Json b = head("user_id", owner());
        b["name"] = "";
        b["contact_number"] = "";
        return post("nv-get-customers", b);
    }

    // Stores a further user whose parent is the owner, bypassing the routes. With mayAdd the user
    // gets exactly two rights, adding customers and recording their payments; without it, none. No
    // supplier right is granted in either case.
    void putClerk(const std::string& mobile, bool mayAdd, const std::string& status = "active")
    {
        service::UserRecord clerk;
        clerk.mobile = mobile;
        clerk.parent = owner();
        clerk.name = "Clerk";
        clerk.role = "User";
        clerk.status = status;
        // The rights array runs parallel to the key list, so position i in one is the right named
        // at position i in the other.
        const auto& keys = service::rightKeys();
        for (std::size_t i = 0; i < service::kRightCount; ++i)
            clerk.rights[i] = mayAdd && (keys[i] == "user_add_customer" || keys[i] == "user_record_customer_payments");
        service().db().users().put(clerk, "secret-7");
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and each data row, so every case
    // starts on a new service and added records, payments and users do not carry over.
    void init() { m_local = test::startLocalService(); }
    void cleanup() { m_local.reset(); }

    void addIsStoredOnceAndRefusesAKnownContact()
    {
        // The service starts with customers of its own, so the test compares against this count
        // and not against fixed numbers.
        const size_t before = customers().size();
        QCOMPARE(post("nv-add-customer", addBody(owner(), "c-new-1", "7000000001")).value("response", ""),
                 std::string("success"));
        // The same id with the same body again answers success, as a client repeating a request
        // would need, yet the count below rises by one only.
        QCOMPARE(post("nv-add-customer", addBody(owner(), "c-new-1", "7000000001")).value("response", ""),
                 std::string("success"));
        QCOMPARE(customers().size(), before + 1);
        // Another id with the contact number already taken is refused, and the count stays where
        // it was.
        QCOMPARE(post("nv-add-customer", addBody(owner(), "c-new-2", "7000000001")).value("response", ""),
                 std::string("customer exists"));
        QCOMPARE(customers().size(), before + 1);
        const json::Json stored = customer("c-new-1");
        QCOMPARE(stored.value("client_id", ""), owner());
        // Balances are stored as text with two decimals, and a new customer starts at zero.
        QCOMPARE(stored.value("due_amount", ""), std::string("0.00"));
        QVERIFY(stored.at("redeemed_loyalty_points").is_array());
    }

    void aFurtherUserAddsForTheOwner_data()
    {
        QTest::addColumn<bool>("mayAdd");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("answer");
        QTest::newRow("with the right") << true << "active" << "success";
        QTest::newRow("without it") << false << "active" << "not allowed";
        // This user holds the right but is blocked, so the status alone must be enough to refuse.
        QTest::newRow("blocked") << true << "blocked" << "not allowed";
    }
    void aFurtherUserAddsForTheOwner()
    {
        QFETCH(bool, mayAdd);
        QFETCH(QString, status);
        QFETCH(QString, answer);
        putClerk("9111111111", mayAdd, status.toStdString());
        QCOMPARE(QString::fromStdString(post("nv-add-customer", addBody("9111111111", "c-clerk", "7000000009"))
                                            .value("response", "")),
                 answer);
        // Checks both directions: on success the record exists under the owner although the
        // request carried the clerk's number, and on a refusal nothing was stored.
        QCOMPARE(customer("c-clerk").is_object(), answer == QLatin1String("success"));
    }

    void editKeepsBalancesAndStoresTheLoyaltyValues()
    {
        json::Json b = addBody(owner(), kAsha, "9845012345");
        b["name"] = "Asha R";
        b["loyalty_programme_name"] = "Gold";
        // The request and the stored record name the dates differently: loyalty_start_date is kept
        // as loyalty_points_start_date, and the expiry date likewise.
        b["loyalty_start_date"] = "2024/05/01";
        b["loyalty_expiry_date"] = "2025/04/30";
        b["loyalty_points_redeem_threshold"] = 50.0;
        b["loyalty_points_reduction_rate"] = 12.5;
        b["maximum_loyalty_points"] = 0.0;
        b["loyalty_maximum_bill_amount"] = 1000.0;
        QCOMPARE(post("nv-edit-customer", b).value("response", ""), std::string("success"));
        const json::Json c = customer(kAsha);
        QCOMPARE(c.value("name", ""), std::string("Asha R"));
        QCOMPARE(c.value("loyalty_points_start_date", ""), std::string("2024/05/01"));
        QCOMPARE(c.value("loyalty_points_expiry_date", ""), std::string("2025/04/30"));
        // The number 12.5 sent above is stored as the text "12.50".
        QCOMPARE(c.value("loyalty_points_reduction_rate", ""), std::string("12.50"));
        // The points balance is not part of the request, so an edit must leave it at its earlier
        // value.
        QCOMPARE(c.value("loyalty_points", ""), std::string("42.50"));
        // The request's own field name must not end up in the record beside the stored one.
        QVERIFY(!c.contains("loyalty_start_date"));
        b["customer_id"] = "unknown";
        QCOMPARE(post("nv-edit-customer", b).value("response", ""), std::string("not exists"));
    }

    // Follows one customer through part payment, repeat, overpayment and a negative payment; each
    // step builds on the balances left by the one before.
    void paymentsMoveTheBalancesOnce()
    {
        json::Json b = head("client_id", owner());
        b["collected_user_id"] = owner();
        b["customer_id"] = kVikram;
        b["name"] = "Vikram Nair";
        b["contact_number"] = "9845023456";
        b["payment_id"] = "p1";
        b["paid_amount"] = 250.0;
        b["description"] = "cash";
        json::Json answer = post("nv-add-customer-payment", b);
        QCOMPARE(answer.value("response", ""), std::string("success"));
        // The due amount starts at 1250, so paying 250 leaves 1000. The answer carries numbers,
        // while the stored record and the payment list carry text.
        QCOMPARE(answer.at("due_amount").get<double>(), 1000.0);
        // The same payment_id is sent again: it must not be subtracted twice, so the due amount
        // stays at 1000 and does not fall to 750.
        answer = post("nv-add-customer-payment", b);
        QCOMPARE(answer.at("due_amount").get<double>(), 1000.0);
        b["payment_id"] = "p2";
        b["paid_amount"] = 1200.0;
        answer = post("nv-add-customer-payment", b);
        QCOMPARE(answer.at("due_amount").get<double>(), 0.0);
        // Paying 1200 against 1000 due clears the debt and keeps the remaining 200 as credit.
        QCOMPARE(answer.at("credit_balance").get<double>(), 200.0);
        b["payment_id"] = "p3";
        b["paid_amount"] = -300.0;
        answer = post("nv-add-customer-payment", b);
        QCOMPARE(answer.at("credit_balance").get<double>(), 0.0);
        // A payment of -300 first uses up the 200 credit, and the 100 left over becomes due.
        QCOMPARE(answer.at("due_amount").get<double>(), 100.0);
        QCOMPARE(customer(kVikram).value("due_amount", ""), std::string("100.00"));

        // A further user without the payment right records nothing.
        putClerk("9222222222", false);
        b["payment_id"] = "p4";
        b["collected_user_id"] = "9222222222";
        QCOMPARE(post("nv-add-customer-payment", b).value("response", ""), std::string("not allowed"));

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        json::Json list = head("user_id", owner());
        list["payment_date"] = (today + " 00:00:00").toStdString();
        list["end_payment_date"] = (today + " 23:59:59").toStdString();
        list["customer_id"] = kVikram;
        json::Json payments = post("nv-get-customer-payments", list);
        // Three entries for four accepted posts: the repeated p1 is listed once, and the refused
        // p4 is not there at all.
        QCOMPARE(payments.size(), size_t(3));
        // The list runs in the order of entry, so the last one is p3, with its sign kept.
        QCOMPARE(payments[2].at("paid_amount").get<std::string>(), std::string("-300.00"));
        std::vector<std::string> keys;
        for (const auto& [key, value] : payments[0].items()) {
            keys.push_back(key);
            QVERIFY(value.is_string());
        }
        // The order of the keys is compared too, not just their presence.
        QCOMPARE(keys, (std::vector<std::string>{"customer_id", "name", "contact_number", "payment_date",
                                                 "collected_user_id", "paid_amount", "description", "payment_id"}));
        // An inverted range holds the same days; another customer has none.
        std::swap(list["payment_date"], list["end_payment_date"]);
        QCOMPARE(post("nv-get-customer-payments", list).size(), size_t(3));
        list["customer_id"] = kAsha;
        QCOMPARE(post("nv-get-customer-payments", list).size(), size_t(0));
        list["customer_id"] = "";
        list["payment_date"] = "2001/01/01 00:00:00";
        list["end_payment_date"] = "2001/01/31 23:59:59";
        QCOMPARE(post("nv-get-customer-payments", list).size(), size_t(0));
    }

    void supplierPayments()
    {
        json::Json b = head("client_id", owner());
        b["paid_user_id"] = owner();
        b["vendor_id"] = kLakshmi;
        b["name"] = "SRI LAKSHMI DISTRIBUTORS";
        b["contact_number"] = "9845067890";
        b["payment_id"] = "vp1";
        b["paid_amount"] = 200.0;
        b["description"] = "cheque";
        json::Json answer = post("nv-add-vendor-payment", b);
        QCOMPARE(answer.value("response", ""), std::string("success"));
        // The supplier is owed 4200 at the start, so 200 paid leaves 4000; the negative payment
        // below raises that by 50.50.
        QCOMPARE(answer.at("due_amount").get<double>(), 4000.0);
        b["payment_id"] = "vp2";
        b["paid_amount"] = -50.5;
        QCOMPARE(post("nv-add-vendor-payment", b).at("due_amount").get<double>(), 4050.5);

        // Today holds the two and the demo payments of today; every field is a text.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        json::Json list = head("user_id", owner());
        list["payment_date"] = (today + " 00:00:00").toStdString();
        list["end_payment_date"] = (today + " 23:59:59").toStdString();
        list["vendor_id"] = kLakshmi;
        const json::Json payments = post("nv-get-vendor-payments", list);
        QVERIFY(payments.is_array());
        std::vector<std::string> amounts;
        for (const json::Json& p : payments)
            amounts.push_back(p.at("paid_amount").get<std::string>());
        // The first amount is a payment the service already had for today; the two made here
        // follow in order of entry.
        QCOMPARE(amounts, (std::vector<std::string>{"750.00", "200.00", "-50.50"}));
        std::vector<std::string> keys;
        // Index 1 is the first payment made by this test, as index 0 is the one that was there
        // before.
        for (const auto& [key, value] : payments[1].items()) {
            keys.push_back(key);
            QVERIFY(value.is_string());
        }
        QCOMPARE(
            keys,
            (std::vector<std::string>{
                "vendor_id",
                "name",
                "contact_number",
                "payment_date",
                "paid_user_id",
                "paid_amount",
                "description",
                "payment_id"}));
        // An inverted range holds the same days; all suppliers have more; an old month none.
        std::swap(list["payment_date"], list["end_payment_date"]);
        QCOMPARE(post("nv-get-vendor-payments", list).size(), size_t(3));
        list["vendor_id"] = "";
        QVERIFY(post("nv-get-vendor-payments", list).size() > 3);
        list["payment_date"] = "2001/01/01 00:00:00";
        list["end_payment_date"] = "2001/01/31 23:59:59";
        QCOMPARE(post("nv-get-vendor-payments", list).size(), size_t(0));
        // The customers' payments are not the suppliers'.
        list["customer_id"] = "";
        list["payment_date"] = (today + " 00:00:00").toStdString();
        list["end_payment_date"] = (today + " 23:59:59").toStdString();
        // The supplier payments made today would fall into this range, so an empty list shows that
        // the two kinds are kept apart.
        QCOMPARE(post("nv-get-customer-payments", list).size(), size_t(0));
    }

    void suppliersAddedOnceEditedAndSearchedInAnyCase()
    {
        // Hides the member of the same name inside this test. Suppliers take contact_number when
        // added, whereas the edit further down takes contact_no.
        const auto addBody = [&](const std::string& id, const std::string& contact) {
            json::Json b = head("client_id", owner());
            b["vendor_id"] = id;
            b["name"] = "ACME TRADERS";
            b["address"] = "5 Mill Road";
            b["contact_number"] = contact;
            b["email"] = "";
            return b;
        };
        const auto response = [&](const std::string& route, const json::Json& b) {
            return post(route, b).value("response", std::string());
        };
        const size_t before = suppliers("").size();
        QCOMPARE(response("nv-add-vendor", addBody("v-new-1", "7000000001")), std::string("success"));
        QCOMPARE(response("nv-add-vendor", addBody("v-new-1", "7000000001")), std::string("success"));
        QCOMPARE(suppliers("").size(), before + 1);
        // The same number written with blanks, by another id: refused, nothing stored.
        QCOMPARE(response("nv-add-vendor", addBody("v-new-2", "70000 00001")), std::string("vendor exists"));
        // The contact number is unused here, so it is the id that gets this add refused.
        QCOMPARE(response("nv-add-vendor", addBody("1001", "7000000002")), std::string("failed"));
        QCOMPARE(suppliers("").size(), before + 1);
        const json::Json stored = vendor("v-new-1");
        // Sent as contact_number, stored as contact_no.
        QCOMPARE(stored.value("contact_no", ""), std::string("7000000001"));
        QCOMPARE(stored.value("credit_balance", ""), std::string("0.00"));
        QCOMPARE(stored.value("due_amount", ""), std::string("0.00"));

        json::Json edit = head("client_id", owner());
        edit["vendor_id"] = kLakshmi;
        edit["name"] = "SRI LAKSHMI AGENCIES";
        edit["address"] = "New Road";
        edit["contact_no"] = "9845067899";
        edit["email"] = "a@b.example";
        QCOMPARE(response("nv-edit-vendor", edit), std::string("success"));
        const json::Json changed = vendor(kLakshmi);
        QCOMPARE(changed.value("name", ""), std::string("SRI LAKSHMI AGENCIES"));
        QCOMPARE(changed.value("contact_no", ""), std::string("9845067899"));
        // The edit sends no balance, and the due amount stays as it was.
        QCOMPARE(changed.value("due_amount", ""), std::string("4200.00"));
        // This number belongs to v-new-1 added above, so the check depends on that add having
        // succeeded.
        edit["contact_no"] = "7000000001";
        QCOMPARE(response("nv-edit-vendor", edit), std::string("vendor exists"));
        edit["vendor_id"] = "unknown";
        // The taken number is still in the body, so this answer also shows that an unknown id is
        // reported ahead of a number clash.
        QCOMPARE(response("nv-edit-vendor", edit), std::string("not exists"));

        // A further user needs the right of each.
        putClerk("9333333333", false);
        json::Json byClerk = addBody("v-clerk", "7000000003");
        byClerk["client_id"] = "9333333333";
        QCOMPARE(response("nv-add-vendor", byClerk), std::string("not allowed"));

        // Lower-case search text finds a name stored in capitals, and only that one.
        const json::Json ravi = suppliers("ravi");
        QCOMPARE(ravi.size(), size_t(1));
        QCOMPARE(ravi[0].value("name", ""), std::string("RAVI TRADERS"));
    }

    void oneLoyaltyProgrammePerBusiness()
    {
        // A new service has no programme yet, and the route says so instead of giving an empty
        // one.
        QCOMPARE(post("nv-get-loyalty-programme", head("client_id", owner())).value("response", ""),
                 std::string("not exists"));
        // Two adds with different ids both succeed; the second takes the place of the first, as
        // the count of one and the id L-2 below show.
        for (const char* id : {"L-1", "L-2"}) {
            json::Json b = head("client_id", owner());
            b["loyalty_id"] = id;
            b["loyalty_programme_name"] = "Stars";
            b["loyalty_start_date"] = "2024/04/01";
            b["loyalty_expiry_date"] = "";
            b["loyalty_threshold"] = 100.0;
            b["loyalty_points_rate"] = 0.25;
            b["maximum_loyalty"] = 500.0;
            b["loyalty_maximum_amount"] = 12.0;
            QCOMPARE(post("nv-add-loyalty-programme", b).value("response", ""), std::string("success"));
        }
        QCOMPARE(service().db().records().count(owner(), kBusiness, "loyalty_settings"), size_t(1));
        const json::Json programme = post("nv-get-loyalty-programme", head("client_id", owner()));
        QCOMPARE(programme.value("loyalty_id", ""), std::string("L-2"));
        // The programme route answers with numbers under other names than the add used:
        // loyalty_points_rate comes back as loyalty_points_reduction, and maximum_loyalty as
        // maximum_points.
        QCOMPARE(programme.at("loyalty_points_reduction").get<double>(), 0.25);
        QCOMPARE(programme.at("maximum_points").get<double>(), 500.0);
        const json::Json settings = post("nv-get-loyalty-settings", head("client_id", owner()));
        // The settings route gives values of the same programme as text with two decimals, so
        // 100.0 reads "100.00".
        QCOMPARE(settings.at("loyalty_points_threshold").get<std::string>(), std::string("100.00"));
        QCOMPARE(settings.at("loyalty_maximum_amount").get<std::string>(), std::string("12.00"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCustomerRoutes)
#include "test_customer_routes.moc"
