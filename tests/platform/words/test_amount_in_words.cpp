#include "platform/words/amount_in_words.h"

#include <QTest>

#include <limits>

using namespace nv;

class TestAmountInWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void line_data();
    void line();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("teens and tens") << 19.0 << "Nineteen Rupees";
    QTest::newRow("twenty stands alone") << 20.0 << "Twenty Rupees";
    QTest::newRow("hundreds without units take no and") << 200.0 << "Two Hundred Rupees";
    QTest::newRow("a thousand and five, no hundreds") << 1005.0 << "One Thousand Five Rupees";
    QTest::newRow("one lakh five thousand") << 105000.0 << "One Lakh Five Thousand Rupees";
    QTest::newRow("plural names from ten on")
        << 123456789.0 << "Twelve Crores Thirty Four Lakhs Fifty Six Thousands Seven Hundred and Eighty Nine Rupees";
    QTest::newRow("the largest") << 999999999.0
                                 << "Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousands Nine Hundred and Ninety Nine Rupees";
    QTest::newRow("paise") << 20.07 << "Twenty Rupees and Seven Paise";
    QTest::newRow("paise as printed, 1.005 reads 1.01") << 1.005 << "One Rupees and One Paise";
    QTest::newRow("paise rounding into a rupee") << 0.999 << "One Rupees";
    QTest::newRow("zero") << 0.0 << "Zero Rupees";
    QTest::newRow("below zero") << -5.0 << "Zero";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "Zero";
    QTest::newRow("one crore") << 10000000.0 << "One Crore Rupees";
    QTest::newRow("too large") << 1000000000.0 << "Number is too large";
    QTest::newRow("too large once rounded") << 999999999.999 << "Number is too large";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Number is too large";
}

void TestAmountInWords::words()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(amountInWords(amount), expected);
}

// The examples the invoice prints.
void TestAmountInWords::line_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234.50") << 1234.50 << "ONE THOUSAND TWO HUNDRED AND THIRTY FOUR RUPEES AND FIFTY PAISE ONLY";
    QTest::newRow("150000") << 150000.0 << "ONE LAKH FIFTY THOUSANDS RUPEES ONLY";
    QTest::newRow("0.50") << 0.50 << "ZERO RUPEES AND FIFTY PAISE ONLY";
    QTest::newRow("101") << 101.0 << "ONE HUNDRED AND ONE RUPEES ONLY";
    QTest::newRow("1181 rounded") << 1181.0 << "ONE THOUSAND ONE HUNDRED AND EIGHTY ONE RUPEES ONLY";
    QTest::newRow("1180.5") << 1180.5 << "ONE THOUSAND ONE HUNDRED AND EIGHTY RUPEES AND FIFTY PAISE ONLY";
}

void TestAmountInWords::line()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(amountInWordsLine(amount), expected);
}

QTEST_APPLESS_MAIN(TestAmountInWords)
#include "test_amount_in_words.moc"
