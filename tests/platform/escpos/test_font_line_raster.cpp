// Text lines drawn as dots: where a line's ink stands on the paper and how tall it is, for the
// alignments, the left-right lines of a receipt, the sizes and a line longer than the paper.
// The shapes of the letters are the golden receipts' business.

#include "platform/escpos/font_line_raster.h"

#include <QTest>

using namespace nv::escpos;

namespace {

// Columns are counted from the paper's left edge and both ends are inclusive. Both stay -1 for a
// picture without a dot.
struct Ink {
    int left = -1;
    int right = -1;
};

// Scans column by column and leaves a column at its first dark dot. The left end is set once,
// while the right end moves with each later inked column, so ink in columns 3, 4 and 9 gives 3 and
// 9.
Ink inkOf(const DotImage& dots)
{
    Ink ink;
    for (int x = 0; x < dots.width; ++x) {
        for (int y = 0; y < dots.height; ++y) {
            if (dots.dot(x, y)) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
        }
    }
    return ink;
}

// One size sets both width and height, so size 2 doubles a line in both directions.
Style styleOf(Align align, Font font = Font::A, int size = 1)
{
    Style s;
    s.align = align;
    s.font = font;
    s.width = size;
    s.height = size;
    return s;
}

}  // namespace

// Lets a Style travel through a test data column and QFETCH. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(Style)

class TestFontLineRaster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Style>("style");
        QTest::addColumn<int>("paper");  // dots
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("leftFrom");
        QTest::addColumn<int>("leftTo");
        QTest::addColumn<int>("rightFrom");
        QTest::addColumn<int>("rightTo");
        // The Latin label has to start within 4 dots of the left edge and the Arabic name has to
        // end within the last 12 of the 384 columns.
        QTest::newRow("left-right line") << QStringLiteral("CUSTOMER:           خالد العتيبي") << styleOf(Align::Left)
                                         << 384 << 32 << 0 << 4 << 372 << 383;
        QTest::newRow("item name, font B") << QStringLiteral("1.قهوة عربية") << styleOf(Align::Left, Font::B) << 384 << 25
                                           << 0 << 4 << 60 << 200;
        QTest::newRow("right-aligned") << QStringLiteral("مقهى") << styleOf(Align::Right) << 576 << 32 << 500 << 570 << 568
                                       << 575;
        QTest::newRow("double size") << QStringLiteral("Al Noor النور") << styleOf(Align::Left, Font::A, 2) << 576 << 64 << 0
                                     << 8 << 200 << 400;
        // The 64 here is not compared: placement() picks this row out by its name and accepts any
        // whole number of 32-dot lines from two up.
        QTest::newRow("longer than the paper") << QStringLiteral("هذا نص طويل جدا يجب أن يلتف على عدة أسطر لأنه أطول من عرض الورق")
                                               << styleOf(Align::Center) << 384 << 64 << 0 << 60 << 324 << 383;
    }
    void placement()
    {
        QFETCH(QString, text);
        QFETCH(Style, style);
        QFETCH(int, paper);
        // Any paper value but 384 selects Mm80, so a data row with a width other than 384 or 576
        // fails at the width check.
        const DotImage dots = FontLineRaster::instance().draw(text, style, paper == 384 ? Paper::Mm58 : Paper::Mm80);
        QCOMPARE(dots.width, paper);
        if (QTest::currentDataTag() == QByteArray("longer than the paper"))
            QVERIFY2(dots.height >= 64 && dots.height % 32 == 0, qPrintable(QString::number(dots.height)));
        else
            QTEST(dots.height, "rows");
        const Ink ink = inkOf(dots);
        QFETCH(int, leftFrom);
        QFETCH(int, leftTo);
        QFETCH(int, rightFrom);
        QFETCH(int, rightTo);
        // A blank picture fails here too, since its -1 lies below every leftFrom in the table.
        QVERIFY2(ink.left >= leftFrom && ink.left <= leftTo && ink.right >= rightFrom && ink.right <= rightTo,
                 qPrintable(QStringLiteral("ink %1..%2").arg(ink.left).arg(ink.right)));
    }

    // A centred line is centred on the paper whatever its script.
    void centred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("arabic") << QStringLiteral("مقهى السلام");
        QTest::newRow("emoji") << QString::fromUtf8("Thank you \xF0\x9F\x98\x8A");
        QTest::newRow("mixed") << QStringLiteral("Al Noor النور");
    }
    void centred()
    {
        QFETCH(QString, text);
        const DotImage dots = FontLineRaster::instance().draw(text, styleOf(Align::Center), Paper::Mm80);
        const Ink ink = inkOf(dots);
        // Turns away a blank picture (-1) and ink that touches the edge. The check of the middle
        // alone would pass a line filling columns 0 to 575.
        QVERIFY(ink.left > 0);
        // 288 is half of the 576 dots. Ink at 200..380 has its middle at 290 and passes; a middle
        // 13 dots off fails.
        QVERIFY2(std::abs((ink.left + ink.right) / 2 - 288) <= 12, qPrintable(QStringLiteral("ink %1..%2").arg(ink.left).arg(ink.right)));
    }

    // A line break starts a new line.
    void lineBreak()
    {
        const DotImage dots = FontLineRaster::instance().draw(QStringLiteral("شكرا\nمع السلامة"), styleOf(Align::Left), Paper::Mm58);
        QCOMPARE(dots.height, 64);
    }
};

QTEST_MAIN(TestFontLineRaster)
#include "test_font_line_raster.moc"
