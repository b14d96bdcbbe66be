// The document checker on printed texts written out by hand: documents that add up pass, and
// each way a document can fail to add up is named.
#include "support/document_checker.h"

#include <QTest>

using nv::test::DocumentChecker;

namespace {

// An A4 invoice as pdftotext -layout gives it; %1 CGST, %2 SGST, %3 the words' second line.
QString a4(const QString& cgst, const QString& sgst, const QString& words = QStringLiteral("RUPEES ONLY"))
{
    // The figures are chosen to add up: 500.00 x 2 plus 124.29 gives the total PRICE of 1124.29,
    // the GST of 50.00 and 6.21 gives 56.21, and together they make 1180.50, rounded up by 0.50 to
    // 1181.00. The total PRICE is therefore price times quantity, not the sum of the price column.
    // The words wrap, and their second line also carries the NET figure, so a reader of this text
    // has to join the words around it.
    return QStringLiteral(
               "  SL#    ITEM                       HSN           PRICE      QTY       DISC       GST%            GST          AMT\n"
               "\n"
               "   1     Basmati rice 5 kg          1006          500.00     2.000      0.00         5.00       50.00       1050.00\n"
               "\n"
               "   2     Tea powder 250 g           0902          124.29     1.000      0.00         5.00         6.21       130.50\n"
               "\n"
               "              ITEMS              PRICE            QTY      DISC       GST       CGST          SGST         NET AMT\n"
               "\n"
               "  TOTAL       2                1124.29        3.000        0.00      56.21      %1         %2         1180.50\n"
               "\n"
               "                  NET AMT (IN WORDS)                                                           NET AMT\n"
               "\n"
               "  ONE THOUSAND ONE HUNDRED AND EIGHTY ONE\n"
               "                %3                                                                 1181.00\n"
               "                                                                                      ROUNDING OFF: +0.50\n"
               "\n"
               "DECLARATION: We declare that this invoice shows the actual price of the goods described\n")
        .arg(cgst, sgst, words);
}

// The amount goes in with a single arg() call, which fills the lowest-numbered marker. That is %1
// here, so the %20 of the encoded spaces, which arg() would also take for a marker, stays as it
// is. A second arg() call on the same string would overwrite those spaces.
const char* const kUpi = "upi://pay?pa=lakshmi@okbank&pn=Sri%20Lakshmi&am=%1&tn=Invoice%20No.%2000042&cu=INR";

// A receipt whose prices include the tax. The lines make 236.00 + 45.00 + 60.00 = 341.00, which is
// also the sub total 346.00 less the discount 5.00, and the taxable 300.18 plus GST 40.82. Cess
// 4.50 and additional cess 24.00 bring it to 369.50, and rounding by +0.50 gives the NET of
// 370.00. Only a GST of 40.82 split into 20.41 and 20.41 fits these fixed figures.
QString receipt(const QString& cgst, const QString& sgst, const QString& gst, const QString& payment)
{
    // The number before the first bar is the count of characters between the bars, 42 for the
    // heading row. The payment line is %4 although it stands above %3, so the order of the
    // arguments is not the order on the paper.
    return QStringLiteral("[align right] [bold on] [font A]\n"
                          " 42|     MRP     DISC      QTY   GST    AMOUNT|\n"
                          " 18|1.Aerated Drink 2L|\n"
                          " 42|  118.00     0.00    2.000   18%    236.00|\n"
                          " 10|2.Notebook|\n"
                          " 42|   50.00     5.00    1.000   12%     45.00|\n"
                          " 14|3.Rice (loose)|\n"
                          " 42|   40.00     0.00    1.500    0%     60.00|\n"
                          " 48|------------------------------------------------|\n"
                          " 48|SUB TOTAL:                                346.00|\n"
                          " 48|DISCOUNT:                                   5.00|\n"
                          " 48|TAXABLE                                   300.18|\n"
                          " 48|CGST:                                      %1|\n"
                          " 48|UTGST:                                     %2|\n"
                          " 48|1.50% CESS AMOUNT:                          4.50|\n"
                          " 48|ADDITIONAL CESS:                           24.00|\n"
                          " 48|ROUNDING OFF:                              +0.50|\n"
                          " 24|NET               370.00|\n"
                          " 25|%4|\n"
                          " 29|ITEM(S):3 QTY:4.500 GST:%3|\n")
        .arg(cgst, sgst, gst, payment);
}

}  // namespace

// Each test slot with a _data twin runs once for every row the twin adds; the others run once. The
// texts are built in memory, so no slot depends on another or on any file.
class TestDocumentChecker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a4AddsUp()
    {
        // The tax of 56.21 is an odd number of paise, so its halves must differ by one: 28.11 +
        // 28.10.
        const auto check = DocumentChecker::invoiceA4(
            a4(QStringLiteral("28.11"), QStringLiteral("28.10")),
            {QString::fromLatin1(kUpi).arg(QStringLiteral("1181.00"))});
        QVERIFY2(check.ok(), qPrintable(check.report()));
        // Figures are held in paise, so 1181.00 reads as 118100. Checking two of them shows that
        // the words and the code were really read, which ok() alone would not prove.
        QCOMPARE(check.figure(QStringLiteral("words")), std::optional<qint64>(118100));
        QCOMPARE(check.figure(QStringLiteral("UPI am=")), std::optional<qint64>(118100));
    }

    // The faults an examiner found, each named.
    void a4Faults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("problem");
        const QString good = QString::fromLatin1(kUpi).arg(QStringLiteral("1181.00"));
        // Half of 56.21 is 28.105. Rounding both halves up gives 56.22, one paisa more than the
        // GST.
        QTest::newRow("halves rounded each")
            << a4("28.11", "28.11") << QStringList{good} << "CGST + SGST against the GST";
        // The code must ask for the rounded NET of 1181.00, not the 1180.50 before rounding.
        QTest::newRow("UPI asks the unrounded bill")
            << a4("28.11", "28.10") << QStringList{QString::fromLatin1(kUpi).arg(QStringLiteral("1180.50"))}
            << "the payment code's amount against the NET";
        // The amount is right here, so the empty pa= is the one thing wrong.
        QTest::newRow("UPI pays nobody") << a4("28.11", "28.10")
                                         << QStringList{QStringLiteral("upi://pay?pa=&pn=Shop&am=1181.00&tn=X&cu=INR")}
                                         << "a payment code that pays nobody";
        // The words now read 1181.01 while the NET stays 1181.00, so a single paisa is enough to
        // be reported.
        QTest::newRow("words of another amount")
            << a4("28.11", "28.10", "RUPEES AND ONE PAISA ONLY") << QStringList{good} << "the words";
        // Group names take no plural, so these words are refused as unreadable instead of being
        // compared as an amount.
        QTest::newRow("a plural group") << a4("28.11", "28.10").replace("ONE THOUSAND", "ONE THOUSANDS")
                                        << QStringList{good} << "the words do not read";
        // 1124.29 stands only in the total row, so the item rows stay correct and the sum over
        // them shows the fault.
        QTest::newRow("a total summed wrongly")
            << a4("28.11", "28.10").replace("1124.29", "1224.29") << QStringList{good} << "the total PRICE";
        // The first row should be 500.00 x 2 + 50.00 = 1050.00. The changed amount also no longer
        // fits the total of 1180.50, so more than one problem can follow from it.
        QTest::newRow("a row that is no sum")
            << a4("28.11", "28.10").replace("1050.00", "1060.00") << QStringList{good} << "a row's AMT";
    }
    void a4Faults()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QFETCH(QString, problem);
        const auto check = DocumentChecker::invoiceA4(text, codes);
        QVERIFY(!check.ok());
        // Looks for the named problem among whatever is reported, since one wrong figure can upset
        // several sums.
        QVERIFY2(check.report().contains(problem), qPrintable(check.report()));
    }

    void receipts()
    {
        const auto good = DocumentChecker::receipt(receipt("20.41", "20.41", "40.82", "PAID: 400.00 CHANGE 30.00"));
        QVERIFY2(good.ok(), qPrintable(good.report()));
        // 38.15 twice is 76.30 against a GST of 76.29. These taxes do not fit the receipt's
        // taxable amount either, so the test asks only that this problem is among those reported.
        const auto halves = DocumentChecker::receipt(receipt("38.15", "38.15", "76.29", "PAID: 400.00 CHANGE 30.00"));
        QVERIFY(halves.report().contains(QLatin1String("CGST + SGST against the GST")));
        // 400.00 less the NET of 370.00 leaves 30.00; a change of 30.50 would come from the
        // unrounded 369.50.
        const auto change = DocumentChecker::receipt(receipt("20.41", "20.41", "40.82", "PAID: 400.00 CHANGE 30.50"));
        QVERIFY(change.report().contains(QLatin1String("PAID less the NET")));
        // The payment is exact here, so the paid and change figures agree and the code's 369.50 is
        // what differs from the NET.
        const QString withCode = receipt("20.41", "20.41", "40.82", "PAID: 370.00 CHANGE 0.00")
            + QStringLiteral("[qr print module 4] upi://pay?pa=a@b&pn=S&am=369.50&tn=X&cu=INR\n");
        QVERIFY(DocumentChecker::receipt(withCode).report().contains(QLatin1String("payment code's amount")));
    }

    void invoice80mm()
    {
        // Here the tax comes on top of the prices. 450.00 x 2 + 51.00 = 951.00, less the discount
        // of 45.00 x 2 = 90.00, leaves 861.00. GST is 40.50 + 14.28 = 54.78, and with cess 12.92
        // and additional cess 6.12 the bill is 934.82, rounded by 0.18 to 935.00. The discount
        // column is per unit, while the DISCOUNT total is for the whole quantity.
        const QString text = QStringLiteral("  PRICE       DISC      QTY        AMT\n"
                                            "001. Basmati Rice 5 kg - GST@5%\n"
                                            "   450.00    45.00    2.000        810.00\n"
                                            "002. Aerated Drink 2L - GST@28%\n"
                                            "    51.00     0.00    1.000         51.00\n"
                                            "PRICE TOTAL                       951.00\n"
                                            "DISCOUNT                           90.00\n"
                                            "SUB TOTAL                         861.00\n"
                                            "GST                                54.78\n"
                                            "SGST                               27.39\n"
                                            "CGST                               27.39\n"
                                            "CESS                               12.92\n"
                                            "ADDITIONAL CESS                     6.12\n"
                                            "ROUNDING OFF                        0.18\n"
                                            "NET AMT                    935.00\n"
                                            "    PAID: 935.00 CHANGE 0.00\n");
        const auto check =
            DocumentChecker::invoice80mm(text, {QStringLiteral("upi://pay?pa=a@b&pn=S&am=935.00&tn=X&cu=INR")});
        QVERIFY2(check.ok(), qPrintable(check.report()));
        // Three headings over four value cells.
        QString three = text;
        three.replace(
            QStringLiteral("  PRICE       DISC      QTY        AMT"), QStringLiteral("  PRICE       QTY        AMT"));
        // An empty list of codes is accepted, so the heading count can be tested without a payment
        // code.
        QVERIFY(DocumentChecker::invoice80mm(three, {}).report().contains(QLatin1String("3 headings")));
        // The same read right to left: values before their labels.
        const QString rtl = QStringLiteral("    AMT       QTY       DISC     PRICE\n"
                                           "      100.00         1.000       0.00      100.00\n"
                                           "          100.00                   SUB TOTAL\n"
                                           "            15.00                            VAT\n"
                                           "                115.00              NET AMT\n");
        // The columns are mirrored too, so the amount comes first. 100.00 plus VAT 15.00 makes
        // 115.00, and the document passes without cess, rounding or payment lines.
        QVERIFY2(
            DocumentChecker::invoice80mm(rtl, {}).ok(), qPrintable(DocumentChecker::invoice80mm(rtl, {}).report()));
    }

    void words_data()
    {
        QTest::addColumn<QString>("words");
        // The unit is paise in 64 bits, because the crore rows go far beyond 32.
        QTest::addColumn<qint64>("paise");  // -1: not an amount in words
        QTest::newRow("one rupee") << "ONE RUPEE ONLY" << qint64(100);
        QTest::newRow("one paisa") << "ZERO RUPEES AND ONE PAISA ONLY" << qint64(1);
        // One takes the singular and other numbers the plural, so both this and "ONE PAISE" are
        // refused.
        QTest::newRow("one rupees") << "ONE RUPEES ONLY" << qint64(-1);
        QTest::newRow("one paise") << "ZERO RUPEES AND ONE PAISE ONLY" << qint64(-1);
        // A lakh is 100,000, so this is 150,000 rupees, or 15,000,000 paise.
        QTest::newRow("lakh") << "ONE LAKH FIFTY THOUSAND RUPEES ONLY" << qint64(15000000);
        QTest::newRow("plural") << "TWELVE THOUSANDS RUPEES ONLY" << qint64(-1);
        QTest::newRow("hundred crore") << "ONE HUNDRED CRORE RUPEES ONLY" << qint64(100000000000);
        // The count of crores can itself run into thousands: 1234 crore, 56 lakh, 78 thousand and
        // 901 make 12,345,678,901 rupees, and 25 paise follow.
        QTest::newRow("crores and the rest")
            << "ONE THOUSAND TWO HUNDRED AND THIRTY FOUR CRORE FIFTY SIX LAKH SEVENTY EIGHT THOUSAND NINE HUNDRED AND ONE "
               "RUPEES AND TWENTY FIVE PAISE ONLY"
            << qint64(1234567890125);
        QTest::newRow("minus") << "MINUS FIVE RUPEES ONLY" << qint64(-500);
        // With the paise written as a fraction, the word RUPEES may be left out; "ZERO ONLY" below
        // has neither and is refused.
        QTest::newRow("hundredths") << "ONE THOUSAND ONE HUNDRED AND EIGHTY ONE AND 50/100 ONLY" << qint64(118150);
        QTest::newRow("too large") << "NUMBER IS TOO LARGE ONLY" << qint64(-1);
        QTest::newRow("zero only") << "ZERO ONLY" << qint64(-1);
    }
    void words()
    {
        QFETCH(QString, words);
        QFETCH(qint64, paise);
        // An unreadable text gives no value and becomes -1 here, so no row can expect an amount of
        // minus one paisa.
        QCOMPARE(DocumentChecker::wordsToPaise(words).value_or(-1), paise);
    }
};

// The checks work on strings alone, so no application object or event loop is created.
QTEST_APPLESS_MAIN(TestDocumentChecker)
#include "test_document_checker.moc"
