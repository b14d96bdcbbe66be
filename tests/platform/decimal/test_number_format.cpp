#include "platform/decimal/number_format.h"

#include <QTest>

using nv::NumberFormat;

class TestNumberFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        // Halves round away from zero on the decimal value, not on the binary one.
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
        QTest::newRow("0.125 at 2") << 0.125 << 2 << "0.13";
        QTest::newRow("2.5 at 0") << 2.5 << 0 << "3";
        QTest::newRow("-2.5 at 0") << -2.5 << 0 << "-3";
        QTest::newRow("below half") << 1.0049 << 2 << "1.00";
        QTest::newRow("carry") << 9.999 << 2 << "10.00";
        QTest::newRow("carry negative") << -99.995 << 2 << "-100.00";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << "0.30";
        QTest::newRow("quantity") << 2.5 << 3 << "2.500";
        QTest::newRow("quantity round") << 0.0005 << 3 << "0.001";
        QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("exponent small") << 1e-7 << 2 << "0.00";
        QTest::newRow("exponent large") << 1e21 << 2 << "1000000000000000000000.00";
        QTest::newRow("whole") << 5.0 << 2 << "5.00";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::fixed(value, places), text);
    }

    void namedForms()
    {
        QCOMPARE(NumberFormat::money(12.345), QStringLiteral("12.35"));
        QCOMPARE(NumberFormat::quantity(2.5), QStringLiteral("2.500"));
        QCOMPARE(NumberFormat::percent(18.0), QStringLiteral("18.00"));
        QCOMPARE(NumberFormat::round(1.005, 2), 1.01);
        QCOMPARE(NumberFormat::round(-0.125, 2), -0.13);
    }

    void notFiniteShowsZero()
    {
        QCOMPARE(NumberFormat::money(std::nan("")), QStringLiteral("0.00"));
        QCOMPARE(NumberFormat::fixed(INFINITY, 0), QStringLiteral("0"));
    }
};

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "test_number_format.moc"
