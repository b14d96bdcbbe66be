// The frame of the A4 list reports: the business block's tax line and address, the title row,
// the boxed header from page 2, the footer on every page, the closing heading in the outline,
// and Arabic names as themselves.
#include "documents/core/pdf_report_layout.h"
#include "platform/pdf/pdf_render.h"
#include "support/pdf_tools.h"

#include <QTest>

using namespace nv;
namespace tools = nv::test::pdf;

namespace {

// Country code 91 together with GST makes this business's tax line begin "GSTIN:". The name comes
// back in the closing block as "For Sri Lakshmi Traders", so a new name here has to be followed in
// onePage() and laterPages().
ReportBusiness shop()
{
    ReportBusiness b;
    b.name = QStringLiteral("Sri Lakshmi Traders");
    b.description = QStringLiteral("Wholesale and retail");
    b.address = QStringLiteral("Shop  4,   Market Yard");
    b.taxSystem = QStringLiteral("GST");
    b.taxId = QStringLiteral("27AAACS1234K1Z2");
    b.countryCode = QStringLiteral("91");
    b.contactNumber = QStringLiteral("9123456780");
    b.email = QStringLiteral("shop@example.test");
    b.website = QStringLiteral("www.example.test");
    return b;
}

// Rows are numbered from 1: row 3 is INV-3 with a bill of 30.00. closingWithTheLastRows() reads
// those numbers back from the printed page, so the "INV-" prefix must stay. The total is a fixed
// 999.00 and no sum of the rows; it is only looked for as text.
PdfReport salesReport(int rows)
{
    PdfReport r;
    r.fileName = QStringLiteral("Sales-Report.pdf");
    r.title = QStringLiteral("SALES REPORT");
    r.headerTitle = QStringLiteral("SALES REPORT");
    r.startDate = QStringLiteral("2024/05/01");
    r.endDate = QStringLiteral("2024/05/31");
    r.footerText = PdfReportLayout::poweredBy(QStringLiteral("Norvado"));
    r.declaration = QStringLiteral("DECLARATION: We declare that this report shows the actual sales.");
    ReportTable t;
    t.header = {QStringLiteral("SL#"), QStringLiteral("INVOICE#"), QStringLiteral("BILL")};
    // Alignments and widths go by column index, beside the header; nullopt gives the middle column
    // no alignment of its own.
    t.align = {pdf::Align::Center, std::nullopt, pdf::Align::Right};
    t.widths = {0, 0, 60};
    for (int i = 1; i <= rows; ++i)
        t.rows.append({QString::number(i), QStringLiteral("INV-%1").arg(i), QStringLiteral("%1.00").arg(i * 10)});
    r.tables.push_back(t);
    ReportTable totals;
    // The first totals cell has no heading because it holds the label TOTAL; the amounts begin at
    // the second cell.
    totals.header = {QString(), QStringLiteral("BILL")};
    totals.rows.append({QStringLiteral("TOTAL"), QStringLiteral("999.00")});
    r.totals = totals;
    return r;
}

// Renders the report and reads its words back page by page. A failed rendering gives an empty list
// and leaves bytes as it was, so a caller checks the size, or takes value(0), before it indexes a
// page.
QList<tools::Page> pagesOf(const PdfReport& report, const ReportBusiness& business, QByteArray* bytes = nullptr)
{
    const pdf::RenderResult r = pdf::render(PdfReportLayout::document(report, business));
    if (!r.ok()) {
        // The caller sees only an empty list, so the renderer's reason has to be printed here.
        qWarning("%s", qPrintable(r.message));
        return {};
    }
    if (bytes)
        *bytes = r.bytes;
    return tools::words(r.bytes);
}

}  // namespace

// Qt Test pairs taxLine() with taxLine_data() by name and runs it once for each row added there;
// the other tests run once.
class TestPdfReportLayout : public QObject {
    Q_OBJECT
private slots:
    void taxLine_data();
    void taxLine();
    void blanksInTheAddress();
    void onePage();
    void laterPages();
    void closingWithTheLastRows();
    void arabicNames();
};

// GST gives the label GSTIN only under country code 91 and GSTNO otherwise, while VAT gives TRN.
// An empty expected line means that nothing about tax may be printed.
void TestPdfReportLayout::taxLine_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("taxId");
    QTest::addColumn<QString>("line");
    QTest::newRow("GST in India") << "GST"
                                  << "91"
                                  << "27AB"
                                  << "GSTIN: 27AB";
    QTest::newRow("GST elsewhere") << "GST"
                                   << "971"
                                   << "27AB"
                                   << "GSTNO: 27AB";
    // An empty country code counts as a foreign one, not as the home country.
    QTest::newRow("GST, no country code") << "GST"
                                          << ""
                                          << "27AB"
                                          << "GSTNO: 27AB";
    QTest::newRow("VAT") << "VAT"
                         << "966"
                         << "3001"
                         << "TRN: 3001";
    QTest::newRow("no tax id") << "GST"
                               << "91"
                               << ""
                               << "";
    QTest::newRow("no tax system") << ""
                                   << "91"
                                   << "27AB"
                                   << "";
}

// Checks the line twice: as the function returns it, and as it stands in the text of a rendered
// report.
void TestPdfReportLayout::taxLine()
{
    QFETCH(QString, system);
    QFETCH(QString, country);
    QFETCH(QString, taxId);
    QFETCH(QString, line);
    ReportBusiness b = shop();
    b.taxSystem = system;
    b.countryCode = country;
    b.taxId = taxId;
    QCOMPARE(PdfReportLayout::taxLine(b), line);
    const QString text = tools::text(pdf::render(PdfReportLayout::document(salesReport(1), b)).bytes);
    // Both sides are truth values: one of the three labels is in the document exactly when a line
    // is expected. With no tax id the right side is false, so a bare "GSTIN:" with nothing after
    // it fails here.
    QCOMPARE(
        text.contains(QLatin1String("GSTIN:")) || text.contains(QLatin1String("GSTNO:"))
            || text.contains(QLatin1String("TRN:")),
        !line.isEmpty());
    if (!line.isEmpty())
        QVERIFY(text.contains(line));
}

void TestPdfReportLayout::blanksInTheAddress()
{
    // Each pair of blanks becomes one blank in a single pass, so longer runs are halved and not
    // reduced to one: two become one, three become two (a pair and a single), and four become two.
    QCOMPARE(PdfReportLayout::singleBlanks(QStringLiteral("Shop  4,   Market")), QStringLiteral("Shop 4,  Market"));
    QCOMPARE(PdfReportLayout::singleBlanks(QStringLiteral("a    b")), QStringLiteral("a  b"));
}

// One page: no page header, "Page 1 of 1", the title row with its range, the closing block.
void TestPdfReportLayout::onePage()
{
    QByteArray bytes;
    const QList<tools::Page> pages = pagesOf(salesReport(5), shop(), &bytes);
    // Must come before pages[0]: after a failed rendering the list is empty, and QCOMPARE leaves
    // the test here.
    QCOMPARE(pages.size(), 1);
    const QString text = pages[0].joined();
    // The title and the boxed header carry the same words, so a header box printed on page 1 as
    // well would make this two.
    QCOMPARE(pages[0].find(QStringLiteral("SALES")).size(), 1);
    QVERIFY(text.contains(QLatin1String("From 2024/05/01 To 2024/05/31")));
    QVERIFY(text.contains(QLatin1String("Powered by Norvado")));
    QVERIFY(text.contains(QLatin1String("Page 1 of 1")));
    QVERIFY(text.contains(QLatin1String("For Sri Lakshmi Traders")));
    QVERIFY(text.contains(QLatin1String("Authorised Signatory")));
    QVERIFY(text.contains(QLatin1String("TOTAL 999.00")));
    const QList<QPair<int, QString>> outline = tools::outline(bytes);
    // The closing heading is the only outline entry; the report's title adds none.
    QCOMPARE(outline.size(), 1);
    QCOMPARE(outline[0].second, QStringLiteral("For Sri Lakshmi Traders"));
    // The contact number at the right, the name at the left.
    QVERIFY(pages[0].find(QStringLiteral("9123456780")).value(0).box.right() > pdf::kA4Width - pdf::cm(1) - 1);
}

// Pages 2 and later open with the boxed header and its range; every footer counts its page.
void TestPdfReportLayout::laterPages()
{
    const QList<tools::Page> pages = pagesOf(salesReport(80), shop());
    // With three pages or more there is a page that is neither the first nor the last, and page 2
    // is free of the closing block.
    QVERIFY(pages.size() >= 3);
    for (int p = 0; p < pages.size(); ++p) {
        const QString text = pages[p].joined();
        QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
        // On page 1 the word comes from the title row, on later pages from the boxed header, so
        // the count is one on each.
        QCOMPARE(pages[p].find(QStringLiteral("SALES")).size(), 1);
        QCOMPARE(text.count(QLatin1String("From 2024/05/01 To 2024/05/31")), 1);
        QCOMPARE(pages[p].find(QStringLiteral("SL#")).size(), 1);
        // Page 1 has no boxed header to compare. Indexing with [0] holds because the counts above
        // have already been found to be one.
        if (p > 0)
            QVERIFY2(
                pages[p].find(QStringLiteral("SALES"))[0].box.top() < pages[p].find(QStringLiteral("SL#"))[0].box.top(),
                "the boxed header stands above the table's header row");
    }
    // The footer of page 1 has to know the final number of pages, not the number reached when that
    // page was laid out.
    QVERIFY(!pages[0].joined().contains(QLatin1String("Page 1 of 1")));
    // The business block is not repeated on page 2, and the signature, which names the business
    // too, stands on the last page only.
    QVERIFY(pages[1].find(QStringLiteral("Sri")).isEmpty());
}

// The totals, the declaration and the signature stand on the page of the last rows: for any
// number of rows around what page 1 holds, the last page carries the last sale with them.
void TestPdfReportLayout::closingWithTheLastRows()
{
    // Gives the sale numbers found on a page: "INV-12" without its first four characters is 12.
    auto rowsOn = [](const tools::Page& page) {
        QList<int> rows;
        for (const tools::Word& w : page.words)
            if (w.text.startsWith(QLatin1String("INV-")))
                rows.append(w.text.mid(4).toInt());
        return rows;
    };
    // Measured from a rendering, so a change of font or spacing moves the range below along with
    // it. If rendering fails, value(0) is an empty page and the capacity is 0.
    const int capacity = int(rowsOn(pagesOf(salesReport(60), shop()).value(0)).size());
    // Also keeps the smallest report of the loop at one row or more.
    QVERIFY(capacity > 10);
    // For a capacity of 30 this runs from 20 to 31 rows; the last report has one row more than
    // page 1 can hold.
    for (int rows = capacity - 10; rows <= capacity + 1; ++rows) {
        const QList<tools::Page> pages = pagesOf(salesReport(rows), shop());
        QVERIFY(!pages.isEmpty());
        QList<int> seen;
        for (const tools::Page& page : pages)
            seen += rowsOn(page);
        // A row carried to the last page but also left on the page before would make the count too
        // high, a dropped row too low.
        QCOMPARE(seen.size(), rows);
        const tools::Page& last = pages.last();
        QVERIFY2(rowsOn(last).contains(rows), qPrintable(QStringLiteral("%1 rows: ").arg(rows) + last.joined()));
        for (const char* word : {"TOTAL", "DECLARATION:", "Signatory"})
            QVERIFY2(!last.find(QString::fromLatin1(word)).isEmpty(), word);
    }
}

// Arabic business and customer names print as themselves.
void TestPdfReportLayout::arabicNames()
{
    ReportBusiness b = shop();
    b.name = QString::fromUtf8("متجر الأمل");
    PdfReport r = salesReport(2);
    // The second cell of the first row, otherwise INV-1, takes the Arabic name.
    r.tables[0].rows[0][1] = QString::fromUtf8("محمد علي");
    QByteArray bytes;
    pagesOf(r, b, &bytes);
    const QString text = tools::normalised(tools::text(bytes));
    // Looked for word by word, so the order in which the words of a right-to-left name are read
    // back does not matter.
    for (const char* word : {"متجر", "الأمل", "محمد", "علي"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    for (const QString& font : tools::fonts(bytes))
        QVERIFY2(font.contains(QLatin1String("emb=yes")), qPrintable(font));
}

// Runs on a QCoreApplication, so laying out and rendering a report must not come to need a GUI
// application.
QTEST_GUILESS_MAIN(TestPdfReportLayout)
#include "test_pdf_report_layout.moc"
