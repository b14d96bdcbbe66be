// The basket's running totals: hand-worked baskets per tax kind, random operation sequences
// against the fresh sum of their lines, the cases where a line changes after it was added, and
// the customer choice.
#include "pos/core/basket.h"
#include "pos/core/customer_choice.h"
#include "pos_fixture.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace nv;
using nv::test::freshCounter;
using nv::test::product;

namespace {

struct Expected {
    double subTotal, taxTotal, netAmount, cessTaxIncl, additionalTaxInclCess, discount, grossTotal, quantity;
    double billInclusive, billExclusive;
};

// The decimal totals exactly; those with prices that hold their tax (a quotient) to 1e-12.
void compareTotals(const BasketTotals& t, const Expected& e)
{
    const auto same = [](Decimal actual, double expected, const char* what) {
        QVERIFY2(
            actual == Decimal::fromDouble(expected),
            qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(what), QString::fromStdString(actual.toString()))));
    };
    const auto near = [](const ExactSum& actual, double expected, const char* what) {
        const double a = actual.approx().toDouble();
        QVERIFY2(
            std::abs(a - expected) <= 1e-12 * std::max(1.0, std::abs(expected)),
            qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(a, 0, 'g', 17)));
    };
    same(t.subTotal, e.subTotal, "sub total");
    same(t.taxTotal, e.taxTotal, "tax total");
    same(t.netAmount, e.netAmount, "net");
    near(t.cessTaxIncl, e.cessTaxIncl, "cess incl");
    near(t.additionalTaxInclCess, e.additionalTaxInclCess, "addl cess incl");
    same(t.discount, e.discount, "discount");
    same(t.grossTotal, e.grossTotal, "gross");
    same(t.quantity, e.quantity, "quantity");
    near(t.billAmount(true), e.billInclusive, "bill incl");
    near(t.billAmount(false), e.billExclusive, "bill excl");
}

// One product put into the basket `units` times.
struct Pick {
    InventoryListModel product;
    int units;
};

}  // namespace

Q_DECLARE_METATYPE(QList<Pick>)
Q_DECLARE_METATYPE(Expected)

class TestBasket : public QObject {
    Q_OBJECT

private slots:
    void handWorkedBaskets_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<bool>("igst");
        QTest::addColumn<double>("cess");
        QTest::addColumn<QString>("customerType");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QList<Pick>>("picks");
        QTest::addColumn<Expected>("expected");

        InventoryListModel ean = product("p1", "8901234000019", "Milk", 105, 0, 5);
        // 105 at 5 % VAT with a business cess of 1 %: before tax 100, cess 1.00.
        QTest::newRow("VAT with cess") << "VAT" << false << 1.0 << "retail" << "na" << "taxable"
                                       << QList<Pick>{{ean, 1}}
                                       << Expected{105, 6.30, 111.30, 1.00, 0, 0, 111.30, 1, 106.00, 111.30};
        // 100 with a retail discount of 10 at 5 % VAT: net 90, tax 4.50, gross 100 + 5 - 0.50.
        QTest::newRow("VAT retail discount")
            << "VAT" << false << 0.0 << "retail" << "na" << "taxable"
            << QList<Pick>{{product("p2", "A2", "Bread", 100, 10, 5), 1}}
            << Expected{90, 4.50, 94.50, 0, 0, 10, 104.50, 1, 90, 94.50};
        // Two lines at 15 % VAT: 2 x (200 - 20) and 1 x 10 untaxed.
        QTest::newRow("VAT two lines")
            << "VAT" << false << 0.0 << "retail" << "na" << "taxable"
            << QList<Pick>{{product("p3", "A3", "Oil", 200, 20, 15), 2}, {product("p4", "A4", "Salt", 10), 1}}
            << Expected{370, 54, 424, 0, 0, 40, 464, 3, 370, 424};
        // 2 x 118 at 18 % GST (9 + 9): tax 21.24 a unit, before tax 100 a unit.
        QTest::newRow("GST with SGST") << "GST" << false << 0.0 << "retail" << "na" << "taxable"
                                       << QList<Pick>{{product("p5", "A5", "Soap", 118, 0, 0, 18), 2}}
                                       << Expected{236, 42.48, 278.48, 0, 0, 0, 278.48, 2, 236, 278.48};
        // 112 at 12 % GST (6 + 6 UTGST) with a cess of 1 %: tax 13.44 + 1.12, before tax 100.
        InventoryListModel ut = product("p6", "A6", "Tea", 112, 0, 0, 12);
        ut.sgstRate = 0;
        ut.utgstRate = 6;
        QTest::newRow("GST with UTGST and cess") << "GST" << false << 1.0 << "retail" << "na" << "taxable"
                                                 << QList<Pick>{{ut, 1}}
                                                 << Expected{112, 14.56, 126.56, 1.00, 0, 0, 126.56, 1, 113.00, 126.56};
        // 3 x 100 at 18 % IGST with 12 % additional cess: tax 18 + 12 a unit; the additional cess
        // on the part before tax is 100 x 100/118 x 12 % = 10.169491525... a unit.
        QTest::newRow("IGST with additional cess")
            << "GST" << true << 0.0 << "retail" << "na" << "taxable"
            << QList<Pick>{{product("p7", "A7", "Cola", 100, 0, 0, 18, 12), 3}}
            << Expected{300, 90, 390, 0, 30.508474576271183, 0, 354, 3, 330.50847457627118, 390};
        // Without a tax system a product's VAT rate is not charged.
        QTest::newRow("no tax") << "" << false << 0.0 << "retail" << "na" << "taxable"
                                << QList<Pick>{{product("p8", "A8", "Rice", 50, 0, 5), 2}}
                                << Expected{100, 0, 100, 0, 0, 0, 100, 2, 100, 100};
        // A wholesale customer of the general category pays the wholesale price, without the
        // retail discount: 90 at 5 % GST; before tax 90 x 100/105 (no cess).
        InventoryListModel ws = product("p9", "A9", "Dal", 100, 10, 0, 5);
        ws.wPrice = 90;
        QTest::newRow("wholesale general") << "GST" << false << 0.0 << "wholesale" << "general" << "taxable"
                                           << QList<Pick>{{ws, 1}}
                                           << Expected{90, 4.50, 94.50, 0, 0, 0, 94.50, 1, 90, 94.50};
        // Category c2 without a c2 price pays the unit price.
        InventoryListModel c2 = product("p10", "A10", "Atta", 100, 10, 0, 5);
        c2.wPriceC1 = 80;
        QTest::newRow("wholesale c2 without price") << "GST" << false << 0.0 << "wholesale" << "c2" << "taxable"
                                                    << QList<Pick>{{c2, 1}}
                                                    << Expected{100, 5, 105, 0, 0, 0, 105, 1, 100, 105};
        // A tax-exempt customer pays no GST, no additional cess and no business cess.
        QTest::newRow("exempt customer") << "GST" << false << 2.0 << "retail" << "na" << "exempt"
                                         << QList<Pick>{{product("p11", "A11", "Juice", 100, 0, 0, 18, 12), 1}}
                                         << Expected{100, 0, 100, 0, 0, 0, 100, 1, 100, 100};
    }

    void handWorkedBaskets()
    {
        QFETCH(QString, taxSystem);
        QFETCH(bool, igst);
        QFETCH(double, cess);
        QFETCH(QString, customerType);
        QFETCH(QString, category);
        QFETCH(QString, preference);
        QFETCH(QList<Pick>, picks);
        QFETCH(Expected, expected);

        AppData& d = freshCounter(taxSystem);
        d.globalIgstSale = igst;
        d.globalCessRate = cess;
        d.globalCustomerType = customerType;
        d.globalCustomerWholesaleCategory = category;
        d.globalCustomerTaxPreference = preference;
        QList<InventoryListModel> products;
        for (const Pick& p : picks)
            products.append(p.product);
        d.globalProducts.replaceAll(products);

        Basket basket(d);
        for (const Pick& p : picks) {
            for (int i = 0; i < p.units; ++i)
                basket.addProduct(p.product);
        }
        compareTotals(basket.totals(), expected);
        for (const Pick& p : picks)
            QCOMPARE(d.globalProducts.byProductId(p.product.productId)->itemQty, 10.0 - p.units);

        // The same lines scanned give the same totals.
        freshCounter(taxSystem);
        d.globalIgstSale = igst;
        d.globalCessRate = cess;
        d.globalCustomerType = customerType;
        d.globalCustomerWholesaleCategory = category;
        d.globalCustomerTaxPreference = preference;
        d.globalProducts.replaceAll(products);
        Basket scanned(d);
        for (const Pick& p : picks) {
            for (int i = 0; i < p.units; ++i)
                scanned.addScanned(p.product);
        }
        compareTotals(scanned.totals(), expected);
    }

    void linesCarryTheRatesOfTheirSale()
    {
        AppData& d = freshCounter(QStringLiteral("GST"));
        d.globalCessRate = 1.5;
        InventoryListModel p = product("p1", "B1", "Soap", 100, 0, 5, 18, 12);
        d.globalProducts.replaceAll({p});
        Basket basket(d);
        basket.addProduct(p);
        const BasketListModel& line = basket.lines().first();
        QCOMPARE(line.gstRate, 18.0);
        QCOMPARE(line.iGstRate, 0.0);
        QCOMPARE(line.cgstRate, 9.0);
        QCOMPARE(line.vatRate, 5.0);
        QCOMPARE(line.cessRate, 1.5);
        QCOMPARE(line.onHandQty, 10.0);
        QCOMPARE(line.paymentMethod, QStringLiteral("CASH"));

        basket.clear();
        d.globalIgstSale = true;
        basket.addProduct(p);
        QCOMPARE(basket.lines().first().gstRate, 0.0);
        QCOMPARE(basket.lines().first().iGstRate, 18.0);
        QCOMPARE(basket.lines().first().cgstRate, 0.0);

        basket.clear();
        d.globalIgstSale = false;
        d.globalCustomerTaxPreference = QStringLiteral("exempt");
        basket.addProduct(p);
        const BasketListModel& exempt = basket.lines().first();
        QCOMPARE(exempt.vatRate + exempt.gstRate + exempt.iGstRate + exempt.cessRate + exempt.addlCessRate, 0.0);
        QCOMPARE(exempt.loyaltyPoints, 0.0);
    }

    // Changes after a line was added, each worked by hand; the old delta rules missed these.
    void changedLines()
    {
        AppData& d = freshCounter(QStringLiteral("GST"));
        // A product carrying a VAT rate under GST: only the GST rate is charged on a new discount.
        InventoryListModel both = product("p1", "C1", "Ghee", 100, 0, 5, 18);
        // A product with a retail discount of 10 %.
        InventoryListModel disc = product("p2", "C2", "Curd", 100, 10, 0, 18);
        d.globalProducts.replaceAll({both, disc});
        Basket basket(d);
        basket.addProduct(both);
        QVERIFY(basket.setDiscount(0, 10));
        compareTotals(basket.totals(), Expected{90, 16.2, 106.2, 0, 0, 10, 116.2, 1, 90, 106.2});

        // 3 units at 100 - 10; the price becomes 80 for each unit and the discount goes.
        basket.clear();
        basket.addProduct(disc);
        basket.addProduct(disc);
        basket.addProduct(disc);
        QVERIFY(basket.setPrice(0, 80));
        compareTotals(basket.totals(), Expected{240, 43.2, 283.2, 0, 0, 0, 283.2, 3, 240, 283.2});

        // A line whose price and discount differ from the product's leaves nothing behind.
        QVERIFY(basket.setDiscount(0, 8));
        basket.addProduct(both);
        basket.removeLine(0);
        compareTotals(basket.totals(), Expected{100, 18, 118, 0, 0, 0, 118, 1, 100, 118});
        QCOMPARE(d.globalProducts.byProductId("p2")->itemQty, 10.0);
        QCOMPARE(d.globalProducts.byProductId("p2")->pickedQty, 0.0);

        // Refusals change nothing.
        const BasketTotals before = basket.totals();
        QVERIFY(!basket.setQuantity(0, 0));
        QVERIFY(!basket.setQuantityText(0, QString()));
        QVERIFY(!basket.setPrice(0, 0));
        QVERIFY(!basket.setDiscount(0, 100.01));
        QVERIFY(!basket.setName(0, QString()));
        QVERIFY(!basket.setQuantity(5, 2));
        basket.removeLine(7);
        QCOMPARE(basket.totals().netAmount, before.netAmount);
        QCOMPARE(basket.size(), 1);

        // The last line out leaves every total at exactly 0.
        d.globalEstimateInBasket = true;
        basket.removeLine(0);
        const BasketTotals zero = basket.totals();
        QVERIFY(zero == BasketTotals());
        QVERIFY(!d.globalEstimateInBasket);
    }

    void stockAndSelection()
    {
        AppData& d = freshCounter(QStringLiteral("VAT"));
        InventoryListModel a = product("p1", "D1", "Apples", 40, 0, 5);
        a.itemQty = 0;
        InventoryListModel b = product("p2", "D2", "Pears", 50, 0, 5);
        d.globalProducts.replaceAll({a, b});
        Basket basket(d);
        QCOMPARE(basket.addProduct(a), 0);
        QCOMPARE(basket.addProduct(b), 1);
        QCOMPARE(basket.addProduct(a), 0);
        QCOMPARE(basket.selectedLineIndex(), 0);
        QCOMPARE(basket.lines()[0].itemQty, 2.0);
        QCOMPARE(basket.lines()[0].onHandQty, 0.0);
        QCOMPARE(d.globalProducts.byProductId("p1")->itemQty, -2.0);
        QCOMPARE(d.globalProducts.byProductId("p1")->pickedQty, 2.0);
        QVERIFY(basket.setQuantityText(1, QStringLiteral("3.500")));
        QCOMPARE(d.globalProducts.byProductId("p2")->itemQty, 6.5);
        QVERIFY(basket.setName(1, QStringLiteral("Green pears")));
        QCOMPARE(d.globalProducts.byProductId("p2")->item, QStringLiteral("Pears"));
        basket.removeLine(0);
        QCOMPARE(basket.selectedLineIndex(), 0);
        QCOMPARE(basket.indexOfBarcode("D2"), 0);
        QCOMPARE(basket.indexOfBarcode("D1"), -1);
        QCOMPARE(d.globalProducts.byProductId("p1")->itemQty, 0.0);
        basket.clear();
        QCOMPARE(d.globalProducts.byProductId("p2")->itemQty, 10.0);
        QCOMPARE(d.globalProducts.byProductId("p2")->pickedQty, 0.0);
    }

    void randomSequencesMatchTheFreshSum_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<bool>("igst");
        QTest::addColumn<QString>("preference");
        QTest::newRow("VAT") << "VAT" << false << "taxable";
        QTest::newRow("GST") << "GST" << false << "taxable";
        QTest::newRow("IGST") << "GST" << true << "taxable";
        QTest::newRow("none") << "" << false << "taxable";
        QTest::newRow("GST exempt") << "GST" << false << "exempt";
    }

    void randomSequencesMatchTheFreshSum()
    {
        QFETCH(QString, taxSystem);
        QFETCH(bool, igst);
        QFETCH(QString, preference);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            AppData& d = freshCounter(taxSystem);
            d.globalIgstSale = igst;
            d.globalCessRate = 1.25;
            d.globalCustomerTaxPreference = preference;
            QList<InventoryListModel> products;
            for (int i = 0; i < 12; ++i) {
                products.append(product(QStringLiteral("p%1").arg(i), QStringLiteral("89%1").arg(i), QStringLiteral("P%1").arg(i),
                                        9.99 + 17.3 * i, i % 3 ? 0.0 : 1.5 * i, (i % 4) * 5.0, (i % 5) * 3.0,
                                        i % 6 == 0 ? 12.0 : 0.0));
            }
            d.globalProducts.replaceAll(products);
            Basket basket(d);
            std::mt19937 rng(seed);
            const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
            for (int step = 0; step < 300; ++step) {
                const int op = pick(10);
                const int n = int(basket.size());
                if (op < 4 || n == 0) {
                    basket.addProduct(products[pick(12)]);
                } else if (op == 4) {
                    basket.removeLine(pick(n));
                } else if (op < 7) {
                    basket.setQuantity(pick(n), 0.5 + pick(40) * 0.25);
                } else if (op == 7) {
                    basket.setPrice(pick(n), 1.0 + pick(5000) / 10.0);
                } else {
                    const int i = pick(n);
                    basket.setDiscount(i, basket.lines()[i].unitPrice * pick(101) / 100.0);
                }
            }
            const BasketTotals fresh = BasketTotals::ofLines(basket.lines(), taxKindOf(d));
            const BasketTotals running = basket.totals();
            QVERIFY(running == fresh);
            // Every product's stock is its start less what the basket holds of it.
            for (const InventoryListModel& p : products) {
                const double held = basket.pickedQuantity(p.barcode);
                QVERIFY(std::abs(d.globalProducts.byProductId(p.productId)->itemQty - (10.0 - held)) <= 1e-9);
            }
        }
    }

    void customerChoice()
    {
        using namespace customer_choice;
        AppData& d = freshCounter(QStringLiteral("GST"));
        d.globalCustomers.clear();
        addCashCustomers(d);
        QCOMPARE(d.globalCustomers.size(), 2);
        QCOMPARE(d.globalCustomers[0].customerId, QStringLiteral("1001"));
        QCOMPARE(d.globalCustomers[1].customerId, QStringLiteral("1002"));

        CustomerListModel wholesale;
        wholesale.customerId = QStringLiteral("c2");
        wholesale.name = QStringLiteral("Nair");
        wholesale.companyName = QStringLiteral("Nair Provisions");
        wholesale.contactNo = QStringLiteral("9845023456");
        wholesale.customerType = QStringLiteral("wholesale");
        wholesale.wholesaleCustomerCategory = QStringLiteral("general");
        wholesale.taxPreference = QStringLiteral("taxable");
        wholesale.placeOfSupply = QStringLiteral("state");
        CustomerListModel away = wholesale;
        away.customerId = QStringLiteral("c4");
        away.customerType = QStringLiteral("retail");
        away.wholesaleCustomerCategory = QStringLiteral("na");
        away.placeOfSupply = QStringLiteral("out_of_state");
        d.globalCustomers.append(wholesale);
        QCOMPARE(suggestions(d, u"PROVISIONS").size(), 1);
        QCOMPARE(suggestions(d, u"023").size(), 1);
        QCOMPARE(suggestions(d, u"").size(), 3);

        InventoryListModel p = product("p1", "E1", "Dal", 100, 10, 0, 5);
        p.wPrice = 90;
        d.globalProducts.replaceAll({p});
        Basket basket(d);

        // The wholesale price for the wholesale customer, the retail price for the cash one.
        QCOMPARE(choose(d, wholesale), Refusal::None);
        QCOMPARE(d.globalCustomerController->text(), QStringLiteral("Nair - 9845023456"));
        basket.addProduct(p);
        QCOMPARE(basket.lines()[0].unitPrice, 90.0);
        QCOMPARE(basket.lines()[0].priceDiscount, 0.0);
        QCOMPARE(choose(d, cashCustomer(d)), Refusal::None);  // retail, taxable: allowed with lines
        QCOMPARE(d.globalCustomerContactNo, QString());
        QCOMPARE(reopen(d), Refusal::None);
        QCOMPARE(choose(d, wholesale), Refusal::DifferentType);
        QCOMPARE(choose(d, exemptCashCustomer(d)), Refusal::TaxExemptItems);
        // Switching to inter-state under the lines would leave them with intra-state rates.
        QCOMPARE(choose(d, away), Refusal::PlaceOfSupplyItems);
        QVERIFY(!d.globalIgstSale);
        QCOMPARE(igstSwitchState(d), IgstSwitch::ItemsInBasket);
        // The existing line keeps its terms; a later one is priced for the retail customer.
        QCOMPARE(basket.lines()[0].unitPrice, 90.0);
        basket.addProduct(p);
        QCOMPARE(basket.lines()[0].unitPrice, 90.0);
        QCOMPARE(basket.lines()[0].itemQty, 2.0);
        basket.clear();
        QCOMPARE(choose(d, cashCustomer(d)), Refusal::None);
        basket.addProduct(p);
        QCOMPARE(basket.lines()[0].unitPrice, 100.0);
        QCOMPARE(basket.lines()[0].priceDiscount, 10.0);

        // The exempt cash customer's lines carry no tax; then the field cannot be reopened.
        basket.clear();
        QCOMPARE(choose(d, exemptCashCustomer(d)), Refusal::None);
        QCOMPARE(igstSwitchState(d), IgstSwitch::ExemptCustomer);
        basket.addProduct(p);
        QCOMPARE(basket.lines()[0].gstRate, 0.0);
        QVERIFY(basket.totals().taxTotal.isZero());
        QCOMPARE(reopen(d), Refusal::TaxExemptItems);
        QVERIFY(!resetAfterSync(d));

        // An inter-state customer on an empty basket makes the later lines IGST lines.
        basket.clear();
        clearChoice(d);
        QCOMPARE(choose(d, away), Refusal::None);
        QVERIFY(d.globalIgstSale);
        basket.addProduct(p);
        QCOMPARE(basket.lines()[0].iGstRate, 5.0);
        QCOMPARE(basket.lines()[0].gstRate, 0.0);

        // Under no tax system only the cash customer is offered.
        freshCounter(QString());
        d.globalCustomers.clear();
        addCashCustomers(d);
        QCOMPARE(d.globalCustomers.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBasket)
#include "test_basket.moc"
