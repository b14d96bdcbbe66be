// The one formatter, the exact decimal type every amount is worked in, the exact sums of
// prices that hold their tax, and the figures of a sale, against sums this test works itself
// in fractions.
#include "platform/decimal/exact_sum.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/sale_figures.h"
#include "platform/decimal/tax_halves.h"
#include "support/exact_sums.h"

#include <QTest>

#include <numeric>

using nv::Decimal;
using nv::ExactSum;
using nv::NumberFormat;
using nv::TaxHalves;
using nv::test::Fraction;
using nv::test::OwnSums;
using nv::test::ownSums;
using nv::test::RowLine;
using nv::test::rowLines;

namespace {

// The lines as a sale stores them: the discount as the per cent of the price it is, as the
// counter keeps it (the double it works out, not an exact figure).
std::vector<nv::SaleFigureLine> storedLines(const QList<RowLine>& lines)
{
    std::vector<nv::SaleFigureLine> out;
    for (const RowLine& l : lines) {
        nv::SaleFigureLine s;
        s.unitPrice = l.price.toDouble();
        s.itemQty = l.quantity.toDouble();
        s.priceDiscount = s.unitPrice > 0 ? l.discount.toDouble() / s.unitPrice * 100 : 0;
        s.gstRate = l.gst.toDouble();
        s.igstRate = l.igst.toDouble();
        s.vatRate = l.vat.toDouble();
        s.cessRate = l.cess.toDouble();
        s.addlCessRate = l.addl.toDouble();
        for (int n = 0; n < l.repeat; ++n)
            out.push_back(s);
    }
    return out;
}

QString paise(qint64 p)
{
    return NumberFormat::ofPaise(p);
}

}  // namespace

class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        // Halves round away from zero on the decimal value, not on the binary one.
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
        QTest::newRow("0.125 at 2") << 0.125 << 2 << "0.13";
        QTest::newRow("2.5 at 0") << 2.5 << 0 << "3";
        QTest::newRow("-2.5 at 0") << -2.5 << 0 << "-3";
        QTest::newRow("below half") << 1.0049 << 2 << "1.00";
        QTest::newRow("carry") << 9.999 << 2 << "10.00";
        QTest::newRow("carry negative") << -99.995 << 2 << "-100.00";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << "0.30";
        QTest::newRow("quantity") << 2.5 << 3 << "2.500";
        QTest::newRow("quantity round") << 0.0005 << 3 << "0.001";
        QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("exponent small") << 1e-7 << 2 << "0.00";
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
        QCOMPARE(t.centralPaise + t.statePaise, t.gstPaise);
    }

    // Decimal texts read exactly, and written back in their shortest form.
    void decimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("money");
        QTest::newRow("price") << "12.50" << true << "12.5"
                               << "12.50";
        QTest::newRow("negative") << "-0.005" << true << "-0.005"
                                  << "-0.01";
        QTest::newRow("half below") << "0.0049" << true << "0.0049"
                                    << "0.00";
        QTest::newRow("exponent") << "1e-7" << true << "0.0000001"
                                  << "0.00";
        QTest::newRow("exponent up") << "2.5E+3" << true << "2500"
                                     << "2500.00";
        QTest::newRow("plus") << "+2" << true << "2"
                              << "2.00";
        QTest::newRow("point first") << ".5" << true << "0.5"
                                     << "0.50";
        QTest::newRow("zero") << "-0.000" << true << "0"
                              << "0.00";
        QTest::newRow("19 places round") << "0.1234567890123456785" << true << "0.123456789012345679"
                                         << "0.12";
        QTest::newRow("largest figure") << "99999999999.99" << true << "99999999999.99"
                                        << "99999999999.99";
        QTest::newRow("beyond the range") << "1e21" << false << ""
                                          << "";
        QTest::newRow("blank") << " 1" << false << ""
                               << "";
        QTest::newRow("two points") << "1.2.3" << false << ""
                                    << "";
        QTest::newRow("word") << "abc" << false << ""
                              << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("bare exponent") << "1e" << false << ""
                                       << "";
    }
    void decimalText()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(QString, shortest);
        QFETCH(QString, money);
        const std::optional<Decimal> d = Decimal::parse(text.toStdString());
        QCOMPARE(d.has_value(), reads);
        if (!d)
            return;
        QCOMPARE(QString::fromStdString(d->toString()), shortest);
        QCOMPARE(NumberFormat::money(*d), money);
        QCOMPARE(Decimal::parse(d->toString()), d);
    }

    // Sums and products that binary floating point gets wrong come out exact; a double that
    // carries an amount is taken by the digits it was written with.
    void decimalArithmetic()
    {
        const auto d = [](const char* text) { return *Decimal::parse(text); };
        QCOMPARE(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), d("0.3"));
        QCOMPARE(Decimal::fromDouble(10.3), d("10.3"));
        QCOMPARE(Decimal::fromDouble(-1e-7), d("-0.0000001"));
        QCOMPARE(Decimal::fromDouble(std::nan("")), Decimal());
        Decimal sum;
        for (int i = 0; i < 45; ++i)
            sum += d("10.10") * d("5") / d("100");
        QCOMPARE(sum, d("22.725"));
        QCOMPARE(sum.paise(), qint64(2273));
        QCOMPARE(d("-2.5").rounded(0), d("-3"));
        QCOMPARE(d("1.005").paise(), qint64(101));
        QCOMPARE(d("-0.125").fixed(2), std::string("-0.13"));
        QCOMPARE(d("-0.001").fixed(2), std::string("0.00"));
        QCOMPARE(d("2.71").floored(1), d("2.7"));
        QCOMPARE(d("-2.71").floored(1), d("-2.8"));
        QCOMPARE(d("1299") * d("1.5"), d("1948.5"));
        QCOMPARE(d("99999999999.99") * d("1000"), d("99999999999990"));
        // Beyond 18 places a product rounds at the 18th, half away from zero.
        QCOMPARE(d("0.000000001") * d("0.0000000005"), d("0.000000000000000001"));
        QCOMPARE(d("1") / d("3"), d("0.333333333333333333"));
        QCOMPARE(d("-2") / d("3"), d("-0.666666666666666667"));
        QCOMPARE(d("10") / d("100"), d("0.1"));
        QCOMPARE(d("5") / d("0.0004"), d("12500"));
        QCOMPARE(d("10.3").toDouble(), 10.3);
        QVERIFY_THROWS_EXCEPTION(nv::DecimalOverflow, d("100000000000000000000") * d("10"));
        QVERIFY_THROWS_EXCEPTION(nv::DecimalOverflow, Decimal::fromDouble(1e300));
        QVERIFY_THROWS_EXCEPTION(nv::DecimalOverflow, d("170000000000000000000") + d("1000000000000000000"));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, d("1") / Decimal());
    }

    // The taxes that prices hold are kept as quotients and rounded on their exact value, also
    // where a sum of them lands on half a paisa that 18 places of each would miss.
    void exactSums()
    {
        const auto d = [](const char* text) { return *Decimal::parse(text); };
        const Decimal hundred = Decimal::of(100);
        const auto held = [&](const char* amount, const char* rate) {
            return ExactSum::quotient(d(amount) * d(rate), hundred + d(rate));
        };
        QCOMPARE(held("999", "18").paise(), qint64(15239));  // 152.3898...
        // 21.06 at 5 % holds 1.00285714..., 0.02 at 12 % 0.00214285...: together 1.005.
        const ExactSum half = held("21.06", "5") + held("0.02", "12");
        QCOMPARE(half.paise(), qint64(101));
        QCOMPARE((-half).paise(), qint64(-101));
        QVERIFY(!half.isDecimal());
        // A third three times is one, a decimal again.
        ExactSum third = ExactSum::quotient(d("1"), d("3"));
        const ExactSum one = third + third + third;
        QVERIFY(one.isDecimal());
        QCOMPARE(one.approx(), d("1"));
        QVERIFY(one == ExactSum(d("1")));
        // What comes in goes out to nothing.
        ExactSum running = held("10.10", "18");
        running -= held("10.10", "18");
        QVERIFY(running.isDecimal());
        QCOMPARE(running.sign(), 0);
        // 100 000 lines at three rates, against the test's own fractions.
        ExactSum many;
        Fraction own;
        const char* const rates[] = {"5", "12", "18"};
        for (int i = 0; i < 100000; ++i) {
            const char* rate = rates[i % 3];
            many += held("10.10", rate);
            if (i < 3)
                own = own
                    + Fraction::of(QStringLiteral("10.10")) * Fraction::of(QString::fromLatin1(rate))
                        / (Fraction::of(QStringLiteral("100")) + Fraction::of(QString::fromLatin1(rate)));
        }
        // 33 334 lines at 5 %, 33 333 at 12 % and at 18 %.
        const Fraction at5 = Fraction::of(QStringLiteral("10.10")) * Fraction::of(QStringLiteral("5"))
            / Fraction::of(QStringLiteral("105"));
        const Fraction expected = own * Fraction::of(QStringLiteral("33333")) + at5;
        QCOMPARE(many.paise(), expected.paise());
        // Whole tens as divisors: 100 is 1 x 10^2.
        QCOMPARE(ExactSum::quotient(d("1.5"), d("100")).approx(), d("0.015"));
        QCOMPARE(ExactSum::quotient(d("1"), d("112.5")).paise(), qint64(1));
    }

    // Shares of a total by the largest remainder, on exact amounts: they add up to it, each
    // within a paisa of its exact value, and a tie goes to the earlier share.
    void apportionShares()
    {
        const auto d = [](const char* text) { return *Decimal::parse(text); };
        QCOMPARE(nv::apportion(772, {d("6.2145"), d("0.5045"), d("1.0045")}), (std::vector<qint64>{622, 50, 100}));
        QCOMPARE(nv::apportion(101, {d("0.505"), d("0.505")}), (std::vector<qint64>{51, 50}));
        QCOMPARE(nv::apportion(-101, {d("-0.505"), d("-0.505")}), (std::vector<qint64>{-51, -50}));
        QCOMPARE(nv::apportion(100, {d("0.505"), d("0.505")}), (std::vector<qint64>{50, 50}));
        QCOMPARE(nv::apportion(3925, {d("21.249"), d("18.0054")}), (std::vector<qint64>{2125, 1800}));
        QVERIFY(nv::apportion(5, {}).empty());
    }

    // The figures of a sale against the sums worked here: the NET is the exact value rounded
    // once (or to whole units), the parts make it with no rounding row unless bills are rounded,
    // and each part is within a paisa of its own exact sum. The named figures are worked by hand.
    void saleFigures_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("roundOff");
        // "TAX CGST SGST IGST CESS ROUNDING NET DISCOUNT" (TAX the VAT or the GST)
        QTest::addColumn<QString>("figures");
        QTest::newRow("45 x 10.10 at 5 %") << "10.10 gst=5 n=45"
                                           << "GST" << false << false << "22.73 11.37 11.36 0.00 0.00 0.00 477.23 0.00";
        QTest::newRow("45 x 10.10 at 5 %, rounded")
            << "10.10 gst=5 n=45"
            << "GST" << false << true << "22.73 11.37 11.36 0.00 0.00 -0.23 477.00 0.00";
        QTest::newRow("41 x 10.30 at 5 %") << "10.30 gst=5 n=41"
                                           << "GST" << false << false << "21.12 10.56 10.56 0.00 0.00 0.00 443.42 0.00";
        QTest::newRow("41 x 10.30 at 5 %, rounded")
            << "10.30 gst=5 n=41"
            << "GST" << false << true << "21.12 10.56 10.56 0.00 0.00 -0.42 443.00 0.00";
        QTest::newRow("101 x 0.50 at 5 % VAT") << "0.50 vat=5 n=101"
                                               << "VAT" << false << false << "2.53 0.00 0.00 0.00 0.00 0.00 53.03 0.00";
        QTest::newRow("10.10 with 5 % cess") << "10.10 gst=5 cess=5"
                                             << "GST" << false << false << "0.51 0.26 0.25 0.00 0.50 0.00 11.11 0.00";
        QTest::newRow("10.10 with 5 % cess, rounded")
            << "10.10 gst=5 cess=5"
            << "GST" << false << true << "0.51 0.26 0.25 0.00 0.50 -0.11 11.00 0.00";
        QTest::newRow("intra- and inter-state")
            << "118.05 gst=18; 100.03 igst=18"
            << "GST" << false << false << "21.25 10.63 10.62 18.00 0.00 0.00 257.33 0.00";
        QTest::newRow("a cess on some lines")
            << "100 gst=18 cess=12; 100 gst=18; 61.35 gst=18 cess=1"
            << "GST" << false << false << "47.04 23.52 23.52 0.00 12.62 0.00 321.01 0.00";
        QTest::newRow("999 holding 18 % with 1 % cess")
            << "999 gst=18 cess=1"
            << "GST" << true << false << "152.39 76.20 76.19 0.00 8.47 0.00 1007.47 0.00";
        QTest::newRow("333.33 off 1299 x 1.5 at 18 %")
            << "1299 x1.5 gst=18 disc=333.33"
            << "GST" << false << false << "260.73 130.37 130.36 0.00 0.00 0.00 1709.24 499.99";
        QTest::newRow("99.01 off 25 units at 18 %")
            << "1299 x25 gst=18 disc=99.01"
            << "GST" << false << false << "5399.96 2699.98 2699.98 0.00 0.00 0.00 35399.71 2475.25";
        QTest::newRow("half paise held in prices, rounded")
            << "10.50 gst=5 n=7; 20.30 gst=12 n=3; 99.99 gst=18 addl=1"
            << "GST" << true << true << "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00";
        QTest::newRow("the largest figure")
            << "99999999999.99"
            << "" << false << false << "0.00 0.00 0.00 0.00 0.00 0.00 99999999999.99 0.00";
        QTest::newRow("no lines") << ""
                                  << "GST" << false << true << "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00";
    }
    void saleFigures()
    {
        QFETCH(QString, lines);
        QFETCH(QString, tax);
        QFETCH(bool, inclusive);
        QFETCH(bool, roundOff);
        QFETCH(QString, figures);
        const QList<RowLine> rows = rowLines(lines);
        nv::SaleFigureTerms terms;
        terms.tax = nv::saleTaxOf(tax);
        terms.inclusive = inclusive;
        terms.roundOff = roundOff;
        const nv::SaleFigures f = nv::SaleFigures::of(storedLines(rows), terms);
        QVERIFY(!f.outOfRange);
        const OwnSums own = ownSums(rows, tax == QLatin1String("VAT"), inclusive);

        const qint64 bill = own.value.paise();
        const qint64 net = roundOff ? (bill < 0 ? -1 : 1) * ((std::llabs(bill) + 50) / 100 * 100) : bill;
        QCOMPARE(f.net, net);
        QCOMPARE(f.value, bill);
        QCOMPARE(f.rounding, net - bill);
        QCOMPARE(f.gross, own.gross.paise());
        QCOMPARE(f.amount, own.amount.paise());
        QCOMPARE(f.discount, f.gross - f.amount);
        QCOMPARE(f.taxable + f.vat + f.gst + f.igst + f.cess + f.addlCess, f.value);
        QCOMPARE(f.halves.centralPaise + f.halves.statePaise, f.gst);
        const struct {
            const char* name;
            qint64 printed;
            Fraction exact;
        } parts[] = {
            {"taxable", f.taxable, own.taxable},
            {"VAT", f.vat, own.vat},
            {"GST", f.gst, own.gst},
            {"IGST", f.igst, own.igst},
            {"cess", f.cess, own.cess},
            {"additional cess", f.addlCess, own.addl}};
        for (const auto& part : parts) {
            const Fraction off = Fraction::make(part.printed, 100) - part.exact;
            QVERIFY2(
                off.n * 100 > -off.d && off.n * 100 < off.d,
                qPrintable(QStringLiteral("%1 %2 is a paisa or more off its exact sum")
                               .arg(QString::fromLatin1(part.name), paise(part.printed))));
        }
        if (figures != QLatin1String("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00") || rows.isEmpty()) {
            const QStringList printed{
                paise(f.vat + f.gst),
                paise(f.halves.centralPaise),
                paise(f.halves.statePaise),
                paise(f.igst),
                paise(f.cess),
                paise(f.rounding),
                paise(f.net),
                paise(f.discount)};
            QCOMPARE(printed.join(QLatin1Char(' ')), figures);
        }
        // Each line's share adds up to the totals.
        qint64 amounts = 0, taxes = 0, discounts = 0;
        for (const nv::SaleLineFigures& l : f.lines) {
            amounts += l.amount;
            taxes += l.tax;
            discounts += l.discount;
        }
        QCOMPARE(amounts, f.amount);
        QCOMPARE(taxes, f.tax());
        QCOMPARE(discounts, f.discount);
    }

    // A bill the sale stored is its NET: a record made by other arithmetic a paisa off its lines
    // has its parts split from that bill; one further off shows the difference in the rounding row.
    void storedBill()
    {
        nv::SaleFigureTerms terms;
        terms.tax = nv::SaleTax::Gst;
        const std::vector<nv::SaleFigureLine> lines = storedLines(rowLines(QStringLiteral("10.30 gst=5 n=41")));
        terms.bill = 443.41;
        nv::SaleFigures f = nv::SaleFigures::of(lines, terms);
        QCOMPARE(f.net, qint64(44341));
        QCOMPARE(f.rounding, qint64(0));
        QCOMPARE(f.gst, qint64(2111));
        terms.bill = 450;
        f = nv::SaleFigures::of(lines, terms);
        QCOMPARE(f.net, qint64(45000));
        QCOMPARE(f.gst, qint64(2112));
        QCOMPARE(f.rounding, qint64(658));
        terms.bill = 0;  // none kept
        QCOMPARE(nv::SaleFigures::of(lines, terms).net, qint64(44342));
    }

    // A figure beyond what the program counts gives no figures, said, rather than wrong ones.
    void outOfRange()
    {
        nv::SaleFigureLine l;
        l.unitPrice = 1e19;
        l.itemQty = 1000;
        const nv::SaleFigures f = nv::SaleFigures::of({l}, {});
        QVERIFY(f.outOfRange);
        QCOMPARE(f.net, qint64(0));
        QCOMPARE(f.lines.size(), std::size_t(1));
    }

    // A discount given in money, kept as the per cent of the price it is, gives that money back.
    void discountMoney_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::newRow("333.33 of 1299 x 1.5") << "1299"
                                              << "1.5"
                                              << "499.995";
        QTest::newRow("99.01 of 1299 x 25") << "1299"
                                            << "25"
                                            << "2475.25";
        QTest::newRow("a third") << "3"
                                 << "1"
                                 << "1";
        QTest::newRow("bill discount share") << "2999"
                                             << "1"
                                             << "355.13";
        QTest::newRow("weighed") << "412.37"
                                 << "1.235"
                                 << "12.345678";
        QTest::newRow("a crore line") << "12345678.90"
                                      << "7"
                                      << "1234567.89";
        QTest::newRow("all of it") << "449"
                                   << "2"
                                   << "898";
    }
    void discountMoney()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        const Decimal gross = *Decimal::parse(price.toStdString()) * *Decimal::parse(quantity.toStdString());
        const Decimal money = *Decimal::parse(discount.toStdString());
        const double percent = nv::percentOf(money, gross);
        // Through its JSON form (the shortest digits) and back.
        QCOMPARE(nv::discountOf(gross, Decimal::fromDouble(percent)), money);
    }

    void notFiniteShowsZero()
    {
        QCOMPARE(NumberFormat::money(std::nan("")), QStringLiteral("0.00"));
        QCOMPARE(NumberFormat::fixed(INFINITY, 0), QStringLiteral("0"));
    }
};

QTEST_APPLESS_MAIN(TestDecimal)
#include "test_decimal.moc"
