/*
 * Writes a JSON tree as compact text, with no blanks or line breaks between tokens. `dump` starts
 * an empty string and `dumpTo` walks the tree recursively, appending to it and leaving floating
 * numbers and strings to `appendDouble` and `appendString`. A value with no JSON form throws
 * `EncodeError`; a string the caller passed to `dumpTo` then keeps what was written before the
 * throw.
 */
#include "platform/json/json_writer.h"

#include "platform/decimal/shortest_decimal.h"

#include <cmath>
#include <cstdlib>

namespace nv::json {

void appendDouble(std::string& out, double value)
{
    if (!std::isfinite(value))
        throw EncodeError("a number that is not finite has no JSON form");
    // Zero has no leading digit to place, so it is written apart, with its sign kept.
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }

    const bool negative = std::signbit(value);
    // The value is 0.digits times 10 to the power n, so `n` says where the point stands: 12.5 has
    // digits `125` and n 2.
    const auto [digits, n] = decimal::shortestDigits(value);
    const int k = static_cast<int>(digits.size());

    if (negative)
        out += '-';
    // The point falls at or after the end of the digits: 2500 has digits `25` and n 4, giving
    // `2500.0`. The `.0` makes it read back as a floating number.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<size_t>(n));
        out += '.';
        out.append(digits, static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00125 has digits `125` and n -2, so two zeros come first. The smallest n here is -5,
        // as in 0.000001.
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        // One digit stands before the point, so the exponent is n - 1: 1e21 has n 22 and gives
        // `1e+21`, 1e-7 has n -6 and gives `1e-7`.
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += (n - 1) < 0 ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
}

std::string formatDouble(double value)
{
    std::string out;
    appendDouble(out, value);
    return out;
}

void appendString(std::string& out, std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape go in whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes of 0x80 and above do not compare below 0x20; UTF-8 text passes
        // through as it is.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

void dumpTo(std::string& out, const Json& value)
{
    using T = Json::value_t;
    switch (value.type()) {
    case T::null: out += "null"; break;
    case T::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case T::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case T::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case T::number_float: appendDouble(out, value.get<double>()); break;
    case T::string: appendString(out, value.get_ref<const std::string&>()); break;
    case T::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            dumpTo(out, item);
        }
        out += ']';
        break;
    }
    case T::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, it.key());
            out += ':';
            dumpTo(out, it.value());
        }
        out += '}';
        break;
    }
    case T::binary:
    case T::discarded:
        throw EncodeError("value has no JSON form");
    }
}

std::string dump(const Json& value)
{
    std::string out;
    dumpTo(out, value);
    return out;
}

}  // namespace nv::json
