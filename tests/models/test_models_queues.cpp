// The offline queues and "last_print": the first batch is written in the basket-line form and read
// back by the queue's own record; from then on the queue's record rewrites the whole list.

#include "models/basket_list_model.h"
#include "models/offline_sales_model.h"
#include "models/receipt_print_model.h"
#include "models/saved_estimate_model.h"

#include <QSet>
#include <QTest>

#include <functional>

using nv::json::Json;

namespace {

// Two lines of one sale, the input of the tests below. The values strain the text and number
// forms: quotes beside Arabic letters, 0.1 + 0.2, which is 0.30000000000000004 as a double, 1e-7,
// and negative amounts. Members not named keep their defaults, and designated initializers must
// follow the order in which the members are declared.
QList<nv::BasketListModel> basket()
{
    nv::BasketListModel milk{
        .auth = QStringLiteral("tok-7f3a"),
        .salesId = QStringLiteral("0190A1B2C3D4E5F6A1B2C3D4E5F60001"),
        .userId = QStringLiteral("9876543211"),
        .userDisplayName = QStringLiteral("سارة"),
        .clientId = QStringLiteral("9876543210"),
        .businessId = QStringLiteral("b1"),
        .invoiceNo = QStringLiteral("0000-0000000"),
        .paymentMethod = QStringLiteral("CASH"),
        .customerId = QStringLiteral("1001"),
        .productId = QStringLiteral("p-001"),
        .productImage = QStringLiteral("4294198070"),
        .barcode = QStringLiteral("8901234567890"),
        .item = QStringLiteral("حليب \"طازج\""),
        .hsnCode = QStringLiteral("0401"),
        .rackCode = QStringLiteral("R-12"),
        .salesDate = QStringLiteral("2024/03/05 10:15:42 AM"),
        .taxSystem = QStringLiteral("GST"),
        .taxPreference = QStringLiteral("taxable"),
        .taxInclusive = QStringLiteral("true"),
        .tokenNumber = 7,
        .itemQty = 2.0,
        .onHandQty = 48.0,
        .unitCost = 10.25,
        .unitPrice = 12.5,
        .priceDiscount = 0.1 + 0.2,
        .vatRate = 1e-7,
        .gstRate = 5.0,
        .cgstRate = 2.5,
        .sgstRate = 2.5,
        .paidAmount = 5.0,
        .billAmt = 30.3,
        .balanceAmount = -25.3,
        .addlCessRate = 1.5,
        .loyaltyPoints = 0.25,
        .roundingOff = -0.2,
    };
    // Copied from the first line, so both share the sale's fields. The product, quantity and price
    // differ, which lets a mixed-up index show.
    nv::BasketListModel bread = milk;
    bread.productId = QStringLiteral("p-002");
    bread.item = QStringLiteral("Bread");
    bread.itemQty = 1.0;
    bread.unitPrice = 5.0;
    return {milk, bread};
}

// What a test needs to know of one queue, so the same test body serves different record classes.
struct Queue {
    std::function<Json(const QByteArray&)> readAndWrite;  // the stored text read by the record, written back
    // The list is exact: firstBatchReadsBack fails both when a key outside it is lost and when a
    // key in it comes back.
    QSet<QString> dropped;                                // basket keys the record does not carry
};

// A name that matches neither test falls through to the estimate queue, so a new row in the tables
// below needs its own branch here.
Queue queue(const QString& name)
{
    if (name == u"ReceiptPrintModel")
        return {[](const QByteArray& t) { return nv::models::encodeList(nv::models::readList<nv::ReceiptPrintModel>(t)); },
                {"user_id", "user_display_name", "rack_code", "on_hand_qty"}};
    if (name == u"OfflineSalesModel")
        return {[](const QByteArray& t) { return nv::OfflineSalesModel::encodeToJson(nv::models::readList<nv::OfflineSalesModel>(t)); },
                {"rack_code", "on_hand_qty"}};
    return {[](const QByteArray& t) { return nv::SavedEstimateModel::encodeToJson(nv::models::readList<nv::SavedEstimateModel>(t)); },
            {"rack_code", "on_hand_qty", "user_display_name", "payment_method", "loyalty_points", "rounding_off"}};
}

QByteArray text(const Json& list)
{
    return QByteArray::fromStdString(nv::json::dump(list));
}

}  // namespace

class TestModelsQueues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstBatchReadsBack_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("last_print") << "ReceiptPrintModel";
        QTest::newRow("last_offline_sales") << "OfflineSalesModel";
        QTest::newRow("last_estimate") << "SavedEstimateModel";
    }
    void firstBatchReadsBack()
    {
        QFETCH(QString, record);
        // The basket's own output is the reference that the queue's output is held against, key by
        // key.
        const Json written = nv::BasketListModel::encodeToJson(basket());
        const Queue q = queue(record);
        const Json read = q.readAndWrite(text(written));
        // Compared first because the loop indexes both lists with the same i.
        QCOMPARE(read.size(), written.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            QSet<QString> keys;
            for (const auto& [key, value] : read[i].items()) {
                // The estimate queue writes the invoice number under its own key.
                const std::string basketKey = key == "invoice_number" ? "invoice_no" : key;
                keys.insert(QString::fromStdString(basketKey));
                // Checked before the lookup below, so a key the basket did not write fails under
                // its own name.
                QVERIFY2(written[i].contains(basketKey), key.c_str());
                // Values are compared as written text, so 5 and 5.0 count as different.
                QCOMPARE(QString::fromStdString(nv::json::dump(value)),
                         QString::fromStdString(nv::json::dump(written[i][basketKey])));
            }
            // The loop above walks the keys that came back and cannot notice one that is gone.
            // Comparing the key sets finds those.
            QSet<QString> expected;
            for (const auto& [key, value] : written[i].items())
                expected.insert(QString::fromStdString(key));
            QCOMPARE(keys, expected - q.dropped);
        }
    }

    void rewriteReadsBackUnchanged_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("last_offline_sales") << "OfflineSalesModel";
        QTest::newRow("last_estimate") << "SavedEstimateModel";
    }
    void rewriteReadsBackUnchanged()
    {
        QFETCH(QString, record);
        const Queue q = queue(record);
        // The first pass turns the basket form into the record's own form. The estimate form
        // renames invoice_no to invoice_number, so its reader has to accept both keys.
        const QByteArray first = text(q.readAndWrite(text(nv::BasketListModel::encodeToJson(basket()))));
        const QByteArray second = text(q.readAndWrite(first));
        // Compared byte for byte, which covers key order and number forms as well as the values.
        // The further pass below shows that the text has settled.
        QCOMPARE(second, first);
        QCOMPARE(text(q.readAndWrite(second)), first);
    }

    void estimateQueueKeepsItsInvoiceNumber()
    {
        // Uses a number different from the one in basket(), so the value found later must have
        // come through the queue.
        QList<nv::BasketListModel> lines = basket();
        for (nv::BasketListModel& l : lines)
            l.invoiceNo = QStringLiteral("0000000");
        auto queued = nv::models::readList<nv::SavedEstimateModel>(text(nv::BasketListModel::encodeToJson(lines)));
        QCOMPARE(queued[0].invoiceNo, QStringLiteral("0000000"));

        const QByteArray body = text(nv::SavedEstimateModel::encodeToJson(queued));
        // Searching the raw text also pins the order of the neighbouring keys: sales_id,
        // invoice_number, token_number.
        QVERIFY(body.contains("\"sales_id\":\"0190A1B2C3D4E5F6A1B2C3D4E5F60001\",\"invoice_number\":\"0000000\",\"token_number\":7"));
        QVERIFY(!body.contains("invoice_no\""));
        queued = nv::models::readList<nv::SavedEstimateModel>(body);
        // The second line is checked this time, after the number was read back from the renamed
        // key.
        QCOMPARE(queued[1].invoiceNo, QStringLiteral("0000000"));
    }

    // The queue's text made straight from its records is the JSON writer's text of them,
    // whatever their texts and numbers hold.
    void listTextIsTheWritersText_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("last_offline_sales") << "OfflineSalesModel";
        QTest::newRow("last_estimate") << "SavedEstimateModel";
    }
    void listTextIsTheWritersText()
    {
        QFETCH(QString, record);
        const QByteArray stored = text(nv::BasketListModel::encodeToJson(basket()));
        // Takes the records by value because it appends to them and clears them. Being generic, it
        // is compiled for both record classes.
        const auto check = [&](auto records) {
            auto odd = records.front();
            // Covers a backslash, quotes, short escapes, a control character without one, Arabic,
            // and an emoji that takes two UTF-16 units.
            odd.item = QStringLiteral("a\\b \"c\"\n\t\u0001 تفاح 🍎");
            // Such a half has no UTF-8 form, so both writers must deal with it in the same way.
            odd.salesDate = QString(QChar(0xD800));  // half a surrogate pair
            odd.productImage.clear();
            // This is -(2^53 + 1), which a double cannot hold: a detour through one would give
            // -9007199254740992.
            odd.tokenNumber = -9007199254740993;
            odd.unitPrice = -0.0;
            odd.billAmt = 1.5e21;
            odd.balanceAmount = 123456789012.5;
            odd.itemQty = 1e-7;
            records.append(odd);
            using Record = typename decltype(records)::value_type;
            QCOMPARE(QByteArray::fromStdString(nv::models::encodeListText(records)), text(Record::encodeToJson(records)));
            // The empty list is checked too, where the direct writer has no record to start from.
            records.clear();
            QCOMPARE(QByteArray::fromStdString(nv::models::encodeListText(records)), text(Record::encodeToJson(records)));
        };
        if (record == u"OfflineSalesModel")
            check(nv::models::readList<nv::OfflineSalesModel>(stored));
        else
            check(nv::models::readList<nv::SavedEstimateModel>(stored));
    }

    void fiveIsWrittenAndReadAsFivePointZero()
    {
        const QByteArray stored = text(nv::BasketListModel::encodeToJson(basket()));
        // The comma proves that the number ends there. ReceiptPrintModel refuses the integer form
        // 5, so a basket that wrote it would leave a last_print that cannot be read.
        QVERIFY(stored.contains("\"paid_amount\":5.0,"));
        QCOMPARE(nv::models::readList<nv::ReceiptPrintModel>(stored)[0].paidAmount, 5.0);
        QCOMPARE(nv::models::readList<nv::OfflineSalesModel>(stored)[0].paidAmount, 5.0);
        QCOMPARE(nv::models::readList<nv::SavedEstimateModel>(stored)[0].paidAmount, 5.0);
    }
};

QTEST_APPLESS_MAIN(TestModelsQueues)
#include "test_models_queues.moc"
