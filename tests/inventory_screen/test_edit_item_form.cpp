// The edit item form without widgets: what it opens with, the request of "nv-update-inventory"
// as exact JSON, the cached record, the picture's name and address, the basket check and the
// deletion's request; the category rules beside it.
#include "inventory_screen/core/category_rules.h"
#include "inventory_screen/core/edit_item_form.h"

#include "models/basket_list_model.h"
#include "models/inventory_list_model.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"

#include <QTest>

using namespace nv;
using F = ItemField;

namespace {

// Client and user get different ids here, so a request that puts one in place of the other shows
// up in the exact JSON.
AppData& freshData()
{
    AppData& d = appData();
    d.reset();
    d.globalAuth = "acc";
    d.globalClientId = "9000000001";
    d.globalUserId = "9000000002";
    d.globalBusinessId = "b-1";
    d.globalTaxSystem = "GST";
    d.globalStateGst = "SGST";
    return d;
}

// Values picked to make each rule visible: the dot in A.B, a GST of 18 that halves evenly into 9
// and 9, and no wholesale price at all, so the request has to fill those in itself.
InventoryListModel stored()
{
    InventoryListModel p;
    p.productId = "a1";
    p.categoryId = "cat-d";
    p.categoryName = "Dairy";
    p.productImage = "4278430196";
    p.barcode = "8900001";
    p.item = "A.B";
    p.hsnCode = "0401";
    p.rackCode = "R1";
    p.itemQty = 5;
    p.reorderQty = 2;
    p.stockLevel = 1;
    p.unitCost = 12.5;
    p.unitPrice = 40;
    p.gstRate = 18;
    p.cgstRate = 9;
    p.sgstRate = 9;
    p.addlCessRate = 1;
    p.loyaltyPoints = 2;
    return p;
}

// The body sent when nothing was changed, compared as text: order of keys and form of numbers both
// count, so a quantity of 5 must go as 5.0. The item goes with a comma for its dot, and all four
// wholesale prices take the unit price of 40.
const char* const kBase =
    "{\"auth\":\"acc\",\"client_id\":\"9000000001\",\"business_id\":\"b-1\",\"product_id\":\"a1\",\"category_id\":\"cat-d\","
    "\"category_name\":\"Dairy\",\"product_image\":\"4278430196\",\"barcode\":\"8900001\",\"item\":\"A,B\",\"hsn_code\":\"0401\","
    "\"rack_code\":\"R1\",\"item_qty\":5.0,\"expiry_date\":\"\",\"reorder_qty\":2.0,\"stock_level\":1.0,\"reorder_qty_rate\":0.0,"
    "\"unit_cost\":12.5,\"unit_price\":40.0,\"price_discount\":0.0,\"wholesale_price\":40.0,\"wholesale_price_c1\":40.0,"
    "\"wholesale_price_c2\":40.0,\"wholesale_price_c3\":40.0,\"vat_rate\":0.0,\"gst_rate\":18.0,\"cgst_rate\":9.0,"
    "\"sgst_rate\":9.0,\"utgst_rate\":0.0,\"addl_cess_rate\":1.0,\"loyalty_points\":2.0,\"extra\":{}}";

}  // namespace

class TestEditItemForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well, which undoes the tax and state kinds that a row of
    // request() has changed.
    void init()
    {
        freshData();
        ProgramSettings::instance().setValue("service/image_store_url", "https://img.example/");
    }

    // Quantity and reorder quantity open with three places, prices with two, and the stock level
    // with two as well. The wholesale price opens as 0.00 although a save would send the unit
    // price: the field shows what is stored, and the substitute is found when the request is
    // built.
    void opensWithFixedPlaces()
    {
        EditItemForm form;
        form.open(EditItemForm::productMap(stored(), 3));
        // The place in the list travels with the map beside the product's own fields; the id is
        // kept apart as productId.
        QCOMPARE(form.product["index"].get<int>(), 3);
        QCOMPARE(form.productId, QStringLiteral("a1"));
        QCOMPARE(form.text(F::ItemQty), QStringLiteral("5.000"));
        QCOMPARE(form.text(F::ReorderQty), QStringLiteral("2.000"));
        QCOMPARE(form.text(F::UnitCost), QStringLiteral("12.50"));
        QCOMPARE(form.text(F::StockLevel), QStringLiteral("1.00"));
        QCOMPARE(form.text(F::WholesalePrice), QStringLiteral("0.00"));
        QCOMPARE(form.text(F::Item), QStringLiteral("A.B"));
        QCOMPARE(form.text(F::Category), QStringLiteral("Dairy"));
    }

    // Each row changes the opened form and names what the exact body then differs in.
    void request_data()
    {
        // A change is "key=value". Keys with @ set the app data or the picture and colour members,
        // the others the text of a field.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("differences");  // "from=>to" in the base body
        QTest::newRow("opened unchanged, SGST") << QStringList{} << QStringList{};
        // The state's half of the 18 percent moves from one key to the other, while the central
        // half stays at 9.
        QTest::newRow("UTGST") << QStringList{"@state=UTGST"}
                               << QStringList{"\"sgst_rate\":9.0=>\"sgst_rate\":0.0", "\"utgst_rate\":0.0=>\"utgst_rate\":9.0"};
        // With neither kind set, the state's half is sent nowhere: 9 for cgst_rate, 0 for both
        // others.
        QTest::newRow("neither state kind") << QStringList{"@state="} << QStringList{"\"sgst_rate\":9.0=>\"sgst_rate\":0.0"};
        // The halves are worked out anew from the typed rate: 5 / 2 = 2.5 each, in place of the
        // stored 9.
        QTest::newRow("GST 5") << QStringList{"gst=5"}
                               << QStringList{"\"gst_rate\":18.0=>\"gst_rate\":5.0", "\"cgst_rate\":9.0=>\"cgst_rate\":2.5",
                                              "\"sgst_rate\":9.0=>\"sgst_rate\":2.5"};
        // An empty price falls back to the unit price of 40, just as the opened 0.00 does, so the
        // body does not differ.
        QTest::newRow("W. General empty") << QStringList{"w="} << QStringList{};
        // The typed 35 applies to the general price alone; C1 to C3 still follow the unit price of
        // 40.
        QTest::newRow("W. General typed") << QStringList{"w=35"}
                                          << QStringList{"\"wholesale_price\":40.0=>\"wholesale_price\":35.0"};
        // A field hidden under the chosen tax keeps its stored rate. The GST of 18 with its halves
        // is sent again unchanged, so switching the tax system does not wipe it from the product.
        QTest::newRow("VAT: the hidden GST as opened")
            << QStringList{"@tax=VAT", "vat=5"} << QStringList{"\"vat_rate\":0.0=>\"vat_rate\":5.0"};
        QTest::newRow("no tax: the hidden rates as opened") << QStringList{"@tax="} << QStringList{};
        // An emptied category sends a fixed general category, id and name together, so no product
        // is left without one.
        QTest::newRow("empty category")
            << QStringList{"category="}
            << QStringList{"\"category_id\":\"cat-d\"=>\"category_id\":\"gen_cat_id_1001\"",
                           "\"category_name\":\"Dairy\"=>\"category_name\":\"General\""};
        QTest::newRow("small letters") << QStringList{"item=green tea"}
                                       << QStringList{"\"item\":\"A,B\"=>\"item\":\"GREEN TEA\""};
        QTest::newRow("colour chosen") << QStringList{"@color=4294198070"}
                                       << QStringList{"\"product_image\":\"4278430196\"=>\"product_image\":\"4294198070\""};
        // When both are set, the picked picture wins over the colour. The address is made of
        // client id, business id and file name; the local folder /tmp does not appear in it.
        QTest::newRow("picture picked")
            << QStringList{"@image=/tmp/a1-b2.webp", "@color=4294198070"}
            << QStringList{"\"product_image\":\"4278430196\"=>"
                           "\"product_image\":\"https://img.example/product_images/9000000001/b-1/a1-b2.webp\""};
    }
    // Opens the form, applies the row's changes, and compares the request with the base body after
    // the same row's replacements. The tax and state kinds are changed after opening, so the
    // request must go by their values at the time it is built.
    void request()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, differences);
        AppData& d = appData();
        EditItemForm form;
        form.open(EditItemForm::productMap(stored(), 0));
        // A fixed picture id makes the address predictable: a1-b2.webp.
        form.imageId = "b2";
        static const QHash<QString, ItemField> names{{"category", F::Category}, {"item", F::Item}, {"gst", F::GstRate},
                                                     {"vat", F::VatRate}, {"w", F::WholesalePrice}};
        for (const QString& change : changes) {
            const QString key = change.section('=', 0, 0);
            // Takes all that follows the first equals sign, so "w=" yields an empty text and
            // clears the field.
            const QString value = change.section('=', 1);
            if (key == "@state")
                d.globalStateGst = value;
            else if (key == "@tax")
                d.globalTaxSystem = value;
            else if (key == "@color")
                form.productColor = value;
            else if (key == "@image")
                form.imageFile = value;
            else
                form.text(names.value(key)) = value;
        }
        QString expected = QString::fromLatin1(kBase);
        for (const QString& difference : differences) {
            // Guards the table itself: a misspelt "from" part would replace nothing, and the row
            // would fail later with a far less helpful message.
            QVERIFY2(expected.contains(difference.section("=>", 0, 0)), qPrintable(difference));
            // The closing quote belongs to the searched text, so "wholesale_price" does not also
            // change "wholesale_price_c1". Replacements are made one after another on the same
            // body.
            expected.replace(difference.section("=>", 0, 0), difference.section("=>", 1));
        }
        QCOMPARE(QString::fromStdString(json::dump(form.updateRequest(d))), expected);
    }

    // Cached as sent, but the item in capitals as typed: a stored A.B goes as A,B and stays A.B.
    void cachedRecord()
    {
        EditItemForm form;
        form.open(EditItemForm::productMap(stored(), 0));
        form.text(F::Barcode) = "8900002";
        form.text(F::UnitPrice) = "45";
        InventoryListModel cached = stored();
        // Works on a copy of the cached product, which need not be the one the form was opened
        // with.
        cached.pickedQty = 1;
        const InventoryListModel after = form.updatedRecord(cached, form.updateRequest(appData()));
        QCOMPARE(after.item, QStringLiteral("A.B"));
        QCOMPARE(after.barcode, QStringLiteral("8900002"));
        QCOMPARE(after.unitPrice, 45.0);
        // The general price was left at 0.00, so the request filled it with the new unit price of
        // 45, and the cached record takes it from there.
        QCOMPARE(after.wPrice, 45.0);
        QCOMPARE(after.cgstRate, 9.0);
        QCOMPARE(after.productId, QStringLiteral("a1"));
    }

    // An id may name a file if it is not empty and consists of hexadecimal digits alone. Slashes
    // and dots fail, and so does "a1-z", whose dash and z are no such digits.
    void pictureNames_data()
    {
        QTest::addColumn<QString>("productId");
        QTest::addColumn<bool>("namesFile");
        QTest::newRow("a1") << "a1" << true;
        QTest::newRow("32 digits") << "0006123a4b5c6d7e8f90000000000010" << true;
        QTest::newRow("../x") << "../x" << false;
        QTest::newRow("a/b") << "a/b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not hex") << "a1-z" << false;
    }
    void pictureNames()
    {
        QFETCH(QString, productId);
        QFETCH(bool, namesFile);
        QCOMPARE(EditItemForm::namesFile(productId), namesFile);
        InventoryListModel p = stored();
        // The second half does not depend on the row: the name and address are checked with a1
        // throughout.
        p.productId = "a1";
        EditItemForm form;
        form.open(EditItemForm::productMap(p, 0));
        form.imageId = "b2";
        QCOMPARE(form.imageFileNameFor(form.imageId), QStringLiteral("a1-b2.webp"));
        QCOMPARE(form.pickedImageAddress(appData()),
                 QStringLiteral("https://img.example/product_images/9000000001/b-1/a1-b2.webp"));
    }

    // The basket check looks for the product's id among the lines and gives back the item of the
    // line it found, which the screen puts into its message; with no such line it gives nothing.
    void basketAndDeletion()
    {
        EditItemForm form;
        form.open(EditItemForm::productMap(stored(), 0));
        QList<BasketListModel> basket(1);
        basket[0].productId = "other";
        basket[0].item = "OTHER";
        QVERIFY(!form.basketItem(basket));
        basket.append(BasketListModel());
        basket[1].productId = "a1";
        basket[1].item = "A.B";
        QCOMPARE(form.basketItem(basket).value_or(QString()), QStringLiteral("A.B"));
        // The typed barcode must not reach the deletion: the request names the product as it was
        // opened, with barcode 8900001 and the dot still in A.B.
        form.text(F::Barcode) = "changed";
        // The key user_id carries the client id ending in 1, not the user id ending in 2. The
        // screen's own test cannot show this, because both are the same there.
        QCOMPARE(QString::fromStdString(json::dump(form.deleteRequest(appData()))),
                 QStringLiteral("{\"auth\":\"acc\",\"user_id\":\"9000000001\",\"business_id\":\"b-1\","
                                "\"product_id\":\"a1\",\"barcode\":\"8900001\",\"item\":\"A.B\"}"));
    }

    // The text "01" finds nothing although a category with code 1 exists, so digits are matched as
    // typed and not read as a number. Letters match in either case, and an empty text keeps the
    // whole list in its order.
    void categorySearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("1") << "1" << QStringList{"c1", "c12"};
        QTest::newRow("01") << "01" << QStringList{};
        QTest::newRow("small letters") << "dairy" << QStringList{"c2"};
        QTest::newRow("empty") << "" << QStringList{"c1", "c2", "c3", "c12"};
    }
    void categorySearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const QList<ProductCategoryModel> all{{1, "c1", "Snacks", ""}, {2, "c2", "DAIRY MILK", ""},
                                              {4, "c3", "Tea", ""}, {5, "c12", "Pack of 10", ""}};
        QStringList ids;
        for (const ProductCategoryModel& c : category_rules::matches(all, text))
            ids << c.categoryId;
        QCOMPARE(ids, found);
        QVERIFY(category_rules::codeTaken(all, 4));
        // With its own id left out, a category being edited may keep its code 4 without being told
        // that it is taken.
        QVERIFY(!category_rules::codeTaken(all, 4, "c3"));
        QCOMPARE(category_rules::suggestedCode(all), QStringLiteral("5"));
    }
};

// The form needs no widgets, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestEditItemForm)
#include "test_edit_item_form.moc"
