#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace nv::service {

// Header names compare without regard to case.
inline bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when none starts
// there (a stray byte, an overlong form, a surrogate, a code point above U+10FFFF, a cut end).
inline size_t utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// The text as a JSON text can hold it: well-formed UTF-8 as it is, every other byte written as
// "\xNN" (the backslash itself then as "\\", so the two cannot be confused). `escaped` tells
// whether any byte was.
inline std::string escapedUtf8(std::string_view text, bool* escaped = nullptr)
{
    bool wellFormed = true;
    for (size_t i = 0; i < text.size() && wellFormed;) {
        const size_t n = utf8SequenceLength(text.substr(i));
        wellFormed = n > 0;
        i += n;
    }
    if (escaped)
        *escaped = !wellFormed;
    if (wellFormed)
        return std::string(text);
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8SequenceLength(text.substr(i));
        if (n == 0) {
            const auto b = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            ++i;
        } else if (text[i] == '\\') {
            out += "\\\\";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace nv::service
