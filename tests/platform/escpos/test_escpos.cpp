// The ESC/POS layer: the bytes of each command, the style diffing, rule widths, text
// encoding, QR store lengths, bit-image bands, raster lines and the decoder that reads them
// back.

#include "platform/escpos/escpos_decoder.h"
#include "platform/escpos/escpos_generator.h"

#include <QTest>

using namespace nv::escpos;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Draws every line as a block of ink from dot 8 to 15, and keeps what it was asked.
class BlockRaster : public LineRaster {
public:
    mutable QStringList texts;
    mutable QList<Style> styles;
    bool blank = false;

    DotImage draw(const QString& text, const Style& style, Paper paper) const override
    {
        texts << text;
        styles << style;
        if (blank)
            return {};
        DotImage dots;
        dots.width = paperDots(paper);
        dots.height = 2;
        dots.dots.assign(static_cast<std::size_t>(dots.width * dots.height), false);
        for (int x = 8; x < 16; ++x)
            dots.dots[static_cast<std::size_t>(dots.width + x)] = true;  // second row
        return dots;
    }
};

}  // namespace

class TestEscPos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styleCommandsOnlyWhereTheyChange()
    {
        Generator g(Paper::Mm58);
        g.reset();
        Style big;
        big.align = Align::Center;
        big.bold = true;
        big.height = 2;
        big.width = 2;
        g.text(QStringLiteral("AB"), big);
        g.text(QStringLiteral("C"), big);
        g.text(QStringLiteral("D"));
        QCOMPARE(g.bytes(), bytes({0x1B, 0x40, 0x1B, 0x61, 0x31, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x11, 'A', 'B', 0x0A,
                                   'C', 0x0A, 0x1B, 0x61, 0x30, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00, 'D', 0x0A}));
    }

    void characterSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("n");
        QTest::newRow("w1 h2") << 1 << 2 << 0x01;
        QTest::newRow("w2 h1") << 2 << 1 << 0x10;
        QTest::newRow("w2 h2") << 2 << 2 << 0x11;
    }
    void characterSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, n);
        Generator g(Paper::Mm80);
        Style s;
        s.width = width;
        s.height = height;
        g.text(QStringLiteral("x"), s);
        QCOMPARE(g.bytes(), bytes({0x1D, 0x21, n, 'x', 0x0A}));
    }

    // A line whose font is not set keeps the font in force; after a reset no font is in force,
    // so font A is sent for a line that asks for it.
    void fontNotSetIsNotFontA()
    {
        Generator g(Paper::Mm58);
        Style a;
        a.font = Font::A;
        Style b;
        b.font = Font::B;
        g.text(QStringLiteral("1"), a);
        g.text(QStringLiteral("2"));
        g.text(QStringLiteral("3"), b);
        g.text(QStringLiteral("4"));
        QCOMPARE(g.charsPerLine(), 42);
        g.reset();
        QCOMPARE(g.charsPerLine(), 32);
        g.text(QStringLiteral("5"), a);
        QCOMPARE(g.bytes(), bytes({0x1B, 0x4D, 0x00, '1', 0x0A, '2', 0x0A, 0x1B, 0x4D, 0x01, '3', 0x0A, '4', 0x0A,
                                   0x1B, 0x40, 0x1B, 0x4D, 0x00, '5', 0x0A}));
    }

    void ruleWidths_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("font");  // -1: none set
        QTest::addColumn<int>("width");
        QTest::newRow("58 none") << 58 << -1 << 32;
        QTest::newRow("58 A") << 58 << 0 << 32;
        QTest::newRow("58 B") << 58 << 1 << 42;
        QTest::newRow("80 none") << 80 << -1 << 48;
        QTest::newRow("80 A") << 80 << 0 << 48;
        QTest::newRow("80 B") << 80 << 1 << 64;
    }
    void ruleWidths()
    {
        QFETCH(int, paper);
        QFETCH(int, font);
        QFETCH(int, width);
        Generator g(paper == 58 ? Paper::Mm58 : Paper::Mm80);
        if (font >= 0) {
            Style s;
            s.font = font == 0 ? Font::A : Font::B;
            g.text({}, s);
        }
        const qsizetype before = g.bytes().size();
        g.rule('=');
        QCOMPARE(g.bytes().mid(before), QByteArray(width, '=') + '\n');
    }

    // A rule prints plain: alignment and bold go back to the default, the font stays.
    void ruleIsAPlainLine()
    {
        Generator g(Paper::Mm58);
        Style s;
        s.align = Align::Center;
        s.bold = true;
        s.font = Font::B;
        g.text({}, s);
        const qsizetype before = g.bytes().size();
        g.rule();
        QCOMPARE(g.bytes().mid(before), bytes({0x1B, 0x61, 0x30, 0x1B, 0x45, 0x00}) + QByteArray(42, '-') + '\n');
    }

    void feed_data()
    {
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("0") << qint64(0) << bytes({0x1B, 0x64, 0x00});
        QTest::newRow("3") << qint64(3) << bytes({0x1B, 0x64, 0x03});
        QTest::newRow("255") << qint64(255) << bytes({0x1B, 0x64, 0xFF});
        QTest::newRow("256") << qint64(256) << QByteArray();
        QTest::newRow("300") << qint64(300) << QByteArray();
        QTest::newRow("-1") << qint64(-1) << QByteArray();
    }
    void feed()
    {
        QFETCH(qint64, lines);
        QFETCH(QByteArray, expected);
        QCOMPARE(feedCommand(lines), expected);
        Generator g(Paper::Mm58);
        g.feed(lines);
        QCOMPARE(g.bytes(), expected);
    }

    void cut()
    {
        QCOMPARE(cutCommand(), bytes({0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x30}));
    }

    // Up to 252 bytes the store command is the documented one (pL = length + 3, pH = 0);
    // longer data carries its length in both bytes.
    void qrStoreLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pL");
        QTest::addColumn<int>("pH");
        QTest::newRow("1") << 1 << 4 << 0;
        QTest::newRow("252") << 252 << 255 << 0;
        QTest::newRow("253") << 253 << 0 << 1;
        QTest::newRow("300") << 300 << 47 << 1;
        QTest::newRow("1000") << 1000 << 0xEB << 3;
    }
    void qrStoreLength()
    {
        QFETCH(int, length);
        QFETCH(int, pL);
        QFETCH(int, pH);
        const QByteArray data(length, 'q');
        Generator g(Paper::Mm58);
        QVERIFY(g.qrCode(data));
        const QByteArray expected = bytes({0x1B, 0x61, 0x31, 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,
                                           0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30,
                                           0x1D, 0x28, 0x6B, pL, pH, 0x31, 0x50, 0x30})
            + data + bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
        QCOMPARE(g.bytes(), expected);
        const std::vector<DecodedItem> items = decode(g.bytes());
        QCOMPARE(items.back().kind, DecodedItem::Kind::QrCode);
        QCOMPARE(items.back().text, QString::fromLatin1(data));
        QCOMPARE(items.back().count, 4);
    }

    void qrTooLongAddsNothing()
    {
        Generator g(Paper::Mm58);
        QVERIFY(!g.qrCode(QByteArray(65533, 'q')));
        QVERIFY(g.bytes().isEmpty());
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QStringLiteral("Tea 2") << QByteArray("Tea 2");
        // No byte above 0x7F: a printer's code page would print it as something else.
        QTest::newRow("latin-1 letter") << QStringLiteral("Café") << QByteArray("Caf?");
        QTest::newRow("arabic") << QStringLiteral("متجر") << QByteArray("????");
        QTest::newRow("quotes and bullet") << QStringLiteral("it’s ´x´ »y» •") << QByteArray("it's 'x' \"y\" .");
        QTest::newRow("one ? per character") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
        QTest::newRow("euro") << QStringLiteral("5€") << QByteArray("5?");
    }
    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(encodeText(text), expected);
    }

    void asciiOnlyNames()
    {
        QCOMPARE(asciiOnly(QStringLiteral("Café’s")), QStringLiteral("Caf??s"));
        QCOMPARE(asciiOnly(QString::fromUtf8("x\xF0\x9F\x98\x80")), QStringLiteral("x?"));
    }

    // Bands of 24 rows, three bytes a column with the top dot in the highest bit; the picture
    // is padded below to the next multiple of 24 above its height.
    void imageBands_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bands");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("23") << 23 << 1;
        QTest::newRow("24") << 24 << 2;
        QTest::newRow("25") << 25 << 2;
        QTest::newRow("48") << 48 << 3;
    }
    void imageBands()
    {
        QFETCH(int, height);
        QFETCH(int, bands);
        DotImage image;
        image.width = 2;
        image.height = height;
        image.dots.assign(static_cast<std::size_t>(2 * height), false);
        image.dots[0] = true;                                           // x 0, y 0
        image.dots[static_cast<std::size_t>(2 * (height - 1) + 1)] = true;  // x 1, last row
        Generator g(Paper::Mm58);
        g.image(image);
        QByteArray expected = bytes({0x1B, 0x61, 0x31, 0x1B, 0x33, 0x00});
        for (int band = 0; band < bands; ++band) {
            expected += bytes({0x1B, 0x2A, 0x21, 0x02, 0x00});
            for (int x = 0; x < 2; ++x) {
                for (int part = 0; part < 3; ++part) {
                    int byte = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int y = band * 24 + part * 8 + bit;
                        if ((x == 0 && y == 0) || (x == 1 && y == height - 1))
                            byte |= 0x80 >> bit;
                    }
                    expected += static_cast<char>(byte);
                }
            }
            expected += '\n';
        }
        expected += bytes({0x1B, 0x32});
        QCOMPARE(g.bytes(), expected);

        int images = 0;
        for (const DecodedItem& item : decode(g.bytes())) {
            if (item.kind != DecodedItem::Kind::Image)
                continue;
            if (images == 0)
                QVERIFY(item.image.dot(0, 0));
            ++images;
        }
        QCOMPARE(images, bands);
    }

    void printableAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("printable");
        QTest::newRow("ascii") << QStringLiteral("Tea 2") << true;
        QTest::newRow("latin-1 letter") << QStringLiteral("Café") << false;
        QTest::newRow("latin-1 sign") << QStringLiteral("5 £") << false;
        QTest::newRow("no-break blank") << QStringLiteral("5\u00A0kg") << false;
        QTest::newRow("marks that print as ascii") << QStringLiteral("it’s » ´ •") << true;
        QTest::newRow("arabic") << QStringLiteral("متجر") << false;
        QTest::newRow("emoji") << QString::fromUtf8("cake \xF0\x9F\x8E\x82") << false;
        QTest::newRow("en dash") << QStringLiteral("a – b") << false;
    }
    void printableAsText()
    {
        QFETCH(QString, text);
        QTEST(nv::escpos::printableAsText(text), "printable");
    }

    // A printer's code page reads the bytes above 0x7F: the same byte is "é" in Latin-1 and
    // "Θ" in code page 437; ASCII reads the same in both.
    void codePages()
    {
        const QByteArray bytes("Caf\xE9 \xB0 ok\n");
        QCOMPARE(decodeToText(bytes, CodePage::Latin1), QStringLiteral("  9|Caf\u00E9 \u00B0 ok|\n"));
        QCOMPARE(decodeToText(bytes, CodePage::Cp437), QStringLiteral("  9|Caf\u0398 \u2591 ok|\n"));
        QCOMPARE(
            decodeToText(QByteArray("Tea 2\n"), CodePage::Cp437),
            decodeToText(QByteArray("Tea 2\n"), CodePage::Latin1));
    }

    // GS v 0 m xL xH yL yH, rows from the top, the leftmost dot in the highest bit; a width
    // that is not a multiple of 8 is filled out with blank dots.
    void rasterImage()
    {
        DotImage image;
        image.width = 10;
        image.height = 2;
        image.dots.assign(20, false);
        image.dots[0] = true;       // x 0, y 0
        image.dots[10 + 9] = true;  // x 9, y 1
        Generator g(Paper::Mm58);
        g.rasterImage(image);
        QCOMPARE(g.bytes(), bytes({0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x40}));
        const std::vector<DecodedItem> items = decode(g.bytes());
        QCOMPARE(items.size(), std::size_t(1));
        QCOMPARE(items[0].kind, DecodedItem::Kind::Raster);
        QCOMPARE(items[0].image.width, 16);
        QVERIFY(items[0].image.dot(0, 0) && items[0].image.dot(9, 1) && !items[0].image.dot(1, 0));
        QCOMPARE(decodeToText(g.bytes()), QStringLiteral("[raster 16x2 ink 0..9]\n"));
    }

    // A line that is not all printable ASCII (an accented letter too) goes to the raster in the
    // style in force, after the style commands it changes; every other line stays text. Without
    // a raster, or when it draws nothing, the line prints with "?".
    void textLinesTheRasterTakes()
    {
        BlockRaster raster;
        Generator g(Paper::Mm80, &raster);
        Style centred;
        centred.align = Align::Center;
        centred.bold = true;
        g.text(QStringLiteral("Café"), centred);
        g.text(QStringLiteral("مقهى"), centred);
        g.text(QStringLiteral("after"), centred);
        QCOMPARE(raster.texts, (QStringList{QStringLiteral("Café"), QStringLiteral("مقهى")}));
        QCOMPARE(raster.styles.first(), centred);
        QCOMPARE(
            decodeToText(g.bytes()),
            QStringLiteral("[align center] [bold on]\n"
                           "[raster 576x2 ink 8..15]\n"
                           "[raster 576x2 ink 8..15]\n"
                           "  5|after|\n"));

        raster.blank = true;
        Generator fallback(Paper::Mm58, &raster);
        fallback.text(QStringLiteral("مقهى"));
        QCOMPARE(fallback.bytes(), QByteArray("????\n"));
        Generator none(Paper::Mm58);
        none.text(QStringLiteral("مقهى"));
        QCOMPARE(none.bytes(), QByteArray("????\n"));
    }

    void decodesWhatItWasGiven()
    {
        Generator g(Paper::Mm80);
        g.reset();
        Style s;
        s.align = Align::Right;
        s.font = Font::B;
        s.width = 2;
        g.text(QStringLiteral("Caf\u00E9"), s);
        g.feed(2);
        g.cut();
        g.raw(QByteArrayLiteral("tail"));
        QCOMPARE(
            decodeToText(g.bytes()),
            QStringLiteral("[reset] [align right] [font B] [size w2 h1]\n"
                           "  4|Caf?|\n"
                           "[feed 2]\n"
                           "  0||\n  0||\n  0||\n  0||\n  0||\n"
                           "[cut full]\n"
                           "  4|tail| (no line feed)\n"));
        const std::vector<DecodedItem> items = decode(g.bytes());
        QCOMPARE(items[4].kind, DecodedItem::Kind::Line);
        QCOMPARE(items[4].style.align, Align::Right);
        QCOMPARE(items[4].style.width, 2);
    }

    // Bytes it does not know, or a command cut short, come back as such; nothing is lost.
    void decoderNeverFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown escape") << bytes({0x1B, 0x74, 0x10, 'A', 0x0A}) << QStringLiteral("[bytes 1B 74]\n[bytes 10]\n  1|A|\n");
        QTest::newRow("cut short") << bytes({'A', 0x1D}) << QStringLiteral("  1|A| (no line feed)\n[bytes 1D]\n");
        QTest::newRow("qr cut short") << bytes({0x1D, 0x28, 0x6B, 0x10, 0x00, 0x31}) << QStringLiteral("[bytes 1D 28 6B 10 00 31]\n");
        QTest::newRow("image cut short") << bytes({0x1B, 0x2A, 0x21, 0x05, 0x00, 0x01}) << QStringLiteral("[bytes 1B 2A 21 05 00 01]\n");
        QTest::newRow("control byte") << bytes({0x07}) << QStringLiteral("[bytes 07]\n");
        QTest::newRow("raster cut short") << bytes({0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0x80})
                                          << QStringLiteral("[bytes 1D 76 30 00 02 00 02 00 80]\n");
    }
    void decoderNeverFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QCOMPARE(decodeToText(input), text);
    }
};

QTEST_APPLESS_MAIN(TestEscPos)
#include "test_escpos.moc"
