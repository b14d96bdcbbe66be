/*
 * Checks the pure rules behind the sales, invoice-detail and return screens: which columns and
 * summary cells appear, how they are worded and what a return refunds. Most tests build small
 * models by hand, run them through the static rule classes and compare the formatted text, so
 * rounding and number format are checked with the arithmetic. The refund tests instead drive an
 * ItemReturnEntry in a fixed order: lines first, then earlier returns, then picks, then the
 * totals. Application data and the loaded language are shared by the whole process, so they are
 * reset before each run or restored by a guard.
 */
#include "returned_sales/core/returned_sale_rules.h"
#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "platform/decimal/number_format.h"
#include "support/exact_sums.h"

#include <QScopeGuard>
#include <QSet>
#include <QTest>

// Lets a ReturnableLine travel through a test-data column, which stores its values as QVariant.
// The macro specialises a Qt template, so it has to stand outside any namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(nv::ReturnableLine)

using namespace nv;

namespace {

using Columns = QList<SalesColumn>;

// Keeps the order of the cells, so an index found in the result is also the index of the cell it
// came from. Tests use that to look up a value by its heading.
QStringList headers(const QList<SummaryCell>& cells)
{
    QStringList out;
    for (const SummaryCell& c : cells)
        out << c.header;
    return out;
}

// Builds a line of a GST sale with no discount, no VAT rate and no bill amount set. Every line
// gets the same product id, so two of them in one entry count as the same product, which the tests
// on earlier returns depend on. Tests that need another tax or product change the field
// afterwards.
ReturnableLine line(double price, double qty, double gst = 0, double cess = 0, bool inclusive = false)
{
    ReturnableLine l;
    l.productId = QStringLiteral("p");
    l.unitPrice = price;
    l.itemQty = qty;
    l.gstRate = gst;
    l.cessRate = cess;
    l.taxInclusive = inclusive;
    l.saleTax = SaleTax::Gst;
    return l;
}

// An afternoon hour with a one-digit minute and second, so the expected text "02:05:09 PM" shows
// both the 12-hour clock and the zero padding.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 5, 9));

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs before its
// namesake and fills the rows that one fetches, so the column names and types in such a pair must
// agree.
class TestSalesRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Called before every test and again before every data row, so a setting such as the business
    // cess rate written in refunds() can't reach the next case.
    void init() { appData().reset(); }

    void columnsByRoleAndTax_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<Columns>("tail");  // after INVOICE#, BILLER, CUSTOMER, DATE, BILL, PRICE
        using C = SalesColumn;
        // Cost and Profit go to the Admin role only, Cost leading the tail and Profit closing it.
        // The tax columns between them depend on the tax system alone: additional cess appears
        // under both GST and VAT, while IGST and the plain cess appear under GST only.
        QTest::newRow("admin GST") << "Admin"
                                   << "GST" << Columns{C::Cost, C::Gst, C::Igst, C::Cess, C::AddlCess, C::Profit};
        QTest::newRow("user GST") << "User"
                                  << "GST" << Columns{C::Gst, C::Igst, C::Cess, C::AddlCess};
        QTest::newRow("admin VAT") << "Admin"
                                   << "VAT" << Columns{C::Cost, C::AddlCess, C::Vat, C::Profit};
        QTest::newRow("user VAT") << "User"
                                  << "VAT" << Columns{C::AddlCess, C::Vat};
        QTest::newRow("admin no tax") << "Admin"
                                      << "" << Columns{C::Cost, C::Profit};
        // With neither the role nor a tax adding anything, just the six fixed columns remain.
        QTest::newRow("user no tax") << "User"
                                     << "" << Columns{};
    }
    void columnsByRoleAndTax()
    {
        QFETCH(QString, role);
        QFETCH(QString, tax);
        QFETCH(Columns, tail);
        using C = SalesColumn;
        // Compares content and order together, so a column that moved fails just like one that is
        // missing.
        QCOMPARE(
            SalesListRules::columns(role, tax),
            Columns({C::Invoice, C::Biller, C::Customer, C::Date, C::Bill, C::Price}) + tail);
    }

    // Two columns of one table never share a heading, in English or in Arabic: the tax and
    // the cess, and their rates, read apart.
    void headingsApartInBothLanguages_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }
    void headingsApartInBothLanguages()
    {
        QFETCH(bool, arabic);
        // Replaces the language for the whole process, not for this test alone.
        L10n::load(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        // A failing check returns from the test at once, so the switch back to English sits in a
        // scope guard. Without it the later tests, which compare against English headings such as
        // "INVS", would run in Arabic.
        const auto english = qScopeGuard([] { L10n::load(QLocale(QLocale::English)); });
        // The set drops repeats, so it is as large as the list only when no heading occurs twice.
        auto apart = [](const QStringList& headings) {
            return QSet<QString>(headings.cbegin(), headings.cend()).size() == headings.size();
        };
        QStringList list;
        for (SalesColumn c : SalesListRules::columns(QStringLiteral("Admin"), QStringLiteral("GST")))
            list << SalesListRules::header(c);
        QVERIFY2(apart(list), qPrintable(list.join(QLatin1Char('|'))));

        QStringList returned;
        // Walks the enum by number, which needs the values from Item to Loyalty to run without
        // gaps. A column placed after Loyalty would not be covered until the upper bound is moved.
        for (int c = int(ReturnColumn::Item); c <= int(ReturnColumn::Loyalty); ++c)
            returned << ReturnedSaleRules::header(ReturnColumn(c), false);
        QVERIFY2(apart(returned), qPrintable(returned.join(QLatin1Char('|'))));

        // Carries both a GST and a cess rate, so the totals row is built from a line that has the
        // two taxes whose headings must differ.
        SalesInvoiceListModel line;
        line.unitPrice = 100;
        line.itemQty = 1;
        line.gstRate = 18;
        line.cessRate = 1;
        const QList<SalesInvoiceListModel> lines{line};
        const QStringList totals = headers(InvoiceDetailsRules::totalsRow(
            lines, InvoiceTotals::of(lines, QStringLiteral("GST")), QStringLiteral("Admin"), QStringLiteral("GST")));
        // A row that came out too short could pass the next check simply because it has little to
        // repeat.
        QVERIFY(totals.size() > 8);
        QVERIFY2(apart(totals), qPrintable(totals.join(QLatin1Char('|'))));
    }

    void cellsAndSummary()
    {
        // No customer name is set, which the list shows as CASH; the copy below differs only in
        // having a name, shown in capitals.
        SalesListModel cash;
        cash.totalPrice = 10.5;
        cash.totalAddlCess = 1.25;
        SalesListModel named = cash;
        named.customerName = QStringLiteral("Asha Rao");
        QCOMPARE(SalesListRules::cell(cash, SalesColumn::Customer), QStringLiteral("CASH"));
        QCOMPARE(SalesListRules::cell(named, SalesColumn::Customer), QStringLiteral("ASHA RAO"));
        QCOMPARE(SalesListRules::cell(cash, SalesColumn::Price), QStringLiteral("10.50"));
        QCOMPARE(SalesListRules::cell(cash, SalesColumn::AddlCess), QStringLiteral("1.25"));
        const SalesListTotals none = SalesListTotals::of({});
        // an empty period: INVS 0, totals 0.00; CESS follows the business's rate
        const QList<SummaryCell> empty =
            SalesListRules::summary(none, 0, QStringLiteral("User"), QStringLiteral("GST"), 0.0);
        QCOMPARE(headers(empty), (QStringList{"INVS", "PRICE", "GST", "IGST", "BILL"}));
        QCOMPARE(empty.first().value, QStringLiteral("0"));
        QCOMPARE(empty.last().value, QStringLiteral("0.00"));
        // A cess rate above zero is enough to bring in the CESS cell, even with no sales and no
        // tax system named.
        QVERIFY(headers(SalesListRules::summary(none, 0, QStringLiteral("Admin"), QString(), 1.0)).contains("CESS"));
    }

    // The cell depends on the sign of the sum, not on the single sales: -0.25 and -0.15 give -0.40
    // and 0.2 and -0.2 give 0.00, both hidden, while 0.5 and -0.25 give 0.25, which is shown.
    void roundedOff_data()
    {
        QTest::addColumn<QList<double>>("offs");
        QTest::addColumn<bool>("shown");
        QTest::newRow("-0.40") << QList<double>{-0.25, -0.15} << false;
        QTest::newRow("0.00") << QList<double>{0.2, -0.2} << false;
        QTest::newRow("0.25") << QList<double>{0.5, -0.25} << true;
    }
    void roundedOff()
    {
        QFETCH(QList<double>, offs);
        QFETCH(bool, shown);
        QList<SalesListModel> sales;
        for (double off : offs) {
            SalesListModel s;
            s.roundingOff = off;
            sales << s;
        }
        const QList<SummaryCell> cells = SalesListRules::summary(
            SalesListTotals::of(sales), int(sales.size()), QStringLiteral("User"), QString(), 0);
        QCOMPARE(headers(cells).contains(QStringLiteral("ROUNDED OFF")), shown);
        // The value is looked up only when the cell is expected, because a missing heading gives
        // index -1, which is out of range for at().
        if (shown)
            QCOMPARE(cells.at(headers(cells).indexOf("ROUNDED OFF")).value, QStringLiteral("0.25"));
    }

    void billerContainment()
    {
        QList<SalesListModel> sales(4);
        sales[0].billerName = QStringLiteral("Ravi Kumar");
        sales[1].billerName = QStringLiteral("RAVINDRA");
        sales[2].billerName = QStringLiteral("Priya");
        sales[3].billerName = QStringLiteral("ravi");
        UserListModel ravi;
        ravi.displayName = QStringLiteral("Ravi");
        // The match ignores case and accepts the name anywhere a longer one contains it: "Ravi"
        // keeps "Ravi Kumar", "RAVINDRA" and "ravi" and drops "Priya". The kept sales stay in
        // their order, hence RAVINDRA at index 1.
        const QList<SalesListModel> kept = SalesListRules::byBiller(sales, ravi);
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(1).billerName, QStringLiteral("RAVINDRA"));
        // No biller chosen means no filter, so all four sales stay.
        QCOMPARE(SalesListRules::byBiller(sales, std::nullopt).size(), 4);
        // The shortest text that submits a search has four characters.
        QVERIFY(!SalesListRules::searchSubmits(QStringLiteral("123")));
        QVERIFY(SalesListRules::searchSubmits(QStringLiteral("1234")));
    }

    void paper()
    {
        // A width without a matching paper gives an empty optional instead of falling back to one
        // of the two sizes, so the caller has to handle that case.
        QCOMPARE(SalesListRules::paper(QStringLiteral("58mm")), std::optional(escpos::Paper::Mm58));
        QCOMPARE(SalesListRules::paper(QStringLiteral("80mm")), std::optional(escpos::Paper::Mm80));
        QVERIFY(!SalesListRules::paper(QStringLiteral("110mm")));
    }

    // Refunds worked by hand: what the returned units were charged, by the sale's tax, to the
    // paisa half up.
    void refunds_data()
    {
        QTest::addColumn<ReturnableLine>("line");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("refund");
        // 100 less 10 % is 90, two units make 180, and 18 % on top gives 212.40. The discount
        // comes off before the tax is worked out.
        ReturnableLine discounted = line(100, 2, 18);
        discounted.priceDiscount = 10;
        QTest::newRow("exclusive, 10 % off, GST 18, q 2") << discounted << 2.0 << "212.40";
        QTest::newRow("inclusive 118 at GST 18") << line(118, 1, 18, 0, true) << 1.0 << "118.00";
        // The price of 118 holds the GST but not the cess: 118 / 1.18 is 100, 1 % of that is 1.00,
        // and it is added on top to give 119.00.
        QTest::newRow("inclusive with line cess 1") << line(118, 1, 18, 1, true) << 1.0 << "119.00";
        // exempt: the line stored cess 0, whatever the business's cess now
        QTest::newRow("inclusive exempt line") << line(118, 1, 18, 0, true) << 1.0 << "118.00";
        // All three rates apply to the same base and don't compound: 50 x 3 is 150, and 12 + 2 + 1
        // = 15 % of it is 22.50, so 172.50.
        ReturnableLine cessed = line(50, 3, 12, 2);
        cessed.addlCessRate = 1;
        QTest::newRow("exclusive 50, GST 12, cess 2, addl 1, q 3") << cessed << 3.0 << "172.50";
        QTest::newRow("2.5 at 40") << line(40, 2.5) << 2.5 << "100.00";
        // 41 x 10.30 at 5 %: 422.30 + 21.115.
        QTest::newRow("41 x 10.30 at 5 %, half a paisa") << line(10.30, 41, 5) << 41.0 << "443.42";
        // 10.10 with 5 % is exactly 10.605. Half a paisa goes up, so a sum that drifts just below
        // the half in binary floating point would show 10.60 and fail.
        QTest::newRow("10.10 at 5 %, half a paisa") << line(10.10, 1, 5) << 1.0 << "10.61";
        // 333.33 off 1299 x 1.5 as the line keeps it: 1615.17 and 18 % of it, 290.7306.
        ReturnableLine money = line(1299, 1.5, 18);
        // The line keeps its discount as a percentage, so the 333.33 is turned into its share of
        // 1299 x 1.5 = 1948.50, about 17.107 %. That share must keep enough digits to give 333.33
        // back, or the refund misses 1905.90.
        money.priceDiscount = percentOf(Decimal::parse("333.33").value(), Decimal::parse("1948.5").value());
        QTest::newRow("333.33 off 1.5 units at 18 %") << money << 1.5 << "1905.90";
        // A VAT sale charges its VAT only, whatever GST rate the line still carries.
        ReturnableLine vat = line(100, 1, 18);
        vat.vatRate = 5;
        vat.saleTax = SaleTax::Vat;
        QTest::newRow("VAT sale, a GST rate beside") << vat << 1.0 << "105.00";
        // A tax-exempt customer paid no tax; a business without tax charged none.
        ReturnableLine exempt = line(100, 2, 18, 1);
        exempt.saleTax = SaleTax::None;
        QTest::newRow("no tax charged, cess still") << exempt << 2.0 << "202.00";
    }
    void refunds()
    {
        QFETCH(ReturnableLine, line);
        QFETCH(double, qty);
        QFETCH(QString, refund);
        // Sets a business cess that differs from the 0 stored on several lines. A refund that read
        // this rate in place of the line's own would give 119.00 for the inclusive 118 line rather
        // than 118.00.
        appData().globalCessRate = 1.0;
        QCOMPARE(NumberFormat::money(ItemReturnEntry::refund(line, qty)), refund);
    }

    void picksAndQuantities()
    {
        ItemReturnEntry entry;
        ReturnableLine two = line(10, 2.5);
        ReturnableLine same = two;  // a second line of the same product
        // All three lines share one product id, and the last two are identical, so only the line's
        // index can tell the picks apart.
        entry.setLines({line(118, 1, 18, 0, true), two, same});
        QCOMPARE(entry.tapRow(0, kNow), ItemReturnEntry::Tap::Nothing);  // not in return mode
        entry.toggleReturnMode();
        QCOMPARE(entry.tapRow(0, kNow), ItemReturnEntry::Tap::Picked);  // quantity 1: whole at once
        QCOMPARE(entry.picks().first().qty, 1.0);
        QCOMPARE(entry.picks().first().returnDate, QStringLiteral("2026/03/15 02:05:09 PM"));
        QCOMPARE(entry.tapRow(0, kNow), ItemReturnEntry::Tap::Nothing);  // stays picked
        // With more than one unit on the line, a tap can't know how many come back, so it asks,
        // and the quantity arrives through updateRtnQty.
        QCOMPARE(entry.tapRow(1, kNow), ItemReturnEntry::Tap::AskQuantity);
        // The line holds 2.5 units: 3 is more than is left, half a unit is refused as a quantity,
        // and the full 2.5 is accepted although it isn't whole.
        QCOMPARE(entry.checkQuantity(1, 3), ItemReturnEntry::QtyCheck::Excess);
        QCOMPARE(entry.checkQuantity(1, 0.5), ItemReturnEntry::QtyCheck::Invalid);
        QCOMPARE(entry.checkQuantity(1, 2.5), ItemReturnEntry::QtyCheck::Ok);
        entry.updateRtnQty(1, 2.5, kNow);
        QVERIFY(entry.isPicked(1));
        QVERIFY(!entry.isPicked(2));  // a pick belongs to its line
        QCOMPARE(entry.returnLineCount(), 2.0);
        // 118.00 for the first line, whose price includes its tax, plus 2.5 x 10 = 25.00 for the
        // second.
        QCOMPARE(NumberFormat::money(entry.refundTotal()), QStringLiteral("143.00"));
        entry.returnMode = false;  // picks stay
        QVERIFY(entry.anyPicked());
        // Leaving return mode only changes the mode; dropping the picks takes this separate call.
        entry.clear();
        QVERIFY(!entry.anyPicked());
    }

    // What earlier returns took is shared out over the product's lines in order.
    void remainingAfterReturns()
    {
        ItemReturnEntry entry;
        entry.setLines({line(10, 2), line(10, 3)});  // one product on two lines: 5 sold
        // Three units of the product were returned before, for 30 in all. They are taken from the
        // lines in order: two use up the first line and the third comes off the second, leaving 0
        // and 2.
        entry.setReturned({{QStringLiteral("p"), 3.0, Decimal::of(10), Decimal::of(30)}});
        QCOMPARE(entry.remaining(0), 0.0);
        QCOMPARE(entry.remaining(1), 2.0);
        entry.toggleReturnMode();
        QCOMPARE(entry.tapRow(0, kNow), ItemReturnEntry::Tap::Nothing);  // given back whole
        // The limit is what remains, not what was sold: the line sold 3 units, but only 2 can
        // still come back.
        QCOMPARE(entry.checkQuantity(1, 3), ItemReturnEntry::QtyCheck::Excess);
        entry.toggleSelectAll(kNow);
        QCOMPARE(entry.picks().size(), 1);  // the returned line is skipped
        QCOMPARE(entry.picks().first().qty, 2.0);
        QCOMPARE(NumberFormat::money(entry.refundTotal()), QStringLiteral("20.00"));
        // When everything returnable is already picked, the same call removes the picks.
        entry.toggleSelectAll(kNow);
        QVERIFY(!entry.anyPicked());
    }

    // Select all names the refunds it posts: of a bill of 364.10 rounded down to 364, the 364
    // paid. An estimate's select all takes its bill off on each entry.
    void selectAllSumsTheRefunds()
    {
        ItemReturnEntry entry;
        // Charged in turn 100 x 2 x 1.18 = 236.00, 118.00 with the tax inside, and 10.10 untaxed:
        // 364.10 together.
        ReturnableLine a = line(100, 2, 18), b = line(118, 1, 18, 0, true), c = line(10.1, 1);
        // Bill amount and rounding belong to the whole sale but are repeated on each line. They
        // are written through pointers so that a, b and c themselves change, and before setLines,
        // which is handed copies of them.
        for (ReturnableLine* l : {&a, &b, &c}) {
            l->billAmt = 364.1;
            l->roundingOff = -0.1;
        }
        entry.setLines({a, b, c});
        entry.returnMode = true;
        entry.toggleSelectAll(kNow);
        QCOMPARE(entry.returnLineCount(), 3.0);
        QCOMPARE(entry.returnQty(), 4.0);
        QCOMPARE(NumberFormat::money(entry.refundTotal()), QStringLiteral("364.00"));
        QCOMPARE(NumberFormat::money(entry.picks().at(2).refund), QStringLiteral("10.00"));  // 10.10 less 0.10
        ItemReturnEntry estimate({ItemReturnEntry::SelectAllAmount::BillOnEachEntry});
        estimate.setLines({a, b, c});
        estimate.toggleSelectAll(kNow);
        // Each entry holds the full 364.10, yet the total names the bill once and not three times
        // over, which would be 1092.30.
        QCOMPARE(NumberFormat::money(estimate.refundTotal()), QStringLiteral("364.10"));
        QCOMPARE(NumberFormat::money(estimate.picks().at(1).refund), QStringLiteral("364.10"));
    }

    // The returns of a sale refund the rounded running total of what their units were charged,
    // after what the returns before them refunded: all of them together give back the bill to
    // the paisa (45 x 10.10 at 5 % is 477.225: 477.23, not 45 x 10.61), each within a paisa of
    // its own units' exact charge. A bill rounded down to whole units gives back its NET, the
    // last return what is left of it; one rounded up gives back the bill, not what rounding
    // added. Each return is a row's list of "line:qty" picks, or "all" for select all; the
    // figures are the test's own exact sums.
    void refundsRunTheTotal_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<QStringList>("returns");
        // In this notation the price comes first, "x" gives the quantity and "n" repeats the row
        // as separate lines. This one is 45 lines of one unit, so the picks run from "0:1" to
        // "44:1".
        const QString long45 = QStringLiteral("10.10 gst=5 n=45");
        QStringList each;
        for (int i = 0; i < 45; ++i)
            each << QStringLiteral("%1:1").arg(i);
        QTest::newRow("45 x 10.10 at 5 %, in one go") << long45 << false << QStringList{"all"};
        QTest::newRow("45 x 10.10 at 5 %, line by line") << long45 << false << each;
        // Splits every product over two returns, with quantities adding up to the 3, 4 and 2 units
        // sold, so the last return has to close the bill exactly.
        QTest::newRow("in parts") << QStringLiteral("10.10 x3 gst=5; 7.35 x4 gst=12; 99.99 x2 gst=18 cess=1") << false
                                  << QStringList{"0:1 1:2", "2:1", "0:2", "1:2 2:1"};
        QTest::newRow("rounded down to 477, in one go") << long45 << true << QStringList{"all"};
        QTest::newRow("rounded down to 477, line by line") << long45 << true << each;
        // The added 0.40 line makes the sum 477.625, billed as 477.63 and rounded up to 478. It
        // stands at index 45, after the repeated lines, and so gets its own pick at the end.
        QTest::newRow("477.63 rounded up to 478, line by line")
            << long45 + QStringLiteral("; 0.40") << true << (QStringList(each) << QStringLiteral("45:1"));
    }
    void refundsRunTheTotal()
    {
        QFETCH(QString, lines);
        QFETCH(bool, rounding);
        QFETCH(QStringList, returns);
        QList<test::RowLine> rows;  // one a line
        QList<ReturnableLine> sold;
        const QList<test::RowLine> given = test::rowLines(lines);
        // Spreads each repeated row into single lines, adding to rows and sold in step so that one
        // index fits both. Copies of a row share a product id, so units returned earlier are
        // spread over all of them.
        for (qsizetype r = 0; r < given.size(); ++r)
            for (int n = 0; n < given[r].repeat; ++n) {
                test::RowLine row = given[r];
                row.repeat = 1;
                rows << row;
                ReturnableLine l =
                    line(row.price.toDouble(), row.quantity.toDouble(), row.gst.toDouble(), row.cess.toDouble());
                l.productId = QStringLiteral("p%1").arg(r);
                sold << l;
            }
        const qint64 bill = test::ownSums(rows, false, false).value.paise();
        // Integer arithmetic in paise, rounding to whole units with the half going up: 47723
        // becomes 47700 and 47763 becomes 47800.
        const qint64 net = rounding ? (bill + 50) / 100 * 100 : bill;
        // The most the returns may give back: the rounded amount when rounding lowered the bill,
        // the bill itself when rounding raised it.
        const qint64 paid = std::min(bill, net);
        for (ReturnableLine& l : sold) {
            l.billAmt = double(bill) / 100;
            l.roundingOff = double(net - bill) / 100;
        }

        // Grows with every return and is handed to the next entry, which is how a later refund
        // learns what the running total has already paid out.
        QList<EarlierReturnLine> earlier;
        qint64 refunded = 0;
        for (qsizetype r = 0; r < returns.size(); ++r) {
            // A fresh entry for each return, so nothing but the earlier returns carries over from
            // one to the next. Lines and earlier returns are set before any pick, because the
            // refunds depend on both.
            ItemReturnEntry entry;
            entry.setLines(sold);
            entry.setReturned(earlier);
            entry.returnMode = true;
            if (returns[r] == QLatin1String("all"))
                entry.toggleSelectAll(kNow);
            for (const QString& pick : returns[r].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (pick != QLatin1String("all"))
                    entry.updateRtnQty(
                        pick.section(QLatin1Char(':'), 0, 0).toInt(),
                        pick.section(QLatin1Char(':'), 1).toDouble(),
                        kNow);
            // The exact, unrounded charge for the units of this return alone, summed apart from
            // the code under test.
            test::Fraction exact;
            for (const ReturnPick& p : entry.picks()) {
                test::RowLine units = rows[p.line];
                units.quantity = QString::number(p.qty);
                exact = exact + test::ownSums({units}, false, false).value;
                earlier << EarlierReturnLine{
                    sold[p.line].productId, p.qty, ItemReturnEntry::refundLine(sold[p.line]).stated(), p.refund};
            }
            const qint64 refund = entry.refundTotal().paise();
            refunded += refund;
            const QString why = QStringLiteral("return %1 refunds %2, %3 in all").arg(r + 1).arg(refund).arg(refunded);
            // Checked after every return and not just at the end, so an early refund that is too
            // high can't be hidden by a later one that is too low.
            QVERIFY2(refunded <= paid, qPrintable(why));
            const test::Fraction off = test::Fraction::make(refund, 100) - exact;
            // The last return of a bill rounded down also bears the rounding, so it may fall short
            // by more than a paisa. Line by line, 44 units come to 466.62, which leaves 10.38 of
            // the 477.00 for the last one.
            const bool lastShort = net < bill && r == returns.size() - 1;
            // Tests that the difference is under 0.01 by multiplying instead of dividing, so the
            // comparison stays exact.
            QVERIFY2(lastShort || (off.n < 0 ? -off.n : off.n) * 100 < off.d, qPrintable(why));
        }
        QCOMPARE(refunded, paid);
    }

    void returnLinesByTaxSystem()
    {
        SalesInvoiceListModel sold;
        sold.salesId = QStringLiteral("S1");
        sold.productId = QStringLiteral("p");
        sold.itemQty = 3;
        sold.gstRate = 18;
        sold.cessRate = 1;
        const QList<ReturnPick> picks{{0, 2.0, Decimal::of(236), QStringLiteral("2026/03/15 02:05:09 PM")}};
        // The sale itself names no tax system here, so the one passed in decides. The two calls
        // differ in it: without a tax the GST rate is posted as 0, while the cess rate of 1 stays.
        const auto taxed = InvoiceDetailsRules::returnLines(
            {sold}, picks, QStringLiteral("yes"), QStringLiteral("a"), QStringLiteral("GST"));
        const auto plain =
            InvoiceDetailsRules::returnLines({sold}, picks, QStringLiteral("no"), QStringLiteral("a"), QString());
        QCOMPARE(taxed.first().gstRate, 18.0);
        QCOMPARE(plain.first().gstRate, 0.0);
        QCOMPARE(plain.first().cessRate, 1.0);
        QCOMPARE(taxed.first().soldQty, 3.0);
        QCOMPARE(taxed.first().rtndQty, 2.0);
        QCOMPARE(taxed.first().refundOnAccount, QStringLiteral("yes"));
        // Pins the order of the keys in the posted body at three places: the first, the eighth and
        // the last.
        const json::Json body = SalesReturnListModel::encodeToJson(taxed);
        std::vector<std::string> keys;
        for (const auto& item : body[0].items())
            keys.push_back(item.key());
        QCOMPARE(keys.front(), std::string("auth"));
        QCOMPARE(keys.at(7), std::string("refund_amount"));
        QCOMPARE(keys.back(), std::string("tax_inclusive"));
    }

    // A return is charged the tax its sale was made under, as the listing names it (none: no
    // tax), whatever the business's tax system is now; where the listing names none, the
    // business's. 2 units of 100.00 with a GST rate of 18 and a VAT rate of 5 beside it; "-"
    // for a listing without "tax_system".
    void aReturnTakesTheTaxItsSaleWasMadeUnder_data()
    {
        QTest::addColumn<QString>("sold");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("rate");  // charged
        QTest::addColumn<double>("gstPosted");
        QTest::addColumn<double>("vatPosted");
        const auto row =
            [](const char* name, const char* sold, const char* now, const char* rate, double gst, double vat) {
                QTest::newRow(name) << sold << now << rate << gst << vat;
            };
        // The rate charged and the rates posted are separate things: a VAT sale is charged 5 %
        // only, yet both the 18 and the 5 go out with the return. Where no tax applies, both are
        // posted as 0.
        row("GST then, no tax now", "GST", "", "18", 18.0, 5.0);
        row("VAT then, GST now", "VAT", "GST", "5", 18.0, 5.0);
        row("no tax then, GST now", "", "GST", "0", 0.0, 0.0);
        row("none named, GST now", "-", "GST", "18", 18.0, 5.0);
        row("none named, none now", "-", "", "0", 0.0, 0.0);
    }
    void aReturnTakesTheTaxItsSaleWasMadeUnder()
    {
        QFETCH(QString, sold);
        QFETCH(QString, now);
        QFETCH(QString, rate);
        QFETCH(double, gstPosted);
        QFETCH(double, vatPosted);
        // Numbers and the inclusive flag are given as text, so the test also goes through the
        // conversion done when a listing is read.
        json::Json listed{
            {"sales_id", "S1"},
            {"product_id", "p"},
            {"item_qty", "2.00"},
            {"unit_price", "100.00"},
            {"gst_rate", "18.00"},
            {"vat_rate", "5.00"},
            {"tax_inclusive", "false"}};
        // Leaves the key out altogether for "-", because a listing without the key falls back to
        // the business's tax system, while one that names no tax does not.
        if (sold != QLatin1String("-"))
            listed["tax_system"] = sold.toStdString();
        const QList<SalesInvoiceListModel> lines = models::readList<SalesInvoiceListModel>(
            QByteArray::fromStdString(nv::json::dump(json::Json::array({listed}))));
        QCOMPARE(lines.size(), 1);
        ItemReturnEntry entry;
        entry.setLines(InvoiceDetailsRules::returnable(lines, now));
        entry.returnMode = true;
        entry.updateRtnQty(0, 2, kNow);
        // The expected refund as an exact fraction, 200 x (100 + rate) / 100: 236.00 at 18, 210.00
        // at 5 and 200.00 at 0.
        const test::Fraction charged = test::Fraction::of(QStringLiteral("200"))
            * (test::Fraction::of(QStringLiteral("100")) + test::Fraction::of(rate))
            / test::Fraction::of(QStringLiteral("100"));
        QCOMPARE(entry.refundTotal().paise(), charged.paise());
        const QList<SalesReturnListModel> back =
            InvoiceDetailsRules::returnLines(lines, entry.picks(), QStringLiteral("no"), QStringLiteral("a"), now);
        QCOMPARE(back.first().gstRate, gstPosted);
        QCOMPARE(back.first().vatRate, vatPosted);
    }

    void detailsTotalsRow()
    {
        // Only this first line holds the IGST rate, the balance and the rounding, and only the
        // later one an additional cess, so the checks show which figures come from which line.
        SalesInvoiceListModel first;
        first.unitPrice = 100;
        first.itemQty = 1;
        first.iGstRate = 18;
        first.balanceAmount = -12.5;
        first.totalRoundingOff = -0.4;
        SalesInvoiceListModel later;
        later.unitPrice = 100;
        later.itemQty = 1;
        later.addlCessRate = 2;
        const QList<SalesInvoiceListModel> lines{first, later};
        const QList<SummaryCell> row = InvoiceDetailsRules::totalsRow(
            lines, InvoiceTotals::of(lines, QStringLiteral("GST")), QStringLiteral("User"), QStringLiteral("GST"));
        const QStringList h = headers(row);
        QVERIFY(h.contains("IGST") && !h.contains("GST"));
        QVERIFY(h.contains("ADD'L CESS"));    // from later lines
        QVERIFY(!h.contains("ROUNDED OFF"));  // a negative sum
        // Still to be paid: "DUE", as the printed documents say it.
        QVERIFY(!h.contains("CHANGE"));
        // The negative balance of -12.5 turns the heading from CHANGE into DUE, and the amount is
        // shown without its sign.
        QCOMPARE(row.at(h.indexOf("DUE")).value, QStringLiteral("12.50"));
        const QList<LineColumn> columns =
            InvoiceDetailsRules::lineColumns(lines, QStringLiteral("User"), QStringLiteral("GST"));
        QVERIFY(!columns.contains(LineColumn::AddlCess));  // the first line has none
        // Only the rate heading follows the IGST of the first line; the amount column keeps GST.
        QCOMPARE(InvoiceDetailsRules::lineHeader(LineColumn::Rate, lines), QStringLiteral("IGST%"));
        QCOMPARE(InvoiceDetailsRules::lineHeader(LineColumn::Gst, lines), QStringLiteral("GST"));
        // An empty invoice still has its fixed cells but no tax cells, even under GST. Quantity
        // reads 0.000, while CHANGE and PROFIT are left blank.
        const QList<SummaryCell> none = InvoiceDetailsRules::totalsRow(
            QList<SalesInvoiceListModel>{}, {}, QStringLiteral("Admin"), QStringLiteral("GST"));
        QCOMPARE(
            headers(none), (QStringList{"ITEMS", "PRICE", "COST", "QTY", "DISC", "BILL", "PAID", "CHANGE", "PROFIT"}));
        QCOMPARE(none.at(3).value, QStringLiteral("0.000"));
        QCOMPARE(none.at(7).value, QString());
        QCOMPARE(none.at(8).value, QString());
    }

    void returnedSaleTotals_data()
    {
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("totals");
        // GST% GST PROFIT of the row; PRICE COST GST PROFIT QTY of the totals
        QTest::newRow("inclusive 118") << true << 118.0 << QStringList{"18.00", "18.00", "20.00"}
                                       << QStringList{"236.00", "160.00", "36.00", "40.00", "2.000"};
        QTest::newRow("exclusive 100") << false << 100.0 << QStringList{"18.00", "18.00", "20.00"}
                                       << QStringList{"200.00", "160.00", "36.00", "40.00", "2.000"};
    }
    void returnedSaleTotals()
    {
        QFETCH(bool, inclusive);
        QFETCH(double, price);
        QFETCH(QStringList, row);
        QFETCH(QStringList, totals);
        ReturnSalesInvoiceModel l;
        l.unitPrice = price;
        l.unitCost = 80;
        l.gstRate = 18;
        l.rtndQty = 2;
        // This model keeps the flag as text, unlike ReturnableLine, where it is a bool.
        l.taxInclusive = inclusive ? QStringLiteral("true") : QStringLiteral("false");
        const ReturnedSaleTotals t = ReturnedSaleTotals::of({l});
        QCOMPARE(
            (QStringList{
                ReturnedSaleRules::cell(l, ReturnColumn::GstRate, false),
                ReturnedSaleRules::cell(l, ReturnColumn::Gst, false),
                ReturnedSaleRules::cell(l, ReturnColumn::Profit, false)}),
            row);
        QCOMPARE(
            (QStringList{
                NumberFormat::money(t.totalPrice),
                NumberFormat::money(t.totalCost),
                NumberFormat::money(t.totalGst),
                NumberFormat::money(t.totalProfit),
                NumberFormat::quantity(t.totalQty)}),
            totals);
        const QList<ReturnColumn> admin =
            ReturnedSaleRules::columns({l}, t, QStringLiteral("Admin"), QStringLiteral("GST"));
        QCOMPARE(
            admin,
            (QList<ReturnColumn>{
                ReturnColumn::Item,
                ReturnColumn::Refund,
                ReturnColumn::Profit,
                ReturnColumn::Price,
                ReturnColumn::Cost,
                ReturnColumn::Qty,
                ReturnColumn::GstRate,
                ReturnColumn::Gst}));
        // A User without a tax system is left with half of the eight columns above.
        QCOMPARE(ReturnedSaleRules::columns({l}, t, QStringLiteral("User"), QString()).size(), 4);
    }

    // Each returned line carries the refund of its whole quantity: the total is their sum.
    void returnedRefundIsTheSum()
    {
        ReturnSalesInvoiceModel a, b;
        a.refundAmount = 212.40;
        a.rtndQty = 2;
        a.loyaltyPoints = 3;
        b.refundAmount = 118.00;
        b.rtndQty = 1;
        b.loyaltyPoints = 2;
        b.iGstRate = 18;
        const ReturnedSaleTotals t = ReturnedSaleTotals::of({a, b});
        // 212.40 + 118.00. The first line has 2 units, so multiplying by the quantity would count
        // its refund twice.
        QCOMPARE(NumberFormat::money(t.totalRefund), QStringLiteral("330.40"));
        QCOMPARE(t.totalLoyaltyPoints, 5.0);  // not multiplied by the quantity
        // the first line decides the headings: a sale within the state reads GST
        QVERIFY(!ReturnedSaleRules::interState({a, b}));
        // The same two lines in reverse order: the line with the IGST rate now comes first and
        // turns the heading into IGST%.
        QCOMPARE(
            ReturnedSaleRules::header(ReturnColumn::GstRate, ReturnedSaleRules::interState({b, a})),
            QStringLiteral("IGST%"));
        const QList<SummaryCell> empty =
            ReturnedSaleRules::totalsRow({}, {}, QStringLiteral("User"), QStringLiteral("GST"));
        QCOMPARE(headers(empty), (QStringList{"ITEM", "REFUND", "PRICE", "QTY", "GST"}));
        QCOMPARE(empty.first().value, QStringLiteral("0"));
    }

    void returnsListCells()
    {
        // The time moves to a second line of the cell, split off at the space after the date.
        QCOMPARE(
            ReturnedSalesRules::dateCell(QStringLiteral("2024/03/05 04:07:09 PM")),
            QStringLiteral("2024/03/05\n04:07:09 PM"));
        QCOMPARE(
            ReturnedSalesRules::dateCell(QStringLiteral("2024/03/05")), QStringLiteral("2024/03/05"));  // as received
        ReturnedSalesListModel r;
        r.rtndQty = 1.5;
        r.refundAmount = 20;
        QStringList values;
        // Count, quantity and refund of two equal returns. The refund already covers the 1.5
        // units, so the sum is 20 + 20 and not multiplied again.
        for (const SummaryCell& c : ReturnedSalesRules::totals({r, r}))
            values << c.value;
        QCOMPARE(values, (QStringList{"2", "3.000", "40.00"}));
        values.clear();
        for (const SummaryCell& c : ReturnedSalesRules::totals({}))
            values << c.value;
        QCOMPARE(values, (QStringList{"0", "0.000", "0.00"}));
    }

    // AMT: the price less the discount, with its tax on top unless the price holds it.
    void amountByInclusion()
    {
        SalesInvoiceListModel l;
        l.unitPrice = 118;
        l.itemQty = 1;
        l.gstRate = 18;
        l.taxInclusive = QStringLiteral("true");
        InvoiceTotals t = InvoiceTotals::of({l}, QStringLiteral("GST"));
        QCOMPARE(InvoiceDetailsRules::lineCell(l, t.figures.lines.at(0), LineColumn::Amt), QStringLiteral("118.00"));
        QCOMPARE(InvoiceDetailsRules::lineCell(l, t.figures.lines.at(0), LineColumn::Gst), QStringLiteral("18.00"));
        l.taxInclusive = QStringLiteral("false");
        l.unitPrice = 100;
        // The totals hold figures worked out from the line as it was, so they have to be built
        // again after the price and the flag change. 100 with 18 % on top reaches the same 118.00
        // as the inclusive price.
        t = InvoiceTotals::of({l}, QStringLiteral("GST"));
        QCOMPARE(InvoiceDetailsRules::lineCell(l, t.figures.lines.at(0), LineColumn::Amt), QStringLiteral("118.00"));
    }
};

// Supplies main(), which creates the Qt application object and runs the slots. The .moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestSalesRules)
#include "test_sales_rules.moc"
