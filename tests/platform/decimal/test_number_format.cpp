/*
 * Checks that doubles become fixed-decimal text by decimal rounding, and that a GST total splits
 * into two halves that add back up to it. The rounding and tax tests are table-driven: Qt Test
 * runs each once per row of the data slot sharing its name plus "_data". The tax test formats its
 * results through the same money formatter the first table checks, so a formatting failure there
 * can also show up as a tax failure. No state passes between slots.
 */
#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"

#include <QTest>

using nv::NumberFormat;
using nv::TaxHalves;

class TestNumberFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Column names and types here must match the QFETCH calls in fixed(), which look them up at
    // run time.
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        // Halves round away from zero on the decimal value, not on the binary one.
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67.
        QTest::newRow("2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
        // 0.125 is exact in binary, a true tie; rounding halves to even would give 0.12.
        QTest::newRow("0.125 at 2") << 0.125 << 2 << "0.13";
        QTest::newRow("2.5 at 0") << 2.5 << 0 << "3";
        QTest::newRow("-2.5 at 0") << -2.5 << 0 << "-3";
        // Rounding happens once: going through three places first would make 1.005 and then 1.01.
        QTest::newRow("below half") << 1.0049 << 2 << "1.00";
        QTest::newRow("carry") << 9.999 << 2 << "10.00";
        QTest::newRow("carry negative") << -99.995 << 2 << "-100.00";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << "0.30";
        QTest::newRow("quantity") << 2.5 << 3 << "2.500";
        QTest::newRow("quantity round") << 0.0005 << 3 << "0.001";
        // A negative value that rounds to nothing loses its sign, so "-0.00" never appears in this
        // row or the next.
        QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("exponent small") << 1e-7 << 2 << "0.00";
        // 1e21 at two places is beyond a 64-bit integer, and the text must still be plain digits
        // without an exponent.
        QTest::newRow("exponent large") << 1e21 << 2 << "1000000000000000000000.00";
        QTest::newRow("whole") << 5.0 << 2 << "5.00";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::fixed(value, places), text);
    }

    void namedForms()
    {
        QCOMPARE(NumberFormat::money(12.345), QStringLiteral("12.35"));
        QCOMPARE(NumberFormat::quantity(2.5), QStringLiteral("2.500"));
        QCOMPARE(NumberFormat::percent(18.0), QStringLiteral("18.00"));
        // QCOMPARE on doubles is approximate, so these two lines check the rounded value, not its
        // exact bits.
        QCOMPARE(NumberFormat::round(1.005, 2), 1.01);
        QCOMPARE(NumberFormat::round(-0.125, 2), -0.13);
    }

    // The halves of a GST, worked by hand: the GST printed is the total to 2 decimals, CGST
    // its half with a half paisa up, SGST the rest, so they always add up to the GST printed.
    void taxHalves_data()
    {
        QTest::addColumn<double>("gstTotal");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("cgst");
        QTest::addColumn<QString>("sgst");
        QTest::newRow("56.21") << 56.21 << "56.21"
                               << "28.11"
                               << "28.10";
        QTest::newRow("7.05") << 7.05 << "7.05"
                              << "3.53"
                              << "3.52";
        QTest::newRow("76.29") << 76.29 << "76.29"
                               << "38.15"
                               << "38.14";
        QTest::newRow("3450.59") << 3450.59 << "3450.59"
                                 << "1725.30"
                                 << "1725.29";
        QTest::newRow("56.22 even") << 56.22 << "56.22"
                                    << "28.11"
                                    << "28.11";
        // Rounded as a whole first: 56.205 prints 56.21, not two halves of 28.1025.
        QTest::newRow("unrounded sum") << 56.205 << "56.21"
                                       << "28.11"
                                       << "28.10";
        // The sum is 56.2145, which becomes 5621 paise, then 2811 and 2810. Rounding each half of
        // the raw sum would give 28.11 twice, 56.22 in all.
        QTest::newRow("a sum of lines") << 50.0 + 6.2145 << "56.21"
                                        << "28.11"
                                        << "28.10";
        QTest::newRow("one paisa") << 0.01 << "0.01"
                                   << "0.01"
                                   << "0.00";
        QTest::newRow("decimal half") << 1.005 << "1.01"
                                      << "0.51"
                                      << "0.50";
        QTest::newRow("zero") << 0.0 << "0.00"
                              << "0.00"
                              << "0.00";
        // The half goes away from zero: -352.5 paise becomes -353 and the rest is -352.
        QTest::newRow("a return") << -7.05 << "-7.05"
                                  << "-3.53"
                                  << "-3.52";
        QTest::newRow("not a number") << std::nan("") << "0.00"
                                      << "0.00"
                                      << "0.00";
    }
    void taxHalves()
    {
        QFETCH(double, gstTotal);
        QFETCH(QString, gst);
        QFETCH(QString, cgst);
        QFETCH(QString, sgst);
        const TaxHalves t = TaxHalves::of(gstTotal);
        QCOMPARE(NumberFormat::money(t.gst()), gst);
        QCOMPARE(NumberFormat::money(t.central()), cgst);
        QCOMPARE(NumberFormat::money(t.state()), sgst);
        // Compared in paise, so the sum is checked apart from any rounding in the text.
        QCOMPARE(t.centralPaise + t.statePaise, t.gstPaise);
    }

    void notFiniteShowsZero()
    {
        QCOMPARE(NumberFormat::money(std::nan("")), QStringLiteral("0.00"));
        // With zero places the fallback has no decimal point either.
        QCOMPARE(NumberFormat::fixed(INFINITY, 0), QStringLiteral("0"));
    }
};

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "test_number_format.moc"
