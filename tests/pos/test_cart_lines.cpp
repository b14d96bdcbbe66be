// The keyed index of the basket's and the purchase cart's lines, also when the list was changed
// behind it (a held sale, an estimate or a kept purchase put in place of the lines).
#include "pos/core/cart_lines.h"

#include <QTest>

using namespace nv;

namespace {

struct Line {
    QString key;
};

QString keyOf(const Line& line)
{
    return line.key;
}

QList<Line> linesOf(const QString& keys)
{
    QList<Line> out;
    for (const QString& k : keys.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << Line{k};
    return out;
}

}  // namespace

class TestCartLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The index is built on `indexed`, then `change` is made (the list set to `now` behind it,
    // the line at `removeAt` removed, or `appendKey` appended through it); `key` is then found at
    // `expected`.
    void findsTheLine_data()
    {
        QTest::addColumn<QString>("indexed");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("removeAt");
        QTest::addColumn<QString>("appendKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("the first of two lines with a key") << "a,b,a" << "a,b,a" << -1 << "" << "a" << 0;
        QTest::newRow("no line with the key") << "a,b" << "a,b" << -1 << "" << "z" << -1;
        QTest::newRow("reordered behind, same size") << "a,b,c" << "c,b,a" << -1 << "" << "a" << 2;
        QTest::newRow("replaced behind, same size") << "a,b" << "a,c" << -1 << "" << "b" << -1;
        QTest::newRow("grown behind") << "a" << "a,b" << -1 << "" << "b" << 1;
        QTest::newRow("a middle line removed") << "a,b,c" << "a,b,c" << 1 << "" << "c" << 1;
        QTest::newRow("the last line removed") << "a,b,c" << "a,b,c" << 2 << "" << "c" << -1;
        QTest::newRow("appended") << "a,b" << "a,b" << -1 << "c" << "c" << 2;
        QTest::newRow("appended after a change behind") << "a" << "b,a" << -1 << "c" << "a" << 1;
    }
    void findsTheLine()
    {
        QFETCH(QString, indexed);
        QFETCH(QString, now);
        QFETCH(int, removeAt);
        QFETCH(QString, appendKey);
        QFETCH(QString, key);
        QFETCH(int, expected);
        QList<Line> lines = linesOf(indexed);
        LineIndex index;
        index.rebuild(lines, keyOf);
        lines = linesOf(now);
        if (removeAt >= 0) {
            const QString gone = lines[removeAt].key;
            lines.removeAt(removeAt);
            index.removed(gone, removeAt, lines, keyOf);
        }
        if (!appendKey.isEmpty()) {
            lines << Line{appendKey};
            index.appended(appendKey, lines.size() - 1);
        }
        QCOMPARE(index.find(key, lines, keyOf), qsizetype(expected));
        // Every other key too, as a fresh index finds it.
        LineIndex fresh;
        for (const Line& l : std::as_const(lines))
            QCOMPARE(index.find(l.key, lines, keyOf), fresh.find(l.key, lines, keyOf));
    }

    void readsATypedQuantity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("quantity");
        QTest::newRow("a number") << "2.5" << true << 2.5;
        QTest::newRow("with spaces") << " 3 " << true << 3.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("no number") << "2x" << false << 0.0;
    }
    void readsATypedQuantity()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(double, quantity);
        double q = -1;
        QCOMPARE(readQuantity(text, &q), read);
        if (read)
            QCOMPARE(q, quantity);
    }
};

QTEST_GUILESS_MAIN(TestCartLines)
#include "test_cart_lines.moc"
