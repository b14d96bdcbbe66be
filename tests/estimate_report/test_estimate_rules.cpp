/*
 * Checks the rules behind the estimate list, the estimate details view, the return entries and the
 * conversion of an estimate into a sale. The list and details tests feed small hand-made models
 * into static rule functions and compare the resulting texts and amounts. The conversion tests
 * fill the shared application data with products and customers, run the conversion on estimate
 * lines, then read basket, stock, customer fields and running totals back from that same data.
 * Since that state is global, it is reset before each test, and a converting test must set tax
 * system and products before it converts.
 */
#include "estimate_report/core/estimate_rules.h"
#include "platform/decimal/number_format.h"
#include "shell/l10n/left_to_right.h"
#include "estimate_report/core/estimate_to_sale.h"
#include "pos/core/basket.h"
#include "shell/global/app_data.h"

#include <QTest>

#include <cmath>

using namespace nv;

namespace {

// A fixed clock keeps the expected date texts constant. The afternoon hour shows the change to a
// 12-hour clock, and the single-digit minute and second show the padding: 14:05:09 must come out
// as 02:05:09 PM.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 5, 9));

// A cached product with price 100 and cost 70, so that percentages can be read directly as
// amounts. Its id, barcode and item name follow the same pattern as in estimateLine, which lets a
// line and its product match by either key.
InventoryListModel product(const QString& id, double stock, double gst = 0, double vat = 0, double addl = 0)
{
    InventoryListModel p;
    p.productId = id;
    p.barcode = QStringLiteral("bc-") + id;
    p.item = QStringLiteral("Item ") + id;
    p.hsnCode = QStringLiteral("1006");
    p.itemQty = stock;
    p.unitPrice = 100;
    p.unitCost = 70;
    p.gstRate = gst;
    // The GST rate is split evenly, so 18 is stored as 9 and 9. The IGST case later relies on
    // these halves being non-zero in the product.
    p.cgstRate = gst / 2;
    p.sgstRate = gst / 2;
    p.vatRate = vat;
    p.addlCessRate = addl;
    p.loyaltyPoints = 2;
    return p;
}

// An estimate line for the cash customer 1001. GST and IGST are separate parameters because a line
// carries its rate in one or the other. Totals, bill amount and balance stay at their defaults,
// and a test that needs them sets them itself.
EstimateDetailsListModel estimateLine(const QString& productId, double qty, double price, double discount,
                                      double gst = 0, double igst = 0, double vat = 0)
{
    EstimateDetailsListModel l;
    l.estimateID = QStringLiteral("E0000000000000000000000000000001");
    l.clientId = QStringLiteral("owner");
    l.businessId = QStringLiteral("b1");
    l.customerId = QStringLiteral("1001");
    l.productId = productId;
    l.barcode = QStringLiteral("bc-") + productId;
    l.item = QStringLiteral("Item ") + productId;
    l.itemQty = qty;
    l.unitPrice = price;
    l.unitCost = 70;
    l.priceDiscount = discount;
    l.gstRate = gst;
    l.iGstRate = igst;
    l.vatRate = vat;
    l.taxPreference = QStringLiteral("taxable");
    return l;
}

// Absolute tolerance, enough for amounts of a few hundred that went through binary fractions.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// Compares an exact sum with a hand-written double, so the sum is first brought down to a double
// and the tolerance applies.
bool near(const ExactSum& a, double b)
{
    return near(a.approx().toDouble(), b);
}

// Two exact sums must be equal to the last digit; despite the shared name, this overload allows no
// tolerance.
bool near(const ExactSum& a, const ExactSum& b)
{
    return a == b;
}

// Gives the failure messages the actual amount, which a bare QVERIFY2 condition would not show.
QString text(Decimal v)
{
    return QString::fromStdString(v.toString());
}

}  // namespace

class TestEstimateRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so stock,
    // basket and flags left by one conversion cannot reach the next. The tax system is not set
    // here; the converting tests choose their own.
    void init()
    {
        AppData& d = appData();
        d.reset();
        d.globalAuth = QStringLiteral("auth");
        d.globalClientId = QStringLiteral("owner");
        // The conversion must stamp this user on the basket lines, since the estimate lines made
        // here name no user.
        d.globalUserId = QStringLiteral("9000000002");
        d.globalDisplayName = QStringLiteral("Ravi");
        d.globalBusinessId = QStringLiteral("b1");
    }

    // Each row lists the full header sequence. The role decides on COST and PROFIT, the tax system
    // on the tax columns between them; VAT keeps the additional cess column and places it before
    // VAT.
    void columnsByRoleAndTax_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QStringList>("columns");
        const QStringList head{"CUSTOMER", "ESTIMATE#", "DATE", "BILL", "PRICE"};
        QTest::newRow("other GST") << "User" << "GST" << head + QStringList{"GST", "IGST", "CESS", "ADD'L CESS"};
        QTest::newRow("other VAT") << "User" << "VAT" << head + QStringList{"ADD'L CESS", "VAT"};
        QTest::newRow("other none") << "User" << "" << head;
        QTest::newRow("Admin GST") << "Admin" << "GST"
                                   << head + QStringList{"COST", "GST", "IGST", "CESS", "ADD'L CESS", "PROFIT"};
        QTest::newRow("Admin VAT") << "Admin" << "VAT" << head + QStringList{"COST", "ADD'L CESS", "VAT", "PROFIT"};
        QTest::newRow("Admin none") << "Admin" << "" << head + QStringList{"COST", "PROFIT"};
        // The role is matched with its exact case, so "admin" gets the same columns as an ordinary
        // user.
        QTest::newRow("admin in small letters") << "admin" << "" << head;
    }
    void columnsByRoleAndTax()
    {
        QFETCH(QString, role);
        QFETCH(QString, tax);
        QFETCH(QStringList, columns);
        QStringList headers;
        for (EstimateColumn c : EstimateListRules::columns(role, tax))
            headers << EstimateListRules::header(c);
        // Comparing whole lists checks the order of the columns as well as their presence.
        QCOMPARE(headers, columns);
    }

    // An id of 15 or more characters is shown as the nine characters at positions 6 to 14, counted
    // from zero. The rows at 15 and 14 characters sit on either side of that limit: the shorter id
    // has no full nine characters there and is shown whole.
    void shortIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("32 characters") << "0123456789ABCDEF0123456789ABCDEF" << "6789ABCDE";
        QTest::newRow("15 characters") << "0123456789ABCDE" << "6789ABCDE";
        QTest::newRow("14 characters whole") << "0123456789ABCD" << "0123456789ABCD";
        QTest::newRow("10 characters whole") << "EST-000042" << "EST-000042";
        QTest::newRow("empty") << "" << "";
    }
    void shortIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, shown);
        QCOMPARE(EstimateListRules::shortId(id), shown);
        EstimateListModel e;
        e.estimateID = id;
        QCOMPARE(EstimateListRules::cell(e, EstimateColumn::Estimate), shown);
        // With no lines there is no tax suffix, so the text must end in the short id inside its
        // left-to-right marks.
        QVERIFY(EstimateDetailsRules::numberLine(id, {}).endsWith(QLatin1Char(' ') + leftToRight(shown)));
    }

    // Two equal estimates make each sum twice the single amount: price 200, bill 236, and GST with
    // IGST in one cell as 2 x (10 + 8) = 36. The zero additional cess gets no cell of its own.
    void summaryCells()
    {
        EstimateListModel a;
        a.billAmt = 118;
        a.totalPrice = 100;
        a.totalGst = 10;
        a.totaliGst = 8;
        a.totalAddlCess = 0;
        EstimateListModel b = a;
        // An estimate without a customer name is shown as CASH in the customer column.
        b.customerName = QString();
        const EstimateListTotals t = EstimateListTotals::of({a, b});
        QStringList cells;
        for (const SummaryCell& c : EstimateListRules::summary(t, 2, QStringLiteral("Admin"), QStringLiteral("GST"), 0.0))
            cells << c.header + QLatin1Char('=') + c.value;
        QCOMPARE(cells, (QStringList{"INVS=2", "PRICE=200.00", "COST=0.00", "GST / IGST=36.00", "BILL=236.00",
                                     "PROFIT=0.00"}));
        QCOMPARE(EstimateListRules::cell(b, EstimateColumn::Customer), QStringLiteral("CASH"));
    }

    // The deletion entries: their own amounts, also for select all; the strip shows their sum.
    void selectAllPostsEachLinesAmount()
    {
        QList<EstimateDetailsListModel> lines{estimateLine("p1", 1, 100, 0, 5), estimateLine("p2", 2, 50, 10, 5),
                                              estimateLine("p3", 1.5, 20, 0, 5)};
        // The same bill amount on each line differs from all three refunds, so an entry that
        // refunded the bill instead of its own line would fail below.
        for (EstimateDetailsListModel& l : lines)
            l.billAmt = 300;
        ItemReturnEntry entry;
        entry.returnMode = true;
        entry.setLines(InvoiceDetailsRules::returnable(lines, QStringLiteral("GST")));
        entry.toggleSelectAll(kNow);
        // The picks are joined with the lines to give one entry per picked line, in the order of
        // the lines.
        const QList<EstimateReturnListModel> posted = EstimateDetailsRules::returnLines(lines, entry.picks(), QStringLiteral("auth"));
        QCOMPARE(posted.size(), 3);
        QCOMPARE(posted[0].refundAmount, 105.0);
        QCOMPARE(posted[1].refundAmount, 94.5);  // 2 x 45 + 5 %
        // 1.5 x 20 = 30, and 5 % on it makes 31.50. The three entries add up to 105 + 94.50 +
        // 31.50 = 231, which the refund total must equal.
        QCOMPARE(posted[2].refundAmount, 31.5);
        QCOMPARE(posted[2].rtndQty, 1.5);
        QCOMPARE(posted[2].soldQty, 1.5);
        QCOMPARE(NumberFormat::money(entry.refundTotal()), QStringLiteral("231.00"));
        // Counts lines, not units; the quantities would add up to 4.5.
        QCOMPARE(entry.returnLineCount(), 3.0);
        for (const EstimateReturnListModel& e : posted) {
            QCOMPARE(e.refundOnAccount, QStringLiteral("no"));
            QCOMPARE(e.billAmt, 300.0);
            QCOMPARE(e.returnDate, QStringLiteral("2026/03/15 02:05:09 PM"));
        }
        // The entry's keys: no invoice number, token, loyalty points, rounding or tax preference.
        const json::Json one = posted[0].toJson();
        for (const char* key : {"invoice_no", "token_number", "loyalty_points", "rounding_off", "tax_preference"})
            QVERIFY2(!one.contains(key), key);
        // A second tick clears.
        entry.toggleSelectAll(kNow);
        QVERIFY(!entry.anyPicked());
    }

    void totalsRow()
    {
        EstimateDetailsListModel l = estimateLine("p1", 2, 100, 0, 0, 18);
        l.totalPrice = 200;
        l.totaliGst = 36;
        l.billAmt = 236;
        // A negative balance is money still owed: it appears under DUE without its sign. The
        // positive balance set further down turns the same last cell into CHANGE.
        l.balanceAmount = -25.5;
        const QList<EstimateDetailsListModel> lines{l};
        QStringList cells;
        for (const SummaryCell& c : InvoiceDetailsRules::totalsRow(lines, InvoiceTotals::of(lines, QStringLiteral("GST")), QStringLiteral("User"), QStringLiteral("GST")))
            cells << c.header + QLatin1Char('=') + c.value;
        QCOMPARE(
            cells,
            (QStringList{
                "ITEMS=1",
                "PRICE=200.00",
                "QTY=2.000",
                "DISC=0.00",
                "BILL=236.00",
                "IGST=36.00",
                "PAID=0.00",
                "DUE=25.50"}));
        l.balanceAmount = 4;
        QVERIFY(
            InvoiceDetailsRules::totalsRow(
                QList<EstimateDetailsListModel>{l},
                InvoiceTotals::of({l}, QStringLiteral("GST")),
                QStringLiteral("User"),
                QStringLiteral("GST"))
                .last()
                .header
            == QStringLiteral("CHANGE"));
        // With no lines the sums are zero, but the balance and profit cells keep their headers
        // with a blank value instead of 0.00.
        QStringList empty;
        for (const SummaryCell& c : InvoiceDetailsRules::totalsRow(QList<EstimateDetailsListModel>{}, {}, QStringLiteral("Admin"), QStringLiteral("GST")))
            empty << c.header + QLatin1Char('=') + c.value;
        QCOMPARE(empty, (QStringList{"ITEMS=0", "PRICE=0.00", "COST=0.00", "QTY=0.000", "DISC=0.00", "BILL=0.00",
                                     "PAID=0.00", "CHANGE=", "PROFIT="}));
        // The flag is the text "true", not a bool, and it is read from the lines passed in, which
        // is why the number line now gets its suffix. The id shrinks to nine zeros between the
        // isolate marks U+2066 and U+2069.
        l.taxInclusive = QStringLiteral("true");
        QCOMPARE(
            EstimateDetailsRules::numberLine(l.estimateID, {l}),
            QStringLiteral("Estimate# \u2066000000000\u2069  (Tax inclusive)"));
    }

    // Worked by hand: the totals a conversion leaves, the flag and the lines' rates.
    void conversionWorkedByHand_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<double>("productGst");
        QTest::addColumn<double>("productVat");
        QTest::addColumn<double>("productAddl");
        QTest::addColumn<double>("lineIgst");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("qty");
        QTest::addColumn<bool>("igstSale");
        QTest::addColumn<double>("subTotal");
        QTest::addColumn<double>("net");
        // Gross is taken before the discount and without additional cess. In the VAT row it is 2 x
        // 100 + 9 = 209 against a net of 180 + 9 = 189; in the cess row it is 105 while net and
        // tax total include the extra 1.
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("taxTotal");
        // 100 less 10 % = 90, VAT 4.50 a unit
        QTest::newRow("VAT line") << "VAT" << 0.0 << 5.0 << 0.0 << 0.0 << 10.0 << 2.0 << false << 180.0 << 189.0 << 209.0
                                  << 9.0;
        // the rate in igst_rate, gst_rate 0: IGST 18 and the flag on
        QTest::newRow("IGST line") << "GST" << 18.0 << 0.0 << 0.0 << 18.0 << 0.0 << 1.0 << true << 100.0 << 118.0
                                   << 118.0 << 18.0;
        // The money equals that of the IGST row, so the flag and the rates on the basket line are
        // what tell the two apart.
        QTest::newRow("GST line") << "GST" << 18.0 << 0.0 << 0.0 << 0.0 << 0.0 << 1.0 << false << 100.0 << 118.0
                                  << 118.0 << 18.0;
        // GST 5 and additional cess 1 % of 100
        QTest::newRow("additional cess") << "GST" << 5.0 << 0.0 << 1.0 << 0.0 << 0.0 << 1.0 << false << 100.0 << 106.0
                                         << 105.0 << 6.0;
    }
    void conversionWorkedByHand()
    {
        QFETCH(QString, tax);
        QFETCH(double, productGst);
        QFETCH(double, productVat);
        QFETCH(double, productAddl);
        QFETCH(double, lineIgst);
        QFETCH(double, discount);
        QFETCH(double, qty);
        QFETCH(bool, igstSale);
        QFETCH(double, subTotal);
        QFETCH(double, net);
        QFETCH(double, gross);
        QFETCH(double, taxTotal);
        AppData& d = appData();
        d.globalTaxSystem = tax;
        d.globalProducts.replaceAll({product("p1", 10, productGst, productVat, productAddl)});
        // The rate goes into either the IGST or the GST field of the line, never both, while the
        // product keeps its GST rate in both cases.
        const QList<EstimateDetailsListModel> lines{
            estimateLine("p1", qty, 100, discount, lineIgst > 0 ? 0.0 : productGst, lineIgst, productVat)};
        EstimateToSale conversion(d, QStringLiteral("1001"), QString());
        QVERIFY(conversion.convert(lines, kNow).converted());
        QCOMPARE(d.globalIgstSale, igstSale);
        QVERIFY2(near(d.globalSalesSubTotal, subTotal), qPrintable(text(d.globalSalesSubTotal)));
        QVERIFY2(near(d.globalSalesNetAmount, net), qPrintable(text(d.globalSalesNetAmount)));
        QVERIFY2(near(d.globalSalesGrossTotal, gross), qPrintable(text(d.globalSalesGrossTotal)));
        QVERIFY2(near(d.globalSalesTaxTotal, taxTotal), qPrintable(text(d.globalSalesTaxTotal)));
        QCOMPARE(d.globalBasketQuantity, Decimal::fromDouble(qty));
        // The running totals are the lines' fresh sum.
        const BasketTotals fresh = BasketTotals::ofLines(d.globalBasket, taxKindOf(d));
        // Summing the basket lines anew guards against running totals that drift from the lines
        // they stand for.
        QVERIFY(near(fresh.netAmount, d.globalSalesNetAmount) && near(fresh.additionalTaxInclCess, d.globalAdditionalTaxInclCess)
                && near(fresh.discount, d.globalSalesDiscount));
        const BasketListModel& b = d.globalBasket.first();
        QCOMPARE(b.iGstRate, lineIgst);
        QCOMPARE(b.gstRate, lineIgst > 0 ? 0.0 : productGst);
        // The product still holds 9 and 9 in the IGST row; copying them to the basket line would
        // tax it twice.
        if (lineIgst > 0)
            QCOMPARE(b.cgstRate + b.sgstRate, 0.0);
        // The estimate line sets neither the additional cess rate nor loyalty points, so these two
        // values must come from the cached product.
        QCOMPARE(b.addlCessRate, productAddl);
        QCOMPARE(b.loyaltyPoints, 2.0);
        QCOMPARE(b.userId, QStringLiteral("9000000002"));  // the signed-in user
        QCOMPARE(b.clientId, QStringLiteral("owner"));
        QCOMPARE(b.salesId, lines.first().estimateID);
        QCOMPARE(b.paymentMethod, QStringLiteral("CASH"));
        // The on-hand quantity is the stock before this line took its share. In the VAT row it
        // stays 10 while the product drops to 8 with 2 picked.
        QCOMPARE(b.onHandQty, 10.0);
        QCOMPARE(b.salesDate, QStringLiteral("2026/03/15 02:05:09 PM"));
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->itemQty, 10.0 - qty);
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->pickedQty, qty);
        QCOMPARE(d.globalSalesId, lines.first().estimateID);
        QVERIFY(d.globalEstimateInBasket);
    }

    // The ids 1001 and 1002 are not in the customer list and still convert: the id itself decides
    // the label and the tax preference. A listed customer is shown by name and contact number.
    void conversionCustomers_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("preference");
        QTest::newRow("cash") << "1001" << "CASH CUSTOMER - 1001" << "1001" << "taxable";
        QTest::newRow("tax exempt cash") << "1002" << "TAX EXEMPT (CASH) - 1002" << "1002" << "exempt";
        QTest::newRow("named exempt") << "c-7" << "Meera Stores - 9840012345" << "9840012345" << "exempt";
    }
    void conversionCustomers()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, field);
        QFETCH(QString, contact);
        QFETCH(QString, preference);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalProducts.replaceAll({product("p1", 5, 5)});
        CustomerListModel c;
        c.customerId = QStringLiteral("c-7");
        c.name = QStringLiteral("Meera Stores");
        c.contactNo = QStringLiteral("9840012345");
        c.customerType = QStringLiteral("retail");
        c.wholesaleCustomerCategory = QStringLiteral("na");
        c.taxPreference = QStringLiteral("exempt");
        d.globalCustomers = {c};
        EstimateDetailsListModel l = estimateLine("p1", 1, 100, 0, 5);
        l.customerId = customerId;
        QVERIFY(EstimateToSale(d, customerId, QString()).convert({l}, kNow).converted());
        QCOMPARE(d.globalCustomerController->text(), field);
        QCOMPARE(d.globalCustomerContactNo, contact);
        // The estimate line says "taxable" in each row, so the two exempt results show that the
        // customer's preference wins over the line's.
        QCOMPARE(d.globalCustomerTaxPreference, preference);
        QCOMPARE(d.globalCustomerId, customerId);
        QCOMPARE(d.globalCustomerType, QStringLiteral("retail"));
        QCOMPARE(d.globalCustomerWholesaleCategory, QStringLiteral("na"));
    }

    // A product or customer the caches lack stops the conversion before anything changes.
    void missingFromCaches_data()
    {
        QTest::addColumn<QString>("productId");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("notice");
        // The product notice names the item as the line spells it; the customer notice uses the
        // name handed to the conversion, not the unknown id.
        QTest::newRow("product") << "gone" << "1001" << "Not in the item list: Item gone";
        QTest::newRow("customer") << "p1" << "c-404" << "Customer not found: Arun";
    }
    void missingFromCaches()
    {
        QFETCH(QString, productId);
        QFETCH(QString, customerId);
        QFETCH(QString, notice);
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalProducts.replaceAll({product("p1", 5, 5), product("p2", 5, 5)});
        Basket basket(d);
        // A basket that already holds something makes an early clearing visible; the net amount is
        // recorded after this step for the same reason.
        basket.addProductId(QStringLiteral("p2"));
        const Decimal net = d.globalSalesNetAmount;
        // The first line is convertible in both rows. A conversion that checked line by line while
        // taking stock would already have lowered p1 from 5 to 4 before meeting the missing
        // product.
        const QList<EstimateDetailsListModel> lines{estimateLine("p1", 1, 100, 0, 5), estimateLine(productId, 2, 100, 0, 5)};
        const EstimateToSale::Result result =
            EstimateToSale(d, customerId, QStringLiteral("Arun")).convert(lines, kNow);
        QVERIFY(!result.converted());
        QCOMPARE(result.notice(), notice);
        QCOMPARE(d.globalBasket.size(), 1);
        QCOMPARE(d.globalBasket.first().productId, QStringLiteral("p2"));
        QCOMPARE(d.globalSalesNetAmount, net);
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->itemQty, 5.0);
        QVERIFY(!d.globalEstimateInBasket);
    }

    // Two lines of one barcode: the drawer shows the first line's quantity, both take stock;
    // a change of the basket lifts the estimate lock.
    void sameBarcodeTwiceAndTheLock()
    {
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalProducts.replaceAll({product("p1", 10, 5)});
        QVERIFY(EstimateToSale(d, QStringLiteral("1001"), QString()).convert({estimateLine("p1", 2, 100, 0, 5), estimateLine("p1", 3, 100, 0, 5)}, kNow)
                    .converted());
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->itemQty, 5.0);
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->pickedQty, 2.0);
        // The second line sees the stock after the first took its 2 of 10. Its own 3 then bring
        // the product down to 5.
        QCOMPARE(d.globalBasket.at(1).onHandQty, 8.0);
        QVERIFY(d.globalEstimateInBasket);
        // The basket works on the same application data, so index 0 is the first converted line,
        // raised here from 2 to 4.
        Basket basket(d);
        QVERIFY(basket.setQuantity(0, 4));
        QVERIFY(!d.globalEstimateInBasket);
    }
};

// Runs with a core application and no GUI, so nothing tested here may need a window. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestEstimateRules)
#include "test_estimate_rules.moc"
