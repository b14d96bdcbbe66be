// The VAT invoice QR text: tag, length in bytes and UTF-8 value for each of the five fields,
// then Base64 with padding.
#include "pos/core/vat_invoice_qr.h"

#include <QTest>

using nv::encodeToB64;
using nv::vatInvoiceTlv;

class TestVatInvoiceQr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("hex");  // the joined fields, worked out by hand
        const QStringList blanks{"", "", "", ""};
        QTest::newRow("abc") << (QStringList{"abc"} + blanks) << QByteArray("01 03 61 62 63 02 00 03 00 04 00 05 00");
        QTest::newRow("all empty") << (QStringList{""} + blanks) << QByteArray("01 00 02 00 03 00 04 00 05 00");
        // Four Arabic letters: eight bytes, not four characters.
        QTest::newRow("Arabic seller") << (QStringList{QString::fromUtf8("متجر")} + blanks)
                                       << QByteArray("01 08 d9 85 d8 aa d8 ac d8 b1 02 00 03 00 04 00 05 00");
        QTest::newRow("each tag in order") << QStringList{"A", "BC", "D", "1.00", "0.15"}
                                           << QByteArray("01 01 41 02 02 42 43 03 01 44 04 04 31 2e 30 30 05 04 30 2e 31 35");
    }
    void fields()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, hex);
        const QByteArray tlv = vatInvoiceTlv(values[0], values[1], values[2], values[3], values[4]);
        QCOMPARE(tlv.toHex(' '), hex);
        QCOMPARE(encodeToB64(values[0], values[1], values[2], values[3], values[4]), QString::fromLatin1(tlv.toBase64()));
    }

    // Lengths up to 255 take the one length byte as they are, 128 and above included; a longer
    // value keeps the whole characters that fit.
    void longValues_data()
    {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<int>("length");
        QTest::newRow("127 bytes") << QString(127, u'x') << 127;
        QTest::newRow("128 bytes") << QString(128, u'x') << 128;
        QTest::newRow("200 bytes") << QString(200, u'x') << 200;
        QTest::newRow("255 bytes") << QString(255, u'x') << 255;
        QTest::newRow("256 bytes, cut to 255") << QString(256, u'x') << 255;
        QTest::newRow("128 Arabic letters, cut to 127 of them") << QString(128, QChar(0x0645)) << 254;
    }
    void longValues()
    {
        QFETCH(QString, seller);
        QFETCH(int, length);
        const QByteArray tlv = vatInvoiceTlv(seller, QStringLiteral("V"), {}, {}, {});
        QCOMPARE(quint8(tlv[0]), quint8(1));
        QCOMPARE(int(quint8(tlv[1])), length);
        QCOMPARE(tlv.mid(2, length), seller.toUtf8().left(length));
        // The next field follows right after the value.
        QCOMPARE(tlv.mid(2 + length, 3), QByteArray("\x02\x01V", 3));
        QVERIFY(!QString::fromUtf8(tlv.mid(2, length)).contains(QChar::ReplacementCharacter));
    }

    void wholeInvoice()
    {
        const QString b64 = encodeToB64(QStringLiteral("Shop"), QStringLiteral("300000000000003"),
                                        QStringLiteral("2024/05/01 10:00:00 AM"), QStringLiteral("115.00"), QStringLiteral("15.00"));
        QCOMPARE(b64, QStringLiteral("AQRTaG9wAg8zMDAwMDAwMDAwMDAwMDMDFjIwMjQvMDUvMDEgMTA6MDA6MDAgQU0EBjExNS4wMAUFMTUuMDA="));
    }
};

QTEST_MAIN(TestVatInvoiceQr)
#include "test_vat_invoice_qr.moc"
