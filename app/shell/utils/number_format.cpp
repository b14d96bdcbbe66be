/*
 * Rounds in decimal text instead of binary arithmetic. The digits are taken out as characters,
 * laid out around the decimal point and cut at the wanted place, and a carry is run through them
 * by hand before leading zeros and the sign are settled. The numeric rounding parses that same
 * text, so both agree.
 */
#include "shell/utils/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace nv {
namespace {

// Decimal digits of |value| and the place of the decimal point: value = 0.d1d2d3... * 10^point.
void decimalDigits(double value, std::string& digits, int& point)
{
    char buf[64];
    // Without a precision to_chars writes the shortest text that reads back as the same number.
    // 12.5 becomes "1.25e+01", which gives the digits "125" and the point 2.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    digits.clear();
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    point = std::atoi(std::string(sci.substr(e + 1)).c_str()) + 1;
}

}  // namespace

QString NumberFormat::fixed(double value, int places)
{
    // Infinity and NaN are written as zero here, while round() hands them back unchanged.
    if (!std::isfinite(value))
        return QStringLiteral("0") + (places > 0 ? QStringLiteral(".") + QString(places, QLatin1Char('0')) : QString());
    places = std::max(0, places);

    std::string digits;
    int point = 0;
    if (value == 0.0) {
        digits = "0";
        point = 1;
    } else {
        decimalDigits(value, digits, point);
    }

    // Lay the digits out with `point` integer digits (at least one) and `places` decimals.
    std::string intPart, fracPart;
    if (point > 0) {
        intPart = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(point)));
        if (static_cast<int>(intPart.size()) < point)
            intPart.append(static_cast<size_t>(point) - intPart.size(), '0');
        if (static_cast<int>(digits.size()) > point)
            fracPart = digits.substr(static_cast<size_t>(point));
    } else {
        intPart = "0";
        // For 0.05 the digits are "5" and the point is -1, so one zero goes in front and the
        // fraction is "05".
        fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
    }

    // The first digit cut off decides alone. 1.005 at two places has the fraction "005"; its third
    // digit is 5, so "100" is raised to "101".
    const bool roundUp = static_cast<int>(fracPart.size()) > places && fracPart[static_cast<size_t>(places)] >= '5';
    fracPart.resize(static_cast<size_t>(places), '0');
    std::string all = intPart + fracPart;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran past the front: 9.995 at two places turns "999" into "000" and then
        // "1000". The integer length is taken after this, which gives "10.00".
        if (i < 0) {
            all.insert(all.begin(), '1');
        }
    }
    const size_t intLen = all.size() - static_cast<size_t>(places);
    std::string out = all.substr(0, intLen);
    size_t firstNonZero = out.find_first_not_of('0');
    out = firstNonZero == std::string::npos ? "0" : out.substr(firstNonZero);
    if (places > 0)
        out += '.' + all.substr(intLen);

    // A negative number that rounds to nothing loses its sign: -0.001 at two places is "0.00".
    const bool isZero = all.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !isZero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

double NumberFormat::round(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    return fixed(value, places).toDouble();
}

}  // namespace nv
