/*
 * Writes the amount out with two decimals first and builds the words from the integers read back
 * from that text, so words and printed figures round alike. The whole part is split into Indian
 * groups, and the currency decides how the hundredths are added. The line form puts capitals and
 * an ending on the result and passes an empty one through.
 */
#include "platform/words/amount_in_words.h"

#include "platform/decimal/shortest_decimal.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace nv {

namespace {

constexpr long long kLargest = 9'999'999'999'999;

const char* const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                             "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen", "Twenty"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1 to 99; nothing for 0.
QString upToNinetyNine(int v)
{
    // The table of ones runs to Twenty, so the split into tens and ones starts at 21: 45 gives
    // "Forty" and "Five".
    if (v <= 20)
        return QString::fromLatin1(kOnes[v]);
    QString out = QString::fromLatin1(kTens[v / 10]);
    if (v % 10)
        out += QLatin1Char(' ') + QString::fromLatin1(kOnes[v % 10]);
    return out;
}

// A whole number above 0 in Indian numbering; the count of crores, however large, in words.
QString words(long long n)
{
    // 12345678 splits into 78 units, 6 hundreds, 45 thousands, 23 lakhs and 1 crore.
    const int units = static_cast<int>(n % 100);
    const int hundreds = static_cast<int>(n / 100 % 10);
    const int thousands = static_cast<int>(n / 1000 % 100);
    const int lakhs = static_cast<int>(n / 100000 % 100);
    const long long crores = n / 10000000;
    QStringList parts;
    // The largest amount has 999999 crores, which is itself below one crore, so the recursion goes
    // one level deep.
    if (crores)
        parts << words(crores) + QStringLiteral(" Crore");
    if (lakhs)
        parts << upToNinetyNine(lakhs) + QStringLiteral(" Lakh");
    if (thousands)
        parts << upToNinetyNine(thousands) + QStringLiteral(" Thousand");
    if (hundreds)
        parts << QString::fromLatin1(kOnes[hundreds]) + QStringLiteral(" Hundred") + (units ? QStringLiteral(" and") : QString());
    if (units)
        parts << upToNinetyNine(units);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString amountInWords(double amount, WordsCurrency currency)
{
    if (std::isnan(amount))
        amount = 0;
    // A coarse bound that keeps the text within what stoll can read. The exact limit is tested
    // after rounding, which can carry an amount just under it to the next whole number.
    if (std::isinf(amount) || std::abs(amount) > static_cast<double>(kLargest) + 1)
        return {};
    // The two-decimal text that is printed, read back as whole units and hundredths.
    std::string text = decimal::fixed(amount, 2);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const std::size_t point = text.find('.');
    const long long whole = std::stoll(text.substr(0, point));
    const int cents = point == std::string::npos ? 0 : std::stoi(text.substr(point + 1));
    if (whole > kLargest)
        return {};
    QString out = negative ? QStringLiteral("Minus ") : QString();
    // words() gives an empty text for 0, so zero is named here.
    out += whole == 0 ? QStringLiteral("Zero") : words(whole);
    // The hundredths are padded to two digits: 5 reads "05/100".
    if (currency == WordsCurrency::Units)
        return out + QStringLiteral(" and %1/100").arg(cents, 2, 10, QLatin1Char('0'));
    out += whole == 1 ? QStringLiteral(" Rupee") : QStringLiteral(" Rupees");
    if (cents)
        out +=
            QStringLiteral(" and ") + words(cents) + (cents == 1 ? QStringLiteral(" Paisa") : QStringLiteral(" Paise"));
    return out;
}

QString amountInWordsLine(double amount, WordsCurrency currency)
{
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    QString line = amountInWords(amount, currency).toUpper();
    if (line.isEmpty())
        return {};
    line.replace(blanks, QStringLiteral(" "));
    return line + QStringLiteral(" ONLY");
}

WordsCurrency wordsCurrencyOf(const QString& countryCode, const QString& taxSystem)
{
    // The tax system counts only while the country code is empty: "44" with "GST" gives units.
    const bool india = countryCode == QLatin1String("91") || (countryCode.isEmpty() && taxSystem == QLatin1String("GST"));
    return india ? WordsCurrency::Rupees : WordsCurrency::Units;
}

}  // namespace nv
