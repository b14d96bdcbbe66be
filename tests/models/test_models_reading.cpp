// The read rules at their edges: what fails a list, where the error points, and the readers'
// own guarantees (defaults, working fields, the target list on failure, non-finite numbers).

#include "models/record_kinds.h"

#include "models/basket_list_model.h"
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "models/receipt_print_model.h"
#include "models/return_sales_invoice_model.h"
#include "models/sales_list_model.h"
#include "models/record_table.h"
#include "platform/json/json_reader.h"

#include <QTest>

#include <cmath>
#include <limits>

using nv::json::ReadError;

namespace {

// Builds a list of one object: head, then each key with the same value, leaving out skip. With
// head "a":1, keys b and c, value 2.5 and skip b it gives [{"a":1,"c":2.5}]. The head must not be
// empty, since a comma precedes each key, and value goes in raw, so a text needs its own quotes. A
// null skip matches no key and leaves nothing out.
QByteArray line(const char* head, const QStringList& keys, const char* value, const QString& skip)
{
    QByteArray out = "[{";
    out += head;
    for (const QString& k : keys) {
        if (k == skip)
            continue;
        out += ",\"" + k.toUtf8() + "\":" + value;
    }
    return out + "}]";
}

// The 17 decimal keys of an offline line. The rows for missing values leave out one of them.
const QStringList kOfflineDecimals =
    QString::fromLatin1(
        "item_qty,unit_cost,unit_price,price_discount,vat_rate,gst_rate,igst_rate,cgst_rate,sgst_rate,utgst_rate,"
        "cess_rate,addl_cess_rate,loyalty_points,rounding_off,paid_amount,bill_amount,balance_amount")
        .split(u',');
// The same keys without loyalty_points and rounding_off, 15 in all; the estimate queue does not
// carry those two.
const QStringList kEstimateDecimals =
    QString::fromLatin1(
        "item_qty,unit_cost,unit_price,price_discount,vat_rate,gst_rate,igst_rate,cgst_rate,sgst_rate,utgst_rate,"
        "cess_rate,addl_cess_rate,paid_amount,bill_amount,balance_amount")
        .split(u',');
// The user's text keys; user() gives each the value "v".
const QStringList kUserKeys =
    QString::fromLatin1("mobile,name,display_name,address,email,profile_image,role,status,joined_date").split(u',');
// The user's boolean keys; user() gives each the value true.
const QStringList kRights =
    QString::fromLatin1(
        "user_add_product,user_edit_product,user_delete_product,user_export_stock,user_change_product_name_basket,"
        "user_change_price_basket,user_add_discount,user_report_sales_invoices,user_return_sales_invoices,"
        "user_report_return_sales_invoices,user_delete_sales_invoice,user_add_customer,user_edit_customer,"
        "user_record_customer_payments,user_enable_purchase,user_report_purchase_invoices,"
        "user_return_purchase_invoices,user_report_return_purchase_invoices,user_add_supplier,user_edit_supplier,"
        "user_record_supplier_payments")
        .split(u',');

// To test a wrong value, name the key in skip and give the bad pair as extra. The good value is
// then gone, and the bad one is not a mere duplicate beside it.
QByteArray offlineLine(const QString& skip, const char* extra = "\"sales_id\":\"S1\"")
{
    return line(extra, kOfflineDecimals, "2.5", skip);
}

// Works like offlineLine, but over two key lists with different value types: skipText leaves out a
// text, skipRight a boolean, and change adds a pair in place of the one left out.
QByteArray user(const QString& skipText, const QString& skipRight, const char* change = nullptr)
{
    // A first pair that is always there, so that each later one can begin with a comma.
    QByteArray texts = "\"x\":0";
    for (const QString& k : kUserKeys)
        if (k != skipText)
            texts += ",\"" + k.toUtf8() + "\":\"v\"";
    if (change)
        texts += QByteArray(",") + change;
    return line(texts.constData(), kRights, "true", skipRight);
}

// A JSON text written with ' for each ".
QByteArray quoted(const char* text)
{
    // An escaped quote is written \' in the source text and becomes \" here; a text that needs a
    // real apostrophe cannot be written this way.
    return QByteArray(text).replace('\'', '"');
}

}  // namespace

// Qt Test runs a slot once for each row made by the slot of the same name ending in _data, and
// fetches the columns by name. The rows name record classes as texts, so one test body can cover
// many classes through findRecordKind.
class TestModelsReading : public QObject {
    Q_OBJECT
    // A list of `count` customers "c0", "c1", ..., with some items put in their place.
    static QByteArray longList(int count, const QMap<int, QByteArray>& replaced)
    {
        QByteArray out = "[";
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ',';
            // A replacement goes in unchecked, so it can be a value of the wrong type or even
            // break the JSON around it.
            out += replaced.contains(i) ? replaced[i] : "{\"customer_id\":\"c" + QByteArray::number(i) + "\"}";
        }
        return out + ']';
    }

private Q_SLOTS:
    // The column where is the path the error must give: the zero-based index in the list, the key,
    // and the same again inside a nested list. It is empty when the text as a whole is at fault
    // and no item can be named.
    void failingReads_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");

        // decimal text
        QTest::newRow("decimal text: a JSON number")
            << "SalesListModel" << QByteArray("[{\"bill_amount\":\"1.00\"},{\"bill_amount\":12.5}]")
            << "[1].bill_amount";
        QTest::newRow("decimal text: an integer")
            << "PurchaseListModel" << QByteArray("[{\"bill_amount\":5}]") << "[0].bill_amount";
        QTest::newRow("decimal text: a comma")
            << "CustomerListModel" << QByteArray("[{\"credit_balance\":\"12,50\"}]") << "[0].credit_balance";
        QTest::newRow("decimal text: empty")
            << "InventoryListModel" << QByteArray("[{\"unit_price\":\"\"}]") << "[0].unit_price";
        QTest::newRow("decimal text: NaN")
            << "ReturnedSalesListModel" << QByteArray("[{\"refund_amount\":\"NaN\"}]") << "[0].refund_amount";
        QTest::newRow("decimal text: Infinity")
            << "TopSellingProductList" << QByteArray("[{\"profit\":\"Infinity\"}]") << "[0].profit";
        // 1e400 lies beyond the largest double, about 1.8e308, and fails. The opposite case,
        // 1e-400, reads as 0.0 in decimalTexts.
        QTest::newRow("decimal text: beyond a double")
            << "CessListModel" << QByteArray("[{\"cess_rate\":\"1e400\"}]") << "[0].cess_rate";
        QTest::newRow("decimal text: hexadecimal")
            << "VendorListModel" << QByteArray("[{\"due_amount\":\"0x10\"}]") << "[0].due_amount";
        QTest::newRow("decimal text: two signs")
            << "CustomerPaymentsModel" << QByteArray("[{\"paid_amount\":\"+-5\"}]") << "[0].paid_amount";
        QTest::newRow("decimal text, not kept: not a number")
            << "InventoryListModel" << QByteArray("[{\"reorder_qty_rate\":\"abc\"}]") << "[0].reorder_qty_rate";
        QTest::newRow("decimal text, third line of three")
            << "ReturnedSalesListModel" << QByteArray("[{\"rtnd_qty\":\"1\"},{\"rtnd_qty\":\"2\"},{\"rtnd_qty\":3}]")
            << "[2].rtnd_qty";

        // number or 0.0
        QTest::newRow("number or 0.0: integer form")
            << "ReceiptPrintModel" << QByteArray("[{\"bill_amount\":5}]") << "[0].bill_amount";
        // This record wants a JSON number in floating form, so the text fails like the integer 5
        // above. OfflineSalesModel, by contrast, accepts numbers and texts of numbers.
        QTest::newRow("number or 0.0: a text")
            << "ReceiptPrintModel" << QByteArray("[{\"bill_amount\":\"12.5\"}]") << "[0].bill_amount";
        QTest::newRow("number or 0.0: integer form, offline product")
            << "OfflineNewInventoryList" << QByteArray("[{\"item_qty\":5}]") << "[0].item_qty";

        // integer or 0
        QTest::newRow("integer or 0: a text")
            << "ReceiptPrintModel" << QByteArray("[{\"token_number\":\"5\"}]") << "[0].token_number";
        // 5.0 is refused although its value is whole: the form of the number counts.
        QTest::newRow("integer or 0: floating form")
            << "SalesListModel" << QByteArray("[{\"token_number\":5.0}]") << "[0].token_number";
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed one that the
        // field holds.
        QTest::newRow("integer or 0: beyond 64 bits")
            << "OfflineSalesModel" << QByteArray("[{\"token_number\":18446744073709551615}]") << "[0].token_number";
        QTest::newRow("integer or 0: category code as digits")
            << "ProductCategoryModel" << QByteArray("[{\"category_code\":\"12\"}]") << "[0].category_code";

        // number or text, required
        QTest::newRow("number or text: missing")
            << "OfflineSalesModel" << offlineLine("rounding_off") << "[0].rounding_off";
        QTest::newRow("number or text: null")
            << "OfflineSalesModel" << offlineLine("bill_amount", "\"bill_amount\":null") << "[0].bill_amount";
        QTest::newRow("number or text: a boolean")
            << "OfflineSalesModel" << offlineLine("bill_amount", "\"bill_amount\":true") << "[0].bill_amount";
        // The estimate line is built with the integer form 1 for its decimals, so paid_amount is
        // the one thing left to fail.
        QTest::newRow("number or text: missing, estimate")
            << "SavedEstimateModel"
            << line("\"sales_id\":\"E1\"", kEstimateDecimals, "1", QStringLiteral("paid_amount")) << "[0].paid_amount";
        QTest::newRow("number or text: a word")
            << "SavedEstimateModel" << line("\"item_qty\":\"two\"", kEstimateDecimals, "1", QStringLiteral("item_qty"))
            << "[0].item_qty";

        // text, tested text
        QTest::newRow("text: a number") << "CessListModel" << QByteArray("[{\"cess_name\":5}]") << "[0].cess_name";
        QTest::newRow("text: a rate as a number")
            << "ShopListModel" << QByteArray("[{\"gst_rate\":5.0}]") << "[0].gst_rate";
        QTest::newRow("text: an object") << "ReceiptPrintModel" << QByteArray("[{\"item\":{\"en\":\"x\"}}]")
                                         << "[0].item";
        QTest::newRow("tested text: a number")
            << "ShopListModel" << QByteArray("[{\"tax_system\":1}]") << "[0].tax_system";
        QTest::newRow("tested text: a date as a number")
            << "VendorListModel" << QByteArray("[{\"join_date\":20240101}]") << "[0].join_date";

        // text, required; boolean, required
        QTest::newRow("text required: missing")
            << "UserListModel" << user("joined_date", QString()) << "[0].joined_date";
        QTest::newRow("text required: null")
            << "UserListModel" << user("profile_image", QString(), "\"profile_image\":null") << "[0].profile_image";
        QTest::newRow("boolean required: a text")
            << "UserListModel" << user(QString(), "user_add_product", "\"user_add_product\":\"true\"")
            << "[0].user_add_product";
        QTest::newRow("boolean required: missing")
            << "UserListModel" << user(QString(), "user_record_supplier_payments")
            << "[0].user_record_supplier_payments";

        // object or empty, list of redemptions
        QTest::newRow("object or empty: a text")
            << "InventoryListModel" << QByteArray("[{\"extra\":\"none\"}]") << "[0].extra";
        QTest::newRow("redemptions: an object")
            << "CustomerListModel" << QByteArray("[{\"redeemed_loyalty_points\":{}}]") << "[0].redeemed_loyalty_points";
        // The path goes on inside the nested list, with the index of the element there.
        QTest::newRow("redemptions: an element that is no object")
            << "CustomerListModel" << QByteArray("[{\"redeemed_loyalty_points\":[5]}]")
            << "[0].redeemed_loyalty_points[0]";
        // The empty objects in front read without error, so the path has to name the second
        // customer and the second redemption.
        QTest::newRow("redemption: its tested sales id")
            << "CustomerListModel" << QByteArray("[{},{\"redeemed_loyalty_points\":[{},{\"sales_id\":5}]}]")
            << "[1].redeemed_loyalty_points[1].sales_id";

        // the text as a whole
        QTest::newRow("list: an action answer")
            << "SalesListModel" << QByteArray("{\"response\":\"failed\",\"message\":\"x\"}") << "";
        // The comma after the last pair makes this invalid JSON, so the error names no item
        // although the first pair can be read.
        QTest::newRow("list: not JSON") << "SalesListModel" << QByteArray("[{\"sales_id\":\"1\",}") << "";
        // No text at all is an error, unlike [], which is a list without records.
        QTest::newRow("list: the empty text") << "OfflineSalesModel" << QByteArray() << "";
        QTest::newRow("list: an element that is no object")
            << "SalesListModel" << QByteArray("[{\"sales_id\":\"1\"},\"x\"]") << "[1]";

        // long lists are read in parts: the first bad item is the one told
        const QByteArray bad = "{\"redeemed_loyalty_points\":{}}";
        // 40000 short items make about 1 MB. The index must count from the start of the whole list
        // and not from the start of a part.
        QTest::newRow("long list: a bad item late")
            << "CustomerListModel" << longList(40000, {{33001, bad}}) << "[33001].redeemed_loyalty_points";
        // Item 5 must be told even if the part that holds item 39000 fails sooner.
        QTest::newRow("long list: bad items in two parts")
            << "CustomerListModel" << longList(40000, {{39000, bad}, {5, bad}}) << "[5].redeemed_loyalty_points";
        QTest::newRow("long list: no object in the last part")
            << "CustomerListModel" << longList(40000, {{39999, "7"}}) << "[39999]";

        // texts of several MB are read in batches, each parsed on its own: the same answers
        constexpr int kMany = 250000;
        // 250000 items of about 25 bytes make some 6.4 MB, more than the 5 MB that
        // batchedRecordsAreTheTreeReadersOwn builds to reach the batches.
        QTest::newRow("batched list: a bad item late")
            << "CustomerListModel" << longList(kMany, {{240001, bad}}) << "[240001].redeemed_loyalty_points";
        QTest::newRow("batched list: bad items in two batches")
            << "CustomerListModel" << longList(kMany, {{200000, bad}, {7, bad}}) << "[7].redeemed_loyalty_points";
        QTest::newRow("batched list: no object late")
            << "CustomerListModel" << longList(kMany, {{kMany - 1, "7"}}) << "[249999]";
        // Broken syntax gives an empty path, even though it lies within one known item.
        QTest::newRow("batched list: broken inside an item")
            << "CustomerListModel" << longList(kMany, {{123456, "{\"customer_id\":tru}"}}) << "";
        // Each of the two objects is valid alone, so a reader that parses item by item must still
        // look for the comma between them.
        QTest::newRow("batched list: a comma missing")
            << "CustomerListModel" << longList(kMany, {{200000, "{} {}"}}) << "";
        QTest::newRow("batched list: text after it") << "CustomerListModel" << longList(kMany, {}) + " x"
                                                     << "";
        // The first list is complete and valid, so the reader must look past its closing bracket.
        QTest::newRow("batched list: a second list after it") << "CustomerListModel" << longList(kMany, {}) + "[]"
                                                              << "";
        // Drops the last quote, brace and bracket, so the text ends inside an open string.
        QTest::newRow("batched list: cut short") << "CustomerListModel" << longList(kMany, {}).chopped(3) << "";
        // Item 10 is valid JSON of the wrong type, while item 240000 is not JSON. The empty path
        // is expected, so a bad item may be told only once the rest of the text is known to parse.
        QTest::newRow("batched list: a bad item, and text that is not JSON later")
            << "CustomerListModel" << longList(kMany, {{10, bad}, {240000, "{\"customer_id\":}"}}) << "";
        // 0xC3 begins a two-byte UTF-8 sequence, and 0x28 is no continuation byte.
        QTest::newRow("batched list: not UTF-8 inside a name")
            << "CustomerListModel" << longList(kMany, {{99999, "{\"customer_name\":\"\xc3\x28\"}"}}) << "";
    }

    void longListsKeepTheirOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("around");
        QTest::newRow("in parts") << 40000 << QByteArray();
        QTest::newRow("in batches") << 250000 << QByteArray();
        // Blanks may surround a JSON text, so they must not be taken for the start of the list or
        // for text after it.
        QTest::newRow("in batches, blanks around") << 250000 << QByteArray(" \n\t");
    }
    void longListsKeepTheirOrder()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, around);
        const QList<nv::CustomerListModel> read =
            nv::models::readList<nv::CustomerListModel>(around + longList(count, {}) + around);
        QCOMPARE(read.size(), count);
        // Each customer carries its own position as its id, so parts joined in the wrong order,
        // lost or doubled show at the first wrong index.
        for (qsizetype i = 0; i < read.size(); ++i)
            if (read[i].customerId != QStringLiteral("c%1").arg(i))
                QFAIL(qPrintable(QStringLiteral("item %1 holds %2").arg(i).arg(read[i].customerId)));
    }
    // A list of several MB is read without a parse tree: each of its records is the one the
    // tree reader makes of the same item alone (the record's golden text).
    void batchedRecordsAreTheTreeReadersOwn_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("item");
        // Has the short escapes, a NUL in the middle of a text, which must not end it, letters by
        // code, and an emoji as two escaped halves.
        QTest::newRow("escapes in texts")
            << "InventoryListModel"
            << quoted("{'item':'a\\'b\\\\c\\/d\\n\\t\\u0000e','barcode':'\\u0041\\u00e9\\u062d','category_name':'\\ud83d\\ude00'}");
        // The escaped key also spells item, so that key occurs twice, and unit_price has a value
        // followed by null. The row does not say which one wins; it asks that both readers agree.
        QTest::newRow("a key by an escape, a key twice, null after a value")
            << "InventoryListModel"
            << quoted("{'it\\u0065m':'first','item':'second','unit_price':'1.50','unit_price':null,'barcode':'x'}");
        // Blanks, an exponent, a negative zero, a plus sign and a whole number, each inside a
        // text.
        QTest::newRow("decimals as texts")
            << "InventoryListModel"
            << quoted("{'item_qty':' 5 ','unit_price':'1e2','unit_cost':'-0.0','wholesale_price':'+7','vat_rate':'5'}");
        // The unread values are nested, so the reader must skip them to their true end. The object
        // under extra is kept, with 2.0 beside 1 to show a changed number form.
        QTest::newRow("an object and values no key reads")
            << "InventoryListModel"
            << quoted("{'extra':{'a':[1,2.0,{'b':null}],'c':'d'},'unknown':[1,{'x':true}],'n':-5e-3,'f':false,'z':null}");
        QTest::newRow("an empty object with blanks")
            << "InventoryListModel" << quoted("{ 'extra' : { } , 'item' : 'x' }");
        // A redemption holds its loyalty points as text, so 5.0 and 5 must stay different.
        QTest::newRow("a nested list, a number kept as written")
            << "CustomerListModel"
            << quoted("{'customer_id':'c','redeemed_loyalty_points':[{'invoice_number':'1','loyalty_points':5.0},{'loyalty_points':5}]}");
        // Strips the list brackets to leave the object alone. The row then drops its closing brace
        // and adds pairs, so item_qty comes first as 2.5 and again as 2.50.
        const QByteArray sale = offlineLine({}).mid(1).chopped(1);
        QTest::newRow("numbers and texts of numbers")
            << "OfflineSalesModel"
            << sale.chopped(1) + quoted(",'token_number':7,'item_qty':2.50,'unit_cost':'3.10','unit_price':12,'paid_amount':1e2}");
    }
    void batchedRecordsAreTheTreeReadersOwn()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, item);
        const nv::testing::RecordKind* kind = nv::testing::findRecordKind(record);
        QVERIFY(kind && kind->golden);
        // One short item in a list of its own gives the record to compare with. golden is used
        // because it shows the record's fields as text for any class.
        const nv::json::Json alone = nv::json::Json::parse(kind->golden("[" + item + "]"));
        QCOMPARE(alone.size(), std::size_t(1));
        // Past the length from which lists are read in batches; each copy carries a long text
        // that no key reads.
        const QByteArray padded = "{\"pad\":\"" + QByteArray(8000, 'x') + "\"," + item.mid(1);
        QByteArray many = "[";
        int copies = 0;
        // Goes up to 5 MB (5242880 bytes). With over 8000 bytes a copy, that takes little more
        // than 600 records, so the comparison stays quick.
        while (many.size() < (5 << 20)) {
            many += padded + ",";
            ++copies;
        }
        // Takes off the comma after the last copy, which JSON does not allow.
        many.chop(1);
        many += "]";
        const nv::json::Json read = nv::json::Json::parse(kind->golden(many));
        QCOMPARE(read.size(), std::size_t(copies));
        // Compared as dumped text, so a 5 that became 5.0 would show.
        const std::string expected = alone[0].dump();
        for (const nv::json::Json& one : read)
            if (one.dump() != expected)
                QFAIL(("read " + one.dump() + ", alone " + expected).c_str());
    }

    void failingReads()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        const nv::testing::RecordKind* kind = nv::testing::findRecordKind(record);
        // read is empty for a class without a reader, so a row must name a class that has one.
        QVERIFY(kind && kind->read);
        try {
            const qsizetype count = kind->read(text);
            // Reached when nothing was thrown; the count tells how much was wrongly accepted.
            QFAIL(qPrintable(QStringLiteral("read %1 records").arg(count)));
        } catch (const ReadError& e) {
            // Only ReadError is caught, so a reader that lets an exception of another type out
            // fails the test too. The problem text must be there, but its wording is left free.
            QCOMPARE(QString::fromStdString(e.where()), where);
            QVERIFY(!e.problem().empty());
        }
    }

    // The forms a decimal text may take, beside the refused ones in failingReads_data. Blanks
    // around it, a plus sign and a missing digit on one side of the point are all accepted.
    void decimalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("trailing zero") << "12.50" << 12.5;
        QTest::newRow("blanks around") << "  12.50 " << 12.5;
        QTest::newRow("plus sign") << "+5" << 5.0;
        QTest::newRow("negative") << "-0.25" << -0.25;
        QTest::newRow("no leading digit") << ".5" << 0.5;
        QTest::newRow("no fraction digits") << "5." << 5.0;
        QTest::newRow("exponent") << "1E3" << 1000.0;
        QTest::newRow("shortest form") << "0.30000000000000004" << 0.1 + 0.2;
        // Too small for a double, so it becomes zero and is no error.
        QTest::newRow("below the smallest double") << "1e-400" << 0.0;
    }
    void decimalTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const QByteArray list = "[{\"cess_rate\":\"" + text.toUtf8() + "\"}]";
        QCOMPARE(nv::models::readList<nv::CessListModel>(list)[0].cessRate, value);
    }

    void fullLinesRead()
    {
        // The fixtures of the table above read when nothing is left out.
        QCOMPARE(nv::testing::findRecordKind(QStringLiteral("OfflineSalesModel"))->read(offlineLine(QString())), 1);
        QCOMPARE(nv::testing::findRecordKind(QStringLiteral("UserListModel"))->read(user(QString(), QString())), 1);
    }

    void failedReadKeepsTheTarget()
    {
        QList<nv::SalesListModel> target =
            nv::models::readList<nv::SalesListModel>(QByteArrayView("[{\"sales_id\":\"A\"},{\"sales_id\":\"B\"}]"));
        QString error;
        // The first record of the new text reads well and the second fails, since bill_amount must
        // be a text here. The target must still hold A and B, with no C in it.
        QVERIFY(!nv::models::tryReadList(QByteArray("[{\"sales_id\":\"C\"},{\"bill_amount\":1}]"), target, &error));
        QCOMPARE(target.size(), 2);
        QCOMPARE(target[1].salesId, QStringLiteral("B"));
        QVERIFY(error.contains(QStringLiteral("[1].bill_amount")));

        // A read that succeeds replaces the old records and does not add to them: two become one.
        // The error argument can be left out.
        QVERIFY(nv::models::tryReadList(QByteArray("[{\"sales_id\":\"C\"}]"), target));
        QCOMPARE(target.size(), 1);
        QCOMPARE(target[0].salesId, QStringLiteral("C"));
    }

    // Read record by record: the records that read, in order, and where the first that did not
    // went wrong; a text that is no list still fails whole.
    void readableRecordsLeaveOutTheBadOnes()
    {
        nv::models::ReadableRecords left;
        // The second record has a number where a decimal text is due and the fourth has an array.
        // A and C remain, and two are counted as skipped.
        const auto read = nv::models::readReadableList<nv::SalesListModel>(
            QByteArrayView(R"([{"sales_id":"A"},{"bill_amount":1},{"sales_id":"C"},{"total_cost":[]}])"), left);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[1].salesId, QStringLiteral("C"));
        QCOMPARE(left.skipped, 2);
        QVERIFY(left.firstBad);
        // The index is the place in the text that was read, not in the shortened result.
        QCOMPARE(QString::fromStdString(left.firstBad->where()), QStringLiteral("[1].bill_amount"));
        nv::models::ReadableRecords none;
        // Leaving out bad records does not stretch to a text that is an object, or to one that
        // breaks off, as below.
        QVERIFY_THROWS_EXCEPTION(
            ReadError, nv::models::readReadableList<nv::SalesListModel>(QByteArrayView(R"({"a":1})"), none));
        QVERIFY_THROWS_EXCEPTION(
            ReadError, nv::models::readReadableList<nv::SalesListModel>(QByteArrayView("[{"), none));
    }

    void returnLineDefaultsAreZero()
    {
        // The line leaves out both rates checked below, so what they hold is the record's default.
        const auto lines = nv::models::readList<nv::ReturnSalesInvoiceModel>(QByteArrayView("[{\"rtnd_qty\":\"1\"}]"));
        QCOMPARE(lines[0].addlCessRate, 0.0);
        QCOMPARE(lines[0].loyaltyPoints, 0.0);
    }

    void pickedQuantityIsNeverRead()
    {
        // Offers the value under two spellings, as a text and as a number, and the field must
        // still be 0.0. As extra is absent too, it must be an empty object and not null.
        const auto products = nv::models::readList<nv::InventoryListModel>(
            QByteArrayView("[{\"pickedQty\":\"7\",\"picked_qty\":7.0,\"item\":\"x\"}]"));
        QCOMPARE(products[0].pickedQty, 0.0);
        QVERIFY(products[0].extra == nv::json::Json::object());
    }

    void absentTextsAreEmptyNotNull()
    {
        // Qt tells a null QString from an empty one. A null in the JSON and a missing key must
        // both give the empty one.
        const auto lines = nv::models::readList<nv::ReceiptPrintModel>(QByteArrayView("[{\"item\":null}]"));
        QVERIFY(lines[0].item.isEmpty() && !lines[0].item.isNull());
        QVERIFY(lines[0].salesId.isEmpty() && !lines[0].salesId.isNull());
    }

    void oneObjectReadsFromTheParsedTree()
    {
        // root is not used after the second parse below, because simdjson elements last only until
        // their parser parses again.
        const simdjson::dom::element root = nv::json::Reader::shared().parse(
            std::string_view("{\"bill_amount\":5.0,\"token_number\":3,\"item\":\"شاي\"}"));
        const nv::ReceiptPrintModel line = nv::ReceiptPrintModel::fromJson(root);
        QCOMPARE(line.billAmt, 5.0);
        QCOMPARE(line.tokenNumber, qint64(3));
        QCOMPARE(line.item, QStringLiteral("شاي"));
        const nv::CustomerLoyaltyRedeemedList r = nv::CustomerLoyaltyRedeemedList::fromJson(
            nv::json::Reader::shared().parse(std::string_view("{\"loyalty_points\":-0.5}")));
        // The number comes back as text here, since the redemption holds its points as a QString.
        QCOMPARE(r.loyaltyPoints, QStringLiteral("-0.5"));
    }

    void nonFiniteDecimalsHaveNoWrittenForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void nonFiniteDecimalsHaveNoWrittenForm()
    {
        QFETCH(double, value);
        nv::BasketListModel line;
        line.billAmt = value;
        // JSON has no form for NaN or infinity. Building the tree and writing it stand in one
        // expression, so the test holds whichever of the two steps throws.
        QVERIFY_THROWS_EXCEPTION(nv::json::EncodeError, nv::json::dump(nv::BasketListModel::encodeToJson({line})));
    }

    void encodeKeepsOrderAndChangesNothing()
    {
        // An empty list is written as [], not as null or an empty text.
        QCOMPARE(nv::json::dump(nv::OfflineSalesModel::encodeToJson({})), std::string("[]"));
        QList<nv::OfflineSalesModel> lines(3);
        lines[0].productId = QStringLiteral("a");
        lines[1].productId = QStringLiteral("b");
        lines[2].productId = QStringLiteral("c");
        const nv::json::Json list = nv::OfflineSalesModel::encodeToJson(lines);
        QCOMPARE(list.size(), std::size_t(3));
        QCOMPARE(list[0]["product_id"].get<std::string>(), std::string("a"));
        QCOMPARE(list[2]["product_id"].get<std::string>(), std::string("c"));
        // The tree is changed after it was made, and the record must keep its own value.
        nv::json::Json again = lines[1].toJson();
        again["product_id"] = "changed";
        QCOMPARE(lines[1].productId, QStringLiteral("b"));
    }
};

QTEST_APPLESS_MAIN(TestModelsReading)
#include "test_models_reading.moc"
