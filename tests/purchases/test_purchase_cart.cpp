// The purchase cart: its totals by hand and against the fresh sum of random operations, the
// rates a line takes by tax system, lines and stock by product id, and what the stock does
// on a clear, a saved purchase and a reload of the item list.
#include "models/product_catalog.h"
#include "pos/core/inventory_loader.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/core/purchase_checkout.h"
#include "shell/global/app_data.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using namespace nv;

namespace {

InventoryListModel item(
    const QString& id, const QString& barcode, double cost, double gst = 0, double vat = 0, double addlCess = 0,
    double stock = 10)
{
    InventoryListModel p;
    p.clientId = QStringLiteral("9000000001");
    p.businessId = QStringLiteral("b-item");
    p.productId = id;
    p.barcode = barcode;
    p.item = QStringLiteral("Item ") + id;
    p.unitCost = cost;
    p.unitPrice = cost * 1.5;
    p.gstRate = gst;
    p.cgstRate = gst / 2;
    p.sgstRate = gst / 2;
    p.vatRate = vat;
    p.addlCessRate = addlCess;
    p.itemQty = stock;
    return p;
}

AppData& freshCart(const QString& taxSystem, QList<InventoryListModel> products)
{
    AppData& d = appData();
    d.reset();
    d.globalTaxSystem = taxSystem;
    d.globalBusinessId = QStringLiteral("b-signed-in");
    d.globalClientId = QStringLiteral("9000000001");
    d.globalVendorId = QStringLiteral("v-1");
    d.globalProducts.replaceAll(std::move(products));
    return d;
}

double stockOf(const QString& productId)
{
    return appData().globalProducts.byProductId(productId)->itemQty;
}

}  // namespace

class TestPurchaseCart : public QObject {
    Q_OBJECT

private slots:
    void handWorkedUnderGst()
    {
        AppData& d = freshCart(QStringLiteral("GST"), {item("p1", "8901", 100, 18)});
        PurchaseCart cart(d);
        cart.open();
        QVERIFY(cart.findBarcodeItem(QStringLiteral("8901")).kind == ScanOutcome::Kind::Added);
        cart.findBarcodeItem(QStringLiteral("8901"));
        QCOMPARE(cart.size(), 1);
        QCOMPARE(NumberFormat::money(d.globalPurchaseNetAmount), QStringLiteral("236.00"));
        QCOMPARE(NumberFormat::money(d.globalPurchaseTaxTotal), QStringLiteral("36.00"));
        QVERIFY(cart.setCost(0, 90));
        cart.findBarcodeItem(QStringLiteral("8901"));  // one more unit at the line's own cost
        QCOMPARE(cart.lines()[0].itemQty, 3.0);
        QCOMPARE(NumberFormat::money(d.globalPurchaseNetAmount), QStringLiteral("318.60"));
        QCOMPARE(NumberFormat::money(d.globalPurchaseTaxTotal), QStringLiteral("48.60"));
        QCOMPARE(d.globalPurchaseQuantity, Decimal::of(3));
        QCOMPARE(stockOf("p1"), 13.0);
        // A line keeps the stock it was made with, and the item's own business.
        QCOMPARE(cart.lines()[0].onHandQty, 10.0);
        QCOMPARE(cart.lines()[0].businessId, QStringLiteral("b-item"));
        QCOMPARE(cart.lines()[0].cessRate, 0.0);
    }

    // The rates a new line takes: each tax only under its own system, additional cess always.
    void ratesFollowTheTaxSystem_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<bool>("igst");
        QTest::addColumn<QList<double>>("rates");  // vat, gst, igst, cgst, addl cess
        QTest::addColumn<double>("net");
        QTest::newRow("GST") << "GST" << false << QList<double>{0, 18, 0, 9, 1} << 119.0;
        QTest::newRow("IGST") << "GST" << true << QList<double>{0, 0, 18, 0, 1} << 119.0;
        QTest::newRow("VAT") << "VAT" << false << QList<double>{5, 0, 0, 0, 1} << 106.0;
        QTest::newRow("no tax") << "" << false << QList<double>{0, 0, 0, 0, 1} << 101.0;
    }
    void ratesFollowTheTaxSystem()
    {
        QFETCH(QString, taxSystem);
        QFETCH(bool, igst);
        QFETCH(QList<double>, rates);
        QFETCH(double, net);
        AppData& d = freshCart(taxSystem, {item("p1", "8901", 100, 18, 5, 1)});
        PurchaseCart cart(d);
        QVERIFY(cart.setIgst(igst));
        cart.addProductId(QStringLiteral("p1"));
        const PurchaseModel& l = cart.lines()[0];
        QCOMPARE((QList<double>{l.vatRate, l.gstRate, l.iGstRate, l.cgstRate, l.addlCessRate}), rates);
        QCOMPARE(d.globalPurchaseNetAmount, Decimal::fromDouble(net));
        QCOMPARE(d.globalPurchaseTaxTotal, Decimal::fromDouble(net - 100));
        // The switch is locked while the cart holds lines.
        QVERIFY(!cart.setIgst(!igst));
        QCOMPARE(d.globalIgstPurchase, igst);
    }

    // A line belongs to its product: two products on one barcode are two lines when searched; a
    // scan of that barcode finds the first of them.
    void linesAndStockByProductId()
    {
        AppData& d = freshCart(
            QStringLiteral("GST"),
            {item("p1", "777", 10), item("p2", "777", 20), item("p3", "", 30), item("p4", "", 40)});
        PurchaseCart cart(d);
        cart.addProductId(QStringLiteral("p1"));
        cart.addProductId(QStringLiteral("p2"));
        cart.addProductId(QStringLiteral("p3"));
        cart.addProductId(QStringLiteral("p4"));
        QCOMPARE(cart.size(), 4);
        QCOMPARE(cart.lines()[1].businessId, QStringLiteral("b-signed-in"));  // searched: the signed-in business
        cart.findBarcodeItem(QStringLiteral("777"));
        QCOMPARE(cart.lines()[0].itemQty, 2.0);
        QCOMPARE(cart.lines()[1].itemQty, 1.0);
        QCOMPARE(stockOf("p1"), 12.0);
        QCOMPARE(stockOf("p2"), 11.0);
        QCOMPARE(stockOf("p3"), 11.0);
        QVERIFY(cart.setQuantity(3, 5));
        QCOMPARE(stockOf("p4"), 15.0);
        QCOMPARE(stockOf("p3"), 11.0);
        QCOMPARE(cart.findBarcodeItem(QStringLiteral("77")).kind, ScanOutcome::Kind::NotFound);
        QCOMPARE(cart.size(), 4);
    }

    void refusedChanges()
    {
        AppData& d = freshCart(QString(), {item("p1", "8901", 50)});
        PurchaseCart cart(d);
        cart.addProductId(QStringLiteral("p1"));
        const PurchaseTotals before = cart.totals();
        QVERIFY(!cart.setQuantityText(0, QStringLiteral("0.000")));  // − on a quantity of 1
        QVERIFY(!cart.setQuantityText(0, QString()));
        QVERIFY(!cart.setQuantityText(0, QStringLiteral("x")));
        QVERIFY(!cart.setCost(0, 0));
        QCOMPARE(cart.takeDiscount(0, QStringLiteral("50.01")), PurchaseCart::Discount::TooHigh);
        QCOMPARE(cart.takeDiscount(0, QStringLiteral("50.00")), PurchaseCart::Discount::Unchanged);
        QCOMPARE(cart.takeDiscount(0, QString()), PurchaseCart::Discount::Unchanged);
        QCOMPARE(cart.lines()[0].unitCost, 50.0);
        QCOMPARE(cart.totals().netAmount, before.netAmount);
        QCOMPARE(cart.takeDiscount(0, QStringLiteral("12.5")), PurchaseCart::Discount::Applied);
        QCOMPARE(cart.lines()[0].unitCost, 37.5);
        QCOMPARE(d.globalPurchaseNetAmount, Decimal::scaled(375, 1));
    }

    // Stock: a clear gives back what the cart added, a saved purchase keeps it, and after a
    // reload of the item list the cart's units are on the fresh figures, so a clear then takes
    // off only what the cart had added.
    void stockOnClearSaveAndReload()
    {
        AppData& d = freshCart(QStringLiteral("GST"), {item("p1", "8901", 10), item("p2", "8902", 20)});
        PurchaseCart cart(d);
        cart.open();
        cart.addProductId(QStringLiteral("p1"));
        QVERIFY(cart.setQuantity(0, 4));
        cart.addProductId(QStringLiteral("p2"));
        QCOMPARE(stockOf("p1"), 14.0);
        cart.clear();
        QCOMPARE(stockOf("p1"), 10.0);
        QCOMPARE(stockOf("p2"), 10.0);
        QVERIFY(cart.totals() == PurchaseTotals());

        cart.addProductId(QStringLiteral("p1"));
        const QString id = d.globalPurchaseId;
        cart.reset();  // saved
        QCOMPARE(stockOf("p1"), 11.0);
        QVERIFY(d.globalPurchaseId != id);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(d.globalPurchaseId).hasMatch());
        QVERIFY(d.globalVendorId.isEmpty());

        cart.addProductId(QStringLiteral("p2"));
        QVERIFY(cart.setQuantity(0, 3));
        // The service's figure, which knows nothing of the cart.
        inventory_loader::takeList(d, {item("p1", "8901", 10, 0, 0, 0, 11), item("p2", "8902", 20, 0, 0, 0, 7)});
        QCOMPARE(stockOf("p2"), 10.0);
        cart.clear();
        QCOMPARE(stockOf("p2"), 7.0);
        QCOMPARE(stockOf("p1"), 11.0);
    }

    // A line whose product the reloaded list no longer holds is still removable; the totals
    // end at exactly 0.
    void lineOfAGoneProductIsRemovable()
    {
        AppData& d = freshCart(QStringLiteral("VAT"), {item("p1", "8901", 9.99, 0, 5), item("p2", "8902", 3.33, 0, 5)});
        PurchaseCart cart(d);
        cart.addProductId(QStringLiteral("p1"));
        cart.addProductId(QStringLiteral("p2"));
        QVERIFY(cart.setQuantity(1, 7.125));
        inventory_loader::takeList(d, {item("p2", "8902", 3.33, 0, 5)});
        QVERIFY(cart.setQuantity(0, 2));
        cart.removeLine(0);
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.lines()[0].productId, QStringLiteral("p2"));
        cart.removeLine(0);
        QVERIFY(cart.isEmpty());
        QVERIFY(cart.totals() == PurchaseTotals());
    }

    // Many lines whose exact sum ends in half a paisa: the bill is that sum rounded once, half
    // up, to the paisa.
    void billOfExactSums_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("gst");
        QTest::addColumn<QString>("bill");
        // 45 x 10.10 x 1.05 = 477.225; 41 x 10.30 x 1.05 = 443.415; 99 x 0.15 x 1.18 = 17.523.
        QTest::newRow("45 x 10.10 at 5%") << 45 << 10.10 << 5.0 << "477.23";
        QTest::newRow("41 x 10.30 at 5%") << 41 << 10.30 << 5.0 << "443.42";
        QTest::newRow("99 x 0.15 at 18%") << 99 << 0.15 << 18.0 << "17.52";
    }
    void billOfExactSums()
    {
        QFETCH(int, lines);
        QFETCH(double, cost);
        QFETCH(double, gst);
        QFETCH(QString, bill);
        QList<InventoryListModel> products;
        for (int i = 0; i < lines; ++i)
            products << item(QStringLiteral("p%1").arg(i), QStringLiteral("c%1").arg(i), cost, gst);
        AppData& d = freshCart(QStringLiteral("GST"), products);
        PurchaseCart cart(d);
        for (const InventoryListModel& p : products)
            cart.addProduct(p);
        QCOMPARE(purchase_checkout::start(d.globalPurchaseNetAmount).billText, bill);
    }

    void randomRunsMatchTheFreshSum_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<bool>("igst");
        QTest::newRow("GST") << "GST" << false;
        QTest::newRow("IGST") << "GST" << true;
        QTest::newRow("VAT") << "VAT" << false;
        QTest::newRow("none") << "" << false;
    }
    void randomRunsMatchTheFreshSum()
    {
        QFETCH(QString, taxSystem);
        QFETCH(bool, igst);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            QList<InventoryListModel> products;
            for (int i = 0; i < 12; ++i)
                products << item(
                    QStringLiteral("p%1").arg(i),
                    QStringLiteral("89%1").arg(i % 9),
                    7.77 + 13.1 * i,
                    (i % 5) * 3.0,
                    (i % 4) * 5.0,
                    i % 6 == 0 ? 12.0 : 0.0);
            AppData& d = freshCart(taxSystem, products);
            PurchaseCart cart(d);
            QVERIFY(cart.setIgst(igst));
            std::mt19937 rng(seed);
            const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
            for (int step = 0; step < 300; ++step) {
                const int op = pick(10);
                const int n = int(cart.size());
                if (op < 2 || n == 0)
                    cart.findBarcodeItem(QStringLiteral("89%1").arg(pick(9)));
                else if (op < 4)
                    cart.addProductId(QStringLiteral("p%1").arg(pick(12)));
                else if (op == 4)
                    cart.removeLine(pick(n));
                else if (op < 7)
                    cart.setQuantity(pick(n), 0.5 + pick(40) * 0.25);
                else if (op == 7)
                    cart.setCost(pick(n), 0.01 + pick(50000) / 100.0);
                else {
                    const int i = pick(n);
                    cart.takeDiscount(i, QString::number(cart.lines()[i].unitCost * pick(101) / 100.0, 'f', 2));
                }
                if (cart.isEmpty())
                    QVERIFY(cart.totals() == PurchaseTotals());
            }
            const PurchaseTotals fresh = PurchaseTotals::ofLines(cart.lines());
            const PurchaseTotals running = cart.totals();
            QVERIFY2(running == fresh, qPrintable(QString::number(seed)));
            // Every product's stock is its start plus what the cart holds of it.
            for (const InventoryListModel& p : products) {
                const qsizetype line = cart.indexOfProduct(p.productId);
                const double held = line < 0 ? 0.0 : cart.lines()[line].itemQty;
                QVERIFY(std::abs(stockOf(p.productId) - (10.0 + held)) <= 1e-9);
            }
            cart.clear();
            for (const InventoryListModel& p : products)
                QVERIFY(std::abs(stockOf(p.productId) - 10.0) <= 1e-9);
        }
    }
};

QTEST_GUILESS_MAIN(TestPurchaseCart)
#include "test_purchase_cart.moc"
