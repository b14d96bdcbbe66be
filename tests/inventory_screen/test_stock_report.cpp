// The stock report read back with pdftotext: each case of tests/data/stock_report/ gives the
// products, an optional search or sort of the stock list, the page count and the texts each
// page must (and must not) hold.
#include "inventory_screen/core/stock_report.h"

#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/record_table.h"
#include "platform/pdf/pdf_render.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using namespace nv;
namespace tools = nv::test::pdf;

namespace {

// NV_TEST_DATA_DIR has to reach the compiler as a string literal, since QStringLiteral takes
// nothing else.
QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR) + QStringLiteral("/stock_report");
}

// A missing key reads as an empty string, so a case may leave out "search", "sort" or a heading
// text.
QString text(const json::Json& o, const char* key)
{
    return QString::fromStdString(o.value(key, std::string()));
}

// The page's lines as laid out on the landscape page: words of one height grouped, top to
// bottom, each line's words from the left.
QString lines(const tools::Page& page)
{
    QList<tools::Word> words = page.words;
    // Grouping below looks only at the last group, so the words must already run from top to
    // bottom.
    std::sort(words.begin(), words.end(),
              [](const tools::Word& a, const tools::Word& b) { return a.box.center().y() < b.box.center().y(); });
    QList<QList<tools::Word>> grouped;
    for (const tools::Word& w : words) {
        // The distance is taken from the first word of the group, not from the previous word, so
        // small steps cannot add up: centres at 100, 102 and 104 give one line of the first two
        // and a new one for 104.
        if (grouped.isEmpty() || w.box.center().y() - grouped.last().first().box.center().y() > 2.5)
            grouped.append(QList<tools::Word>());
        grouped.last().append(w);
    }
    QStringList out;
    for (QList<tools::Word>& line : grouped) {
        // The sort by height leaves the words of one line in no useful order across the page, so
        // each line is sorted again by its left edge.
        std::sort(line.begin(), line.end(), [](const tools::Word& a, const tools::Word& b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const tools::Word& w : line)
            texts << w.text;
        out << texts.join(QLatin1Char(' '));
    }
    // The expected phrases go through the same normalised() before they are compared, so both
    // sides have one form.
    return tools::normalised(out.join(QLatin1Char('\n')));
}

// The phrase within one line or, for a single right-to-left word, in the order pdftotext
// gives its letters.
bool holds(const QString& page, const QString& phrase)
{
    if (page.contains(phrase))
        return true;
    // Only a single word is tried backwards; reversing a phrase would turn round the order of its
    // words as well.
    if (phrase.contains(QLatin1Char(' ')))
        return false;
    QString drawn = phrase;
    std::reverse(drawn.begin(), drawn.end());
    return page.contains(drawn);
}

}  // namespace

// Driven by data: each JSON file becomes one row, so a new case needs a file and no code.
class TestStockReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = QDir(dataDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        // A wrong path or an empty folder fails here instead of leaving cases() without a row to
        // run.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << QDir(dataDir()).filePath(f);
    }
    void cases()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json::Json c = json::Json::parse(file.readAll().toStdString());
        json::Json rows = c.value("products", json::Json::array());
        // "generate" appends that many plain products after the listed ones, which fills pages
        // without long case files. Product 7 gets id "g7" and barcode "890000000007": "89" and the
        // number padded to ten digits.
        for (int i = 1; i <= c.value("generate", 0); ++i)
            rows.push_back({{"product_id", "g" + std::to_string(i)},
                            {"barcode", "89" + QString::number(i).rightJustified(10, '0').toStdString()},
                            {"item", "PRODUCT " + std::to_string(i)},
                            {"item_qty", "1.00"},
                            {"unit_cost", "2.00"},
                            {"unit_price", "3.00"}});
        ProductCatalog catalog;
        // The rows go through JSON text and the model's own reader, so quantities and prices
        // arrive as strings and are converted there.
        catalog.replaceAll(models::readList<InventoryListModel>(QByteArray::fromStdString(json::dump(rows))));
        // The search has to come before the sort: with hits in force the sort reorders just those,
        // without them the whole catalogue.
        if (c.contains("search"))
            catalog.setStockList(catalog.drawerMatches(text(c, "search")));
        // "z-a" is the one sort a case can ask for; with another value the order stays as loaded.
        if (text(c, "sort") == QLatin1String("z-a"))
            catalog.sortStockList(ProductCatalog::StockSort::ItemDescending);

        const json::Json& b = c.at("business");
        // A fixed moment, 17 May 2024 at 15:04:05, keeps the heading the same on every run.
        const stock_report::Heading heading{text(b, "name"), text(b, "description"), QStringLiteral("Norvado"),
                                            QDateTime(QDate(2024, 5, 17), QTime(15, 4, 5))};
        // Rows and totals come from the same stock list, so a search narrows both together.
        const PdfReport report = stock_report::report(catalog.stockList(), stock_rules::totals(catalog.stockList()), heading);
        QCOMPARE(report.fileName, QStringLiteral("Product-Reports.pdf"));
        ReportBusiness business;
        business.name = heading.businessName;
        const pdf::RenderResult r = pdf::render(PdfReportLayout::document(report, business));
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QList<tools::Page> pages = tools::words(r.bytes);
        // The exact page count is settled before the loops below index into the pages; "expect"
        // and "absent" must not have more entries than there are pages.
        QCOMPARE(pages.size(), c.at("pages").get<int>());
        // With NV_KEEP_PDF set, the PDF is kept in the working directory under the case's name. It
        // is written before the texts are checked, so a case that fails on a text still leaves its
        // PDF to look at.
        if (qEnvironmentVariableIsSet("NV_KEEP_PDF")) {
            QFile out(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
            if (out.open(QIODevice::WriteOnly))
                out.write(r.bytes);
        }
        // Entry p belongs to page p, counted from 0 here and from 1 in the messages. A list
        // shorter than the report leaves the later pages unchecked.
        for (std::size_t p = 0; p < c.at("expect").size(); ++p) {
            const QString page = lines(pages[int(p)]);
            for (const auto& phrase : c.at("expect")[p]) {
                const QString w = tools::normalised(QString::fromStdString(phrase.get<std::string>()));
                QVERIFY2(holds(page, w), qPrintable(QStringLiteral("page %1 lacks \"%2\": %3").arg(p + 1).arg(w, page.left(600))));
            }
        }
        // Optional: a case without "absent" checks nothing here. An empty inner list skips its
        // page.
        const json::Json absent = c.value("absent", json::Json::array());
        for (std::size_t p = 0; p < absent.size(); ++p) {
            const QString page = lines(pages[int(p)]);
            for (const auto& word : absent[p]) {
                const QString w = QString::fromStdString(word.get<std::string>());
                QVERIFY2(!page.contains(w), qPrintable(QStringLiteral("page %1 holds \"%2\"").arg(p + 1).arg(w)));
            }
        }
    }
};

// No GUI application is created, so building and rendering the report must work without one.
QTEST_GUILESS_MAIN(TestStockReport)
#include "test_stock_report.moc"
