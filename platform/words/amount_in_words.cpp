#include "platform/words/amount_in_words.h"

#include "platform/decimal/shortest_decimal.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace nv {

namespace {

constexpr long long kLargest = 999'999'999;

const char* const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                             "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen", "Twenty"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1 to 99; nothing for 0.
QString upToNinetyNine(int v)
{
    if (v <= 20)
        return QString::fromLatin1(kOnes[v]);
    QString out = QString::fromLatin1(kTens[v / 10]);
    if (v % 10)
        out += QLatin1Char(' ') + QString::fromLatin1(kOnes[v % 10]);
    return out;
}

QString words(long long n)
{
    const int units = static_cast<int>(n % 100);
    const int hundreds = static_cast<int>(n / 100 % 10);
    const int thousands = static_cast<int>(n / 1000 % 100);
    const int lakhs = static_cast<int>(n / 100000 % 100);
    const int crores = static_cast<int>(n / 10000000 % 100);
    QStringList parts;
    // A group above the units takes a plural name from ten on.
    auto group = [&](int value, const char* name) {
        if (!value)
            return;
        parts << upToNinetyNine(value) + QLatin1Char(' ') + QString::fromLatin1(name) + (value >= 10 ? QStringLiteral("s") : QString());
    };
    group(crores, "Crore");
    group(lakhs, "Lakh");
    group(thousands, "Thousand");
    if (hundreds)
        parts << QString::fromLatin1(kOnes[hundreds]) + QStringLiteral(" Hundred") + (units ? QStringLiteral(" and") : QString());
    if (units)
        parts << upToNinetyNine(units);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

QString amountInWords(double amount)
{
    if (std::isnan(amount) || amount < 0)
        return QStringLiteral("Zero");
    if (amount > static_cast<double>(kLargest) + 1)
        return QStringLiteral("Number is too large");
    // The two-decimal text that is printed, read back as whole rupees and paise.
    const std::string text = decimal::fixed(amount, 2);
    const std::size_t point = text.find('.');
    const long long rupees = std::stoll(text.substr(0, point));
    const int paise = point == std::string::npos ? 0 : std::stoi(text.substr(point + 1));
    if (rupees > kLargest)
        return QStringLiteral("Number is too large");
    QString out = rupees == 0 ? QStringLiteral("Zero") : words(rupees);
    out += QStringLiteral(" Rupees");
    if (paise)
        out += QStringLiteral(" and ") + words(paise) + QStringLiteral(" Paise");
    return out;
}

QString amountInWordsLine(double amount)
{
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    QString line = amountInWords(amount).toUpper();
    line.replace(blanks, QStringLiteral(" "));
    return line + QStringLiteral(" ONLY");
}

}  // namespace nv
