// The one product list with its three views and lookups, and the scan lookup with its queue.
#include "models/product_catalog.h"
#include "pos/core/basket.h"
#include "pos/core/scan_lookup.h"
#include "pos/product_suggestions.h"
#include "pos_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace nv;
using nv::test::freshCounter;
using nv::test::product;

// Checks that the catalogue keeps one set of records behind several views and lookups, and how a
// scanned text becomes a basket line. The first tests build a ProductCatalog of their own, change
// it through a view, a sort or an update, and read the result back another way. The later ones
// work on the shared state that freshCounter returns, where the suggestions, Basket and ScanLookup
// find the products. ScanQueue sits on top of ScanLookup and hands it the scans after a delay, so
// its test has to let the event loop run.
class TestCatalogScan : public QObject {
    Q_OBJECT

private slots:
    void oneListThreeViews()
    {
        ProductCatalog catalog;
        catalog.replaceAll(
            {product("p1", "111", "banana", 10),
             product("p2", "222", "Apple", 20),
             product("p3", "333", "Cherry", 30)});
        catalog.setStockList(catalog.searchHits(u"an"));       // banana
        // Both setters take the slots a search returns, so a view is a choice of places in the one
        // list, not a list of copies.
        catalog.setDrawerProducts(catalog.suggestions(u"E"));  // Apple, Cherry (any case)
        QCOMPARE(catalog.stockList().size(), 1);
        QCOMPARE(catalog.drawerProducts().size(), 2);

        // A change through one view shows in the others and in the lookups.
        catalog.drawerProducts().at(0).itemQty = 99;
        // The drawer's first entry is Apple, which is place 1 of the whole list; a view holding
        // copies would still show the old quantity here.
        QCOMPARE(catalog.inventoryList().at(1).itemQty, 99.0);
        QCOMPARE(catalog.byProductId("p2")->itemQty, 99.0);
        catalog.stockList().at(0).item = QStringLiteral("Banana");
        QCOMPARE(catalog.byBarcode("111")->item, QStringLiteral("Banana"));

        // A sort reorders all three: plain code order, upper case first.
        catalog.replaceAll(
            {product("p1", "111", "banana", 10),
             product("p2", "222", "Apple", 20),
             product("p3", "333", "Cherry", 30)});
        // replaceAll has put the stock list back to the whole list, which is why its first entry
        // below is Apple and not the single hit set earlier. The drawer gets two slots by hand, so
        // it is a mere part of the list when the sort runs.
        catalog.setDrawerProducts({catalog.slotOfProductId("p1"), catalog.slotOfProductId("p3")});
        catalog.sortByItem();
        QCOMPARE(catalog.inventoryList().at(0).item, QStringLiteral("Apple"));
        QCOMPARE(catalog.inventoryList().at(2).item, QStringLiteral("banana"));
        QCOMPARE(catalog.stockList().at(0).item, QStringLiteral("Apple"));
        // The drawer still holds just p1 and p3, now in the new order: 'C' has a lower code than
        // 'b', so Cherry comes before banana.
        QCOMPARE(catalog.drawerProducts().at(0).item, QStringLiteral("Cherry"));
        QCOMPARE(catalog.drawerProducts().at(1).item, QStringLiteral("banana"));
        QCOMPARE(catalog.inventoryList().indexOfProductId("p1"), 2);

        // A new product heads every view that follows the list.
        catalog.showAllInDrawer();
        // The drawer held two chosen products until showAllInDrawer, so that call has to come
        // before the insertion for p4 to head it.
        catalog.insertFront(product("p4", "444", "Zucchini", 5));
        QCOMPARE(catalog.drawerProducts().at(0).productId, QStringLiteral("p4"));
        QCOMPARE(catalog.stockList().at(0).productId, QStringLiteral("p4"));
        QCOMPARE(catalog.byBarcode("444")->item, QStringLiteral("Zucchini"));
        QVERIFY(catalog.removeProduct("p4"));
        QVERIFY(!catalog.byProductId("p4"));
        QCOMPARE(catalog.size(), 3);
    }

    // A sort by item that follows a change sorts what the change left: the same order as a
    // fresh catalogue of those records sorted once.
    void sortByItemAfterAChange_data()
    {
        // The number picks the case of the switch in the test, so a new row needs a case with the
        // same number.
        QTest::addColumn<int>("change");
        QTest::newRow("new product in front") << 0;
        QTest::newRow("new product at the end") << 1;
        QTest::newRow("item renamed") << 2;
        QTest::newRow("item renamed through insertFront") << 3;
        QTest::newRow("stock list sorted Z-A") << 4;
        QTest::newRow("stock list sorted by expiry") << 5;
        QTest::newRow("list replaced") << 6;
        QTest::newRow("barcode changed, product removed") << 7;
        QTest::newRow("stock list sorted A-Z") << 8;
        QTest::newRow("copied, then renamed") << 9;
    }
    void sortByItemAfterAChange()
    {
        QFETCH(int, change);
        const auto ids = [](const ProductView& view) {
            QStringList out;
            for (const InventoryListModel& p : view)
                out << p.productId;
            return out;
        };
        ProductCatalog catalog;
        // p2 and p4 share the name Apple, so the order of equal names is tested too: the stable
        // sort leaves p2 before p4.
        catalog.replaceAll(
            {product("p1", "111", "banana", 1), product("p2", "222", "Apple", 2), product("p3", "333", "Cherry", 3),
             product("p4", "444", "Apple", 4)});
        catalog.sortByItem();
        QCOMPARE(ids(catalog.inventoryList()), (QStringList{"p2", "p4", "p3", "p1"}));
        // A copy, so the catalogue is unchanged until a case hands it back. As "date" p2 sorts
        // behind banana, which gives p4, p3, p1, p2.
        InventoryListModel renamed = *catalog.byProductId("p2");
        renamed.item = QStringLiteral("date");
        switch (change) {
        case 0: catalog.insertFront(product("p5", "555", "Zucchini", 5)); break;
        case 1: catalog.append(product("p5", "555", "Almond", 5)); break;
        case 2: QVERIFY(catalog.updateProduct(renamed)); break;
        case 3: catalog.insertFront(renamed); break;
        // A stock list sort reorders the whole list as well. Z-A leaves p1, p3, p2, p4, so the
        // item sort that follows has real work to do.
        case 4: catalog.sortStockList(ProductCatalog::StockSort::ItemDescending); break;
        case 5:
            // The expiry is written straight into the record through the pointer, without
            // updateProduct; the item names stay as they were.
            catalog.byProductId("p1")->expiryDate = QStringLiteral("2030/01/01");
            catalog.sortStockList(ProductCatalog::StockSort::ExpiryDescending);
            break;
        case 6:
            catalog.replaceAll({product("p6", "666", "fig", 6), product("p7", "777", "Egg", 7)});
            break;
        case 7: {
            InventoryListModel rekeyed = *catalog.byProductId("p3");
            rekeyed.barcode = QStringLiteral("999");
            QVERIFY(catalog.updateProduct(rekeyed));
            QVERIFY(catalog.removeProduct("p4"));
            break;
        }
        case 8: catalog.sortStockList(ProductCatalog::StockSort::ItemAscending); break;
        case 9: {
            // The rename is made on a copy that then replaces the sorted original, so the final
            // sort must go by the copy's names and not by the order the original already had.
            ProductCatalog copy = catalog;
            QVERIFY(copy.updateProduct(renamed));
            catalog = std::move(copy);
            break;
        }
        }
        // Filled before the catalogue is sorted again, so both sorts start from the order the
        // change left. Equal names keep that order, and a list taken later would no longer show
        // it.
        ProductCatalog fresh;
        fresh.replaceAll(catalog.inventoryList().toList());
        fresh.sortByItem();
        catalog.sortByItem();
        QCOMPARE(ids(catalog.inventoryList()), ids(fresh.inventoryList()));
    }

    // A long list is sorted in parts side by side: the same stable order as one sort.
    void longListsSortAsOne_data()
    {
        // Holds a StockSort value as a number; -1 stands for sortByItem, which the test tells
        // apart by the sign.
        QTest::addColumn<int>("sort");
        QTest::newRow("by item") << -1;
        QTest::newRow("item A-Z") << int(ProductCatalog::StockSort::ItemAscending);
        QTest::newRow("item Z-A") << int(ProductCatalog::StockSort::ItemDescending);
        QTest::newRow("expiry, latest first") << int(ProductCatalog::StockSort::ExpiryDescending);
    }
    void longListsSortAsOne()
    {
        QFETCH(int, sort);
        // Names that share long beginnings, and many the same.
        QList<InventoryListModel> records;
        // The count is odd, so an even number of parts cannot all be the same length.
        for (int i = 0; i < 70001; ++i) {
            // 7919 and 9000 have no common factor, so the number in the name runs through 9000
            // values before it repeats: records 1 and 9001 are both #7919. The largest product,
            // 70000 * 7919, still fits an int.
            InventoryListModel p =
                product(QString::number(i), QString::number(i), QStringLiteral("Fresh milk 1 L #%1").arg((i * 7919) % 9000), 1);
            if (i % 5 == 0)
                p.item = i % 2 ? QStringLiteral("Apple") : QStringLiteral("apple");
            // The month is not padded and dates compare as text, so latest first runs 9 down to 2,
            // then 11, 10, 1, 0. Thousands of records share each date.
            p.expiryDate = QStringLiteral("2025/%1/01").arg(i % 12);
            records.append(p);
        }
        const bool descending = sort == int(ProductCatalog::StockSort::ItemDescending);
        const bool byExpiry = sort == int(ProductCatalog::StockSort::ExpiryDescending);
        QList<InventoryListModel> expected = records;
        // Descending swaps the operands instead of reversing an ascending result, so equal records
        // keep their first order: records 5 and 15 are both "Apple", and 5 stays ahead in Z-A too.
        std::stable_sort(expected.begin(), expected.end(), [&](const InventoryListModel& a, const InventoryListModel& b) {
            if (byExpiry)
                return b.expiryDate < a.expiryDate;
            return descending ? b.item < a.item : a.item < b.item;
        });
        ProductCatalog catalog;
        catalog.replaceAll(records);
        if (sort < 0)
            catalog.sortByItem();
        else
            catalog.sortStockList(ProductCatalog::StockSort(sort));
        QCOMPARE(catalog.inventoryList().size(), expected.size());
        // Ids are compared, not names, because two records of the same name in the wrong order
        // would otherwise go unseen. The sizes were compared first, so the index is valid in both
        // lists.
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (catalog.inventoryList().at(i).productId != expected[i].productId)
                QFAIL(qPrintable(QStringLiteral("place %1 holds %2, not %3")
                                     .arg(i)
                                     .arg(catalog.inventoryList().at(i).productId, expected[i].productId)));
    }

    void lookups()
    {
        ProductCatalog catalog;
        catalog.replaceAll(
            {product("p1", "ab12", "Zeta", 1), product("p2", "dup", "Beta", 2), product("p3", "dup", "Alpha", 3)});
        QCOMPARE(catalog.byProductId("p1")->barcode, QStringLiteral("ab12"));
        QVERIFY(!catalog.byProductId("p9"));
        // Exact text: no other case, no blanks.
        QVERIFY(catalog.byBarcode("ab12"));
        QVERIFY(!catalog.byBarcode("AB12"));
        QVERIFY(!catalog.byBarcode(" ab12"));
        // A shared barcode finds the first in list order, also after a sort.
        QCOMPARE(catalog.byBarcode("dup")->productId, QStringLiteral("p2"));
        // Alpha (p3) now stands before Beta (p2), so the barcode lookup has to follow the new list
        // order.
        catalog.sortByItem();
        QCOMPARE(catalog.byBarcode("dup")->productId, QStringLiteral("p3"));
        // A changed barcode is found under its new text only.
        InventoryListModel changed = *catalog.byProductId("p1");
        changed.barcode = QStringLiteral("cd34");
        QVERIFY(catalog.updateProduct(changed));
        QVERIFY(!catalog.byBarcode("ab12"));
        QCOMPARE(catalog.byBarcode("cd34")->productId, QStringLiteral("p1"));
        // Searches: the type-ahead in any case; Enter's barcode part as typed.
        QCOMPARE(catalog.suggestions(u"CD").size(), std::size_t(1));
        // The same text finds p1 above through its barcode "cd34", since no item name contains it;
        // here the upper case makes it miss.
        QCOMPARE(catalog.searchHits(u"CD").size(), std::size_t(0));
        QCOMPARE(catalog.suggestions(u"").size(), std::size_t(3));
        // A copy has its own records.
        ProductCatalog copy = catalog;
        copy.byProductId("p1")->itemQty = 42;
        QCOMPARE(catalog.byProductId("p1")->itemQty, 10.0);
        QCOMPARE(copy.inventoryList().size(), 3);
    }

    // The type-ahead's suggestions are the products' ids, made when the list asks; once the
    // products were loaded again, one listed before names none of the new ones.
    void productSuggestionsAreIdsMadeWhenAsked()
    {
        AppData& d = freshCounter();
        d.globalProducts.replaceAll(
            {product("p1", "111", "Milk", 1),
             product("p2", "222", "Bread", 2),
             product("p3", "333", "milk powder", 3)});
        // The capitals match "Milk" and "milk powder", so place 1 of the suggestions is p3.
        const Suggestions listed = productSuggestions(QStringLiteral("MILK"));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(1).toString(), QStringLiteral("p3"));
        // The new list again has a product at each old place, so a suggestion that looked its
        // place up now would name a wrong product. The old list gives an invalid value instead.
        d.globalProducts.replaceAll(
            {product("q1", "444", "Tea", 1), product("q2", "555", "Milk tea", 2), product("q3", "666", "Rusk", 3)});
        QVERIFY(!listed.at(1).isValid());
        QCOMPARE(productSuggestions(QStringLiteral("MILK")).at(0).toString(), QStringLiteral("q2"));
    }

    void scanDecision()
    {
        AppData& d = freshCounter(QStringLiteral("VAT"));
        Basket basket(d);
        ScanLookup lookup(basket);
        // Before any list came an unknown code means a missing list, not a missing item.
        QCOMPARE(lookup.handleScanned(QStringLiteral("8901234000026")).kind, ScanOutcome::Kind::ListMissing);
        // The same code gives three answers in turn: no list, a saved list that could not be read
        // and, once products are there, not found.
        d.globalProductsState.savedUnreadable = true;
        QCOMPARE(lookup.handleScanned(QStringLiteral("8901234000026")).kind, ScanOutcome::Kind::ListUnreadable);
        d.globalProductsState = {};
        d.globalProducts.replaceAll({product("p1", "8901234000019", "Milk", 50, 0, 5)});

        ScanOutcome unknown = lookup.handleScanned(QStringLiteral("8901234000026"));
        QCOMPARE(unknown.kind, ScanOutcome::Kind::NotFound);
        QCOMPARE(lookup.notFoundBarcode(), QStringLiteral("8901234000026"));
        QVERIFY(basket.isEmpty());
        // Kept through other basket work, until a lookup finds its product.
        QCOMPARE(lookup.handleScanned(QStringLiteral("Enter")).kind, ScanOutcome::Kind::Ignored);
        QCOMPARE(lookup.handleScanned(QString()).kind, ScanOutcome::Kind::Ignored);
        QCOMPARE(lookup.notFoundBarcode(), QStringLiteral("8901234000026"));

        // The word "Enter" is taken out wherever it stands, also in the middle, which leaves
        // 8901234000019. On its own above it left no code and was ignored.
        ScanOutcome found = lookup.handleScanned(QStringLiteral("8901234Enter000019Enter"));
        QCOMPARE(found.kind, ScanOutcome::Kind::Added);
        QCOMPARE(found.code, QStringLiteral("8901234000019"));
        QCOMPARE(found.lineIndex, 0);
        QVERIFY(lookup.notFoundBarcode().isEmpty());
        // This lookup adds a unit as well. It joins the line already there, so the index stays 0,
        // the quantity becomes 2 and the stock goes from 10 to 8.
        QCOMPARE(lookup.findBarcodeItem(QStringLiteral("8901234000019")).lineIndex, 0);
        QCOMPARE(basket.lines()[0].itemQty, 2.0);
        QCOMPARE(d.globalProducts.byBarcode("8901234000019")->itemQty, 8.0);
    }

    void quickScansAreBothHandled()
    {
        AppData& d = freshCounter(QStringLiteral("VAT"));
        d.globalProducts.replaceAll({product("p1", "111", "Milk", 50), product("p2", "222", "Bread", 30)});
        Basket basket(d);
        ScanLookup lookup(basket);
        ScanQueue queue(lookup);
        // Connected before the first push, so no outcome can be missed.
        QSignalSpy spy(&queue, &ScanQueue::handled);
        queue.push(QStringLiteral("111Enter"));
        queue.push(QStringLiteral("222"));
        queue.push(QStringLiteral("999"));
        // Nothing is looked up before its delay.
        QVERIFY(basket.isEmpty());
        // Runs the event loop until three outcomes have arrived, for at most ten seconds. A queue
        // that kept just the newest scan would not reach three.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
        QCOMPARE(queue.pending(), 0);
        // Outcomes come in the order of the pushes, and the code is reported without its "Enter".
        QCOMPARE(spy.at(0).at(0).value<ScanOutcome>().code, QStringLiteral("111"));
        QCOMPARE(spy.at(1).at(0).value<ScanOutcome>().code, QStringLiteral("222"));
        QCOMPARE(spy.at(2).at(0).value<ScanOutcome>().kind, ScanOutcome::Kind::NotFound);
        QCOMPARE(basket.size(), 2);
        QCOMPARE(lookup.notFoundBarcode(), QStringLiteral("999"));
    }
};

// No window is needed, but the main still makes an application object, whose event loop the
// queue's delay relies on.
QTEST_GUILESS_MAIN(TestCatalogScan)
#include "test_catalog_scan.moc"
