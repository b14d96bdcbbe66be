#include "platform/pdf/bidi.h"
#include "platform/pdf/pdf_render.h"
#include "platform/pdf/text_shaper.h"
#include "support/pdf_tools.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace nv::pdf;
namespace tools = nv::test::pdf;

namespace {

const Edges kReportMargins{cm(1), cm(2), cm(1), cm(1)};
const Color kGrey = Color::rgb(0x9E9E9E);

Blocks pageFooter(const PageContext& c)
{
    Row row;
    row.columns.resize(2);
    row.columns[0].blocks.push_back(Paragraph(QStringLiteral("Powered by Norvado"), TextStyle(12, false, kGrey)));
    row.columns[1].blocks.push_back(Paragraph(
        QStringLiteral("Page %1 of %2").arg(c.pageNumber).arg(c.pageCount), TextStyle(12, false, kGrey), Align::End));
    return {row, Spacer{cm(1)}};
}

Blocks laterPagesHeader(const PageContext& c)
{
    if (c.pageNumber == 1)
        return {};
    Box box;
    box.border = 0.5;
    box.borderColor = kGrey;
    box.blocks.push_back(Paragraph(QStringLiteral("LATER PAGES"), TextStyle(13.2, false, kGrey)));
    return {box, Spacer{cm(1)}};
}

Table numberedTable(int rows)
{
    Table t;
    t.columns = {TableColumn::content(Align::Center), TableColumn::content(), TableColumn::content(Align::Right)};
    t.rows.push_back(TableRow({"SL#", "NAME", "AMOUNT"}));
    for (int i = 1; i <= rows; ++i)
        t.rows.push_back(TableRow({QString::number(i), QStringLiteral("Customer"), QStringLiteral("%1.00").arg(i)}));
    return t;
}

RenderResult rendered(const Document& d)
{
    RenderResult r = render(d);
    if (r.ok()) {
        const QString check = tools::checkFile(r.bytes);
        if (!check.isEmpty()) {
            qWarning("qpdf --check: %s", qPrintable(check));
            r.error = RenderResult::Error::Writer;
        }
        for (const QString& font : tools::fonts(r.bytes))
            if (!font.contains(QLatin1String("emb=yes")) || !font.contains(QLatin1String("uni=yes"))) {
                qWarning("font not embedded with its map: %s", qPrintable(font));
                r.error = RenderResult::Error::Fonts;
            }
    }
    return r;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage renderedPage(const QByteArray& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"),
         QString::number(dpi),
         QStringLiteral("-singlefile"),
         QStringLiteral("-png"),
         path,
         dir.filePath(QStringLiteral("p"))});
    p.waitForFinished(60000);
    return QImage(dir.filePath(QStringLiteral("p.png")));
}

// A text shaped at 10 pt in the shipped faces.
struct Shaped {
    FontSet fonts = *FontSet::standard(nullptr);
    FaceTable faces{fonts};
    TextShaper shaper{faces};
    ShapedText text;
    explicit Shaped(const QString& t) { shaper.shape({Span{t, TextStyle(10)}}, text); }
};

// A box the full height of a page without margins: one page each.
Block pageFiller(double height)
{
    Box b;
    b.blocks.push_back(Spacer{height});
    return b;
}

}  // namespace

class TestPdfLayout : public QObject {
    Q_OBJECT
private slots:
    void tableAcrossPages();
    void onePageReport();
    void columnWidths_data();
    void columnWidths();
    void oneLineColumns_data();
    void oneLineColumns();
    void oneLineFixedCell();
    void closingWithLastRow();
    void justifiedParagraph();
    void outlineHeadings();
    void landscape();
    void longWordBreaks_data();
    void longWordBreaks();
    void rollPageFollowsContent();
    void rollPagesOfTheirOwnHeight();
    void pageLimit_data();
    void pageLimit();
    void arabicText_data();
    void arabicText();
    void arabicShaping();
    void paragraphDirection_data();
    void paragraphDirection();
    void visualOrder_data();
    void visualOrder();
    void imageFitted();
    void unreadableImage();
    void qrCodeInColour();
};

// A table longer than a page: its header row on every page, every row once, the later-pages
// header from page 2, "Page n of N" on each page.
void TestPdfLayout::tableAcrossPages()
{
    Document d;
    d.format.margins = kReportMargins;
    d.footer = pageFooter;
    d.header = laterPagesHeader;
    d.body.push_back(Paragraph(QStringLiteral("My Shop"), TextStyle(24, true)));
    d.body.push_back(numberedTable(120));
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<tools::Page> pages = tools::words(r.bytes);
    QCOMPARE(pages.size(), r.pageCount);
    QVERIFY(pages.size() >= 3);
    QList<int> seen;
    for (int p = 0; p < pages.size(); ++p) {
        const tools::Page& page = pages[p];
        const QString text = page.joined();
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())), qPrintable(text));
        QCOMPARE(page.find(QStringLiteral("LATER")).size(), p == 0 ? 0 : 1);
        const QList<tools::Word> heads = page.find(QStringLiteral("SL#"));
        QCOMPARE(heads.size(), 1);
        // The header row stands above every row of the page.
        for (const tools::Word& w : page.find(QStringLiteral("Customer")))
            QVERIFY(w.box.top() > heads.first().box.bottom());
        for (const tools::Word& w : page.words) {
            bool number = false;
            const int n = w.text.toInt(&number);
            if (number && w.box.left() < 100)
                seen.append(n);
        }
    }
    QCOMPARE(seen.size(), 120);
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i], i + 1);
}

void TestPdfLayout::onePageReport()
{
    Document d;
    d.format.margins = kReportMargins;
    d.footer = pageFooter;
    d.header = laterPagesHeader;
    d.body.push_back(numberedTable(3));
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<tools::Page> pages = tools::words(r.bytes);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].joined().contains(QLatin1String("Page 1 of 1")));
    QVERIFY(pages[0].find(QStringLiteral("LATER")).isEmpty());
}

// Given widths and content widths scaled by one factor to the content width: where the
// second column's text starts, and where the right-aligned third ends. Kept fixed widths stay
// as given and the second column, as wide as its content, takes the rest.
void TestPdfLayout::columnWidths_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("third");
    QTest::addColumn<bool>("keepFixed");
    QTest::newRow("narrower than the page, widened") << 100.0 << 150.0 << 50.0 << false;
    QTest::newRow("wider than the page, narrowed") << 400.0 << 500.0 << 300.0 << false;
    QTest::newRow("fixed widths kept, content widened") << 110.0 << 0.0 << 50.0 << true;
}

void TestPdfLayout::columnWidths()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(double, third);
    QFETCH(bool, keepFixed);
    Document d;
    d.format.margins = kReportMargins;
    Table t;
    t.style.keepFixed = keepFixed;
    t.columns = {
        TableColumn::fixed(first),
        second > 0 ? TableColumn::fixed(second) : TableColumn::content(),
        TableColumn::fixed(third, Align::Right)};
    t.rows.push_back(TableRow({"ONE", "TWO", "THREE"}));
    t.rows.push_back(TableRow({"a", "start", "end"}));
    d.body.push_back(t);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<tools::Page> pages = tools::words(r.bytes);
    QCOMPARE(pages.size(), 1);
    const double width = kA4Width - 2 * cm(1);
    const double scale = keepFixed ? 1.0 : width / (first + second + third);
    const QList<tools::Word> start = pages[0].find(QStringLiteral("start"));
    const QList<tools::Word> end = pages[0].find(QStringLiteral("end"));
    QCOMPARE(start.size(), 1);
    QCOMPARE(end.size(), 1);
    QVERIFY2(
        std::abs(start[0].box.left() - (cm(1) + first * scale + 5)) < 0.6,
        qPrintable(QString::number(start[0].box.left())));
    QVERIFY2(std::abs(end[0].box.right() - (cm(1) + width - 5)) < 0.6, qPrintable(QString::number(end[0].box.right())));
}

// Columns that keep their texts on one line (figures, counts, headings): a table too narrow
// for its content takes the room from its text column first (the name wraps at its blanks),
// and where that is not enough sets the figures smaller; every figure and heading reads back
// as one word within the page.
void TestPdfLayout::oneLineColumns_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<int>("count");     // figure columns
    QTest::addColumn<bool>("smaller");  // the figures set smaller than the body's size
    QTest::newRow("room from the name") << "12345678.90" << 4 << false;
    QTest::newRow("set smaller") << "99999999999.99" << 8 << true;
}

void TestPdfLayout::oneLineColumns()
{
    QFETCH(QString, figure);
    QFETCH(int, count);
    QFETCH(bool, smaller);
    Document d;
    d.format.margins = kReportMargins;
    Table t;
    t.style.keepFixed = true;
    t.columns = {TableColumn::content(Align::Center, true), TableColumn::content()};
    TableRow head({"SL#", "NAME"});
    TableRow row({"1", "Fresh milk family pack of one litre each, cartons of twelve, chilled"});
    for (int i = 0; i < count; ++i) {
        t.columns.push_back(TableColumn::content(Align::Right, true));
        head.cells.emplace_back(QStringLiteral("TOTAL"));
        row.cells.emplace_back(figure);
    }
    t.rows = {head, row};
    d.body.push_back(t);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<tools::Page> pages = tools::words(r.bytes);
    QCOMPARE(pages.size(), 1);
    const tools::Page& page = pages[0];
    const QList<tools::Word> figures = page.find(figure);
    QCOMPARE(figures.size(), count);
    QCOMPARE(page.find(QStringLiteral("TOTAL")).size(), count);
    QCOMPARE(page.find(QStringLiteral("SL#")).size(), 1);
    for (const tools::Word& w : figures)
        QVERIFY2(w.box.left() >= cm(1) - 0.5 && w.box.right() <= kA4Width - cm(1) + 0.5, qPrintable(w.text));
    const double body = page.find(QStringLiteral("Fresh")).value(0).box.height();
    QVERIFY(body > 0);
    QCOMPARE(figures[0].box.height() < body * 0.95, smaller);
    // The name gave its room: it wraps.
    QVERIFY(
        page.find(QStringLiteral("Fresh")).value(0).box.top()
        < page.find(QStringLiteral("chilled")).value(0).box.top());
}

// A fixed cell narrower than its figure sets the figure smaller, within the cell.
void TestPdfLayout::oneLineFixedCell()
{
    Document d;
    d.format.margins = kReportMargins;
    Table t;
    t.style.stretch = false;
    t.style.padding = 2;
    t.headerRows = 0;
    t.columns = {TableColumn::fixed(60, Align::Right, true), TableColumn::fixed(60, Align::Right)};
    t.rows.push_back(TableRow({"99999999999.99", "99999999999.99"}));
    d.body.push_back(t);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const tools::Page page = tools::words(r.bytes).value(0);
    // The plain cell beside it breaks its figure.
    const QList<tools::Word> whole = page.find(QStringLiteral("99999999999.99"));
    QCOMPARE(whole.size(), 1);
    QVERIFY(whole[0].box.left() >= cm(1) + 2 - 0.5 && whole[0].box.right() <= cm(1) + 58 + 0.5);
}

// Closing blocks after a table stay on one page with its last row: for any number of rows
// around what a page holds, the last page carries the last row and the signature, and every
// row stands once, in order.
void TestPdfLayout::closingWithLastRow()
{
    auto make = [](int rows, bool closing) {
        Document d;
        d.format.margins = kReportMargins;
        d.footer = pageFooter;
        d.header = laterPagesHeader;
        d.body.push_back(numberedTable(rows));
        if (closing)
            d.body.push_back(KeepWithLast{
                {Spacer{20},
                 Paragraph(QStringLiteral("DECLARATION: all true."), TextStyle(10)),
                 Spacer{40},
                 Paragraph(QStringLiteral("Authorised Signatory"), TextStyle(13.2), Align::End)}});
        return d;
    };
    auto rowsOf = [](const tools::Page& page) {
        QList<int> seen;
        for (const tools::Word& w : page.words) {
            bool number = false;
            const int n = w.text.toInt(&number);
            if (number && w.box.left() < 100)
                seen.append(n);
        }
        return seen;
    };
    const RenderResult full = rendered(make(80, false));
    QVERIFY2(full.ok(), qPrintable(full.message));
    const int capacity = int(rowsOf(tools::words(full.bytes).value(0)).size());
    QVERIFY(capacity > 10);
    for (int rows = capacity - 8; rows <= capacity + 1; ++rows) {
        const RenderResult r = rendered(make(rows, true));
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QList<tools::Page> pages = tools::words(r.bytes);
        QList<int> seen;
        for (const tools::Page& page : pages)
            seen += rowsOf(page);
        QCOMPARE(seen.size(), rows);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], i + 1);
        const QList<int> last = rowsOf(pages.last());
        QVERIFY2(last.contains(rows), qPrintable(QStringLiteral("%1 rows: the last page holds no row").arg(rows)));
        QCOMPARE(pages.last().find(QStringLiteral("Signatory")).size(), 1);
        QCOMPARE(pages.last().find(QStringLiteral("DECLARATION:")).size(), 1);
        // Where the closing fits under the rows nothing moves.
        if (pages.size() == 1)
            QCOMPARE(rows <= capacity, true);
    }
}

// Every line but the last spans the width.
void TestPdfLayout::justifiedParagraph()
{
    Document d;
    d.format.margins = kReportMargins;
    Paragraph p(
        QStringLiteral("DECLARATION: We declare that this estimate shows the actual price of the goods described "
                       "and that all particulars are true and correct, and the lines of this paragraph are set "
                       "from the left to the right margin save the last, which keeps to the left as any "
                       "paragraph does, however many words the lines before it hold."),
        TextStyle(10),
        Align::Justify);
    d.body.push_back(p);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const tools::Page page = tools::words(r.bytes).value(0);
    QMap<int, QPair<double, double>> lines;  // by the line's top: its leftmost and rightmost edge
    for (const tools::Word& w : page.words) {
        const int key = qRound(w.box.top());
        auto it = lines.find(key);
        if (it == lines.end())
            lines.insert(key, {w.box.left(), w.box.right()});
        else
            *it = {std::min(it->first, w.box.left()), std::max(it->second, w.box.right())};
    }
    QVERIFY(lines.size() >= 3);
    const double right = kA4Width - cm(1);
    int i = 0;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it, ++i) {
        QVERIFY(std::abs(it->first - cm(1)) < 0.6);
        if (i + 1 < lines.size())
            QVERIFY2(std::abs(it->second - right) < 0.6, qPrintable(QString::number(it->second)));
        else
            QVERIFY(it->second < right - 20);
    }
}

void TestPdfLayout::outlineHeadings()
{
    Document d;
    d.format.margins = kReportMargins;
    Paragraph a(QStringLiteral("Sales"), TextStyle(18, true));
    a.outlineLevel = 1;
    Paragraph b(QStringLiteral("For My Shop"), TextStyle(15.6), Align::End);
    b.outlineLevel = 3;
    Paragraph c(QString::fromUtf8("متجر الأمل"), TextStyle(15.6));
    c.outlineLevel = 3;
    d.body = {a, Paragraph(QStringLiteral("body text"), TextStyle()), b, c};
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<QPair<int, QString>> outline = tools::outline(r.bytes);
    QCOMPARE(outline.size(), 3);
    QCOMPARE(outline[0], qMakePair(1, QStringLiteral("Sales")));
    QCOMPARE(outline[1], qMakePair(2, QStringLiteral("For My Shop")));
    QCOMPARE(outline[2], qMakePair(2, QString::fromUtf8("متجر الأمل")));
}

// A landscape document is on landscape pages, unturned: pdfinfo reads 842 x 595 pt with no
// rotation, the text runs across the long edge from the top left, within the margins.
void TestPdfLayout::landscape()
{
    Document d;
    d.format.margins = kReportMargins;
    d.format.landscape = true;
    d.footer = pageFooter;
    d.body.push_back(Paragraph(QStringLiteral("LANDSCAPE"), TextStyle(20, true)));
    Table wide;
    wide.columns = {TableColumn::fixed(400, Align::Start), TableColumn::fixed(385.2, Align::Start)};
    wide.rows.push_back(TableRow({"LEFT", "RIGHT"}));
    d.body.push_back(wide);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QList<tools::PageBox> boxes = tools::pageBoxes(r.bytes);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(
        std::abs(boxes[0].width - kA4Height) < 0.01 && std::abs(boxes[0].height - kA4Width) < 0.01,
        qPrintable(QStringLiteral("%1 x %2").arg(boxes[0].width).arg(boxes[0].height)));
    QCOMPARE(boxes[0].rotate, 0);
    QVERIFY(boxes[0].landscape());
    const QList<tools::Page> pages = tools::words(r.bytes);
    QCOMPARE(pages.size(), 1);
    const QList<tools::Word> title = pages[0].find(QStringLiteral("LANDSCAPE"));
    QCOMPARE(title.size(), 1);
    const QRectF box = title[0].box;
    QVERIFY2(box.width() > box.height() * 3, "the text runs across the page");
    // The left margin (1 cm) and the top margin (2 cm) where they stand on a portrait page.
    QVERIFY(std::abs(box.left() - cm(1)) < 1.5);
    QVERIFY(std::abs(box.top() - cm(2)) < 1.5);
    // The table spans the long edge less its margins: 785.2 pt.
    const QList<tools::Word> right = pages[0].find(QStringLiteral("RIGHT"));
    QCOMPARE(right.size(), 1);
    QVERIFY(std::abs(right[0].box.left() - (cm(1) + 400 + 5)) < 0.6);
    QVERIFY(pages[0].joined().contains(QLatin1String("Page 1 of 1")));
}

// A word wider than its cell, as an invoice number, a date or a bill id in a report: broken
// after a separator of its own, between its parts where one fits ("00865/ON//" over "2026-27",
// never "00865/ON//2026-" over "27"), and one without any into lines
// of even width, never a line of a few characters left over (the 32-character bill id over
// two lines of about 16, not 27 and 5). A mark at the very start is no place to break.
void TestPdfLayout::longWordBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fits");       // the start of the text the width holds
    QTest::addColumn<QStringList>("lines");  // empty: of even width
    QTest::newRow("invoice number") << "00865/ON//2026-27"
                                    << "00865/ON//20" << QStringList{"00865/ON//", "2026-27"};
    QTest::newRow("invoice number, its year's mark fits") << "00865/ON//2026-27"
                                                          << "00865/ON//2026-2" << QStringList{"00865/ON//", "2026-27"};
    QTest::newRow("fiscal year alone") << "2026-27"
                                       << "2026-2" << QStringList{"2026-", "27"};
    QTest::newRow("e-mail") << "accounts@srilakshmi.example"
                            << "accounts@srilakshmi.ex" << QStringList{"accounts@", "srilakshmi.example"};
    QTest::newRow("date") << "2024/05/02"
                          << "2024/05/0" << QStringList{"2024/05/", "02"};
    QTest::newRow("date and time") << "2024/05/02 10:15:00 AM"
                                   << "2024/05/02 10:1" << QStringList{"2024/05/02 ", "10:15:00 AM"};
    QTest::newRow("bill id, two lines") << "0123456789ABCDEF0123456789ABCDEF"
                                        << "0123456789ABCDEF0123456789A" << QStringList{};
    QTest::newRow("bill id, three lines") << "0123456789ABCDEF0123456789ABCDEF"
                                          << "0123456789ABCDE" << QStringList{};
    QTest::newRow("mark first") << "/0123456789ABCDEF0123456789"
                                << "/0123456789ABCDEF" << QStringList{};
}

void TestPdfLayout::longWordBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, fits);
    QFETCH(QStringList, lines);
    const Shaped s(text);
    QVERIFY(text.startsWith(fits));
    double width = 0.01;
    for (qsizetype i = 0; i < fits.size(); ++i)
        width += s.text.advances[std::size_t(i)];
    std::vector<TextLine> broken;
    TextShaper::breakLines(s.text, float(width), 0, broken);
    QStringList got;
    for (const TextLine& l : broken) {
        got.append(text.mid(l.start, l.end - l.start));
        QVERIFY2(l.width <= width + 0.01, qPrintable(got.join(QLatin1Char('|'))));
    }
    QCOMPARE(got.join(QString()), text);
    if (!lines.isEmpty()) {
        QCOMPARE(got, lines);
        return;
    }
    float whole = 0;
    for (const float a : s.text.advances)
        whole += a;
    QCOMPARE(qsizetype(broken.size()), qsizetype(std::ceil(whole / width)));
    qsizetype shortest = text.size(), longest = 0;
    for (const QString& l : got) {
        shortest = std::min(shortest, l.size());
        longest = std::max(longest, l.size());
    }
    QVERIFY2(shortest * 4 >= longest * 3, qPrintable(got.join(QLatin1Char('|'))));
}

void TestPdfLayout::rollPageFollowsContent()
{
    auto make = [](double gap) {
        Document d;
        d.format.width = mm(80);
        d.format.height = 0;
        d.format.margins = {mm(5), mm(10), mm(5), mm(10)};
        d.body = {
            Paragraph(QStringLiteral("TOP"), TextStyle(10)),
            Spacer{gap},
            Paragraph(QStringLiteral("END"), TextStyle(10))};
        return d;
    };
    const RenderResult shortOne = rendered(make(100));
    const RenderResult longOne = rendered(make(5000));
    QVERIFY2(shortOne.ok() && longOne.ok(), qPrintable(shortOne.message + longOne.message));
    const tools::Page a = tools::words(shortOne.bytes).value(0);
    const tools::Page b = tools::words(longOne.bytes).value(0);
    QVERIFY(std::abs(a.width - 226.77) < 0.01);
    QCOMPARE(shortOne.pageCount, 1);
    QCOMPARE(longOne.pageCount, 1);
    QVERIFY(std::abs((b.height - a.height) - 4900) < 0.02);
    // The last line ends the content, the bottom margin under it.
    const QList<tools::Word> end = a.find(QStringLiteral("END"));
    QCOMPARE(end.size(), 1);
    QVERIFY(std::abs(a.height - mm(10) - end[0].box.bottom()) < 0.05);
}

// A page break on a roll: each page as high as its own blocks, the footer on each, and on a
// sheet of fixed height the next block at the top of a new page.
void TestPdfLayout::rollPagesOfTheirOwnHeight()
{
    Document d;
    d.format.width = mm(80);
    d.format.height = 0;
    d.format.margins = Edges::all(mm(5));
    d.footer = pageFooter;
    d.body = {
        Paragraph(QStringLiteral("ONE"), TextStyle(10)),
        Spacer{100},
        PageBreak{},
        Paragraph(QStringLiteral("TWO"), TextStyle(10)),
        Spacer{400},
        PageBreak{},
        Paragraph(QStringLiteral("THREE"), TextStyle(10))};
    const RenderResult roll = rendered(d);
    QVERIFY2(roll.ok(), qPrintable(roll.message));
    QCOMPARE(roll.pageCount, 3);
    const QList<tools::Page> pages = tools::words(roll.bytes);
    QCOMPARE(pages.size(), 3);
    QVERIFY(std::abs((pages[1].height - pages[0].height) - 300) < 0.02);
    QVERIFY(std::abs((pages[1].height - pages[2].height) - 400) < 0.02);
    const QStringList first{QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE")};
    for (int p = 0; p < 3; ++p) {
        QVERIFY(std::abs(pages[p].width - 226.77) < 0.01);
        QCOMPARE(pages[p].find(first[p]).size(), 1);
        QVERIFY2(pages[p].joined().contains(QStringLiteral("Page %1 of 3").arg(p + 1)), qPrintable(pages[p].joined()));
    }

    d.format.width = kA4Width;
    d.format.height = kA4Height;
    const RenderResult sheet = rendered(d);
    QVERIFY2(sheet.ok(), qPrintable(sheet.message));
    QCOMPARE(sheet.pageCount, 3);
    const QList<tools::Word> two = tools::words(sheet.bytes).value(1).find(QStringLiteral("TWO"));
    QCOMPARE(two.size(), 1);
    QVERIFY(std::abs(two[0].box.top() - mm(5)) < 3);
}

void TestPdfLayout::pageLimit_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("made");
    QTest::newRow("5000 pages") << 5000 << true;
    QTest::newRow("5001 refused") << 5001 << false;
}

void TestPdfLayout::pageLimit()
{
    QFETCH(int, pages);
    QFETCH(bool, made);
    Document d;
    d.format.margins = Edges{};
    for (int i = 0; i < pages; ++i)
        d.body.push_back(pageFiller(kA4Height));
    const RenderResult r = render(d);
    QCOMPARE(r.ok(), made);
    if (made) {
        QCOMPARE(r.pageCount, pages);
        QVERIFY(tools::checkFile(r.bytes).isEmpty());
    } else {
        QCOMPARE(r.error, RenderResult::Error::TooManyPages);
        QVERIFY(r.bytes.isEmpty());
        QCOMPARE(r.message, QStringLiteral("the document needs more than 5000 pages"));
    }
}

// Arabic in both directions of the page comes back word for word from the text layer.
void TestPdfLayout::arabicText_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left-to-right page") << false;
    QTest::newRow("right-to-left page") << true;
}

void TestPdfLayout::arabicText()
{
    QFETCH(bool, rightToLeft);
    const QString name = QString::fromUtf8("متجر الأمل للتجارة العامة");
    const QString customer = QString::fromUtf8("محمد عبد الله");
    Document d;
    d.direction = rightToLeft ? Direction::RightToLeft : Direction::LeftToRight;
    d.format.margins = kReportMargins;
    d.body.push_back(Paragraph(name, TextStyle(20, true)));
    Table t;
    t.rows.push_back(TableRow({"CUSTOMER", "AMOUNT"}));
    t.rows.push_back(TableRow({customer, "12.50"}));
    d.body.push_back(t);
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QString text = tools::normalised(tools::text(r.bytes));
    for (const QString& word : (name + QLatin1Char(' ') + customer).split(QLatin1Char(' ')))
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in: ") + text));
    QVERIFY(text.contains(QLatin1String("12.50")));
    QVERIFY(!text.contains(QChar(0xFFFD)));
}

// Letters join (their glyphs are not the face's isolated forms) and the run is set right to
// left: the first glyph from the left is the last letter.
void TestPdfLayout::arabicShaping()
{
    const Shaped s(QString::fromUtf8("بيت"));
    const ShapedText& shaped = s.text;
    QCOMPARE(shaped.runs.size(), std::size_t(1));
    const TextRun& run = shaped.runs[0];
    QVERIFY(run.shaped);
    QCOMPARE(run.level, quint8(1));
    QCOMPARE(run.glyphs.size(), std::size_t(3));
    const FontFace* arabic = s.fonts.arabic.regular.get();
    QCOMPARE(s.faces.face(run.face), arabic);
    QCOMPARE(run.glyphs.front().cluster, 2);
    QCOMPARE(run.glyphs.back().cluster, 0);
    QVERIFY(run.glyphs.back().glyph != arabic->glyph(U'\u0628'));  // the initial form of beh
    QVERIFY(run.glyphs[1].glyph != arabic->glyph(U'\u064A'));      // the medial form of yeh
}

// A text runs in the direction of its first strong letter, numbers and signs left to right.
void TestPdfLayout::paragraphDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::newRow("English label") << QStringLiteral("Date:") << 0;
    QTest::newRow("Arabic name") << QString::fromUtf8("محمد علي") << 1;
    QTest::newRow("Arabic after signs") << QString::fromUtf8("(1) محمد") << 1;
    QTest::newRow("phone number") << QStringLiteral("+966 11 234 5678") << 0;
    QTest::newRow("English before Arabic") << QString::fromUtf8("Name: محمد") << 0;
}

void TestPdfLayout::paragraphDirection()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(Shaped(text).text.baseLevel, level);
}

void TestPdfLayout::visualOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("pieces");  // start-end:level, left to right
    QTest::newRow("latin") << QStringLiteral("Pepsi 500ml") << 0 << QStringLiteral("0-11:0");
    QTest::newRow("arabic after a label, number after it")
        << QString::fromUtf8("Name: محمد 12") << 0 << QStringLiteral("0-6:0 11-13:2 6-11:1");
    QTest::newRow("latin in a right-to-left paragraph")
        << QStringLiteral("001. Pepsi") << 1 << QStringLiteral("5-10:2 3-5:1 0-3:2");
    QTest::newRow("arabic with digits, right to left")
        << QString::fromUtf8("فاتورة 12/7") << 1 << QStringLiteral("7-11:2 0-7:1");
}

void TestPdfLayout::visualOrder()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(QString, pieces);
    std::vector<quint8> levels;
    bidi::resolveLevels(text, base, levels);
    std::vector<bidi::Piece> out;
    bidi::visualOrder(levels, 0, static_cast<int>(text.size()), out);
    QStringList got;
    for (const bidi::Piece& p : out)
        got << QStringLiteral("%1-%2:%3").arg(p.start).arg(p.end).arg(p.level);
    QCOMPARE(got.join(QLatin1Char(' ')), pieces);
}

// A wide picture in a square box keeps its proportions and stands in the middle of the box.
void TestPdfLayout::imageFitted()
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    Document d;
    d.format.width = 200;
    d.format.height = 200;
    d.format.margins = Edges::all(50);
    d.body.push_back(Image{pngOf(picture), 100, 100});
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QImage page = renderedPage(r.bytes, 72);
    QCOMPARE(page.size(), QSize(200, 200));
    QCOMPARE(page.pixelColor(100, 100), QColor(255, 0, 0));
    QCOMPARE(page.pixelColor(52, 77), QColor(255, 0, 0));
    QCOMPARE(page.pixelColor(100, 70), QColor(255, 255, 255));  // above the fitted picture
    QCOMPARE(page.pixelColor(100, 130), QColor(255, 255, 255));
}

void TestPdfLayout::unreadableImage()
{
    Document d;
    d.body.push_back(Paragraph(QStringLiteral("before"), TextStyle()));
    d.body.push_back(Image{QByteArrayLiteral("\x89PNG not really"), 100, 50});
    const RenderResult r = render(d);
    QCOMPARE(r.error, RenderResult::Error::Image);
    QVERIFY(r.bytes.isEmpty());
    QCOMPARE(r.message, QStringLiteral("an image could not be read"));
}

void TestPdfLayout::qrCodeInColour()
{
    const QByteArray link =
        QByteArrayLiteral("upi://pay?pa=shop@bank&pn=My%20Shop&am=118.00&tn=Invoice No. 1/2&cu=INR");
    const Color accent = Color::rgb(0x429EF5);
    Document d;
    d.format.width = mm(80);
    d.format.height = 0;
    d.format.margins = {mm(5), mm(10), mm(5), mm(10)};
    d.body.push_back(QrCode{link, 80, accent});
    const RenderResult r = rendered(d);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(tools::qrCodes(r.bytes), QStringList{QString::fromLatin1(link)});
    // The finder pattern's corner module is in the colour.
    const QImage page = renderedPage(r.bytes, 72);
    const int x = qRound((mm(80) - 80) / 2) + 1;
    QCOMPARE(page.pixelColor(x, qRound(mm(10)) + 1), QColor(0x42, 0x9E, 0xF5));
}

QTEST_GUILESS_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"
