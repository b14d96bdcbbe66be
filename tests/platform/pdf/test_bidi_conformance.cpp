// The bidirectional algorithm of the PDF layer against the Unicode conformance file
// BidiCharacterTest.txt (Debian's unicode-data): the level of every character and the visual
// order of each line, with the paragraph direction given or found by rules P2 and P3.
#include "platform/pdf/bidi.h"

#include <QFile>
#include <QTest>

using namespace nv::pdf;

class TestBidiConformance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void characterTest()
    {
        QFile file(QStringLiteral(NV_BIDI_CHARACTER_TEST));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        int cases = 0;
        QStringList failures;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char(';'));
            if (fields.size() < 5)
                continue;
            ++cases;
            QString text;
            QList<int> unitOf;  // the first UTF-16 unit of each code point
            for (const QString& hex : fields[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                unitOf.append(int(text.size()));
                const char32_t c = hex.toUInt(nullptr, 16);
                text += QString::fromUcs4(&c, 1);
            }
            const int direction = fields[1].toInt();
            const int base = direction == 2 ? bidi::paragraphLevel(text) : direction;
            std::vector<quint8> levels;
            bidi::resolveLevels(text, base, levels);
            bidi::resetTrailing(text, 0, int(text.size()), base, levels);

            const QStringList expected = fields[3].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool right = base == fields[2].toInt() && expected.size() == unitOf.size();
            for (int i = 0; right && i < expected.size(); ++i)
                right = expected[i] == QLatin1String("x") || levels[std::size_t(unitOf[i])] == expected[i].toInt();
            // The visual order of the characters that are not removed by rule X9.
            std::vector<bidi::Piece> pieces;
            bidi::visualOrder(levels, 0, int(text.size()), pieces);
            QStringList order;
            for (const bidi::Piece& p : pieces) {
                for (int k = 0; k < p.end - p.start; ++k) {
                    const int unit = p.level % 2 ? p.end - 1 - k : p.start + k;
                    const int i = int(unitOf.indexOf(unit));
                    if (i >= 0 && expected.value(i) != QLatin1String("x"))
                        order.append(QString::number(i));
                }
            }
            right = right && order.join(QLatin1Char(' ')) == fields[4].trimmed();
            if (!right && failures.size() < 10)
                failures.append(line);
        }
        QVERIFY2(cases > 90000, "the file holds fewer cases than Unicode 15's");
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // What the documents rely on: an Arabic name with a number in it keeps the number's digits
    // in their order, and an invoice number in an isolate stays whole in an Arabic line.
    void documentCases()
    {
        std::vector<quint8> levels;
        const QString name = QStringLiteral("حليب طازج 12 لتر");
        QCOMPARE(bidi::paragraphLevel(name), 1);
        bidi::resolveLevels(name, 1, levels);
        QCOMPARE(int(levels[10]), 2);  // the digits
        QCOMPARE(int(levels[11]), 2);
        const QString invoice = QStringLiteral("رقم \u206600865/ON//2026-27\u2069");
        bidi::resolveLevels(invoice, 1, levels);
        for (int i = 5; i < 22; ++i)
            QVERIFY2(levels[std::size_t(i)] == 2, qPrintable(QString::number(i)));
        QCOMPARE(bidi::paragraphLevel(QStringLiteral("\u2067عربي\u2069 Latin")), 0);
        QCOMPARE(bidi::paragraphLevel(QStringLiteral("12.50")), 0);
    }
};

QTEST_APPLESS_MAIN(TestBidiConformance)
#include "test_bidi_conformance.moc"
