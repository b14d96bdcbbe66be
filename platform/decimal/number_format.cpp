/*
 * Rounds doubles on their shortest decimal digits instead of their binary value, so 1.005 at 2
 * places gives 1.01. fixed() splits the digits at the point, rounds and carries in text, and
 * round() reads that text back as a number.
 */
#include "platform/decimal/shortest_decimal.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace nv::decimal {

std::string fixed(double value, int places)
{
    if (!std::isfinite(value))
        return places > 0 ? "0." + std::string(static_cast<size_t>(places), '0') : std::string("0");
    places = std::max(0, places);

    const auto [digits, point] = value == 0.0 ? decimal::ShortestDigits{"0", 1} : shortestDigits(value);

    // Lay the digits out with `point` integer digits (at least one) and `places` decimals.
    std::string intPart, fracPart;
    if (point > 0) {
        intPart = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(point)));
        // Trailing zeros are not among the digits: 1200 may come as "12" with point 4 and is
        // filled up here.
        if (static_cast<int>(intPart.size()) < point)
            intPart.append(static_cast<size_t>(point) - intPart.size(), '0');
        if (static_cast<int>(digits.size()) > point)
            fracPart = digits.substr(static_cast<size_t>(point));
    } else {
        intPart = "0";
        // A point of -2 with digit 5 stands for 0.005, so two zeros go in front.
        fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
    }

    // Must be decided before the resize below cuts off the digit it looks at.
    const bool roundUp = static_cast<int>(fracPart.size()) > places && fracPart[static_cast<size_t>(places)] >= '5';
    fracPart.resize(static_cast<size_t>(places), '0');
    std::string all = intPart + fracPart;
    if (roundUp) {
        // Carries through nines: 9.995 at 2 places turns 999 into 000, and the 1 put in front
        // makes it 10.00.
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            all.insert(all.begin(), '1');
        }
    }
    // Measured from the right, since a carry may have lengthened the whole part.
    const size_t intLen = all.size() - static_cast<size_t>(places);
    std::string out = all.substr(0, intLen);
    size_t firstNonZero = out.find_first_not_of('0');
    out = firstNonZero == std::string::npos ? "0" : out.substr(firstNonZero);
    if (places > 0)
        out += '.' + all.substr(intLen);

    const bool isZero = all.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !isZero)
        out.insert(out.begin(), '-');
    return out;
}

double round(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    return std::strtod(fixed(value, places).c_str(), nullptr);
}

}  // namespace nv::decimal
