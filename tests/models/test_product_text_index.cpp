// The type-ahead answered from the catalogue's text index finds exactly what a scan of every
// product finds (barcode or item, lower-cased, holding the text lower-cased), in list order.
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/product_text_index.h"

#include <QTest>

using namespace nv;

namespace {

// Fills just the id, barcode and item and leaves the other fields at their defaults. The scan
// reads barcode and item, and the id names the product in the results.
InventoryListModel product(const QString& id, const QString& barcode, const QString& item)
{
    InventoryListModel p;
    p.productId = id;
    p.barcode = barcode;
    p.item = item;
    return p;
}

// Names that lower-case in every way QString::toLower does: Arabic, a letter that grows
// (U+0130 to "i" and a combining dot), one outside the BMP (U+10400), one with no lower case,
// a text holding the index's own end mark U+FFFF, empty texts and one-letter ones.
QList<InventoryListModel> odd()
{
    // The ids are distinct, so a result list names its products without doubt. o13 and o14 have
    // the same item, "Tea", so sorting by item also meets a tie.
    return {
        product("o1", "8901234000019", "Fresh Milk 1 L"),
        product("o2", "6281000000113", QStringLiteral("حليب طازج 1 لتر")),
        product("o3", "8901234000026", "Brown BREAD 400 g"),
        product("o4", "ABC-12-xyz", "brown bread"),
        product("o5", "TR0042", QStringLiteral("İSTANBUL Çay")),
        product("o6", "DS-1", QStringLiteral("\U00010400 deseret")),
        product("o7", "0000", ""),
        product("o8", "", "a"),
        product("o9", "ab", "Ab"),
        product("o10", "DE-77", QStringLiteral("Straße")),
        product("o11", "GR-5", QStringLiteral("ΣΟΦΙΑ")),
        product("o12", "FF-1", QStringLiteral("x\uFFFFy")),
        product("o13", "T-1", "Tea"),
        product("o14", "T-2", "Tea"),
        product("o15", "T-3", "TEA masala"),
        product("o16", "6281000000120", QStringLiteral("مشروبات غازية")),
    };
}

// Enough products for the index to be built in several runs on several threads, the odd ones
// spread among them.
QList<InventoryListModel> many()
{
    // The Arabic words stand here as UTF-8 bytes, hence the fromUtf8 calls below.
    static const char* const words[] = {"Fresh", "Brown", "Golden", "Crisp", "Spicy", "حليب", "خبز", "Royal"};
    static const char* const kinds[] = {"Milk", "Bread", "Chips", "Juice", "عصير", "Rice", "Tea", "Dal"};
    const QList<InventoryListModel> spread = odd();
    QList<InventoryListModel> list;
    for (int i = 0; i < 40000; ++i) {
        // True for i = 7, 2507, ... 37507, which is 16 times, and i / 2500 then runs from 0 to 15.
        // With 16 odd products each one gets in exactly once; a longer odd list would need more
        // turns here to be used in full.
        if (i % 2500 == 7) {
            InventoryListModel p = spread[(i / 2500) % spread.size()];
            // The suffix tells the copies from their originals and from the "m" ids: o2 comes in
            // as "o2-2507".
            p.productId += QStringLiteral("-%1").arg(i);
            list.append(p);
            continue;
        }
        // The kind changes with each i and the word with every eighth, so the 64 pairs recur while
        // the number at the end keeps the items distinct: i = 8 gives "Brown Milk 8" with barcode
        // 8901000000008. Many products therefore share a piece such as "milk".
        list.append(product(
            QStringLiteral("m%1").arg(i),
            QStringLiteral("890%1").arg(1000000000 + i),
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(words[(i / 8) % 8]), QString::fromUtf8(kinds[i % 8]))
                .arg(i)));
    }
    return list;
}

// The plain reference answer. Barcode and item are searched apart, so a text can't match across
// the end of one and the start of the other. An empty text is contained in everything and gives
// the whole list.
QStringList scanned(const ProductCatalog& catalog, const QString& text)
{
    const QString folded = text.toLower();
    QStringList ids;
    for (const InventoryListModel& r : catalog.inventoryList())
        if (r.barcode.toLower().contains(folded) || r.item.toLower().contains(folded))
            ids << r.productId;
    return ids;
}

// Turns the slots into product ids, which can be compared with the scan. The order is left as
// suggestions() gives it, because the order is part of what is tested.
QStringList suggested(const ProductCatalog& catalog, const QString& text)
{
    QStringList ids;
    for (ProductSlot slot : catalog.suggestions(text))
        ids << catalog.at(slot).productId;
    return ids;
}

// The texts of the table that `catalog` answers otherwise than the scan.
QStringList differences(const ProductCatalog& catalog, const QStringList& texts)
{
    // Collecting the texts, rather than a yes or no, lets a failed comparison with an empty list
    // name the texts that went wrong.
    QStringList out;
    for (const QString& text : texts)
        if (suggested(catalog, text) != scanned(catalog, text))
            out << text;
    return out;
}

// "curd" and "roll" occur in no product of odd(). They can match only after the edits in
// followsTheChangesSinceItWasBuilt, so they show whether later changes are found.
const QStringList kSomeTexts = {
    "", "m", "br", "bre", "read", "1", "00", "12-x", "milk", "curd", "roll", QStringLiteral("حليب"), "tea", "a"};

}  // namespace

class TestProductTextIndex : public QObject {
    Q_OBJECT

private slots:
    void findsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty: every product") << QString();
        QTest::newRow("one letter") << "m";
        QTest::newRow("one capital") << "M";
        QTest::newRow("one digit") << "1";
        QTest::newRow("one Arabic letter") << QStringLiteral("ب");
        QTest::newRow("two letters") << "br";
        QTest::newRow("two letters, mixed case") << "bR";
        QTest::newRow("two digits") << "00";
        QTest::newRow("three letters") << "bre";
        QTest::newRow("three capitals") << "BRE";
        QTest::newRow("inside a word") << "read";
        QTest::newRow("across two words") << "own bre";
        QTest::newRow("a longer piece") << "brown bread 400";
        QTest::newRow("inside a barcode") << "234000";
        QTest::newRow("a whole barcode") << "8901234000026";
        QTest::newRow("barcode piece, mixed case") << "c-12-X";
        QTest::newRow("Arabic word") << QStringLiteral("حليب");
        QTest::newRow("Arabic and a digit") << QStringLiteral("طازج 1");
        QTest::newRow("Arabic inside a word") << QStringLiteral("شروب");
        QTest::newRow("a capital that grows") << QStringLiteral("İ");
        // U+0130 lower-cases to "i" and U+0307, so o5 is searched as "i", the dot, then "stanbul".
        // This row finds it, while plain "istanbul" in the next one must not, as the dot stands
        // between "i" and "s".
        QTest::newRow("what it grows into") << QStringLiteral("i\u0307s");
        QTest::newRow("not without the dot") << "istanbul";
        QTest::newRow("after the dot") << "stanbul";
        QTest::newRow("outside the BMP") << QStringLiteral("\U00010428 de");
        QTest::newRow("outside the BMP, capital") << QStringLiteral("\U00010400");
        // U+10400 and its lower case U+10428 both begin with the unit D801, so this half still
        // matches the lower-cased o6. The search goes by UTF-16 units, not by whole characters.
        QTest::newRow("half of a surrogate pair") << QStringLiteral("\xD801");
        QTest::newRow("sharp s") << QStringLiteral("straße");
        QTest::newRow("Greek") << QStringLiteral("σοφ");
        // Must find o12, which holds U+FFFF as a letter of its own, and not every text that ends
        // in the index's mark.
        QTest::newRow("the end mark itself") << QStringLiteral("\uFFFF");
        QTest::newRow("a letter and the end mark") << QStringLiteral("x\uFFFF");
        // "y" is the last letter of o12 and o5, and neither has a U+FFFF after it. A search that
        // took the index's end mark for text would wrongly find them.
        QTest::newRow("a last letter and the end mark") << QStringLiteral("y\uFFFF");
        QTest::newRow("blank") << " ";
        QTest::newRow("shared names") << "tea";
        QTest::newRow("nothing has it") << "zzq";
        QTest::newRow("longer than any text") << "fresh milk 1 l and more";
    }

    void findsWhatTheScanFinds()
    {
        QFETCH(QString, text);
        // Static, so the catalogue is built at the first row and shared by the rest; the rows only
        // read it. prepareIndexes() is not called here, so the answers have to be right without it
        // too.
        static ProductCatalog small = [] {
            ProductCatalog c;
            c.replaceAll(odd());
            c.sortByItem();  // list order is not the order of the slots
            return c;
        }();
        static ProductCatalog large = [] {
            ProductCatalog c;
            c.replaceAll(many());
            c.sortByItem();
            // Called after the sort, so this catalogue is prepared in its final order.
            c.prepareIndexes();
            return c;
        }();
        // The lists are compared whole: a missing product, a doubled one or a wrong order fails
        // alike.
        QCOMPARE(suggested(small, text), scanned(small, text));
        QCOMPARE(suggested(large, text), scanned(large, text));
    }

    // Products added, renamed, given another barcode and removed after the index was built, a
    // new order and a copy changed on its own.
    void followsTheChangesSinceItWasBuilt()
    {
        ProductCatalog catalog;
        catalog.replaceAll(odd());
        catalog.prepareIndexes();
        // Kept only to compare addresses further down; it is never read through.
        const ProductTextIndex* built = &catalog.textIndex();

        catalog.insertFront(product("n1", "NEW-1", "Bread roll"));
        catalog.append(product("n2", "NEW-2", "Milk roll"));
        // A copy is changed and handed back through updateProduct, so the catalogue learns of the
        // new text. The same is done for the barcode of o4.
        InventoryListModel renamed = *catalog.byProductId("o1");
        renamed.item = QStringLiteral("Skimmed curd");
        QVERIFY(catalog.updateProduct(renamed));
        InventoryListModel recoded = *catalog.byProductId("o4");
        recoded.barcode = QStringLiteral("ZZ-99");
        QVERIFY(catalog.updateProduct(recoded));
        QVERIFY(catalog.removeProduct("o3"));
        QCOMPARE(&catalog.textIndex(), built);  // kept, not built again
        // "zz-9" matches the new barcode of o4, and "xyz" its old one, which must no longer be
        // found. "ab" used to find o4 and o9 and now finds o9 alone.
        QCOMPARE(differences(catalog, kSomeTexts + QStringList{"zz-9", "ab", "xyz"}), QStringList());
        // The comparison above shows that both ways agree; these two lines also pin the answer
        // itself, so an old name that lived on in both would be noticed.
        QVERIFY(!suggested(catalog, "milk").contains("o1"));
        QVERIFY(suggested(catalog, "curd").contains("o1"));

        // Sorted after the edits, so changed and added products must also come out in the new
        // order.
        catalog.sortByItem();
        QCOMPARE(differences(catalog, kSomeTexts), QStringList());

        ProductCatalog copy = catalog;
        InventoryListModel again = *copy.byProductId("n1");
        again.item = QStringLiteral("Rye loaf");
        QVERIFY(copy.updateProduct(again));
        QCOMPARE(differences(copy, kSomeTexts + QStringList{"rye"}), QStringList());
        // The original is checked again after its copy changed: "rye" must find n1 in the copy and
        // nothing here, and "roll" must still find n1 here.
        QCOMPARE(differences(catalog, kSomeTexts + QStringList{"rye"}), QStringList());
        QVERIFY(suggested(catalog, "roll").contains("n1"));

        // A new list, a new index.
        catalog.replaceAll({product("r1", "1", "Rice")});
        // "milk" found n2 before the list was replaced, so an empty answer to it shows that
        // nothing of the old list remains.
        QCOMPARE(suggested(catalog, "r"), QStringList{"r1"});
        QCOMPARE(suggested(catalog, "milk"), QStringList());
    }
};

QTEST_MAIN(TestProductTextIndex)
#include "test_product_text_index.moc"
