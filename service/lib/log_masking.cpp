#include "service/lib/log_masking.h"

#include <algorithm>
#include <cctype>

namespace nv::service {

namespace {

// The index just after the string that starts at `start` (a quote), or the end of the text.
size_t stringEnd(std::string_view text, size_t start)
{
    for (size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

size_t skipSpace(std::string_view text, size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    return i;
}

bool isDelimiter(char c)
{
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

const std::vector<std::string>& secretKeys()
{
    static const std::vector<std::string> keys{"auth", "password", "session_token", "token", "otp"};
    return keys;
}

std::string maskJsonMembers(std::string_view text, const std::vector<std::string>& keys)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, quote - i));
        const size_t end = stringEnd(text, quote);
        out.append(text.substr(quote, end - quote));
        i = end;
        const size_t colon = skipSpace(text, end);
        if (colon >= text.size() || text[colon] != ':' || end - quote < 2)
            continue;
        const std::string_view key = text.substr(quote + 1, end - quote - 2);
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        const size_t value = skipSpace(text, colon + 1);
        out.append(text.substr(end, value - end));
        i = value;
        if (value >= text.size() || text[value] == '{' || text[value] == '[')
            continue;  // an object or array: its own members are looked at as the walk goes on
        size_t valueEnd = value;
        if (text[value] == '"') {
            valueEnd = stringEnd(text, value);
        } else {
            while (valueEnd < text.size() && !isDelimiter(text[valueEnd]))
                ++valueEnd;
        }
        out.append("\"***\"");
        i = valueEnd;
    }
    return out;
}

std::string maskOneTimeCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find("OTP", i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        size_t after = at + 3;
        if (after < text.size() && text[after] == ':')
            after += 1;
        else if (
            after + 2 < text.size() && text[after] == '%' && text[after + 1] == '3'
            && (text[after + 2] == 'A' || text[after + 2] == 'a'))
            after += 3;
        else
            after = at + 3;
        size_t digits = after;
        while (after > at + 3 && digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        out.append(text.substr(i, after - i));
        if (digits > after)
            out.append("***");
        i = digits;
    }
    return out;
}

}  // namespace nv::service
