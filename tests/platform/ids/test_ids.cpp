/*
 * Checks the 128-bit and 64-bit ids as hexadecimal text: their length and letter case, the clock
 * held in their leading bits, and their order within a burst. The clock is read back from the text
 * and held against the system time, so the two must agree within five seconds. The burst test
 * relies on the fixed length, which lets plain string comparison stand for the order of the
 * numbers.
 */
#include "platform/ids/time_ordered_id.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using nv::ids::Case;

class TestIds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("128 lower") << 128 << false << "^[0-9a-f]{32}$";
        QTest::newRow("128 upper") << 128 << true << "^[0-9A-F]{32}$";
        QTest::newRow("64 lower") << 64 << false << "^[0-9a-f]{16}$";
        QTest::newRow("64 upper") << 64 << true << "^[0-9A-F]{16}$";
    }
    void form()
    {
        QFETCH(int, bits);
        QFETCH(bool, upper);
        QFETCH(QString, pattern);
        const Case c = upper ? Case::Upper : Case::Lower;
        const QRegularExpression re(pattern);
        for (int i = 0; i < 50; ++i) {
            const QString id = bits == 128 ? nv::ids::next128(c) : nv::ids::next64(c);
            QVERIFY2(re.match(id).hasMatch(), qPrintable(id));
        }
    }

    void parts()
    {
        // The first 16 digits of the long id are a microsecond clock near now.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString id = nv::ids::next128();
        // Sixteen hexadecimal digits are 64 bits. Dividing the microseconds by 1000 brings them to
        // the milliseconds of the reading taken before the id was made.
        const qint64 micros = id.left(16).toLongLong(nullptr, 16);
        QVERIFY(qAbs(micros / 1000 - before) < 5000);
        // The short id is the millisecond clock shifted left by 21.
        const quint64 shortId = nv::ids::next64().toULongLong(nullptr, 16);
        // Shifting right by 21 drops the low bits and leaves 43 bits for the milliseconds.
        QVERIFY(qAbs(static_cast<qint64>(shortId >> 21) - before) < 5000);
    }

    void burstIsOrderedAndUnique_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("128") << 128;
        QTest::newRow("64") << 64;
    }
    void burstIsOrderedAndUnique()
    {
        QFETCH(int, bits);
        QSet<QString> seen;
        seen.reserve(100000);
        QString previous;
        for (int i = 0; i < 100000; ++i) {
            const QString id = bits == 128 ? nv::ids::next128() : nv::ids::next64();
            // Strictly greater, so an equal neighbour fails as well. Digits sort before letters of
            // either case, which keeps text order equal to number order; the first id is compared
            // with an empty string and passes.
            QVERIFY2(id > previous, qPrintable(previous + QStringLiteral(" then ") + id));
            previous = id;
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 100000);
    }
};

QTEST_GUILESS_MAIN(TestIds)
#include "test_ids.moc"
