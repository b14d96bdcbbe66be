#include "platform/decimal/shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace nv::decimal {

ShortestDigits shortestDigits(double value)
{
    // Shortest round-trip form in scientific notation: "d[.ddd]e[+-]xx".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    ShortestDigits out;
    // Up to 15 digits stay in the string's own buffer: no allocation for most amounts.
    for (char c : sci.substr(0, e))
        if (c != '.')
            out.digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    out.point = exponent + 1;
    return out;
}

}  // namespace nv::decimal
