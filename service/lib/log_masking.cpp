#include "service/lib/log_masking.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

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

// The index just after the value that starts at `start`: a string, an object or an array with
// all it holds, or a bare word or number.
size_t valueEnd(std::string_view text, size_t start)
{
    if (start >= text.size())
        return start;
    if (text[start] == '"')
        return stringEnd(text, start);
    if (text[start] != '{' && text[start] != '[') {
        size_t end = start;
        while (end < text.size() && !isDelimiter(text[end]))
            ++end;
        return end;
    }
    int depth = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

// The inside of a JSON string as a reader has it: its escapes undone.
std::string unescaped(std::string_view inner)
{
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\' || i + 1 >= inner.size()) {
            out += inner[i];
            continue;
        }
        const char c = inner[++i];
        switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            std::uint32_t code = 0;
            int digits = 0;
            while (digits < 4 && i + 1 < inner.size() && hexValue(inner[i + 1]) >= 0) {
                code = code * 16 + std::uint32_t(hexValue(inner[++i]));
                ++digits;
            }
            // A surrogate pair stands for one character.
            if (code >= 0xd800 && code < 0xdc00 && i + 6 < inner.size() && inner[i + 1] == '\\'
                && inner[i + 2] == 'u') {
                std::uint32_t low = 0;
                bool ok = true;
                for (size_t k = 0; k < 4; ++k) {
                    const int h = hexValue(inner[i + 3 + k]);
                    ok = ok && h >= 0;
                    low = low * 16 + std::uint32_t(std::max(h, 0));
                }
                if (ok && low >= 0xdc00 && low < 0xe000) {
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    i += 6;
                }
            }
            appendUtf8(out, code);
            break;
        }
        default: out += c; break;  // \" \\ \/
        }
    }
    return out;
}

char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (at + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i])
            return false;
    return true;
}

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Nothing of a word stands right before `at` (a percent-encoded blank or sign is none).
bool wordStartsAt(std::string_view text, size_t at)
{
    if (at == 0 || !isAlnum(text[at - 1]))
        return true;
    return at >= 3 && text[at - 3] == '%' && hexValue(text[at - 2]) >= 0 && hexValue(text[at - 1]) >= 0;
}

// The length of the separator at `at` between "OTP" and its digits: blanks and signs, also
// percent-encoded, and the word "is"; 0 when there is none.
size_t separatorAt(std::string_view text, size_t at)
{
    static const std::string_view kEncoded[] = {"%20", "%3a", "%3d", "%2b", "%23", "%2d", "%09"};
    if (at >= text.size())
        return 0;
    const char c = text[at];
    if (c == ' ' || c == ':' || c == '=' || c == '-' || c == '+' || c == '#' || c == '\t' || c == '_')
        return 1;
    for (const std::string_view code : kEncoded)
        if (startsWithNoCase(text, at, code))
            return code.size();
    if (startsWithNoCase(text, at, "is") && (at + 2 >= text.size() || !isAlnum(text[at + 2])))
        return 2;
    return 0;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// A query parameter or header named for a secret.
bool namesSecret(std::string_view name)
{
    const std::string n = lowered(name);
    const auto& keys = secretKeys();
    if (std::find(keys.begin(), keys.end(), n) != keys.end())
        return true;
    static const std::string_view kParts[] = {"token", "password", "passwd", "secret", "auth", "cookie", "session",
                                              "apikey", "api_key", "api-key", "access_key", "access-key"};
    return std::any_of(std::begin(kParts), std::end(kParts), [&](std::string_view part) {
        return n.find(part) != std::string::npos;
    });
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
            out.append(maskOneTimeCodes(text.substr(i)));
            break;
        }
        out.append(maskOneTimeCodes(text.substr(i, quote - i)));
        const size_t end = stringEnd(text, quote);
        i = end;
        const size_t colon = skipSpace(text, end);
        const bool isKey = colon < text.size() && text[colon] == ':' && end - quote >= 2;
        if (!isKey) {
            out.append(maskOneTimeCodes(text.substr(quote, end - quote)));
            continue;
        }
        out.append(text.substr(quote, end - quote));
        const std::string key = unescaped(text.substr(quote + 1, end - quote - 2));
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        const size_t value = skipSpace(text, colon + 1);
        out.append(text.substr(end, value - end));
        if (value >= text.size()) {
            i = value;
            continue;
        }
        out.append("\"***\"");
        i = valueEnd(text, value);
    }
    return out;
}

std::string maskOneTimeCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t at = i;
        while (at < text.size() && !(startsWithNoCase(text, at, "otp") && wordStartsAt(text, at)))
            ++at;
        if (at >= text.size()) {
            out.append(text.substr(i));
            break;
        }
        size_t after = at + 3;
        for (int n = 0; n < 6; ++n) {
            const size_t step = separatorAt(text, after);
            if (step == 0)
                break;
            after += step;
        }
        size_t digits = after;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        out.append(text.substr(i, after - i));
        if (after > at + 3 && digits > after)
            out.append("***");
        else
            out.append(text.substr(after, digits - after));
        i = digits;
    }
    return out;
}

std::string maskTarget(std::string_view target)
{
    const size_t query = target.find('?');
    if (query == std::string_view::npos)
        return maskOneTimeCodes(target);
    std::string out(target.substr(0, query + 1));
    size_t i = query + 1;
    while (i <= target.size()) {
        size_t end = target.find('&', i);
        if (end == std::string_view::npos)
            end = target.size();
        const std::string_view pair = target.substr(i, end - i);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && namesSecret(percentDecoded(pair.substr(0, equals))))
            out.append(pair.substr(0, equals + 1)).append("***");
        else
            out.append(maskOneTimeCodes(pair));
        if (end < target.size())
            out += '&';
        i = end + 1;
    }
    return out;
}

std::string maskHeader(std::string_view name, std::string_view value)
{
    static const std::string_view kSchemes[] = {"bearer ", "basic ", "token ", "digest "};
    for (const std::string_view scheme : kSchemes)
        if (startsWithNoCase(value, 0, scheme))
            return std::string(value.substr(0, scheme.size())) + "***";
    if (namesSecret(name))
        return "***";
    return maskOneTimeCodes(value);
}

}  // namespace nv::service
