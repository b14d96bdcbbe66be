/*
 * Checks the wording of amounts through tables of expected sentences and through direct calls at
 * the limits of the range. Qt Test runs each test once per row of the _data() function that bears
 * its name. amountInWordsLine() gives the upper-case sentence ending in ONLY, amountInWords() the
 * mixed-case words without it, and both give an empty string for an amount too large for words.
 * wordsCurrencyOf() picks rupees or plain units from a country code and a tax system, and its
 * choice is tested through the sentence it leads to.
 */
#include "platform/words/amount_in_words.h"

#include <QTest>

#include <limits>

using namespace nv;

class TestAmountInWords : public QObject {
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void units_data();
    void units();
    void edges();
    void currency_data();
    void currency();
};

// The line an invoice prints, worked by hand: Thousand, Lakh and Crore without a plural,
// One Rupee and One Paisa, "and" after a hundred with units after it, crores counted in words.
void TestAmountInWords::line_data()
{
    // The amounts are doubles, so rows with paise also test the rounding to hundredths. Qt Test
    // turns the plain literals into QString for the second column.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    // Below one rupee the rupees are still named, as zero.
    QTest::newRow("0.01") << 0.01 << "ZERO RUPEES AND ONE PAISA ONLY";
    QTest::newRow("0.50") << 0.50 << "ZERO RUPEES AND FIFTY PAISE ONLY";
    QTest::newRow("1") << 1.0 << "ONE RUPEE ONLY";
    QTest::newRow("1.01") << 1.01 << "ONE RUPEE AND ONE PAISA ONLY";
    QTest::newRow("19") << 19.0 << "NINETEEN RUPEES ONLY";
    QTest::newRow("21") << 21.0 << "TWENTY ONE RUPEES ONLY";
    QTest::newRow("100") << 100.0 << "ONE HUNDRED RUPEES ONLY";
    QTest::newRow("101") << 101.0 << "ONE HUNDRED AND ONE RUPEES ONLY";
    QTest::newRow("110") << 110.0 << "ONE HUNDRED AND TEN RUPEES ONLY";
    QTest::newRow("1000.05") << 1000.05 << "ONE THOUSAND RUPEES AND FIVE PAISE ONLY";
    QTest::newRow("10000") << 10000.0 << "TEN THOUSAND RUPEES ONLY";
    QTest::newRow("12000") << 12000.0 << "TWELVE THOUSAND RUPEES ONLY";
    QTest::newRow("99999.99") << 99999.99
                              << "NINETY NINE THOUSAND NINE HUNDRED AND NINETY NINE RUPEES AND NINETY NINE PAISE ONLY";
    QTest::newRow("100000") << 100000.0 << "ONE LAKH RUPEES ONLY";
    QTest::newRow("150000") << 150000.0 << "ONE LAKH FIFTY THOUSAND RUPEES ONLY";
    QTest::newRow("1500000") << 1500000.0 << "FIFTEEN LAKH RUPEES ONLY";
    QTest::newRow("1234567.89")
        << 1234567.89
        << "TWELVE LAKH THIRTY FOUR THOUSAND FIVE HUNDRED AND SIXTY SEVEN RUPEES AND EIGHTY NINE PAISE ONLY";
    QTest::newRow("10000000") << 10000000.0 << "ONE CRORE RUPEES ONLY";
    // Groups from the right are three digits, then two and two, with the rest as crores: 12 | 34 |
    // 56 | 789 reads 12 crore, 34 lakh, 56 thousand, 789.
    QTest::newRow("123456789.12")
        << 123456789.12
        << "TWELVE CRORE THIRTY FOUR LAKH FIFTY SIX THOUSAND SEVEN HUNDRED AND EIGHTY NINE RUPEES AND TWELVE PAISE ONLY";
    QTest::newRow("999999999.99")
        << 999999999.99
        << "NINETY NINE CRORE NINETY NINE LAKH NINETY NINE THOUSAND NINE HUNDRED AND NINETY NINE RUPEES AND "
           "NINETY NINE PAISE ONLY";
    // No unit stands above the crore, so the crore count grows: 1000000000 / 10000000 = 100.
    QTest::newRow("1000000000") << 1000000000.0 << "ONE HUNDRED CRORE RUPEES ONLY";
    QTest::newRow("100000000000") << 100000000000.0 << "TEN THOUSAND CRORE RUPEES ONLY";
    // 12345678901 holds 1234 crore, and 1234 is worded like any number, with its own thousand and
    // hundred. The remaining 5678901 gives 56 lakh, 78 thousand, 901.
    QTest::newRow("12345678901.25")
        << 12345678901.25
        << "ONE THOUSAND TWO HUNDRED AND THIRTY FOUR CRORE FIFTY SIX LAKH SEVENTY EIGHT THOUSAND NINE HUNDRED AND ONE RUPEES "
           "AND TWENTY FIVE PAISE ONLY";
    // 999999 crore and a full remainder. One paisa more is 10000000000000, for which edges()
    // expects no words.
    QTest::newRow("the largest")
        << 9999999999999.99
        << "NINE LAKH NINETY NINE THOUSAND NINE HUNDRED AND NINETY NINE CRORE NINETY NINE LAKH NINETY NINE "
           "THOUSAND NINE HUNDRED AND NINETY NINE RUPEES AND NINETY NINE PAISE ONLY";
    QTest::newRow("-5") << -5.0 << "MINUS FIVE RUPEES ONLY";
    // The minus stays because one paisa is left after rounding; -0.001 in edges() rounds to zero
    // and loses it.
    QTest::newRow("-0.01") << -0.01 << "MINUS ZERO RUPEES AND ONE PAISA ONLY";
    QTest::newRow("1181 rounded") << 1181.0 << "ONE THOUSAND ONE HUNDRED AND EIGHTY ONE RUPEES ONLY";
    // No hundred, so no "and" before the five, unlike 101.
    QTest::newRow("1005") << 1005.0 << "ONE THOUSAND FIVE RUPEES ONLY";
}

void TestAmountInWords::line()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(amountInWordsLine(amount), expected);
}

// A business outside India: no rupees, the fraction as hundredths.
void TestAmountInWords::units_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1181.50") << 1181.5 << "ONE THOUSAND ONE HUNDRED AND EIGHTY ONE AND 50/100 ONLY";
    // The hundredths are printed even when they are zero, whereas the rupee sentence drops zero
    // paise.
    QTest::newRow("whole") << 230.0 << "TWO HUNDRED AND THIRTY AND 00/100 ONLY";
    QTest::newRow("one") << 1.0 << "ONE AND 00/100 ONLY";
    // The fraction keeps two digits: 5 hundredths read 05/100.
    QTest::newRow("below one") << 0.05 << "ZERO AND 05/100 ONLY";
    QTest::newRow("negative") << -12.3 << "MINUS TWELVE AND 30/100 ONLY";
    QTest::newRow("lakh") << 150000.0 << "ONE LAKH FIFTY THOUSAND AND 00/100 ONLY";
}

void TestAmountInWords::units()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(amountInWordsLine(amount, WordsCurrency::Units), expected);
    // Code 971 with VAT must lead to the same sentence as asking for Units directly.
    QCOMPARE(amountInWordsLine(amount, wordsCurrencyOf(QStringLiteral("971"), QStringLiteral("VAT"))), expected);
}

// As a double 1.005 lies slightly below its decimal value, so multiplying by 100 and rounding
// would give 100 paise; the expected 101 needs rounding that allows for this.
void TestAmountInWords::edges()
{
    // Paise as printed: 1.005 reads 1.01, 0.999 one rupee.
    QCOMPARE(amountInWords(1.005), QStringLiteral("One Rupee and One Paisa"));
    // Rounding carries into the rupees: 99.9 paise become 100, which is one rupee and no paise.
    QCOMPARE(amountInWords(0.999), QStringLiteral("One Rupee"));
    QCOMPARE(amountInWords(0.0), QStringLiteral("Zero Rupees"));
    QCOMPARE(amountInWords(-0.001), QStringLiteral("Zero Rupees"));
    // Beyond the words' range the amount stands in figures alone: no words, no sentence.
    QCOMPARE(amountInWords(10000000000000.0), QString());
    QCOMPARE(amountInWordsLine(10000000000000.0), QString());
    // The limit holds for the size of the amount, whatever its sign or currency.
    QCOMPARE(amountInWordsLine(-10000000000000.0, WordsCurrency::Units), QString());
    QCOMPARE(amountInWords(std::numeric_limits<double>::infinity()), QString());
    // NaN counts as zero and not as out of range. It compares false with every limit, so a range
    // check alone would not settle it.
    QCOMPARE(amountInWords(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("Zero Rupees"));
}

// Rupees and paise for a business in India, as the rest of its papers take it.
void TestAmountInWords::currency_data()
{
    // A country code decides by itself when there is one: 91 gives rupees even without a tax
    // system, 65 does not even with GST. The tax system counts only when the code is empty, and
    // then GST means rupees.
    QTest::addColumn<QString>("countryCode");
    QTest::addColumn<QString>("taxSystem");
    QTest::addColumn<bool>("rupees");
    QTest::newRow("91, GST") << "91" << "GST" << true;
    QTest::newRow("91, no tax") << "91" << "" << true;
    QTest::newRow("no code, GST") << "" << "GST" << true;
    QTest::newRow("no code, VAT") << "" << "VAT" << false;
    QTest::newRow("no code, no tax") << "" << "" << false;
    QTest::newRow("971, VAT") << "971" << "VAT" << false;
    QTest::newRow("65, GST") << "65" << "GST" << false;
}

void TestAmountInWords::currency()
{
    QFETCH(QString, countryCode);
    QFETCH(QString, taxSystem);
    QFETCH(bool, rupees);
    // 1181.5 has a fraction, so the two currencies differ in both the unit and the way the half is
    // written.
    QCOMPARE(amountInWordsLine(1181.5, wordsCurrencyOf(countryCode, taxSystem)),
             rupees ? QStringLiteral("ONE THOUSAND ONE HUNDRED AND EIGHTY ONE RUPEES AND FIFTY PAISE ONLY")
                    : QStringLiteral("ONE THOUSAND ONE HUNDRED AND EIGHTY ONE AND 50/100 ONLY"));
}

// Runs without an application object, so the code tested here must not come to need one.
QTEST_APPLESS_MAIN(TestAmountInWords)
#include "test_amount_in_words.moc"
