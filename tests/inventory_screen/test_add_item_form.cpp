// The add item form without widgets: its checks, what it sends, the records it makes, the next
// item code, and the offline queue in the settings store.
#include "inventory_screen/core/add_item_form.h"
#include "inventory_screen/core/item_saver.h"

#include "models/inventory_list_model.h"
#include "models/offline_new_inventory_list.h"
#include "models/product_catalog.h"
#include "platform/json/json_reader.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/fresh_store.h"

#include <QTest>

using namespace nv;
using F = ItemField;

// Lets QTest columns hold an ItemField, which addColumn and QFETCH pass through Qt's metatype
// system. It stands at global scope because the macro specialises one of Qt's own templates, and
// so it spells out the nv namespace.
Q_DECLARE_METATYPE(nv::ItemField)

namespace {

// "field=value" sets a text; "@state=...", "@tax=...", "@category_id=...", "@image=..." the rest.
void apply(AddItemForm& form, AppData& d, const QStringList& changes)
{
    // Short row keys for the fields. A lookup that finds no key gives a value-initialised
    // ItemField (value 0) and raises no error, so a new row has to use a key spelled as it is
    // here.
    static const QHash<QString, ItemField> names{{"category", F::Category},   {"barcode", F::Barcode},
                                                 {"item", F::Item},           {"qty", F::ItemQty},
                                                 {"expiry", F::ExpiryDate},   {"cost", F::UnitCost},
                                                 {"price", F::UnitPrice},     {"gst", F::GstRate},
                                                 {"vat", F::VatRate},         {"discount", F::PriceDiscount},
                                                 {"cess", F::AddlCessRate},   {"loyalty", F::LoyaltyPoints},
                                                 {"hsn", F::HsnCode},         {"rack", F::RackCode},
                                                 {"w", F::WholesalePrice},    {"w1", F::WholesalePriceC1},
                                                 {"w2", F::WholesalePriceC2}, {"w3", F::WholesalePriceC3},
                                                 {"reorder", F::ReorderQty},  {"stock", F::StockLevel}};
    for (const QString& change : changes) {
        // The split is at the first '=' alone: "gst=2.01" gives "gst" and "2.01", and "category="
        // gives an empty value, which is how a row empties a field. Further '=' signs would stay
        // in the value.
        const QString key = change.section('=', 0, 0);
        const QString value = change.section('=', 1);
        // The state and the tax system belong to the shared AppData and not to the form, so a
        // change made here outlives the form until freshData() runs again.
        if (key == "@state")
            d.globalStateGst = value;
        else if (key == "@tax")
            d.globalTaxSystem = value;
        else if (key == "@category_id")
            form.categoryId = value;
        else if (key == "@image")
            form.imageFile = value;
        else if (key == "@color")
            form.productImage = value;
        else
            form.text(names.value(key)) = value;
    }
}

// Resets the one shared AppData and fills in a signed-in business under GST. The client id ends in
// 1 and the user id in 2 on purpose: the request carries the first, while listed and queued
// records carry the second, and the tests tell them apart by that digit.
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

// The smallest product the tests build on. Wholesale prices, category and colour are left empty so
// that the fallbacks show, and the item is in lower case so that the change to "AB" in the request
// can be seen.
AddItemForm baseForm()
{
    AddItemForm form;
    form.productId = "p1";
    form.text(F::Barcode) = "1234";
    form.text(F::Item) = "ab";
    form.text(F::ItemQty) = "5";
    form.text(F::UnitCost) = "10";
    form.text(F::UnitPrice) = "20";
    form.text(F::GstRate) = "5";
    return form;
}

const char* const kBaseRequest =
    "{\"auth\":\"acc\",\"client_id\":\"9000000001\",\"business_id\":\"b-1\",\"product_id\":\"p1\",\"category_id\":\"gen_cat_id_1001\","
    "\"category_name\":\"General\",\"product_image\":\"4278430196\",\"barcode\":\"1234\",\"item\":\"AB\",\"hsn_code\":\"\",\"rack_code\":\"\","
    "\"item_qty\":5.0,\"expiry_date\":\"\",\"reorder_qty\":0.0,\"stock_level\":0.0,\"reorder_qty_rate\":0.0,\"unit_cost\":10.0,"
    "\"unit_price\":20.0,\"price_discount\":0.0,\"wholesale_price\":20.0,\"wholesale_price_c1\":20.0,\"wholesale_price_c2\":20.0,"
    "\"wholesale_price_c3\":20.0,\"vat_rate\":0.0,\"gst_rate\":5.0,\"cgst_rate\":2.5,\"sgst_rate\":2.5,\"utgst_rate\":0.0,"
    "\"addl_cess_rate\":0.0,\"loyalty_points\":0.0,\"extra\":{}}";

QString dumped(const json::Json& value)
{
    return QString::fromStdString(json::dump(value));
}

}  // namespace

// Most tests are pairs: the slot ending in _data fills a table, and the slot without that ending
// runs once for each row. They share AppData, which init() restores. The tests of the offline
// queue also open m_store; the others work on the form and AppData without opening it.
class TestAddItemForm : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

private Q_SLOTS:
    // Qt Test calls this by name before each test function and before each row of a table, so a
    // row that sets "@tax=VAT" can't change the outcome of the next one.
    void init() { freshData(); }

    // An empty message means that the text is accepted. The rows sit on both sides of the limits,
    // so moving a limit by one step makes a row fail.
    void checks_data()
    {
        QTest::addColumn<ItemField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString badCode = "Please enter a valid barcode or item code";
        QTest::newRow("barcode empty") << F::Barcode << "" << badCode;
        // Too short has its own message, while an empty code and one of 21 characters share the
        // general one.
        QTest::newRow("barcode 123") << F::Barcode << "123"
                                     << "Please enter at least 4 digits";
        QTest::newRow("barcode 1234") << F::Barcode << "1234"
                                      << "";
        QTest::newRow("handed-over 13 digits") << F::Barcode << "8901234567890"
                                               << "";
        QTest::newRow("barcode of 21") << F::Barcode << QString(21, '7') << badCode;
        QTest::newRow("item A") << F::Item << "A"
                                << "Please enter the item name and description";
        QTest::newRow("item AB") << F::Item << "AB"
                                 << "";
        QTest::newRow("quantity empty") << F::ItemQty << ""
                                        << "Quantity is empty";
        // A cost below 1 counts as missing: 0.99 gets the same message that speaks of an empty
        // cost, and 1 is the first value that passes.
        QTest::newRow("unit cost 0.99") << F::UnitCost << "0.99"
                                        << "Unit cost is empty";
        QTest::newRow("unit cost 1") << F::UnitCost << "1"
                                     << "";
        QTest::newRow("unit price empty") << F::UnitPrice << ""
                                          << "Price is empty";
        // The price tells empty from zero, with a message for each, and unlike the cost it may lie
        // below 1: 0.01 passes.
        QTest::newRow("unit price 0") << F::UnitPrice << "0"
                                      << "Please enter a valid price";
        QTest::newRow("unit price 0.01") << F::UnitPrice << "0.01"
                                         << "";
        // A rate has to be stated even when it is zero: an empty GST is refused and "0" is
        // accepted. The discount further down may stay empty.
        QTest::newRow("GST empty") << F::GstRate << ""
                                   << "Enter the GST rate";
        QTest::newRow("GST 0") << F::GstRate << "0"
                               << "";
        QTest::newRow("VAT empty") << F::VatRate << ""
                                   << "Enter the VAT rate";
        QTest::newRow("discount empty") << F::PriceDiscount << ""
                                        << "";
    }
    void checks()
    {
        QFETCH(ItemField, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // No problem comes back as an empty optional, which value_or turns into a null QString.
        // QCOMPARE takes that as equal to the "" of the passing rows.
        QCOMPARE(AddItemForm::problem(field, text).value_or(QString()), message);
    }

    // What typing leaves in a field: the filters of the form on the shared text field.
    void typing_data()
    {
        QTest::addColumn<ItemField>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");  // what the edit would leave
        QTest::addColumn<QString>("kept");   // what the field holds; "<refused>" keeps `before`
        // In the item name a forbidden character is taken out and the rest of the edit is kept,
        // unlike the number fields below, where a bad edit is refused whole.
        QTest::newRow("point in a name") << F::Item << "AB"
                                         << "AB."
                                         << "AB";
        QTest::newRow("leading blank") << F::Item << ""
                                       << " "
                                       << "";
        // Both blanks go, not just the second: "AB " with one more blank becomes "AB".
        QTest::newRow("double blank") << F::Item << "AB "
                                      << "AB  "
                                      << "AB";
        QTest::newRow("comma and colon") << F::Item << "A"
                                         << "A,:B"
                                         << "AB";
        QTest::newRow("EAN-13 barcode") << F::Barcode << "890123400000"
                                        << "8901234000007"
                                        << "8901234000007";
        // Together with the next row this fixes the limit at 20 characters, the same length above
        // which checks() refuses a barcode.
        QTest::newRow("20th barcode character") << F::Barcode << "1234567890123456789"
                                                << "12345678901234567890"
                                                << "12345678901234567890";
        QTest::newRow("21st barcode character") << F::Barcode << "12345678901234567890"
                                                << "123456789012345678901"
                                                << "<refused>";
        // Three decimals are kept for a quantity and the fourth is refused, so "5.123" stays in
        // the field when a 4 is typed after it.
        QTest::newRow("quantity 3 decimals") << F::ItemQty << "5.12"
                                             << "5.123"
                                             << "5.123";
        QTest::newRow("quantity 4 decimals") << F::ItemQty << "5.123"
                                             << "5.1234"
                                             << "<refused>";
        QTest::newRow("leading zero") << F::UnitPrice << "0"
                                      << "05"
                                      << "<refused>";
        // A number ending in a point has to be let through although it is unfinished, or nobody
        // could type "5.5" one key at a time.
        QTest::newRow("trailing point") << F::UnitPrice << "5"
                                        << "5."
                                        << "5.";
        QTest::newRow("rate of 6 digits") << F::GstRate << "12345"
                                          << "123456"
                                          << "<refused>";
    }
    void typing()
    {
        QFETCH(ItemField, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        // Builds a field with the form's own pattern, deny filter and limit, so the rows test
        // these rules together on the shared control and not each one alone.
        TextField edit;
        // A field without a pattern gets no such filter. With RefuseEdit a text that doesn't match
        // gives no result at all, and the field then keeps what it had before.
        if (const QString pattern = AddItemForm::pattern(field); !pattern.isEmpty())
            edit.addInputFilter(PatternFilter(pattern, PatternFilter::Mismatch::RefuseEdit));
        // The name alone also gets this filter, which removes the characters that match and lets
        // the edit go on.
        if (field == F::Item)
            edit.addInputFilter(DenyFilter(AddItemForm::namePattern()));
        edit.setInputLimit(AddItemForm::inputLimit(field));
        const std::optional<InputEdit> result = edit.filtered({after, int(after.size())}, before);
        // The marker keeps a refused edit apart from one that was accepted but filtered down to
        // nothing, as in the "leading blank" row, where the field ends up holding "".
        QCOMPARE(result ? result->text : QStringLiteral("<refused>"), kept);
    }

    // Quantities are padded to three decimals; costs, prices and the GST rate to two. Reorder
    // quantity and cess stay as typed. An empty text must stay empty: turned into "0.00", a
    // missing price would no longer be reported as empty.
    void focusLoss_data()
    {
        QTest::addColumn<ItemField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quantity 5") << F::ItemQty << "5"
                                    << "5.000";
        QTest::newRow("unit cost 1") << F::UnitCost << "1"
                                     << "1.00";
        QTest::newRow("GST 18") << F::GstRate << "18"
                                << "18.00";
        QTest::newRow("W. C3 12.5") << F::WholesalePriceC3 << "12.5"
                                    << "12.50";
        QTest::newRow("reorder 5 stays") << F::ReorderQty << "5"
                                         << "5";
        QTest::newRow("cess 5 stays") << F::AddlCessRate << "5"
                                      << "5";
        QTest::newRow("empty stays") << F::UnitPrice << ""
                                     << "";
    }
    void focusLoss()
    {
        QFETCH(ItemField, field);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(AddItemForm::formatOnFocusLoss(field, text), shown);
    }

    // The fields hidden under each tax system, as enum values. They have to be listed in ascending
    // order, because the test collects them in that order and compares the lists as they are.
    void fieldsPerTaxSystem_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QList<int>>("hidden");
        QTest::newRow("GST") << "GST" << QList<int>{int(F::VatRate)};
        QTest::newRow("VAT") << "VAT" << QList<int>{int(F::GstRate)};
        // Without a tax system both rates go, and the cess and the HSN code go with them. Under
        // GST or VAT just the other system's rate is hidden.
        QTest::newRow("no tax") << ""
                                << QList<int>{int(F::GstRate), int(F::VatRate), int(F::AddlCessRate), int(F::HsnCode)};
    }
    void fieldsPerTaxSystem()
    {
        QFETCH(QString, tax);
        QFETCH(QList<int>, hidden);
        QList<int> got;
        // Goes through the whole enum by number, which needs its values to run from 0 to
        // kItemFieldCount - 1 without gaps. A new field that is hidden somewhere shows up here as
        // a difference.
        for (int i = 0; i < kItemFieldCount; ++i)
            if (!AddItemForm::shown(ItemField(i), tax))
                got << i;
        QCOMPARE(got, hidden);
    }

    // The Enter chain, whatever the tax system.
    void enterChain()
    {
        // Follows next() from the barcode until it gives no further field. The loop ends only if
        // the chain does: a field that led back to an earlier one would keep it running for good.
        QList<ItemField> chain{F::Barcode};
        while (const std::optional<ItemField> next = AddItemForm::next(chain.last()))
            chain << *next;
        QCOMPARE(
            chain,
            (QList<ItemField>{
                F::Barcode,
                F::Item,
                F::ItemQty,
                F::ExpiryDate,
                F::UnitCost,
                F::UnitPrice,
                F::GstRate,
                F::PriceDiscount,
                F::AddlCessRate,
                F::LoyaltyPoints,
                F::HsnCode,
                F::RackCode,
                F::WholesalePrice,
                F::WholesalePriceC1,
                F::WholesalePriceC2,
                F::WholesalePriceC3,
                F::ReorderQty,
                F::StockLevel}));
        // The chain goes from the unit price to the GST rate and so never reaches the VAT rate.
        // This checks that VAT leads on to the same field as GST does, the discount.
        QCOMPARE(AddItemForm::next(F::VatRate), std::optional<ItemField>(F::PriceDiscount));
    }

    // The request's exact text: the base product with the row's changes.
    void request_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("replaced");  // pairs: what the base text has, what this row's has
        QTest::newRow("GST 5 SGST") << QStringList{} << QStringList{};
        // The first half of the GST is CGST in any case; the state's kind decides where the second
        // half goes. With UTGST the 2.5 moves from sgst_rate to utgst_rate.
        QTest::newRow("GST 5 UTGST") << QStringList{"@state=UTGST"}
                                     << QStringList{
                                            "\"sgst_rate\":2.5,\"utgst_rate\":0.0",
                                            "\"sgst_rate\":0.0,\"utgst_rate\":2.5"};
        // For a kind that is neither SGST nor UTGST the second half is sent in neither field:
        // cgst_rate stays 2.5 and the other two are 0.
        QTest::newRow("GST 5 another kind")
            << QStringList{"@state=IGST"} << QStringList{"\"sgst_rate\":2.5", "\"sgst_rate\":0.0"};
        // Half of 2.01 is 1.005, and both halves are rounded up to 1.01, so together they exceed
        // the rate by 0.01. The usual round(x * 100) / 100 would fail here: as a double, 1.005 *
        // 100 is 100.49999999999999, which gives 1.0.
        QTest::newRow("GST 2.01") << QStringList{"gst=2.01"}
                                  << QStringList{
                                         "\"gst_rate\":5.0,\"cgst_rate\":2.5,\"sgst_rate\":2.5",
                                         "\"gst_rate\":2.01,\"cgst_rate\":1.01,\"sgst_rate\":1.01"};
        // A given wholesale price is sent for its own class alone: 15 doesn't spread to C1, which
        // still takes the unit price of 20. 19.999 is rounded to two decimals and becomes 20.0.
        QTest::newRow("wholesale given")
            << QStringList{"w=15", "w2=19.999"}
            << QStringList{
                   "\"wholesale_price\":20.0,\"wholesale_price_c1\":20.0,\"wholesale_price_c2\":20.0",
                   "\"wholesale_price\":15.0,\"wholesale_price_c1\":20.0,\"wholesale_price_c2\":20.0"};
        // The discount is rounded to two decimals (1.005 becomes 1.01), while the cess keeps its
        // third one (1.125). The HSN code is text, so "0401" keeps its leading zero.
        QTest::newRow("optional numbers")
            << QStringList{"reorder=3", "stock=2.5", "cess=1.125", "loyalty=2.25", "discount=1.005", "hsn=0401", "rack=R1", "expiry=2025-03-05"}
            << QStringList{
                   "\"hsn_code\":\"\",\"rack_code\":\"\",\"item_qty\":5.0,\"expiry_date\":\"\",\"reorder_qty\":0.0,\"stock_level\":0.0",
                   "\"hsn_code\":\"0401\",\"rack_code\":\"R1\",\"item_qty\":5.0,\"expiry_date\":\"2025-03-05\",\"reorder_qty\":3.0,\"stock_level\":2.5",
                   "\"price_discount\":0.0",
                   "\"price_discount\":1.01",
                   "\"addl_cess_rate\":0.0,\"loyalty_points\":0.0",
                   "\"addl_cess_rate\":1.125,\"loyalty_points\":2.25"};
        // The name is sent in capitals with its point turned into a comma. listedRecords() checks
        // that the list shows the point again.
        QTest::newRow("item a.b") << QStringList{"item=a.b"} << QStringList{"\"item\":\"AB\"", "\"item\":\"A,B\""};
        // A typed category has no id of its own, so its name goes out with the default id. The
        // next row has an id from a choice and sends both as they are.
        QTest::newRow("category typed") << QStringList{"category=Drinks"}
                                        << QStringList{"\"category_name\":\"General\"", "\"category_name\":\"Drinks\""};
        QTest::newRow("category chosen") << QStringList{"category=DRINKS", "@category_id=c-7"}
                                         << QStringList{
                                                "\"category_id\":\"gen_cat_id_1001\",\"category_name\":\"General\"",
                                                "\"category_id\":\"c-7\",\"category_name\":\"DRINKS\""};
        // An empty category name overrides an id left over from an earlier choice: "c-7" is
        // dropped and the base request comes out unchanged.
        QTest::newRow("category chosen then emptied") << QStringList{"category=", "@category_id=c-7"} << QStringList{};
        QTest::newRow("colour") << QStringList{"@color=4294198070"}
                                << QStringList{"\"product_image\":\"4278430196\"", "\"product_image\":\"4294198070\""};
        // The image wins when both are set. Its address is made of the store URL, the client id,
        // the business id and the file name; the local folder "/tmp" is left out.
        QTest::newRow("image over colour")
            << QStringList{"@color=4294198070", "@image=/tmp/p1.webp"}
            << QStringList{
                   "\"product_image\":\"4278430196\"",
                   "\"product_image\":\"https://img.test/product_images/9000000001/b-1/p1.webp\""};
        // The form still holds a GST of 5, but under VAT that field is hidden, and a hidden rate
        // is sent as 0 along with its halves.
        QTest::newRow("VAT, GST hidden")
            << QStringList{"@tax=VAT", "vat=5.00"}
            << QStringList{
                   "\"vat_rate\":0.0,\"gst_rate\":5.0,\"cgst_rate\":2.5,\"sgst_rate\":2.5",
                   "\"vat_rate\":5.0,\"gst_rate\":0.0,\"cgst_rate\":0.0,\"sgst_rate\":0.0"};
    }
    void request()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, replaced);
        // Has to be set before request() builds the image address. init() doesn't take it back, so
        // it stays for the tests that run later.
        ProgramSettings::instance().setValue("service/image_store_url", "https://img.test/");
        AppData& d = appData();
        AddItemForm form = baseForm();
        apply(form, d, changes);
        // Comes after the row's changes, so that it fills only what they left open, and before
        // request(), which needs the default category id and colour in the form.
        form.applyDefaults();
        QString expected = QString::fromLatin1(kBaseRequest);
        // The pairs are applied one after another, so each must match the text as the earlier ones
        // left it.
        for (qsizetype i = 0; i + 1 < replaced.size(); i += 2) {
            // Replacing a text that isn't there changes nothing and gives no error. Without this
            // check a misspelt pair would show up only as a puzzling difference at the end.
            QVERIFY2(expected.contains(replaced[i]), qPrintable(replaced[i]));
            expected.replace(replaced[i], replaced[i + 1]);
        }
        // The tax system is read from AppData at this point, not assumed to be GST, because
        // apply() may have changed it.
        QCOMPARE(dumped(form.request(d, d.globalTaxSystem)), expected);
    }

    // The image upload's form: its parts in their order, the file as octet bytes.
    void uploadForm()
    {
        // A part is a name, its data and an optional file name. The third part has one, and this
        // is what adds the filename attribute and the octet-stream type to its header.
        const auto [body, type] = CallApi::encodeForm(
            {{"auth", "acc", {}}, {"client_id", "9000000001", {}}, {"image", "WEBP", QStringLiteral("p1.webp")}});
        QVERIFY(type.startsWith("multipart/form-data; boundary="));
        // The boundary is read back from the content type, since the test can't know it
        // beforehand; 9 is the length of "boundary=". The two leading dashes belong to each
        // delimiter line, and the last one has two more at its end.
        const QByteArray b = "--" + type.mid(type.indexOf("boundary=") + 9);
        QCOMPARE(
            body,
            b + "\r\nContent-Disposition: form-data; name=\"auth\"\r\n\r\nacc\r\n" + b
                + "\r\nContent-Disposition: form-data; name=\"client_id\"\r\n\r\n9000000001\r\n" + b
                + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"p1.webp\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\nWEBP\r\n"
                + b + "--\r\n");
    }

    // The defaults are written into the form (visible after "exists").
    void defaultsStayInTheForm()
    {
        // applyDefaults() changes the form itself, not a copy made for the request. The id "c-7"
        // has no category name beside it and is therefore replaced.
        AddItemForm form = baseForm();
        form.categoryId = "c-7";
        form.applyDefaults();
        QCOMPARE(form.productImage, QStringLiteral("4278430196"));
        QCOMPARE(form.categoryId, QStringLiteral("gen_cat_id_1001"));
    }

    // Listed after "success" with the numbers before rounding, after an offline save as sent.
    void listedRecords()
    {
        AppData& d = appData();
        AddItemForm form = baseForm();
        // These values make rounding visible: half of 2.01 is 1.005 and the price is 20.005, so a
        // number taken from the form differs from the one in the request (1.01 and 20.01).
        form.text(F::GstRate) = "2.01";
        form.text(F::Item) = "a.b";
        form.text(F::UnitPrice) = "20.005";
        form.applyDefaults();
        const json::Json request = form.request(d, d.globalTaxSystem);
        // The saved record takes its numbers from the form and the queued listing takes them from
        // the request. Both calls therefore need the form in the state in which the request was
        // made.
        const InventoryListModel saved = form.savedRecord(request, d, d.globalTaxSystem);
        const InventoryListModel queued = form.queuedListing(request, d);
        // The request holds "A,B", yet both listings show "A.B": the comma is for sending and not
        // for display.
        QCOMPARE(saved.item, QStringLiteral("A.B"));
        QCOMPARE(queued.item, QStringLiteral("A.B"));
        QCOMPARE(saved.cgstRate, 1.005);
        QCOMPARE(queued.cgstRate, 1.01);
        QCOMPARE(saved.unitPrice, 20.005);
        QCOMPARE(queued.unitPrice, 20.01);
        // The empty C3 price falls back to the unit price before rounding, so it is 20.005 here
        // and not the 20.01 that was sent.
        QCOMPARE(saved.wPriceC3, 20.005);
        // The listing carries the user id, while the request built from the same AppData has the
        // client id ending in 1.
        QCOMPARE(saved.clientId, QStringLiteral("9000000002"));
        QCOMPARE(saved.categoryId, QStringLiteral("gen_cat_id_1001"));
        // The queued record has the request's fields plus listed_date, with the expiry date and
        // the rack code moved towards the end. The keys are compared in order, so moving a field
        // in toJson() breaks this test.
        const json::Json record = AddItemForm::queuedRecord(request, d).toJson();
        QStringList keys;
        for (auto it = record.begin(); it != record.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(
            keys,
            (QStringList{
                "auth",
                "client_id",
                "business_id",
                "product_id",
                "category_id",
                "category_name",
                "product_image",
                "barcode",
                "item",
                "hsn_code",
                "item_qty",
                "reorder_qty",
                "stock_level",
                "reorder_qty_rate",
                "unit_cost",
                "unit_price",
                "price_discount",
                "wholesale_price",
                "wholesale_price_c1",
                "wholesale_price_c2",
                "wholesale_price_c3",
                "vat_rate",
                "gst_rate",
                "cgst_rate",
                "sgst_rate",
                "utgst_rate",
                "addl_cess_rate",
                "loyalty_points",
                "listed_date",
                "expiry_date",
                "rack_code",
                "extra"}));
        QCOMPARE(QString::fromStdString(record["client_id"].dump()), QStringLiteral("\"9000000002\""));
        // In the queue the name keeps the comma of the request, unlike in the listing of the same
        // product. The rounded rate is kept as well, so the record holds what was to be sent.
        QCOMPARE(QString::fromStdString(record["item"].dump()), QStringLiteral("\"A,B\""));
        QCOMPARE(record["cgst_rate"].dump(), std::string("1.01"));
    }

    void nextItemCode_data()
    {
        QTest::addColumn<QStringList>("barcodes");  // the list, the product saved last first
        QTest::addColumn<QString>("shown");
        // The first barcode alone counts, and it is read as a number: "0099" gives 100 without the
        // leading zeros, and the 5 behind it plays no part.
        QTest::newRow("0099") << QStringList{"0099", "5"} << "100";
        QTest::newRow("12345") << QStringList{"12345"} << "12346";
        // Five digits are the most that are counted on from. The result may have six, but once
        // 100000 is itself the latest code, the typed text is kept, as in the "123456" row.
        QTest::newRow("99999") << QStringList{"99999"} << "100000";
        QTest::newRow("123456") << QStringList{"123456"} << "typed";
        // A code with letters, one with a decimal point and an empty list have no successor, so
        // the text passed in comes back unchanged.
        QTest::newRow("AB12") << QStringList{"AB12"} << "typed";
        QTest::newRow("1.5") << QStringList{"1.5"} << "typed";
        QTest::newRow("empty list") << QStringList{} << "typed";
    }
    void nextItemCode()
    {
        QFETCH(QStringList, barcodes);
        QFETCH(QString, shown);
        ProductCatalog catalog;
        QList<InventoryListModel> products;
        for (const QString& code : barcodes) {
            InventoryListModel p;
            p.productId = "id-" + code;
            p.barcode = code;
            products << p;
        }
        catalog.replaceAll(products);
        QCOMPARE(AddItemForm::nextItemCode(catalog.inventoryList(), "typed"), shown);
    }

    // Recorded as typed; recalled where there is a value; the barcode refused in any case.
    void lastProductAndDuplicates()
    {
        AppData& d = appData();
        AddItemForm form = baseForm();
        form.text(F::Barcode) = "abcd1234";
        // One wholesale price is left empty and one is given, to show that the fallback is
        // recorded too: C2 becomes "20" from the unit price and the plain one stays "18". Both are
        // kept as text, without the request's ".0".
        form.text(F::WholesalePriceC2) = "";
        form.text(F::WholesalePrice) = "18";
        QCOMPARE(form.recalled(F::UnitPrice, d), QString());  // before any save
        form.recordLastProduct(d);
        QCOMPARE(d.globalLastProductWholesalePriceC2, QStringLiteral("20"));
        QCOMPARE(d.globalLastProductWholesalePrice, QStringLiteral("18"));
        QCOMPARE(form.recalled(F::UnitPrice, d), QStringLiteral("20"));
        // Loyalty points and cess were empty when the product was recorded, so there is nothing to
        // recall even after a save.
        QCOMPARE(form.recalled(F::LoyaltyPoints, d), QString());
        QCOMPARE(form.recalled(F::AddlCessRate, d), QString());
        InventoryListModel listed;
        // The listed product has another id and the barcode in capitals, so the match has to come
        // from the barcode and ignore case.
        listed.productId = "x";
        listed.barcode = "ABCD1234";
        d.globalProducts.replaceAll({listed});
        QVERIFY(form.barcodeListed(d.globalProducts));
        // One more digit makes it a different code: the whole barcode has to match, not just its
        // beginning.
        form.text(F::Barcode) = "abcd12345";
        QVERIFY(!form.barcodeListed(d.globalProducts));
    }

    // The reset keeps what the next product shares; the rates go only without a business default.
    void reset_data()
    {
        QTest::addColumn<QString>("defaultVat");
        QTest::addColumn<QString>("defaultGst");
        QTest::addColumn<QString>("vatAfter");
        QTest::addColumn<QString>("gstAfter");
        // "0.00" is a default like any other; only an empty text means that there is none. The
        // rates then keep what the form holds, 5.00 and 18, and are not set back to the default.
        QTest::newRow("defaults 0.00") << "0.00"
                                       << "0.00"
                                       << "5.00"
                                       << "18";
        QTest::newRow("no defaults") << ""
                                     << ""
                                     << ""
                                     << "";
        // Each rate depends on its own default. GST has one and stays at 18, not 12.00; VAT has
        // none and is emptied.
        QTest::newRow("GST default only") << ""
                                          << "12.00"
                                          << ""
                                          << "18";
    }
    void reset()
    {
        QFETCH(QString, defaultVat);
        QFETCH(QString, defaultGst);
        QFETCH(QString, vatAfter);
        QFETCH(QString, gstAfter);
        AppData& d = appData();
        d.globalVatRate = defaultVat;
        d.globalGstRate = defaultGst;
        AddItemForm form = baseForm();
        // Values that differ from the defaults and from each other, so a field that was emptied or
        // mixed up can be told from one that was kept. The category is here to show that it goes.
        const std::pair<ItemField, const char*> kept[] = {
            {F::HsnCode, "0401"},
            {F::RackCode, "R1"},
            {F::ReorderQty, "3"},
            {F::StockLevel, "2"},
            {F::AddlCessRate, "1"},
            {F::LoyaltyPoints, "4"},
            {F::VatRate, "5.00"},
            {F::GstRate, "18"},
            {F::Category, "DRINKS"}};
        for (const auto& [f, v] : kept)
            form.text(f) = QString::fromLatin1(v);
        form.productImage = "1";
        form.imageFile = "/x.webp";
        form.imagePath = "/x.webp";
        QVERIFY(form.reset());
        // Until the next frame the rates stay.
        QCOMPARE(form.text(F::VatRate), QStringLiteral("5.00"));
        // The second half of the reset, a call of its own: reset() leaves the rates alone, and
        // this one empties those without a business default. Whoever calls only the first keeps
        // both rates.
        form.clearRatesWithoutDefault(d);
        QCOMPARE(form.text(F::VatRate), vatAfter);
        QCOMPARE(form.text(F::GstRate), gstAfter);
        for (ItemField f : {F::Category, F::Barcode, F::Item, F::ItemQty, F::UnitCost, F::UnitPrice})
            QCOMPARE(form.text(f), QString());
        QCOMPARE(form.text(F::HsnCode), QStringLiteral("0401"));
        QCOMPARE(form.text(F::RackCode), QStringLiteral("R1"));
        QCOMPARE(form.text(F::ReorderQty), QStringLiteral("3"));
        QCOMPARE(form.text(F::StockLevel), QStringLiteral("2"));
        QCOMPARE(form.text(F::AddlCessRate), QStringLiteral("1"));
        QCOMPARE(form.text(F::LoyaltyPoints), QStringLiteral("4"));
        QVERIFY(form.imageFile.isEmpty() && form.productImage.isEmpty() && form.categoryId.isEmpty());
        // The two image members part ways here: imageFile is emptied, so the next product doesn't
        // send the old picture, while imagePath survives the reset.
        QCOMPARE(form.imagePath, QStringLiteral("/x.webp"));
    }

    // The queue as stored: the first record, a second one in a later run, after it was emptied;
    // nothing left in memory by an earlier account counts.
    void queue()
    {
        QVERIFY(m_store.open());
        AppData& d = appData();
        // A record held in memory alone. If queuing started from memory and not from the store,
        // its id would appear in the stored list beside "first".
        OfflineNewInventoryList stale;
        stale.productId = "from-another-account";
        d.globalNewOfflineInventory = {stale};
        // Queues a product under the given id and returns an empty text on success, otherwise the
        // reason. The text lets QCOMPARE print that reason; QVERIFY can't be used in here, as it
        // leaves the function without a value.
        auto queueOne = [&d](const QString& id) {
            AddItemForm form = baseForm();
            form.productId = id;
            form.applyDefaults();
            QString problem;
            const bool queued = ItemSaver::queue(form.request(d, d.globalTaxSystem), d, &problem);
            return queued ? QString() : problem.isEmpty() ? QStringLiteral("not queued") : problem;
        };
        // Reads the ids from the settings store and not from AppData, so the test sees what would
        // outlive the program. A text that can't be read shows up as missing ids.
        auto storedIds = [] {
            QList<OfflineNewInventoryList> records;
            const QString text = localStorage().getString("new_offline_inventory").value_or(QString());
            models::tryReadList(text, records);
            QStringList ids;
            for (const auto& r : records)
                ids << r.productId;
            return ids;
        };
        QCOMPARE(queueOne("first"), QString());
        QCOMPARE(storedIds(), QStringList{"first"});
        const QString text = localStorage().getString("new_offline_inventory").value_or(QString());
        QVERIFY(text.startsWith(
            "[{\"auth\":\"acc\",\"client_id\":\"9000000002\",\"business_id\":\"b-1\",\"product_id\":\"first\","));
        // The list in memory was replaced as well: one entry, so the stale record is gone from
        // there too.
        QCOMPARE(d.globalNewOfflineInventory.size(), 1);

        // A later run: the store is read back first.
        const QString file = localStorage().filePath();
        // Acts out a restart: close the store, forget the list in memory, then open the same file
        // again. Without the clear, "first" could come from memory and the test would prove
        // nothing about reading back.
        SharedPreferencesHelper::close();
        d.globalNewOfflineInventory.clear();
        QVERIFY(localStorage().open(file));
        QCOMPARE(queueOne("second"), QString());
        QCOMPARE(storedIds(), (QStringList{"first", "second"}));

        // Emptied by an upload.
        QVERIFY(localStorage().setString("new_offline_inventory", QString()));
        // The store decides here as well: the two earlier products are not written back from
        // memory, which would send them a second time after their upload.
        QCOMPARE(queueOne("third"), QString());
        QCOMPARE(storedIds(), QStringList{"third"});
    }

    // A queued item that does not read as one stays as it is: the next product joins the queue
    // beside it, as a record of its own.
    void unreadableRecordStays()
    {
        QVERIFY(m_store.open());
        AppData& d = appData();
        // An object stands where item_qty needs a number, so this can't be read as a product
        // although it is valid JSON.
        const QString odd = QStringLiteral(R"([{"product_id":"odd","item_qty":{"not":"a number"}}])");
        QVERIFY(localStorage().setString("new_offline_inventory", odd));
        AddItemForm form = baseForm();
        form.applyDefaults();
        QString problem;
        QVERIFY2(ItemSaver::queue(form.request(d, d.globalTaxSystem), d, &problem), qPrintable(problem));
        const QList<QueueRecord> records = localStorage().records("new_offline_inventory");
        QCOMPARE(records.size(), qsizetype(2));
        // The unreadable text is kept byte for byte, brackets included, as one record. Reading it
        // and writing it out again would lose what the model doesn't understand.
        QCOMPARE(records.first().text, odd.toUtf8());
        QCOMPARE(records.last().id, form.productId);
    }

    // A product whose save an ended program cut off joins the queue once.
    void interruptedSave()
    {
        QVERIFY(m_store.open());
        AppData& d = appData();
        AddItemForm form = baseForm();
        form.productId = "cut-off";
        form.applyDefaults();
        const json::Json request = form.request(d, d.globalTaxSystem);
        // Leaves the outbox as a save cut off halfway would: a list with one queued record and no
        // sign of success or failure.
        QVERIFY(localStorage().setString(
            "inventory_outbox",
            QString::fromStdString(
                json::dump(OfflineNewInventoryList::encodeToJson({AddItemForm::queuedRecord(request, d)})))));
        QVERIFY(SharedPreferences::isProtectedKey("inventory_outbox"));
        // Moves the record from the outbox to the offline queue and raises the flag that says
        // there is something to upload.
        QVERIFY(ItemSaver::recoverInterruptedItem());
        QVERIFY(d.globalHasNewOfflineInventory);
        // The outbox has to remain as an empty text. "absent" would come back if the key had been
        // removed, and the comparison would fail.
        QCOMPARE(localStorage().getString("inventory_outbox").value_or("absent"), QString());
        QList<OfflineNewInventoryList> records;
        QVERIFY(models::tryReadList(localStorage().getString("new_offline_inventory").value_or(QString()), records));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].productId, QStringLiteral("cut-off"));
        // Nothing more the second time.
        QVERIFY(ItemSaver::recoverInterruptedItem());
        // Recovery with an empty outbox reports success and adds nothing. The same list is reused
        // for reading, so a size of 1 also relies on tryReadList replacing its contents and not
        // appending to them.
        QVERIFY(models::tryReadList(localStorage().getString("new_offline_inventory").value_or(QString()), records));
        QCOMPARE(records.size(), 1);
    }
};

// Supplies main(), which runs the private slots of the class. The moc file is included after it
// because a class with Q_OBJECT is declared in a .cpp file, and its generated code needs that
// declaration.
QTEST_MAIN(TestAddItemForm)
#include "test_add_item_form.moc"
