// The stock list's rules on the one product list: the search and the cell-tap filter, the
// four sorts (the catalogue or only the hits), the totals, the columns by role and tax
// system, and the body of its load.
#include "inventory_screen/core/stock_rules.h"

#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "shell/global/app_data.h"

#include <QTest>

using namespace nv;
using Sort = ProductCatalog::StockSort;

namespace {

// An empty barcode becomes "B-" and the id, so "soap" gets "B-soap" and products made without a
// barcode still differ. Quantity, prices and rates keep the model's defaults.
InventoryListModel product(const QString& id, const QString& item, const QString& barcode = {},
                           const QString& rack = {}, const QString& category = {}, const QString& expiry = {})
{
    InventoryListModel p;
    p.productId = id;
    p.item = item;
    p.barcode = barcode.isEmpty() ? QStringLiteral("B-") + id : barcode;
    p.rackCode = rack;
    p.categoryName = category;
    p.expiryDate = expiry;
    return p;
}

// Keeps the view's order, so a comparison with the result checks the order as well as the content.
QStringList ids(const ProductView& view)
{
    QStringList out;
    for (const InventoryListModel& p : view)
        out << p.productId;
    return out;
}

// A slot means something only in the catalogue that gave it, so `hits` must come from a search on
// this same `c`.
QStringList idsOf(const ProductCatalog& c, const std::vector<ProductSlot>& hits)
{
    QStringList out;
    for (ProductSlot s : hits)
        out << c.at(s).productId;
    return out;
}

// Built of near pairs, so that each field's rule on capitals shows in which ids are found:
// barcodes "xabc1" and "XABC1", categories "DAIRY MILK" and "Dairy", expiry texts "Dairy-2025" and
// "dairy-2025".
ProductCatalog searchSet()
{
    ProductCatalog c;
    c.replaceAll({product("soap", "ABC SOAP"), product("rack", "TEA", "1001", "Rack-ABC"),
                  product("low", "RICE", "xabc1"), product("up", "SALT", "XABC1"),
                  product("dairy", "MILK", "2001", {}, "DAIRY MILK"), product("cat", "CURD", "2002", {}, "Dairy"),
                  product("exp", "GHEE", "2003", {}, {}, "Dairy-2025"), product("expl", "OIL", "2004", {}, {}, "dairy-2025")});
    return c;
}

}  // namespace

class TestStockRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // "abc" finds "ABC SOAP" and "Rack-ABC" despite their capitals, but of the two barcodes
        // only "xabc1"; "up" with "XABC1" is left out.
        QTest::newRow("item, rack and barcode as typed") << "abc" << QStringList{"soap", "rack", "low"};
        // The reverse of the row above: the capitals now match "XABC1" and miss "xabc1".
        QTest::newRow("barcode in capitals only as typed") << "XABC" << QStringList{"up"};
        QTest::newRow("category and expiry in any case") << "dairy" << QStringList{"dairy", "cat", "exp", "expl"};
        QTest::newRow("empty text finds all") << ""
                                              << QStringList{"soap", "rack", "low", "up", "dairy", "cat", "exp", "expl"};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const ProductCatalog c = searchSet();
        QCOMPARE(idsOf(c, c.drawerMatches(text)), found);
    }

    // A tapped category finds the category in any case, the expiry text only as written.
    void cellTap()
    {
        const ProductCatalog c = searchSet();
        // The typed search for "dairy" finds four products; the tap leaves out "expl", whose
        // expiry "dairy-2025" differs in its first letter.
        QCOMPARE(idsOf(c, c.cellMatches(u"Dairy")), (QStringList{"dairy", "cat", "exp"}));
        QCOMPARE(idsOf(c, c.cellMatches(u"dairy-2025")), (QStringList{"expl"}));
    }

    void sorts_data()
    {
        // The sort travels as an int and is cast back in sorts().
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("order");
        // The ids stand for Banana, Zucchini, apple and banana. The order goes by character code,
        // where "Z" comes before "a", not by a dictionary.
        QTest::newRow("A-Z, capitals first") << int(Sort::ItemAscending) << QStringList{"B", "Z", "a", "b2"};
        QTest::newRow("Z-A") << int(Sort::ItemDescending) << QStringList{"b2", "a", "Z", "B"};
        // The dates run 2026-01-31, 2025-12-31, 2025-12-01, and the product without one closes the
        // list.
        QTest::newRow("expiry, latest first, empty last") << int(Sort::ExpiryDescending) << QStringList{"a", "Z", "B", "b2"};
        // Snacks comes before Dairy, and the empty category goes last. The two Dairy products, "a"
        // and "Z", tie and stand in the order they were loaded.
        QTest::newRow("category Z-A, empty last") << int(Sort::CategoryDescending) << QStringList{"b2", "a", "Z", "B"};
    }
    void sorts()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, order);
        ProductCatalog c;
        c.replaceAll({product("a", "apple", {}, {}, "Dairy", "2026-01-31"), product("B", "Banana", {}, {}, "", "2025-12-01"),
                      product("b2", "banana", {}, {}, "Snacks", ""), product("Z", "Zucchini", {}, {}, "Dairy", "2025-12-31")});
        c.sortStockList(Sort(sort));
        QCOMPARE(ids(c.stockList()), order);
        // Without a search the catalogue itself is sorted: the counter's drawer too.
        QCOMPARE(ids(c.inventoryList()), order);
        QCOMPARE(ids(c.drawerProducts()), order);
    }

    // With a search in force only the hits are sorted, and they keep that order when the
    // counter sorts the catalogue, until the next search; a deletion drops every filter.
    void sortedHitsKeepTheirOrder()
    {
        ProductCatalog c;
        c.replaceAll({product("1", "ALPHA TEA"), product("2", "BETA"), product("3", "GAMMA TEA"), product("4", "DELTA TEA")});
        c.setStockList(c.drawerMatches(u"tea"));
        // The drawer gets a filter of its own. All four names contain an "a", so it hides nothing,
        // but it gives dropFilters() a second filter to clear.
        c.setDrawerProducts(c.drawerMatches(u"a"));
        c.sortStockList(Sort::ItemDescending);
        // GAMMA, DELTA, ALPHA: the hits are reversed while the catalogue below still has its
        // loaded order.
        QCOMPARE(ids(c.stockList()), (QStringList{"3", "4", "1"}));
        QCOMPARE(ids(c.inventoryList()), (QStringList{"1", "2", "3", "4"}));
        // This moves products within the catalogue, to 1, 2, 4, 3, so the hits must go on naming
        // the same products and not the same positions.
        c.sortByItem();
        QCOMPARE(ids(c.stockList()), (QStringList{"3", "4", "1"}));
        c.setStockList(c.drawerMatches(u"tea"));
        // A new search takes its order from the catalogue, now sorted by name, and forgets the
        // earlier Z-A.
        QCOMPARE(ids(c.stockList()), (QStringList{"1", "4", "3"}));
        // Removing and dropping the filters are two calls, made in this order; afterwards both
        // lists follow the catalogue again.
        QVERIFY(c.removeProduct("4"));
        c.dropFilters();
        QVERIFY(c.stockList().followsCatalog());
        QVERIFY(c.drawerProducts().followsCatalog());
        QCOMPARE(ids(c.stockList()), (QStringList{"1", "2", "3"}));
    }

    void totals_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("costTotal");
        QTest::addColumn<double>("priceTotal");
        // A quantity of -2 counts as 0, so the totals stay at 0 instead of falling to -20 and -30.
        QTest::newRow("negative quantity adds nothing") << -2.0 << 10.0 << 15.0 << 0.0 << 0.0;
        // 0.5 x 10 = 5 and 0.5 x 15 = 7.5, which leaves a profit of 2.5.
        QTest::newRow("half a unit") << 0.5 << 10.0 << 15.0 << 5.0 << 7.5;
    }
    void totals()
    {
        QFETCH(double, qty);
        QFETCH(double, cost);
        QFETCH(double, price);
        InventoryListModel p = product("1", "TEA");
        p.itemQty = qty;
        p.unitCost = cost;
        p.unitPrice = price;
        ProductCatalog c;
        // The second product has no quantity or price set: it must raise the item count and leave
        // the sums alone.
        c.replaceAll({p, product("2", "FREE")});
        const stock_rules::Totals t = stock_rules::totals(c.stockList());
        // Items counts products, not units, so the one with a negative quantity is counted too.
        QCOMPARE(t.items, qsizetype(2));
        QFETCH(double, costTotal);
        QFETCH(double, priceTotal);
        QCOMPARE(t.cost, costTotal);
        QCOMPARE(t.price, priceTotal);
        QCOMPARE(t.profit, priceTotal - costTotal);
    }

    void headers_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<QStringList>("heads");
        // These heads are the same for everyone. COST comes between them and the wholesale prices,
        // for an admin only, and the rate column comes last, only when a tax system is set.
        const QStringList start{"ITEM & DESCRIPTION", "CODE", "CATEGORY", "Expiry", "RACK / BATCH NO", "QTY", "PRICE", "DISC"};
        const QStringList wholesale{"W.GNRL PRICE", "W.C1 PRICE", "W.C2 PRICE", "W.C3 PRICE"};
        QTest::newRow("User, GST") << false << "GST" << start + wholesale + QStringList{"GST%"};
        QTest::newRow("User, no tax") << false << "" << start + wholesale;
        QTest::newRow("Admin, no tax") << true << "" << start + QStringList{"COST"} + wholesale;
        QTest::newRow("Admin, VAT") << true << "VAT" << start + QStringList{"COST"} + wholesale + QStringList{"VAT%"};
    }
    void headers()
    {
        QFETCH(bool, admin);
        QFETCH(QString, taxSystem);
        QFETCH(QStringList, heads);
        QStringList shown;
        // The header needs the tax system as well, because one rate column serves both: "GST"
        // gives "GST%" and "VAT" gives "VAT%".
        for (stock_rules::Column c : stock_rules::columns(admin, taxSystem))
            shown << stock_rules::header(c, taxSystem);
        QCOMPARE(shown, heads);
    }

    // Numbers with 2 decimals, the quantity too; the rows count down to 1.
    void cells()
    {
        InventoryListModel p = product("1", "TEA");
        p.itemQty = 2.5;
        p.unitPrice = 12;
        // The two rates differ, so the cell shows which one the tax system picked.
        p.gstRate = 5;
        p.vatRate = 15;
        QCOMPARE(stock_rules::cell(p, stock_rules::Column::Qty, "GST"), QStringLiteral("2.50"));
        QCOMPARE(stock_rules::cell(p, stock_rules::Column::Price, "GST"), QStringLiteral("12.00"));
        QCOMPARE(stock_rules::cell(p, stock_rules::Column::Rate, "GST"), QStringLiteral("5.00"));
        QCOMPARE(stock_rules::cell(p, stock_rules::Column::Rate, "VAT"), QStringLiteral("15.00"));
        // The number is the row count less the row's index: with 3 rows, index 0 shows 3 and index
        // 2 shows 1.
        QCOMPARE((QList<int>{stock_rules::rowNumber(0, 3), stock_rules::rowNumber(1, 3), stock_rules::rowNumber(2, 3)}),
                 (QList<int>{3, 2, 1}));
    }

    // The body is compared as text, so the order of its keys is fixed too. The client id is what
    // goes out as "user_id", and the whole list is asked for at once: from 0, up to 1000000, with
    // no name or barcode to narrow it.
    void loadBody()
    {
        AppData& d = appData();
        // appData() is shared by the whole process, so it is reset before the three values the
        // body needs are set.
        d.reset();
        d.globalAuth = "key";
        d.globalClientId = "9000000001";
        d.globalBusinessId = "b1";
        QCOMPARE(QString::fromStdString(json::dump(stock_rules::loadBody(d))),
                 QStringLiteral(R"({"auth":"key","user_id":"9000000001","business_id":"b1","current_count":0,)"
                                R"("end_count":1000000,"item_name":"","barcode":""})"));
    }
};

// The rules, the catalogue and the app data are used here without a GUI application, and have to
// stay usable that way.
QTEST_GUILESS_MAIN(TestStockRules)
#include "test_stock_rules.moc"
