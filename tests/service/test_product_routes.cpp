// The routes that change products and categories: an edit sets the product (its stock too), a
// barcode of another product is refused, a deletion drops the product and is "success" again
// when repeated; category codes are kept unique and a repeated category id is kept once.
#include "service/lib/faults.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "support/local_service.h"

#include <httplib.h>

#include <QTest>

using namespace nv;

namespace {

const std::string kBusiness = service::kDemoBusinessId;
// The tests edit this product and the next through the routes and nothing puts them back, so a
// later test finds them as an earlier one left them.
const std::string kMilk = "0006123a4b5c6d7e8f90000000000010";
const std::string kCurd = "0006123a4b5c6d7e8f90000000000011";

// Pictures of 2 by 2 dots as a WebP encoder writes them, lossless and lossy.
const QByteArray kLossless =
    QByteArray::fromHex("524946461c000000574542505650384c0f0000002f014000000710fd8ffe0722a2ff0100");
const QByteArray kLossy = QByteArray::fromHex(
    "524946463800000057454250565038202c0000009001009d012a0200020002c04c25a00274ba00039800feee431fee6c738b7057ff6d0fff5a1ffe"
    "b43fe94000");

}  // namespace

// initTestCase starts one service, and the slots run against it in the order they are declared.
// Requests go in through post(), and product() and category() then read the record store directly,
// so a check sees what was kept and not only what was answered. Changes outlive the test that
// makes them: cleanup() lifts faults but restores no record. A new test therefore needs ids,
// barcodes and codes that no other test has used up.
class TestProductRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_local;

    // Works only after initTestCase, as m_local is null until then.
    service::Service& service() { return m_local->service(); }
    std::string owner() { return service().config().demoMobile; }

    // The account goes under idKey because the routes differ: the deletion is sent "user_id", the
    // others here "client_id". No answer gives a null value and a body that is not JSON a
    // discarded one. On both, value() throws instead of returning its default, so a lost answer
    // cannot pass for an empty "response".
    json::Json post(const std::string& route, const char* idKey, const json::Json& extra)
    {
        json::Json body;
        body["auth"] = service().config().accessString;
        body[idKey] = owner();
        body["business_id"] = kBusiness;
        // Copied last, so an entry of extra replaces a common field of the same name.
        for (const auto& [key, value] : extra.items())
            body[key] = value;
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        // The HTTP status is not looked at, only the body, so a refusal shows through its
        // "response" text.
        auto answer = client.Post("/" + route, json::dump(body), "application/json");
        return answer ? json::Json::parse(answer->body, nullptr, false) : json::Json();
    }

    // Null when the store holds no such record, which is how the tests see that a product is gone
    // or was never made.
    json::Json product(const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, "inventory", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

    json::Json category(const std::string& id)
    {
        const auto text = service().db().records().get({owner(), kBusiness, "product_categories", id});
        return text ? json::Json::parse(*text) : json::Json();
    }

    // The product as the edit form sends it, from what the service holds.
    json::Json edited(const std::string& id, const std::string& barcode, double qty)
    {
        // For an unknown id this is null, and the code below still has to work on it.
        json::Json p = product(id);
        json::Json r;
        r["product_id"] = id;
        // Reading a key of a null value with [] turns it into an object holding null. That has to
        // come before p.value("item") below, which would throw on a null, as with
        // "no-such-product".
        r["category_id"] = p["category_id"];
        r["category_name"] = p["category_name"];
        r["product_image"] = p["product_image"];
        r["barcode"] = barcode;
        r["item"] = "EDITED " + p.value("item", std::string());
        // Quantity and price go out as numbers but are kept as texts of two decimals: 7.5 is read
        // back as "7.50".
        r["item_qty"] = qty;
        r["unit_price"] = 40.0;
        r["extra"] = json::Json::object();
        return r;
    }

private Q_SLOTS:
    void initTestCase() { m_local = test::startLocalService(); }
    // Runs after each test and each data row, also after a failed one, so a fault set by one test
    // does not reach the next.
    void cleanup()
    {
        service().clearFaults();
        QVERIFY(m_local->settle());
    }

    void editSetsTheProduct()
    {
        // Taken before the edit because edited() does not send this field; finding it unchanged
        // afterwards shows that the edit keeps what it was not sent.
        const std::string listed = product(kMilk).value("listed_date", "");
        const std::string barcode = "EDIT-0001";
        QCOMPARE(
            post("nv-update-inventory", "client_id", edited(kMilk, barcode, 7.5)).value("response", ""),
            std::string("success"));
        const json::Json held = product(kMilk);
        QCOMPARE(held.value("barcode", ""), barcode);
        QCOMPARE(held.value("item_qty", ""), std::string("7.50"));
        QCOMPARE(held.value("unit_price", ""), std::string("40.00"));
        QCOMPARE(held.value("listed_date", ""), listed);
        // The body carries the access string beside the product's fields, and it must not end up
        // in the record.
        QVERIFY(!held.contains("auth"));
        // Its own barcode again, in another case, is no conflict; another product's is.
        QCOMPARE(
            post("nv-update-inventory", "client_id", edited(kMilk, "edit-0001", 7.5)).value("response", ""),
            std::string("success"));
        // The last edit gave the milk the barcode in small letters, so the match with another
        // product must ignore case as well.
        const json::Json refused = post("nv-update-inventory", "client_id", edited(kCurd, "EDIT-0001", 1.0));
        QCOMPARE(refused.value("response", ""), std::string("exists"));
        QVERIFY(!refused.value("message", "").empty());
        QVERIFY(product(kCurd)["barcode"] != "EDIT-0001");
        // An edit never creates: the unknown id is answered "not exists" and the store still has
        // nothing under it.
        QCOMPARE(
            post("nv-update-inventory", "client_id", edited("no-such-product", "X-1", 1.0)).value("response", ""),
            std::string("not exists"));
        QVERIFY(product("no-such-product").is_null());
    }

    // "partial" is what a test asks the route to answer, the edit being kept all the same.
    void partialOnRequest()
    {
        service::Fault fault = service::Fault::rawBody(R"({"response":"partial","message":"Saved in part"})");
        // The route does its work first and only its answer is replaced; the barcode read back at
        // the end proves it.
        fault.afterHandling = true;
        service().faults().set("nv-update-inventory", fault);
        QCOMPARE(
            post("nv-update-inventory", "client_id", edited(kCurd, "PART-0001", 3.0)).value("response", ""),
            std::string("partial"));
        QCOMPARE(product(kCurd).value("barcode", ""), std::string("PART-0001"));
    }

    void deletionDropsTheProduct()
    {
        // A product that no other test here uses, since it is gone at the end.
        const std::string id = "0006123a4b5c6d7e8f90000000000020";
        // A copy from before the deletion, needed later to add the same product again.
        const json::Json p = product(id);
        QVERIFY(p.is_object());
        const json::Json body{{"product_id", id}, {"barcode", p["barcode"]}, {"item", p["item"]}};
        QCOMPARE(post("nv-delete-product", "user_id", body).value("response", ""), std::string("success"));
        // The service has to tell a deleted product from one it never held: the first answers
        // "success" again, the second "not exists".
        QVERIFY(product(id).is_null());
        // Sent again after a lost answer; a product never held.
        QCOMPARE(post("nv-delete-product", "user_id", body).value("response", ""), std::string("success"));
        QCOMPARE(
            post("nv-delete-product", "user_id", json::Json{{"product_id", "never-held"}}).value("response", ""),
            std::string("not exists"));
        // Added again under its id and deleted again, it goes again.
        json::Json again = p;
        again.erase("listed_date");
        QCOMPARE(post("nv-add-inventory", "client_id", again).value("response", ""), std::string("success"));
        QVERIFY(product(id).is_object());
        // The earlier deletion of this id must not count as a repeat now, or the answer would be
        // "success" with the product still there. Hence the look into the store after it.
        QCOMPARE(post("nv-delete-product", "user_id", body).value("response", ""), std::string("success"));
        QVERIFY(product(id).is_null());
    }

    // An upload is kept only when it is a WebP picture; what is served is marked as the picture it is.
    void imagesAreCheckedToBeImages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::newRow("lossless") << kLossless << 200;
        QTest::newRow("lossy") << kLossy << 200;
        QTest::newRow("a page") << QByteArray("<html><script>alert(1)</script></html>") << 400;
        QTest::newRow("the container's words alone") << QByteArray("RIFF....WEBP") << 400;
        QTest::newRow("cut short") << kLossy.left(40) << 400;
        // The constant is copied before a byte is overwritten, so the other rows keep the whole
        // picture.
        QTest::newRow("a size beyond the bytes") << QByteArray(kLossless).replace(4, 1, "\x7f") << 400;
        QTest::newRow("no key frame") << QByteArray(kLossy).replace(23, 1, "\x00") << 400;
        QTest::newRow("a PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << 400;
        QTest::newRow("nothing") << QByteArray() << 400;
    }
    void imagesAreCheckedToBeImages()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        static int serial = 0;
        // A new name for each row. With a shared one, a picture kept by an earlier row would be
        // served where a refused upload has to give 404.
        const std::string name = "0a1b" + std::to_string(++serial) + ".webp";
        // Each row declares "image/webp" and a .webp name, the PNG and the page too, so only the
        // bytes can decide the status.
        const httplib::MultipartFormDataItems form{
            {"auth", service().config().accessString, "", ""},
            {"client_id", owner(), "", ""},
            {"business_id", kBusiness, "", ""},
            {"product_id", kMilk, "", ""},
            {"image_url", name, "", ""},
            {"barcode", "1234", "", ""},
            {"image", content.toStdString(), name, "image/webp"}};
        httplib::SSLClient client("127.0.0.1", service().port());
        client.set_ca_cert_path(service().caFile().c_str());
        client.enable_server_certificate_verification(true);
        const auto answer = client.Post("/nv-add-product-image", form);
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        // Fetched back even after a refusal, to show that a 400 left nothing behind under that
        // name.
        const auto served = client.Get("/product_images/" + owner() + "/" + kBusiness + "/" + name);
        QVERIFY(served);
        QCOMPARE(served->status, status == 200 ? 200 : 404);
        if (status == 200) {
            // The bytes come back exactly as sent, not encoded anew.
            QCOMPARE(QByteArray::fromStdString(served->body), content);
            QCOMPARE(served->get_header_value("Content-Type"), std::string("image/webp"));
            // Tells a browser to keep to the declared type and not guess another from the content.
            QCOMPARE(served->get_header_value("X-Content-Type-Options"), std::string("nosniff"));
        }
    }

    void categoryCodes()
    {
        const auto add = [this](const std::string& id, int code) {
            return post(
                       "nv-add-product-category",
                       "client_id",
                       {{"category_id", id},
                        {"category_code", code},
                        {"category_name", "Tea " + id},
                        {"category_color", "4278430196"}})
                .value("response", "");
        };
        QCOMPARE(add("cat-t1", 51), std::string("success"));
        // Counted after the first add, so the test need not know how many categories the service
        // starts with.
        const size_t held = service().db().records().count(owner(), kBusiness, "product_categories");
        // A repeated id is "success" and kept once, even with a code held meanwhile.
        QCOMPARE(add("cat-t1", 51), std::string("success"));
        QCOMPARE(service().db().records().count(owner(), kBusiness, "product_categories"), held);
        // A new id with a code already held is refused, whether the code came from this test or
        // from the start data.
        QCOMPARE(add("cat-t2", 51), std::string("exists"));
        QCOMPARE(add("cat-t2", 1), std::string("exists"));  // a demo category's code
        QVERIFY(category("cat-t2").is_null());

        const auto edit = [this](const std::string& id, int code, const std::string& name) {
            return post(
                       "nv-edit-product-category",
                       "client_id",
                       {{"category_id", id},
                        {"category_code", code},
                        {"category_name", name},
                        {"category_color", "4294198070"}})
                .value("response", "");
        };
        QCOMPARE(edit("cat-t1", 51, "Green Tea"), std::string("success"));  // its own code
        QCOMPARE(category("cat-t1").value("category_name", ""), std::string("Green Tea"));
        QCOMPARE(category("cat-t1").value("category_color", ""), std::string("4294198070"));
        // Code 2 belongs to another category, so the edit is refused as a whole and 51 stays.
        QCOMPARE(edit("cat-t1", 2, "Green Tea"), std::string("exists"));
        QCOMPARE(category("cat-t1").value("category_code", 0), 51);
        QCOMPARE(edit("cat-none", 77, "None"), std::string("not exists"));
        QVERIFY(category("cat-none").is_null());
    }
};

// Runs the tests without a display; the .moc file is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProductRoutes)
#include "test_product_routes.moc"
