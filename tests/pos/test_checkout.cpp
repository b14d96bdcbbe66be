// The checkout's arithmetic, the stamping of a sale, the queues' two forms, the last print and
// the held sales, without a screen or a service.
#include "models/customer_list_model.h"
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/sale_figures.h"
#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "pos/checkout_dialog.h"
#include "pos/core/customer_choice.h"
#include "pos/core/held_sales.h"
#include "pos/core/sale_saver.h"
#include "pos_fixture.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/text_controller.h"
#include "support/disk_faults.h"
#include "support/fresh_store.h"
#include "shell/global/controls/text_field.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using namespace nv;

namespace {

// Follows a sale from the bill discount and balance through stamping to the offline queue, the
// last print, the estimate and the held sales. The state is the one AppData: Basket, Checkout,
// SaleSaver and HeldSales are thin objects made on it, so a temporary one can change the basket
// and another can read the result. CheckoutValues carries what was typed from Checkout to
// SaleSaver. The order is fill the basket, work out the bill, stamp the lines, then store them,
// and init puts a fresh store and counter in place before every test and data row.
const QString kOffline = QStringLiteral("last_offline_sales");

// A missing key reaches the parser as empty text, not as an empty list, so call this once
// something has been stored under the key.
json::Json stored(const QString& key)
{
    return json::Json::parse(localStorage().getString(key).value_or(QString()).toStdString());
}

// A basket line: its price, the money off it, its GST rate and quantity.
struct Line {
    // The data rows fill these by position: {2999, 300, 18, 1} is one unit at 2999 with 300 off,
    // taxed at 18 per cent.
    double price, discount, gst, quantity;
};

}  // namespace

// Makes the list a type that a data column can carry to QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Line>)

class TestCheckout : public QObject {
    Q_OBJECT

    test::FreshStore m_store;

    // A basket of `lines` units of products at `price` each, taxed at `gst` percent under GST.
    static void fill(AppData& d, int lines, double price, double gst = 0)
    {
        QList<InventoryListModel> products;
        for (int i = 0; i < lines; ++i)
            products << test::product(
                QStringLiteral("p%1").arg(i),
                QStringLiteral("code%1").arg(i),
                QStringLiteral("Item %1").arg(i),
                price,
                0,
                0,
                gst);
        // The catalogue is filled before the basket because adding a product takes a unit of its
        // stock: 10 becomes 9. Filling again replaces the products but does not empty the basket,
        // so a test that fills twice clears it first.
        d.globalProducts.replaceAll(products);
        // The lines live in the AppData, so they outlast this local object.
        Basket basket(d);
        for (const InventoryListModel& p : products)
            basket.addProduct(p);
    }

private Q_SLOTS:
    void initTestCase() { test::DiskFaults::install(); }
    // Runs before every data row as well, so rows cannot see each other's basket, settings or
    // stored queue.
    void init()
    {
        QVERIFY(m_store.open());
        AppData& d = test::freshCounter(QStringLiteral("GST"));
        // A known id, by which the tests can tell whether a sale kept its id or was given a new
        // one.
        d.globalSalesId = QStringLiteral("BASKETSALE");
        d.globalAuth = QStringLiteral("auth-1");
        d.globalClientId = QStringLiteral("9000000001");
        d.globalBusinessId = QStringLiteral("b-1");
    }

    // Bills worked out by hand on a basket of one line at `price`, `gst` per cent, an additional
    // cess of `addl` per cent and a business cess of `cess` per cent; a bill discount typed as
    // an amount.
    void billsWithDiscountAndBalance_data()
    {
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("addl");
        QTest::addColumn<double>("cess");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("balanceLine");

        // 1000 + 18% = 1180; 100 off the pre-tax value takes 18 of tax with it.
        QTest::newRow("excluded, 100 off") << false << 1000.0 << 18.0 << 0.0 << 0.0 << "100"
                                           << "1062"
                                           << "10.0000"
                                           << "1062.00"
                                           << "1180.00 - 100.00 - 18.00 (Tax) = 1062.00"
                                           << "CHANGE: 0.00";
        // An empty amount is no discount: the message stays empty and the percentage reads "0.00".
        // The bill is 1000 + 180, and 1100 paid leaves 80 due.
        QTest::newRow("excluded, no discount, short") << false << 1000.0 << 18.0 << 0.0 << 0.0 << ""
                                                      << "1100"
                                                      << "0.00"
                                                      << "1180.00"
                                                      << ""
                                                      << "DUE: 80.00";
        // 1000 + cess 5% on it = 1050; 100 off: 900 + (50 - 5) = 945.
        QTest::newRow("included with cess") << true << 1000.0 << 0.0 << 0.0 << 5.0 << "100"
                                            << "950"
                                            << "10.0000"
                                            << "945.00"
                                            << ""
                                            << "CHANGE: 5.00";
        // 500 + additional cess 4% = 520; 50 off (10%): 450 + (20 - 2) = 468.
        QTest::newRow("included with additional cess") << true << 500.0 << 0.0 << 4.0 << 0.0 << "50"
                                                       << "400"
                                                       << "10.0000"
                                                       << "468.00"
                                                       << ""
                                                       << "DUE: 68.00";
        // Free lines: nothing to take a percentage of, and no discount.
        QTest::newRow("zero sub-total") << false << 0.0 << 18.0 << 0.0 << 0.0 << "5"
                                        << "0"
                                        << "0.0000"
                                        << "0.00"
                                        << "0.00 - 0.00 - 0.00 (Tax) = 0.00"
                                        << "CHANGE: 0.00";
    }

    // Reaches each bill in two ways: from the typed amount through fromAmount, and from the basket
    // totals after applyBillDiscount. The two must agree.
    void billsWithDiscountAndBalance()
    {
        QFETCH(bool, included);
        QFETCH(double, price);
        QFETCH(double, gst);
        QFETCH(double, addl);
        QFETCH(double, cess);
        QFETCH(QString, amount);
        QFETCH(QString, paid);
        QFETCH(QString, percent);
        QFETCH(QString, bill);
        QFETCH(QString, message);
        QFETCH(QString, balanceLine);
        AppData& d = appData();
        // Both settings are made before the product goes into the basket and before any total is
        // read.
        d.globalTaxInclusivePrice = included;
        d.globalCessRate = cess;
        const InventoryListModel p = test::product(
            QStringLiteral("p0"), QStringLiteral("code0"), QStringLiteral("Item 0"), price, 0, 0, gst, addl);
        d.globalProducts.replaceAll({p});
        Basket(d).addProduct(p);
        Checkout sums(d);
        const Checkout::DiscountView view = sums.fromAmount(amount);
        QCOMPARE(view.percentText, percent);
        QCOMPARE(view.billText, bill);
        QCOMPARE(view.message, message);

        CheckoutValues values;
        values.paidText = paid;
        values.billText = view.billText;
        sums.computeBalance(values);
        // Holds with or without rounding, since the bills in the rows are whole amounts and the
        // net is then the bill itself.
        QCOMPARE(values.balance, values.paid() - values.bill());
        QCOMPARE(values.balanceMessage, balanceLine);

        // The discount enters the totals as the lines' own and leaves them exactly as they were.
        const Decimal a = sums.billDiscountOf(amount);
        // Taken before the discount is applied, so the totals after undoBillDiscount can be
        // compared with it field for field and not just by the bill.
        const BasketTotals before = BasketTotals::of(d);
        sums.applyBillDiscount(a);
        // In the free-line row 5 is typed but nothing can be taken off, so the discount used is 0
        // and the totals do not move.
        QCOMPARE(d.globalSalesDiscount, before.discount + a);
        QCOMPARE(NumberFormat::ofPaise(BasketTotals::of(d).billAmount(included).paise()), bill);
        sums.undoBillDiscount();
        QVERIFY(BasketTotals::of(d) == before);
    }

    // What is owed is the NET: in whole units where bills are rounded, so the change or due the
    // dialog shows is the balance the sale books.
    void balanceIsAgainstTheNet_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("line");
        QTest::newRow("change, rounded") << "1234.56" << true << "1300"
                                         << "65"
                                         << "CHANGE: 65.00";
        // The net is 1235, so 1000 paid leaves -235. The balance keeps its sign, while the line
        // shows the amount without it behind DUE.
        QTest::newRow("due, rounded") << "1234.56" << true << "1000"
                                      << "-235"
                                      << "DUE: 235.00";
        // A balance of exactly zero is shown as change, not as due.
        QTest::newRow("rounded down") << "1234.49" << true << "1234"
                                      << "0"
                                      << "CHANGE: 0.00";
        // Half a unit goes up: 1234.50 becomes 1235, and 1234.49 above becomes 1234.
        QTest::newRow("half a unit up") << "1234.50" << true << "1235"
                                        << "0"
                                        << "CHANGE: 0.00";
        QTest::newRow("change, not rounded") << "1234.56" << false << "1300"
                                             << "65.44"
                                             << "CHANGE: 65.44";
        QTest::newRow("due, not rounded") << "1234.56" << false << "1000"
                                          << "-234.56"
                                          << "DUE: 234.56";
    }

    void balanceIsAgainstTheNet()
    {
        QFETCH(QString, bill);
        QFETCH(bool, rounding);
        QFETCH(QString, paid);
        QFETCH(QString, balance);
        QFETCH(QString, line);
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        CheckoutValues values;
        values.billText = bill;
        values.paidText = paid;
        // The basket stays empty here, since computeBalance takes the bill from billText and
        // writes the balance and its line back into the values.
        Checkout(d).computeBalance(values);
        QCOMPARE(values.balance, Decimal::parse(balance.toStdString()).value());
        QCOMPARE(values.balanceMessage, line);
    }

    // The bill discount spread over the lines in paise by their amounts (a paisa left over goes
    // to the largest remainder): the stamped lines carry their own discounts and the bill
    // discount to the paisa, and the bill charged is the bill they make, with the tax on top or
    // held in the price (cess then on the part before tax).
    void billDiscountSpreadOverTheLines_data()
    {
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("cess");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QString>("bill");
        // Amounts 2699 : 1299 : 898 of 4896; 100 off: 55.1266, 26.5318, 18.3415 -> 55.13, 26.53,
        // 18.34. Tax 2643.87 x 18% + 1272.47 x 18% + 879.66 x 12% = 810.5004 on 4796.00.
        QTest::newRow("tax on top, beside a line discount")
            << false << 0.0 << QList<Line>{{2999, 300, 18, 1}, {1299, 0, 18, 1}, {449, 0, 12, 2}} << "100"
            << QStringList{"55.13", "26.53", "18.34"} << "5606.50";
        // Amounts 999 : 499 of 1498; 100 off: 66.6889, 33.3111 -> 66.69, 33.31. Cess 1% of
        // 932.31 / 1.18 + 465.69 / 1.05 = 12.3361 on 1398.00.
        QTest::newRow("prices hold the tax, with cess") << true << 1.0 << QList<Line>{{999, 0, 18, 1}, {499, 0, 5, 1}}
                                                        << "100" << QStringList{"66.69", "33.31"} << "1410.34";
        // A third of a paisa each on three equal lines: the paisa left goes to the first.
        QTest::newRow("a paisa left over") << false << 0.0 << QList<Line>{{10, 0, 5, 1}, {10, 0, 5, 1}, {10, 0, 5, 1}}
                                           << "0.10" << QStringList{"0.04", "0.03", "0.03"} << "31.40";
    }

    // Charges the discounted bill first, then stamps the lines and works the bill out again from
    // them, so a share rounded wrongly shows up as a difference of a paisa. In the row of three
    // equal lines the bill is 29.90 with 5 per cent on top, 31.395, which goes up to 31.40.
    void billDiscountSpreadOverTheLines()
    {
        QFETCH(bool, included);
        QFETCH(double, cess);
        QFETCH(QList<Line>, lines);
        QFETCH(QString, off);
        QFETCH(QStringList, shares);
        QFETCH(QString, bill);
        AppData& d = appData();
        d.globalTaxInclusivePrice = included;
        d.globalCessRate = cess;
        QList<InventoryListModel> products;
        for (const Line& l : lines)
            products << test::product(
                QStringLiteral("p%1").arg(products.size()),
                QStringLiteral("c%1").arg(products.size()),
                QStringLiteral("Item"),
                l.price,
                0,
                0,
                l.gst);
        d.globalProducts.replaceAll(products);
        Basket basket(d);
        // Every product has an id and barcode of its own and is added in turn, so basket line i is
        // product i and the indexes below match.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            basket.addProduct(products[i]);
            QVERIFY(basket.setQuantity(i, lines[i].quantity));
            if (lines[i].discount > 0)
                QVERIFY(basket.setDiscount(i, lines[i].discount));
        }
        // Summed before stamping, because the stamp adds each line's share to the same discount
        // field and the lines' own part could not be read afterwards.
        Decimal discountBefore;
        for (const BasketListModel& line : d.globalBasket)
            discountBefore += SaleLineValues::of(SaleFigureLine::of(line), SaleTax::Gst, included).discount;

        Checkout sums(d);
        const Decimal amount = Decimal::parse(off.toStdString()).value();
        const Decimal charged = sums.discountedBill(amount);
        QCOMPARE(NumberFormat::money(charged), bill);
        CheckoutValues values;
        // The stamp spreads this amount over the lines; the paid text equals the bill, so nothing
        // is due.
        values.billDiscountAmount = amount;
        values.billText = NumberFormat::money(charged);
        values.paidText = values.billText;
        SaleSaver(d).stamp(SaleSaver::Kind::Online, values, QStringLiteral("00042/ON//2024-25"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const BasketListModel& line = d.globalBasket[i];
            const Decimal own = Decimal::fromDouble(lines[i].discount);
            const Decimal stamped = SaleLineValues::of(SaleFigureLine::of(line), SaleTax::Gst, included).discount;
            QCOMPARE(NumberFormat::money(stamped - own), shares[i]);
        }
        // Built from the stamped lines alone, without the bill discount as a separate figure, so
        // the lines by themselves must make the bill that was charged.
        const SaleFigures f =
            SaleFigures::of(SaleFigureLine::ofList(d.globalBasket), {SaleTax::Gst, included, false, std::nullopt});
        // Compared in whole paise: 300 on the first line and 100 on the bill make 40000.
        QCOMPARE(f.discount, (discountBefore + amount).paise());
        QCOMPARE(NumberFormat::ofPaise(f.value), NumberFormat::money(charged));
    }

    void percentGivesTheSameBillAsTheAmount()
    {
        AppData& d = appData();
        // The same basket as the first row of the bills above, so 10 per cent has to give the
        // texts that an amount of 100 gives there.
        fill(d, 1, 1000, 18);
        const Checkout::DiscountView view = Checkout(d).fromPercent(QStringLiteral("10"));
        QCOMPARE(view.amountText, QStringLiteral("100.00"));
        QCOMPARE(view.billText, QStringLiteral("1062.00"));
        QCOMPARE(view.message, QStringLiteral("1180.00 - 100.00 - 18.00 (Tax) = 1062.00"));
    }

    // The bill discount stops at the whole bill: typing on past 100 % or past the sub-total
    // keeps what was there.
    void billDiscountStopsAtTheBill()
    {
        AppData& d = appData();
        d.globalUserAddDiscount = true;
        fill(d, 1, 1000, 18);
        CheckoutDialog dialog(d, std::make_shared<CheckoutValues>());
        TextField* percent = dialog.discountPercentField();
        TextField* amount = dialog.discountAmountField();
        percent->clear();
        // Keys are checked one at a time: "1" and "15" stand, and the last key would make 150, so
        // it is refused and 15 remains.
        QTest::keyClicks(percent, QStringLiteral("150"));
        QCOMPARE(percent->text(), QStringLiteral("15"));
        percent->clear();
        // Exactly 100 per cent is still accepted; the limit itself belongs to the range.
        QTest::keyClicks(percent, QStringLiteral("100"));
        QCOMPARE(percent->text(), QStringLiteral("100"));
        amount->clear();
        // The first four keys make 1000, the whole sub-total, and the fifth would go past it.
        QTest::keyClicks(amount, QStringLiteral("10001"));
        QCOMPARE(amount->text(), QStringLiteral("1000"));
    }

    void roundingOffAndCashRule_data()
    {
        // The result is what has to be added to the bill to reach the whole amount: 101.50 + 0.50
        // = 102 and 100.49 - 0.49 = 100.
        QTest::addColumn<double>("bill");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("off");
        QTest::newRow("101.50 up") << 101.5 << true << 0.5;
        QTest::newRow("101.25 down") << 101.25 << true << -0.25;
        QTest::newRow("100.49 down") << 100.49 << true << -0.49;
        QTest::newRow("rounding off") << 101.5 << false << 0.0;
    }

    void roundingOffAndCashRule()
    {
        QFETCH(double, bill);
        QFETCH(bool, rounding);
        QFETCH(double, off);
        QCOMPARE(Checkout::roundingOff(Decimal::fromDouble(bill), rounding), Decimal::fromDouble(off));
    }

    void cashCustomersPayInFullAndNeverOnCredit()
    {
        AppData& d = appData();
        // The id decides the modes: 1002 is a cash customer and gets no credit, c-7 does.
        QVERIFY(!paymentModes(QStringLiteral("1002")).contains(QStringLiteral("CREDIT")));
        QCOMPARE(paymentModes(QStringLiteral("c-7")).at(1), QStringLiteral("CREDIT"));
        // The blanks around the name are part of the text, so a comparison with plain "UPI" would
        // fail here.
        QCOMPARE(paymentModes(QStringLiteral("c-7")).at(2), QStringLiteral("  UPI  "));
        CheckoutValues values;
        values.billText = QStringLiteral("100.00");
        // One paisa short is enough for a refusal, and the message names the missing amount.
        values.paidText = QStringLiteral("99.99");
        Checkout(d).computeBalance(values);
        QCOMPARE(Checkout(d).cashRefusal(values.balance),
                 QStringLiteral("Not allowed to pay less than 0.01 for cash customers."));
        values.paidText = QStringLiteral("100");
        Checkout(d).computeBalance(values);
        QCOMPARE(Checkout(d).cashRefusal(values.balance), QString());
        // The same check with a customer who is not a cash customer: 90 is still due, yet an empty
        // text comes back, which means no refusal.
        d.globalCustomerId = QStringLiteral("c-7");
        values.paidText = QStringLiteral("10");
        Checkout(d).computeBalance(values);
        QCOMPARE(Checkout(d).cashRefusal(values.balance), QString());
    }

    void counterInvoiceNumbers_data()
    {
        // The number is raised by one and padded to five digits, the second part becomes ON, the
        // third is left empty and the year is kept. An empty "next" stands for no number at all.
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("next") << "00041/ON/B2C/2024-25"
                              << "00042/ON//2024-25";
        // Five digits are a least width and not a limit, so 99999 grows to six.
        QTest::newRow("not cut") << "99999/INV/B2B/2024-25"
                                 << "100000/ON//2024-25";
        // Four parts are required; with three no number is given rather than a guessed one.
        QTest::newRow("three parts") << "00041/ON/2024-25"
                                     << "";
        QTest::newRow("no number") << "A0041/ON/B2C/2024-25"
                                   << "";
    }

    void counterInvoiceNumbers()
    {
        QFETCH(QString, last);
        QFETCH(QString, next);
        QCOMPARE(counterInvoiceNo(last).value_or(QString()), next);
    }

    // The bill discount is on every line once, also after a failed post sent the sale offline,
    // and the offline sale keeps the sales id the online attempt gave it.
    void stampingCarriesTheDiscountOnceAndKeepsTheId()
    {
        AppData& d = appData();
        // Two lines of 100 without tax make 200, and 10 off gives the bill of 190, which is 5 for
        // each line.
        fill(d, 2, 100);
        CheckoutValues values;
        values.paidText = QStringLiteral("190");
        values.billText = QStringLiteral("190.00");
        values.paymentMethod = QStringLiteral("UPI");
        values.billDiscountAmount = Decimal::of(10);
        SaleSaver saver(d);
        // The online attempt replaces the basket's id with a new one of 32 characters in upper
        // case.
        saver.stamp(SaleSaver::Kind::Online, values, QStringLiteral("00042/ON//2024-25"));
        const QString id = d.globalBasket[0].salesId;
        QCOMPARE(id.size(), 32);
        QCOMPARE(id, id.toUpper());
        QVERIFY(id != QLatin1String("BASKETSALE"));
        // The second stamp stands for the same sale going offline. It must not add a second share,
        // so each line below shows 5 off and not 10, and the id stays.
        saver.stamp(SaleSaver::Kind::Offline, values);
        for (const BasketListModel& line : d.globalBasket) {
            QCOMPARE(line.salesId, id);
            QCOMPARE(line.priceDiscount, 5.0);
            // An offline sale has no invoice number yet, so the fixed text takes the place of the
            // number stamped online.
            QCOMPARE(line.invoiceNo, QStringLiteral("0000-0000000"));
            QCOMPARE(line.paymentMethod, QStringLiteral("UPI"));
            // The counter's token number is 0 here, and the stamp gives the next one.
            QCOMPARE(line.tokenNumber, qint64(1));
            QCOMPARE(line.billAmt, 190.0);
            QCOMPARE(line.taxInclusive, QStringLiteral("false"));
        }
        // Takes the shares off again, so the lines are left with their own discounts, here none.
        saver.unstampDiscount();
        QCOMPARE(d.globalBasket[1].priceDiscount, 0.0);
    }

    // The first offline sale is stored as basket lines, the next ones turn the queue into
    // records; a queue that holds "[]" takes the sale too.
    void offlineQueueForms()
    {
        // Three sales go through the queue: one into an empty store, one onto the first, and one
        // onto a full disk.
        AppData& d = appData();
        fill(d, 1, 50);
        CheckoutValues values;
        values.billText = QStringLiteral("50.00");
        values.paidText = QStringLiteral("50.00");
        SaleSaver first(d);
        first.stamp(SaleSaver::Kind::Offline, values);
        QString problem;
        QVERIFY(first.appendToOfflineQueue(&problem));
        json::Json queue = stored(kOffline);
        QCOMPARE(queue.size(), size_t(1));
        // rack_code tells the two forms apart: basket lines have it, the records of a longer queue
        // do not.
        QVERIFY(queue[0].contains("rack_code"));
        QCOMPARE(queue[0]["invoice_no"].get<std::string>(), std::string("0000-0000000"));

        // Both steps are needed before the next sale: the basket is emptied for new lines, and a
        // new sales id keeps the two sales apart in the queue.
        Basket(d).clearAfterSale();
        SaleSaver::generateSalesId(d);
        fill(d, 1, 60);
        SaleSaver second(d);
        second.stamp(SaleSaver::Kind::Offline, values);
        QVERIFY(second.appendToOfflineQueue(&problem));
        queue = stored(kOffline);
        QCOMPARE(queue.size(), size_t(2));
        // The entry stored first has been converted as well, so the queue does not hold a mix of
        // the two forms.
        QVERIFY(!queue[0].contains("rack_code"));
        // A sale stamped offline without an online attempt keeps the basket's own id, and the
        // conversion keeps it too.
        QCOMPARE(queue[0]["sales_id"].get<std::string>(), std::string("BASKETSALE"));
        // Records carry the short form of the missing invoice number, not the one with the dash
        // found in basket lines.
        QCOMPARE(queue[1]["invoice_no"].get<std::string>(), std::string("0000000"));
        QCOMPARE(queue[1]["sales_id"].get<std::string>(), d.globalSalesId.toStdString());

        QVERIFY(localStorage().setString(kOffline, QStringLiteral("[]")));
        QVERIFY(second.appendToOfflineQueue(&problem));
        QCOMPARE(stored(kOffline).size(), size_t(1));

        // A queue that cannot be written (the disk is full) is left as it is, and the sale is not
        // said to be kept: the reason names the disk.
        const QString before = localStorage().getString(kOffline).value();
        // The fault covers the folder that holds the preferences file, so it is the storing of the
        // queue that fails.
        test::DiskFaults::fillDisk(QFileInfo(SharedPreferencesHelper::defaultFilePath()).absolutePath());
        // A failed check returns from the test at once, so the guard is what frees the disk for
        // the tests that follow.
        const auto room = qScopeGuard([] { test::DiskFaults::clear(); });
        Basket(d).clearAfterSale();
        SaleSaver::generateSalesId(d);
        // Forty lines make the text to be written far longer than the one already stored.
        fill(d, 40, 60);
        SaleSaver third(d);
        third.stamp(SaleSaver::Kind::Offline, values);
        QVERIFY(!third.appendToOfflineQueue(&problem));
        QVERIFY2(problem.contains(QStringLiteral("the disk is full")), qPrintable(problem));
        // A failed write must leave the sales queued earlier readable, so the stored text is
        // compared whole.
        QCOMPARE(localStorage().getString(kOffline).value(), before);
    }

    void lastPrintAdvancesTheTokenOnlyWhenNumbering_data()
    {
        // 0 means that tokens are not numbered, and then the print leaves it at 0.
        QTest::addColumn<qint64>("token");
        QTest::addColumn<qint64>("after");
        QTest::newRow("off") << qint64(0) << qint64(0);
        QTest::newRow("on at 7") << qint64(7) << qint64(8);
    }

    void lastPrintAdvancesTheTokenOnlyWhenNumbering()
    {
        QFETCH(qint64, token);
        QFETCH(qint64, after);
        AppData& d = appData();
        d.globalTokenNumber = token;
        // With numbering off nothing is stored, so the read at the end falls back to 0.
        if (token > 0)
            QVERIFY(localStorage().setInt(QStringLiteral("token_number"), token));
        fill(d, 2, 10);
        CheckoutValues values;
        SaleSaver(d).stamp(SaleSaver::Kind::Online, values, QStringLiteral("00001/ON//2024-25"));
        // The lines carry the next token, 8 for a counter at 7 and 1 with numbering off.
        QCOMPARE(d.globalBasket[0].tokenNumber, token + 1);
        QString problem;
        QVERIFY(SaleSaver::savePrint(d, &problem));
        QCOMPARE(stored(QStringLiteral("last_print")).size(), size_t(2));
        // The counter and its stored copy move together once the print is saved, so the next sale
        // is stamped with 9 and not with 8 again.
        QCOMPARE(d.globalTokenNumber, after);
        QCOMPARE(localStorage().getInt(QStringLiteral("token_number")).value_or(0), after);
    }

    void estimateGivesTheStockBack()
    {
        AppData& d = appData();
        fill(d, 2, 10);
        // Adding one unit took it from the stock of 10; the estimate sells nothing and has to put
        // it back.
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p0"))->itemQty, 9.0);
        CheckoutValues values;
        values.paymentMethod = QStringLiteral("CARD");
        QVERIFY(SaleSaver::saveEstimate(values).saved());
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p0"))->itemQty, 10.0);
        const json::Json queue = stored(QStringLiteral("last_estimate"));
        QCOMPARE(queue.size(), size_t(2));
        QCOMPARE(queue[0]["invoice_no"].get<std::string>(), std::string("0000000"));
        // The payment method chosen in the values is not kept: an estimate is stored as CASH
        // although CARD was given.
        QCOMPARE(queue[0]["payment_method"].get<std::string>(), std::string("CASH"));
    }

    // Hold, serve someone else on other terms, restore: the same lines, totals, stock and terms.
    void heldSaleComesBackAsItWas()
    {
        AppData& d = appData();
        customer_choice::addCashCustomers(d);
        // These terms are set before the basket is filled, since the lines take their tax from
        // them; the check on iGstRate below makes sure they did.
        d.globalIgstSale = true;
        d.globalTaxInclusivePrice = true;
        d.globalCustomerWholesaleCategory = QStringLiteral("c1");
        d.globalCustomerTaxPreference = QStringLiteral("taxable");
        fill(d, 3, 100, 18);
        // A copy of the lines, with the totals and the bill beside it, because holding the sale
        // empties the basket they are compared with later.
        const QList<BasketListModel> lines = d.globalBasket;
        const BasketTotals totals = BasketTotals::of(d);
        const Decimal bill = Checkout(d).billTotal();
        QVERIFY(d.globalBasket[0].iGstRate > 0);

        HeldSales held(d);
        QVERIFY(held.hold());
        QVERIFY(d.globalBasket.isEmpty());
        QCOMPARE(d.globalCustomerId, QString());
        QVERIFY(d.globalSalesSubTotal.isZero());
        // The held sale keeps BASKETSALE as its key, so the next customer's basket has to get
        // another id.
        QVERIFY(d.globalSalesId != QLatin1String("BASKETSALE"));
        // A held sale does not keep its goods: the unit is back in the stock and is taken again on
        // restoring.
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p0"))->itemQty, 10.0);
        QCOMPARE(held.buttons().size(), qsizetype(1));
        // A sale of a cash customer is labelled with its bill; one of a named customer shows the
        // name, as the next test has it.
        QCOMPARE(held.buttons()[0].label, QStringLiteral("INR ") + NumberFormat::money(bill));
        // The basket is empty now, and an empty basket cannot be held.
        QVERIFY(!held.hold());

        // Another customer on other terms meanwhile.
        d.globalCustomerId = QStringLiteral("1002");
        d.globalCustomerTaxPreference = QStringLiteral("exempt");
        d.globalCustomerWholesaleCategory = QStringLiteral("na");
        d.globalTaxInclusivePrice = false;
        Basket(d).addProduct(*d.globalProducts.byProductId(QStringLiteral("p1")));
        // Refused, as restoring would otherwise mix two customers' lines; the held sale is still
        // there for the second try.
        QVERIFY(!held.restore(QStringLiteral("BASKETSALE")));  // the basket is not empty
        // Gives the other customer's unit back, so p1 is at 10 again and the restored sale finds
        // the stock it needs.
        held.clearBasket();
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p1"))->itemQty, 10.0);

        QVERIFY(held.restore(QStringLiteral("BASKETSALE")));
        QCOMPARE(d.globalSalesId, QStringLiteral("BASKETSALE"));
        QCOMPARE(d.globalBasket.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(d.globalBasket[i].barcode, lines[i].barcode);
            QCOMPARE(d.globalBasket[i].itemQty, lines[i].itemQty);
        }
        // The terms come back from the held sale and win over those of the customer served
        // meanwhile.
        QVERIFY(d.globalIgstSale);
        QVERIFY(d.globalTaxInclusivePrice);
        QCOMPARE(d.globalCustomerTaxPreference, QStringLiteral("taxable"));
        QCOMPARE(d.globalCustomerWholesaleCategory, QStringLiteral("c1"));
        QCOMPARE(d.globalCustomerId, QStringLiteral("1001"));
        const BasketTotals back = BasketTotals::of(d);
        QCOMPARE(back.subTotal, totals.subTotal);
        QCOMPARE(back.netAmount, totals.netAmount);
        QCOMPARE(back.taxTotal, totals.taxTotal);
        QCOMPARE(Checkout(d).billTotal(), bill);
        // Taken from the stock a second time, from 10 to 9, as when the sale was first entered.
        QCOMPARE(d.globalProducts.byProductId(QStringLiteral("p0"))->itemQty, 9.0);
        QVERIFY(d.globalHeldBasket.isEmpty());
    }

    void twoHoldsGiveTwoButtonsOldestFirst()
    {
        AppData& d = appData();
        d.globalCustomers = {CustomerListModel{}};
        d.globalCustomers[0].customerId = QStringLiteral("c-9");
        d.globalCustomers[0].name = QStringLiteral("Asha");
        d.globalCustomerId = QStringLiteral("c-9");
        fill(d, 1, 10);
        HeldSales held(d);
        QVERIFY(held.hold());
        d.globalCustomerId = QStringLiteral("1001");
        // A new sale on the same product after the first was held; its one untaxed unit at 10
        // gives the label "INR 10.00" below.
        Basket(d).addProduct(*d.globalProducts.byProductId(QStringLiteral("p0")));
        QVERIFY(held.hold());
        const QList<HeldSales::Button> buttons = held.buttons();
        QCOMPARE(buttons.size(), qsizetype(2));
        QCOMPARE(buttons[0].label, QStringLiteral("Asha"));
        QCOMPARE(buttons[1].label, QStringLiteral("INR 10.00"));
        // Restored by the id its button carries. Just that sale leaves the list, and the newer one
        // stays under its own id.
        QVERIFY(held.restore(buttons[0].salesId));
        QCOMPARE(held.buttons().size(), qsizetype(1));
        QCOMPARE(held.buttons()[0].salesId, buttons[1].salesId);
    }
};

// The full application is needed here, unlike in tests without widgets, because one test builds
// the checkout dialog and types into its fields.
QTEST_MAIN(TestCheckout)
#include "test_checkout.moc"
