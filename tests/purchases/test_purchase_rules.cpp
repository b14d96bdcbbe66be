// The purchase rules without screens: the checkout's balance and where CHECKOUT leads, the
// stamps on the lines, the list's columns and totals, the invoice details' cells (AMT as billed,
// the balance with its sign), the return lines and their refunds, and the returned lines.
#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/core/purchase_checkout.h"
#include "purchases/core/purchase_invoice_rules.h"
#include "purchases/core/purchase_list_rules.h"
#include "purchases/core/purchase_supplier.h"
#include "shell/global/app_data.h"
#include "support/exact_sums.h"

#include "support/exact_sums.h"

#include <QTest>

using namespace nv;
namespace pc = nv::purchase_checkout;

namespace {

// Joins each cell as HEADER=value, so one comparison of string lists checks the headers, the
// values and their order together. A cell without a value still leaves its header and the sign, as
// in "CHANGE=".
QStringList cells(const QList<SummaryCell>& row)
{
    QStringList out;
    for (const SummaryCell& c : row)
        out << c.header + QLatin1Char('=') + c.value;
    return out;
}

// Builds a line from a unit cost, a quantity and rates in percent. The totals cover the whole
// quantity and are plain doubles: 100 x 2 at 18 % GST gives totalCost 200 and totalGst 36. The ids
// are the same on each call, so a test that needs two products must change productId itself.
PurchaseInvoiceListModel invoiceLine(double cost, double qty, double gst, double igst, double vat, double addl)
{
    PurchaseInvoiceListModel l;
    l.purchaseID = QStringLiteral("P1");
    l.vendorId = QStringLiteral("v-1");
    l.productId = QStringLiteral("p1");
    l.item = QStringLiteral("Item");
    l.unitCost = cost;
    l.itemQty = qty;
    l.gstRate = gst;
    l.iGstRate = igst;
    l.vatRate = vat;
    l.addlCessRate = addl;
    l.totalCost = cost * qty;
    l.totalGst = cost * qty * gst / 100;
    l.totaliGst = cost * qty * igst / 100;
    l.totalVat = cost * qty * vat / 100;
    l.totalAddlCess = cost * qty * addl / 100;
    // Bill, paid and balance are fixed and do not follow the arguments; the balance is paid minus
    // bill, 237.5 - 250 = -12.5. A test whose bill must agree with its lines sets billAmt
    // afterwards.
    l.billAmt = 250;
    l.paidAmount = 237.5;
    l.balanceAmount = -12.5;
    return l;
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, then runs the test once for each row, with QFETCH reading the columns by name. The tests
// that use appData() share one global object, so they reset it before filling it.
class TestPurchaseRules : public QObject {
    Q_OBJECT

private slots:
    // Vendor "1001" takes the cash path and "v-1" the account path. A cash purchase posts once the
    // bill is covered and stays when it is short; an account purchase posts on an exact payment
    // and prompts for a difference either way.
    void checkout_data()
    {
        QTest::addColumn<QString>("vendorId");
        QTest::addColumn<double>("bill");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("line");
        // The steps travel as int because a test column of the enum's own type would have to be
        // known to Qt's meta-type system; the test casts its result the same way.
        const int stay = int(pc::Step::Stay), post = int(pc::Step::Post), prompt = int(pc::Step::Prompt);
        // One paisa is enough to hold a cash purchase back: 99.99 - 100 = -0.01.
        QTest::newRow("cash short") << "1001" << 100.0 << "99.99" << stay << "-0.01"
                                    << "Not allowed to pay less than 0.01 for cash suppliers.";
        QTest::newRow("cash exact") << "1001" << 100.0 << "100" << post << "0.00"
                                    << "CHANGE: 0.00";
        QTest::newRow("cash over") << "1001" << 100.0 << "150" << post << "50.00"
                                   << "CHANGE: 50.00";
        QTest::newRow("account exact") << "v-1" << 100.0 << "100.00" << post << "0.00"
                                       << "CHANGE: 0.00";
        // The same kind of overpayment that posts at once for cash leads to the prompt here, since
        // the 20.00 may go on the supplier's account.
        QTest::newRow("account over") << "v-1" << 100.0 << "120" << prompt << "20.00"
                                      << "CHANGE: 20.00";
        // The balance keeps its sign, 70 - 100 = -30.00, while the line drops it and says BALANCE
        // instead of CHANGE.
        QTest::newRow("account short") << "v-1" << 100.0 << "70" << prompt << "-30.00"
                                       << "BALANCE: 30.00";
        // What is shown is what counts: 11.81 pays a bill of 11.8118.
        QTest::newRow("cash, shown bill") << "1001" << 11.8118 << "11.81" << post << "0.00"
                                          << "CHANGE: 0.00";
        // Without rounding the bill first, 11.81 - 11.8118 would leave -0.0018, and an account
        // supplier would be prompted about a difference that shows as 0.00.
        QTest::newRow("account, shown bill") << "v-1" << 11.8118 << "11.81" << post << "0.00"
                                             << "CHANGE: 0.00";
        // An empty field is not a payment of zero: the balance stays 0.00 rather than -100.00, and
        // the step is Stay even for an account supplier.
        QTest::newRow("no amount") << "v-1" << 100.0 << "" << stay << "0.00"
                                   << "Please enter the amount paid";
    }
    void checkout()
    {
        QFETCH(QString, vendorId);
        QFETCH(double, bill);
        QFETCH(QString, paid);
        QFETCH(int, step);
        QFETCH(QString, balance);
        QFETCH(QString, line);
        // start takes the bill, and the paid amount is set as text, the way it is typed. checkout
        // works on v in place, so balance and balanceLine are compared after the call.
        pc::Values v = pc::start(Decimal::fromDouble(bill));
        v.paidText = paid;
        QCOMPARE(int(pc::checkout(v, vendorId)), step);
        QCOMPARE(NumberFormat::money(v.balance), balance);
        QCOMPARE(v.balanceLine, line);
    }

    void prompts()
    {
        // The sign of the balance picks the wording: 20 paid too much asks for a debit, 30 too
        // little for a credit. The message prints the amount without its sign.
        const pc::Prompt debit = pc::prompt(Decimal::of(20));
        QCOMPARE(debit.title, QStringLiteral("DEBIT ON SUPPLIER A/C?"));
        QCOMPARE(
            debit.message, QStringLiteral("Do you need to debit the receivable amount 20.00 to the supplier account?"));
        const pc::Prompt credit = pc::prompt(Decimal::of(-30));
        QCOMPARE(credit.title, QStringLiteral("CREDIT TO SUPPLIER A/C?"));
        QCOMPARE(
            credit.message, QStringLiteral("Do you need to credit the payable amount 30.00 to the supplier account?"));
    }

    // Every line carries the purchase's date, supplier and amounts; the balance only when it
    // goes on the supplier's account.
    void stamps()
    {
        // The reset clears what an earlier test left in the shared data; the supplier and a basket
        // of two blank lines are then all that stamp has to work with.
        AppData& d = appData();
        d.reset();
        d.globalVendorId = QStringLiteral("v-1");
        d.globalPurchaseBasket = {PurchaseModel{}, PurchaseModel{}};
        pc::Values v = pc::start(Decimal::of(100));
        v.paidText = QStringLiteral("70");
        // The balance has to be worked out from the typed 70 before stamping, because the lines
        // are expected to carry -30 from v.
        pc::computeBalance(v);
        // A fixed afternoon time makes the expected text constant and shows the 12-hour form:
        // 14:05:09 becomes 02:05:09 PM.
        const QDateTime at(QDate(2026, 3, 15), QTime(14, 5, 9));
        pc::stamp(d, v, true, at);
        QCOMPARE(d.globalPurchaseDate, QStringLiteral("2026/03/15 02:05:09 PM"));
        // Both lines get the whole purchase's amounts, 70 paid on a bill of 100; nothing is shared
        // out between them.
        for (const PurchaseModel& l : d.globalPurchaseBasket) {
            QCOMPARE(l.purchaseDate, d.globalPurchaseDate);
            QCOMPARE(l.vendorId, QStringLiteral("v-1"));
            QCOMPARE(l.paidAmount, 70.0);
            QCOMPARE(l.billAmt, 100.0);
            QCOMPARE(l.balanceAmount, -30.0);
        }
        d.globalPurchaseDate = QStringLiteral("2026/03/01 12:00:00 AM");  // a picked date stays
        // v still holds -30, but with false the lines get a balance of 0, which also replaces the
        // -30 of the first stamp. The date given as the argument is ignored because one is already
        // set.
        pc::stamp(d, v, false, at);
        QCOMPARE(d.globalPurchaseBasket.last().purchaseDate, QStringLiteral("2026/03/01 12:00:00 AM"));
        QCOMPARE(d.globalPurchaseBasket.last().balanceAmount, 0.0);
    }

    void listColumnsAndTotals_data()
    {
        // The tax system decides between the GST with IGST columns and the VAT column, and the
        // cess column further needs a total that is not zero. With a cess of 3 on both purchases
        // the summary shows 6.00.
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<double>("addlCess");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("summary");
        QTest::newRow("GST") << "GST" << 0.0
                             << QStringList{"SUPPLIER", "PURCHASE ID", "DATE", "BILL", "COST", "GST", "IGST"}
                             << QStringList{"INVS=2", "COST=300.00", "GST=36.00", "IGST=18.00", "BILL=354.00"};
        QTest::newRow("GST with cess")
            << "GST" << 3.0
            << QStringList{"SUPPLIER", "PURCHASE ID", "DATE", "BILL", "COST", "GST", "IGST", "ADD'L CESS"}
            << QStringList{"INVS=2", "COST=300.00", "GST=36.00", "IGST=18.00", "ADD'L CESS=6.00", "BILL=354.00"};
        // VAT stays in the list at 0.00 because the tax system asks for it, whatever the purchases
        // hold. BILL remains 354.00, the sum of the stored bills 236 and 118, and is not rebuilt
        // from the cost and taxes.
        QTest::newRow("VAT with cess")
            << "VAT" << 3.0 << QStringList{"SUPPLIER", "PURCHASE ID", "DATE", "BILL", "COST", "VAT", "ADD'L CESS"}
            << QStringList{"INVS=2", "COST=300.00", "VAT=0.00", "ADD'L CESS=6.00", "BILL=354.00"};
        // The purchases still carry GST, IGST and cess here, yet without a tax system none of them
        // gets a column or a total.
        QTest::newRow("no tax") << "" << 3.0 << QStringList{"SUPPLIER", "PURCHASE ID", "DATE", "BILL", "COST"}
                                << QStringList{"INVS=2", "COST=300.00", "BILL=354.00"};
    }
    void listColumnsAndTotals()
    {
        QFETCH(QString, taxSystem);
        QFETCH(double, addlCess);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, summary);
        // The first purchase has no vendor name, which is what makes its supplier cell read CASH.
        // Its tax is GST and the other's is IGST, so both totals are put to the test by different
        // rows.
        PurchaseListModel a;
        a.purchaseID = QStringLiteral("P1");
        a.billAmt = 236;
        a.totalCost = 200;
        a.totalGst = 36;
        a.totalAddlCess = addlCess;
        PurchaseListModel b;
        b.vendorName = QStringLiteral("Metro Wholesale Mart");
        b.billAmt = 118;
        b.totalCost = 100;
        b.totaliGst = 18;
        b.totalAddlCess = addlCess;
        const QList<PurchaseListModel> list{a, b};
        const PurchaseListTotals t = PurchaseListTotals::of(list);
        QStringList shown;
        for (PurchaseColumn c : PurchaseListRules::columns(taxSystem, t))
            shown << PurchaseListRules::header(c);
        QCOMPARE(shown, headers);
        QCOMPARE(cells(PurchaseListRules::summary(t, 2, taxSystem)), summary);
        QCOMPARE(PurchaseListRules::cell(a, PurchaseColumn::Supplier), QStringLiteral("CASH"));
        QCOMPARE(PurchaseListRules::cell(b, PurchaseColumn::Supplier), QStringLiteral("METRO WHOLESALE MART"));
    }

    // AMT is what the cart billed: the cost with every tax the line carries, additional cess too.
    void detailsCells_data()
    {
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("igst");
        QTest::addColumn<double>("addl");
        QTest::addColumn<QStringList>("row");
        // Rate and tax stand side by side, and the tax is for one unit: 18 % of 100 is 18.00, not
        // the line's 36. AMT covers the quantity: 200 + 36 + 2 = 238.00.
        QTest::newRow("GST and cess") << 18.0 << 0.0 << 1.0
                                      << QStringList{
                                             "100.00", "2.000", "18.00", "18.00", "0.00", "0.00", "1.00", "238.00"};
        // With no cess on the invoice its column disappears, so this row has seven cells instead
        // of eight; AMT is 200 + 36 = 236.00.
        QTest::newRow("IGST") << 0.0 << 18.0 << 0.0
                              << QStringList{"100.00", "2.000", "0.00", "0.00", "18.00", "18.00", "236.00"};
    }
    void detailsCells()
    {
        QFETCH(double, gst);
        QFETCH(double, igst);
        QFETCH(double, addl);
        QFETCH(QStringList, row);
        const QList<PurchaseInvoiceListModel> lines{invoiceLine(100, 2, gst, igst, 0, addl)};
        const PurchaseInvoiceTotals t = PurchaseInvoiceTotals::of(lines);
        QStringList shown;
        // The columns come from the same rules that lay out the list, so a column that is missing
        // or out of place shifts the cells and fails the comparison. The item's name is left out
        // to keep the expected rows to figures.
        for (PurchaseLineColumn c : PurchaseInvoiceRules::lineColumns(lines, t, QStringLiteral("GST")))
            if (c != PurchaseLineColumn::Item)
                shown << PurchaseInvoiceRules::lineCell(lines.first(), c);
        QCOMPARE(shown, row);
    }

    void detailsTotals_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("totals");
        // An invoice without lines gives no GST columns and no tax totals, but the counts, bill
        // and paid amount still print as zeros. CHANGE has an empty value here, not 0.00.
        QTest::newRow("empty GST") << "GST" << true << QStringList{"ITEMS", "COST", "QTY", "AMT"}
                                   << QStringList{
                                          "ITEMS=0", "COST=0.00", "QTY=0.000", "BILL=0.00", "PAID=0.00", "CHANGE="};
        // Unlike GST, the VAT columns are there even without lines, while the totals row still
        // leaves VAT out.
        QTest::newRow("empty VAT") << "VAT" << true << QStringList{"ITEMS", "COST", "QTY", "VAT%", "VAT", "AMT"}
                                   << QStringList{
                                          "ITEMS=0", "COST=0.00", "QTY=0.000", "BILL=0.00", "PAID=0.00", "CHANGE="};
        // The line has 18 % GST and 1 % cess, but without a tax system neither shows. The stored
        // balance of -12.5 comes out as BALANCE=12.50, the label standing in for the sign.
        QTest::newRow("no tax")
            << "" << false << QStringList{"ITEMS", "COST", "QTY", "AMT"}
            << QStringList{"ITEMS=1", "COST=200.00", "QTY=2.000", "BILL=250.00", "PAID=237.50", "BALANCE=12.50"};
        // IGST is listed at 0.00 beside GST, and the cess is 1 % of 200, so 2.00. BILL is the 250
        // stored on the line, not the 238 that the cost and taxes add up to.
        QTest::newRow("GST") << "GST" << false
                             << QStringList{"ITEMS", "COST", "QTY", "GST%", "GST", "IGST%", "IGST", "ADD'L CESS", "AMT"}
                             << QStringList{
                                    "ITEMS=1",
                                    "COST=200.00",
                                    "QTY=2.000",
                                    "BILL=250.00",
                                    "GST=36.00",
                                    "IGST=0.00",
                                    "ADD'L CESS=2.00",
                                    "PAID=237.50",
                                    "BALANCE=12.50"};
    }
    void detailsTotals()
    {
        QFETCH(QString, taxSystem);
        QFETCH(bool, empty);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, totals);
        QList<PurchaseInvoiceListModel> lines;
        if (!empty)
            lines << invoiceLine(100, 2, 18, 0, 0, 1);
        const PurchaseInvoiceTotals t = PurchaseInvoiceTotals::of(lines);
        QStringList shown;
        for (PurchaseLineColumn c : PurchaseInvoiceRules::lineColumns(lines, t, taxSystem))
            shown << PurchaseInvoiceRules::lineHeader(c);
        QCOMPARE(shown, headers);
        QCOMPARE(cells(PurchaseInvoiceRules::totalsRow(lines, t, taxSystem)), totals);
    }

    // The details' totals of purchases whose lines' taxes end in half paise: each total is the
    // lines' exact sum rounded once (three lines of 10.10 at 5 % hold GST 1.515, not the 1.53 of
    // three lines' 0.51), within a paisa of it where the parts must give the bill a paisa, and
    // COST with the taxes makes the BILL to the paisa; all worked here in fractions. The lines
    // come as the service lists them, each with its own totals to the paisa. Lines as "COST xQTY
    // gst= igst= vat= addl= n=".
    void detailsTotalsMakeTheBill_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<QString>("lines");
        QTest::newRow("GST, three halves") << "GST"
                                           << "10.10 gst=5 n=3";
        // The exact sums are cost 261.70, GST 10.56, IGST 2.525 and cess 9.045, a bill of 283.83.
        // Rounding each part up from its half would give 283.84, so one part has to give way by a
        // paisa.
        QTest::newRow("GST and IGST") << "GST"
                                      << "10.10 gst=5 n=3; 10.10 igst=5 n=5; 20.10 gst=5 addl=5 n=9";
        // VAT and cess are 1.515 each on a cost of 30.30, an exact bill of 33.33. Rounded
        // separately they would make 30.30 + 1.52 + 1.52 = 33.34.
        QTest::newRow("VAT and additional cess") << "VAT"
                                                 << "10.10 vat=5 addl=5 n=3";
        // With broken quantities the cost itself falls between paise: 10.01 x 1.5 is 15.015 and
        // 10.03 x 2.5 is 25.075.
        QTest::newRow("1.5 units") << "VAT"
                                   << "10.01 x1.5 vat=18; 10.03 x2.5 vat=5 addl=1 n=3";
        // Here the parts fall short instead: cost 0.05, GST 0.014 and cess 0.0042 round to 0.05 +
        // 0.01 + 0.00 = 0.06, while the exact 0.0682 makes a bill of 0.07.
        QTest::newRow("half a unit") << "GST"
                                     << "0.03 x0.5 gst=28; 0.07 x0.5 gst=28 addl=12";
    }
    void detailsTotalsMakeTheBill()
    {
        QFETCH(QString, taxSystem);
        QFETCH(QString, lines);
        using test::Fraction;
        const Fraction hundred = Fraction::of(QStringLiteral("100"));
        Fraction cost, gst, igst, vat, addl;
        QList<PurchaseInvoiceListModel> listed;
        for (const test::RowLine& r : test::rowLines(lines)) {
            // The fractions are made from the row's text and not from doubles, so a half paisa
            // such as 0.505 is exactly a half and its rounding cannot depend on binary noise.
            const Fraction c = Fraction::of(r.price) * Fraction::of(r.quantity);
            const Fraction g = c * Fraction::of(r.gst) / hundred, i = c * Fraction::of(r.igst) / hundred;
            const Fraction v = c * Fraction::of(r.vat) / hundred, a = c * Fraction::of(r.addl) / hundred;
            // Each line's AMT: its exact cost with its taxes, rounded once.
            const QString amt = NumberFormat::money(double((c + g + i + v + a).paise()) / 100);
            for (int n = 0; n < r.repeat; ++n) {
                PurchaseInvoiceListModel l = invoiceLine(
                    r.price.toDouble(),
                    r.quantity.toDouble(),
                    r.gst.toDouble(),
                    r.igst.toDouble(),
                    r.vat.toDouble(),
                    r.addl.toDouble());
                // These replace the unrounded totals from invoiceLine. 10.10 at 5 % is stored as
                // 0.51, so code that merely added the stored taxes of three lines would reach 1.53
                // and miss the exact 1.515 by more than a paisa.
                l.totalCost = c.paise() / 100.0;
                l.totalGst = g.paise() / 100.0;
                l.totaliGst = i.paise() / 100.0;
                l.totalVat = v.paise() / 100.0;
                l.totalAddlCess = a.paise() / 100.0;
                // AMT must come from the exact taxes as well: 10.10 with 5 % VAT and 5 % cess is
                // 11.11, where the stored 10.10 + 0.51 + 0.51 would give 11.12.
                QCOMPARE(PurchaseInvoiceRules::lineCell(l, PurchaseLineColumn::Amt), amt);
                listed << l;
                // The sums take the unrounded fractions, once for each repeated line, so nothing
                // is rounded until all lines are in.
                cost = cost + c;
                gst = gst + g;
                igst = igst + i;
                vat = vat + v;
                addl = addl + a;
            }
        }
        // The bill is the one rounding of the full sum, and the parts are measured against it
        // below.
        const qint64 bill = (cost + gst + igst + vat + addl).paise();
        // The bill is known only after the last line, so it is written back in a second pass; each
        // line carries the bill of the whole purchase.
        for (PurchaseInvoiceListModel& l : listed)
            l.billAmt = l.paidAmount = bill / 100.0;

        const PurchaseInvoiceTotals t = PurchaseInvoiceTotals::of(listed);
        // The printed cells are turned back into whole paise so that they can be added and
        // compared as integers; qRound64 removes the small error left by multiplying a double by
        // 100.
        QHash<QString, qint64> shown;
        for (const SummaryCell& c : PurchaseInvoiceRules::totalsRow(listed, t, taxSystem))
            shown.insert(c.header, qRound64(c.value.toDouble() * 100));
        const QString why = cells(PurchaseInvoiceRules::totalsRow(listed, t, taxSystem)).join(QLatin1Char(' '));
        QCOMPARE(shown.value(QStringLiteral("BILL")), bill);
        // The parts refer to the sums above instead of copying them, so the sums must be complete
        // by now and outlive the loop.
        const struct {
            const char* header;
            const Fraction& exact;
        } parts[] = {{"COST", cost}, {"GST", gst}, {"IGST", igst}, {"VAT", vat}, {"ADD'L CESS", addl}};
        qint64 sum = 0;
        for (const auto& part : parts) {
            // A header that is not in the row reads as 0. That suits a tax the system does not
            // show, such as VAT under GST, whose exact sum is 0 too, and fails for a tax that
            // should have been printed.
            const qint64 printed = shown.value(QString::fromLatin1(part.header));
            QVERIFY2(
                test::withinAPaisa(printed, part.exact), qPrintable(QString::fromLatin1(part.header) + ": " + why));
            sum += printed;
        }
        // Being within a paisa is not enough for the parts, as several small differences could add
        // up; together they must hit the bill exactly.
        QVERIFY2(sum == bill, qPrintable(why));
    }

    // The refunds of the returned lines: 150 + 18 + 3 and 150 + 27; outside GST and VAT the
    // rates are not the tax system's, only the additional cess counts.
    void refunds_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("igst");
        QTest::addColumn<double>("addl");
        QTest::addColumn<QString>("refund");
        QTest::newRow("GST") << "GST" << 12.0 << 0.0 << 2.0 << "171.00";
        QTest::newRow("IGST") << "GST" << 0.0 << 18.0 << 0.0 << "177.00";
        QTest::newRow("no tax") << "" << 12.0 << 0.0 << 2.0 << "153.00";
    }
    void refunds()
    {
        QFETCH(QString, taxSystem);
        QFETCH(double, gst);
        QFETCH(double, igst);
        QFETCH(double, addl);
        QFETCH(QString, refund);
        const QList<PurchaseInvoiceListModel> lines{invoiceLine(50, 5, gst, igst, 0, addl)};
        ItemReturnEntry entry({ItemReturnEntry::SelectAllAmount::Refunds});
        entry.setLines(PurchaseInvoiceRules::returnable(lines, taxSystem));
        entry.returnMode = true;
        const QDateTime at(QDate(2026, 3, 15), QTime(9, 0));
        // Tapping a line of 5 units does not pick it yet but asks how many; updateRtnQty then
        // gives the answer, 3.
        QCOMPARE(entry.tapRow(0, at), ItemReturnEntry::Tap::AskQuantity);
        entry.updateRtnQty(0, 3, at);
        // returnLines is given no time of its own, so the return date checked below has to arrive
        // with the picks, from the time passed to the entry. Its lines and tax system must be the
        // ones the entry was filled with.
        const QList<PurchaseReturnListModel> back = PurchaseInvoiceRules::returnLines(
            lines, entry.picks(), QStringLiteral("no"), QStringLiteral("a"), taxSystem);
        QCOMPARE(back.size(), 1);
        QCOMPARE(QString::number(back.first().refundAmount, 'f', 2), refund);
        QCOMPARE(back.first().rtndQty, 3.0);
        QCOMPARE(back.first().purchasedQty, 5.0);
        // Without a tax system the returned line drops the invoice line's 12 % as well, so the
        // rate on record agrees with a refund that holds no GST.
        QCOMPARE(back.first().gstRate, taxSystem.isEmpty() ? 0.0 : gst);
        QCOMPARE(back.first().returnDate, QStringLiteral("2026/03/15 09:00:00 AM"));
    }

    // Bought 3 with 2 back already: 1 is left, 2 is too many; select all over the invoice takes
    // what is left of each line and sums their refunds, not the bill.
    void returnsAreBounded()
    {
        QList<PurchaseInvoiceListModel> lines{invoiceLine(100, 3, 18, 0, 0, 0), invoiceLine(10, 4, 0, 0, 0, 0)};
        // The second line needs its own product, since the earlier return names its product and is
        // meant to count against the first line alone.
        lines[1].productId = QStringLiteral("p2");
        for (PurchaseInvoiceListModel& l : lines)
            l.billAmt = 394;  // 3 x 118 + 4 x 10
        ReturnPurchaseInvoiceModel earlier;
        earlier.productId = QStringLiteral("p1");
        earlier.rtndQty = 2;
        earlier.unitCost = 100;
        earlier.refundAmount = 236;
        ItemReturnEntry entry({ItemReturnEntry::SelectAllAmount::Refunds});
        entry.setLines(PurchaseInvoiceRules::returnable(lines, QStringLiteral("GST")));
        entry.setReturned(PurchaseInvoiceRules::earlierReturns({earlier}));
        // 3 bought less 2 returned leaves 1, so asking for 2 is an excess even though it is below
        // the quantity bought. The other line, with nothing back, still allows all 4.
        QCOMPARE(entry.remaining(0), 1.0);
        QCOMPARE(entry.checkQuantity(0, 2), ItemReturnEntry::QtyCheck::Excess);
        QCOMPARE(entry.checkQuantity(1, 4), ItemReturnEntry::QtyCheck::Ok);
        entry.returnMode = true;
        entry.toggleSelectAll(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        // 1 left of the first line and all 4 of the second.
        QCOMPARE(entry.returnQty(), 5.0);
        QCOMPARE(NumberFormat::money(entry.refundTotal()), QStringLiteral("158.00"));  // 118 + 40, not the bill
        const QList<PurchaseReturnListModel> back = PurchaseInvoiceRules::returnLines(
            lines, entry.picks(), QStringLiteral("yes"), QStringLiteral("a"), QStringLiteral("GST"));
        QCOMPARE(back.size(), 2);
        // The returned lines hold the bounded quantities and not the 3 and 4 of the invoice, and
        // the "yes" given to returnLines lands on the line as refundOnAccount.
        QCOMPARE(back[0].rtndQty, 1.0);
        QCOMPARE(back[1].rtndQty, 4.0);
        QCOMPARE(back[0].refundOnAccount, QStringLiteral("yes"));
    }

    // Two lines of one product are picked each alone.
    void twoLinesOfOneProduct()
    {
        // The lines are identical down to their product id, so only their position can tell them
        // apart; a pick kept by product would mark both.
        const QList<PurchaseInvoiceListModel> lines{invoiceLine(10, 1, 0, 0, 0, 0), invoiceLine(10, 1, 0, 0, 0, 0)};
        ItemReturnEntry entry({ItemReturnEntry::SelectAllAmount::Refunds});
        entry.setLines(PurchaseInvoiceRules::returnable(lines, QString()));
        entry.returnMode = true;
        // With a single unit there is nothing to ask, so the tap picks the line at once. The time
        // is not checked here, so the current one will do.
        QCOMPARE(entry.tapRow(0, QDateTime::currentDateTime()), ItemReturnEntry::Tap::Picked);
        QVERIFY(entry.isPicked(0));
        QVERIFY(!entry.isPicked(1));
    }

    void returnedDetails_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("totals");
        // IGST has no column or total because no line holds any, unlike the invoice details, which
        // list it at 0.00.
        QTest::newRow("GST") << "GST" << QStringList{"ITEM", "REFUND", "COST", "QTY", "GST%", "GST"}
                             << QStringList{"ITEMS=1", "REFUND=118.00", "COST=100.00", "QTY=2.000", "GST=18.00"};
        // The refund stays at the stored 118.00 although VAT reads 0.00: it is not worked out
        // again from the rates of the tax system shown.
        QTest::newRow("VAT") << "VAT" << QStringList{"ITEM", "REFUND", "COST", "QTY", "VAT%", "VAT"}
                             << QStringList{"ITEMS=1", "REFUND=118.00", "COST=100.00", "QTY=2.000", "VAT=0.00"};
        QTest::newRow("no tax") << "" << QStringList{"ITEM", "REFUND", "COST", "QTY"}
                                << QStringList{"ITEMS=1", "REFUND=118.00", "COST=100.00", "QTY=2.000"};
    }
    void returnedDetails()
    {
        QFETCH(QString, taxSystem);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, totals);
        ReturnPurchaseInvoiceModel l;
        l.item = QStringLiteral("Rice 5 kg");
        l.rtndQty = 2;
        l.unitCost = 50;
        l.gstRate = 18;
        l.refundAmount = 118;
        const QList<ReturnPurchaseInvoiceModel> lines{l};
        const ReturnedPurchaseTotals t = ReturnedPurchaseTotals::of(lines);
        QStringList shown;
        for (ReturnedPurchaseColumn c : ReturnedPurchaseRules::columns(t, taxSystem))
            shown << ReturnedPurchaseRules::header(c);
        QCOMPARE(shown, headers);
        QCOMPARE(cells(ReturnedPurchaseRules::totalsRow(lines, t, taxSystem)), totals);
        QCOMPARE(ReturnedPurchaseRules::cell(l, ReturnedPurchaseColumn::Refund), QStringLiteral("118.00"));
        // The cell holds the tax of one unit, 18 % of 50 = 9.00, while the totals row covers both
        // units with 18.00.
        QCOMPARE(ReturnedPurchaseRules::cell(l, ReturnedPurchaseColumn::Gst), QStringLiteral("9.00"));
    }

    // The totals of a return's lines are exact sums, shown to the paisa: 45 units of 10.10 at
    // 5 % GST back, refunded by the running total, hold GST of 22.725 (22.72 where doubles add
    // it up) and refunds of 477.23.
    void returnedTotalsAreExact()
    {
        const test::Fraction unit = test::Fraction::of(QStringLiteral("10.10"));
        const test::Fraction rate = test::Fraction::of(QStringLiteral("5")) / test::Fraction::of(QStringLiteral("100"));
        QList<ReturnPurchaseInvoiceModel> lines;
        for (int k = 1; k <= 45; ++k) {
            ReturnPurchaseInvoiceModel l;
            l.rtndQty = 1;
            l.unitCost = 10.1;
            l.gstRate = 5;
            // The refund for the first n units together, tax included, rounded once; it gives 0
            // for n = 0, which the first line relies on.
            const auto upTo = [&](int n) {
                return (unit * (test::Fraction::of(QStringLiteral("1")) + rate)
                        * test::Fraction::of(QString::number(n)))
                    .paise();
            };
            // Each unit is refunded the step between two running totals. At 10.605 a unit the
            // first gets 10.61 and the second 21.21 - 10.61 = 10.60, so the 45 refunds add up to
            // the once-rounded 477.23 and not to 45 x 10.61.
            l.refundAmount = double(upTo(k) - upTo(k - 1)) / 100;
            lines << l;
        }
        const test::Fraction all = test::Fraction::of(QStringLiteral("45"));
        // Going from whole paise through Decimal keeps the expected texts free of double
        // arithmetic.
        const auto money = [](qint64 paise) { return NumberFormat::money(Decimal::fromPaise(paise)); };
        const QStringList expected{
            QStringLiteral("ITEMS=45"),
            QStringLiteral("REFUND=") + money((unit * all * (test::Fraction::of(QStringLiteral("1")) + rate)).paise()),
            QStringLiteral("COST=") + money((unit * all).paise()),
            QStringLiteral("QTY=45.000"),
            QStringLiteral("GST=") + money((unit * all * rate).paise())};
        // Pins the expectation itself before it is used: 454.50 x 5 % = 22.725 must round up to
        // 22.73, or the comparison below could agree on a wrong figure.
        QCOMPARE(expected.at(4), QStringLiteral("GST=22.73"));
        QCOMPARE(
            cells(ReturnedPurchaseRules::totalsRow(lines, ReturnedPurchaseTotals::of(lines), QStringLiteral("GST"))),
            expected);
    }

    void returnsListDateCell()
    {
        ReturnedPurchaseListModel r;
        r.returnDate = QStringLiteral("2026/03/12 04:00:00 PM");
        // The cell breaks the stored text between date and time, putting the time on a second
        // line.
        QCOMPARE(
            PurchaseReturnsRules::cell(r, PurchaseReturnsRules::Column::Date),
            QStringLiteral("2026/03/12\n04:00:00 PM"));
        // An empty list still gives its three totals, as zeros.
        QCOMPARE(cells(PurchaseReturnsRules::totals({})), (QStringList{"INVS=0", "QTY=0.000", "REFUND=0.00"}));
    }

    // The supplier field offers by contact number or name in any case; the cash supplier also
    // by its Arabic names, as the field's hint "اختيار المورد / النقد" invites.
    void supplierSuggestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("cash") << "cash" << QStringList{"1001"};
        QTest::newRow("Cash Supplier") << "Cash Supplier" << QStringList{"1001"};
        QTest::newRow("نقد") << "نقد" << QStringList{"1001"};
        QTest::newRow("النقد") << "النقد" << QStringList{"1001"};
        QTest::newRow("مورد نقدي") << "مورد نقدي" << QStringList{"1001"};
        // The cash supplier answers to "1001" as to a contact number, and that is also its vendor
        // id.
        QTest::newRow("cash contact") << "1001" << QStringList{"1001"};
        // Lower case typed text finds a word in the middle of COASTAL DAIRY FARMS.
        QTest::newRow("a name") << "dairy" << QStringList{"v-1"};
        QTest::newRow("an Arabic name") << "الأمل" << QStringList{"v-2"};
        // The first digits of the contact number are enough.
        QTest::newRow("a contact") << "98450" << QStringList{"v-1"};
        // Empty text offers everyone, with the cash supplier first although it is added after the
        // others.
        QTest::newRow("empty") << "" << QStringList{"1001", "v-1", "v-2"};
        // A near miss: this word shares its first two letters with the Arabic for cash, so a
        // looser match would wrongly offer the cash supplier.
        QTest::newRow("nobody") << "نقل" << QStringList{};
    }
    void supplierSuggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        AppData& d = appData();
        d.reset();
        VendorListModel dairy;
        dairy.vendorId = QStringLiteral("v-1");
        dairy.name = QStringLiteral("COASTAL DAIRY FARMS");
        dairy.contactNo = QStringLiteral("9845078901");
        VendorListModel arabic;
        arabic.vendorId = QStringLiteral("v-2");
        arabic.name = QStringLiteral("مؤسسة الأمل");
        arabic.contactNo = QStringLiteral("0501234567");
        d.globalVendors = {dairy, arabic};
        // Comes after the vendor list is assigned, because the assignment replaces whatever the
        // list held. Without this step none of the rows could offer "1001".
        purchase_supplier::addCashVendor(d);
        QStringList ids;
        for (const VendorListModel& v : purchase_supplier::suggestions(d, typed))
            ids << v.vendorId;
        QCOMPARE(ids, offered);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPurchaseRules)
#include "test_purchase_rules.moc"
