#include "service/lib/log_masking.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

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
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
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
        default:
            out += c;
            break;  // \" \\ \/
        }
    }
    return out;
}

char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One character of a text as a reader has it, and the bytes it was written with: percent-encoding
// undone (twice-encoded too), a "+" of a form read as a blank, a JSON escape undone. A character
// beyond ASCII reads as 0, a separator like any other.
struct Decoded {
    char c;
    size_t end;
};

Decoded decodeAt(std::string_view text, size_t i)
{
    const auto hexAt = [&](size_t at) {
        return at + 1 < text.size() && hexValue(text[at]) >= 0 && hexValue(text[at + 1]) >= 0;
    };
    const char c = text[i];
    if (c == '%' && hexAt(i + 1)) {
        char decoded = char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        size_t end = i + 3;
        while (decoded == '%' && hexAt(end)) {
            decoded = char(hexValue(text[end]) * 16 + hexValue(text[end + 1]));
            end += 2;
        }
        return {static_cast<unsigned char>(decoded) < 0x80 ? decoded : '\0', end};
    }
    if (c == '\\' && i + 1 < text.size()) {
        switch (text[i + 1]) {
        case 'n':
            return {'\n', i + 2};
        case 't':
            return {'\t', i + 2};
        case 'r':
            return {'\r', i + 2};
        case 'b':
            return {'\b', i + 2};
        case 'f':
            return {'\f', i + 2};
        case '/':
        case '\\':
        case '"':
            return {text[i + 1], i + 2};
        case 'u': {
            if (i + 5 >= text.size() || !hexAt(i + 2) || !hexAt(i + 4))
                break;
            const int code = hexValue(text[i + 2]) * 4096 + hexValue(text[i + 3]) * 256 + hexValue(text[i + 4]) * 16
                + hexValue(text[i + 5]);
            return {code < 0x80 ? char(code) : '\0', i + 6};
        }
        default:
            break;
        }
    }
    if (c == '+')
        return {' ', i + 1};
    return {static_cast<unsigned char>(c) < 0x80 ? c : '\0', i + 1};
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

// The words of a name as a reader sees them: percent-encoding and escapes undone, split at
// every sign and where a lower-case letter meets a capital ("apiKey"), lower-cased.
std::vector<std::string> wordsOf(std::string_view name)
{
    std::vector<std::string> words;
    std::string word;
    char previous = '\0';
    for (size_t i = 0; i < name.size();) {
        const Decoded d = decodeAt(name, i);
        i = d.end;
        const bool part = isAsciiLetter(d.c) || isAsciiDigit(d.c);
        const bool camel =
            std::isupper(static_cast<unsigned char>(d.c)) && std::islower(static_cast<unsigned char>(previous));
        if ((!part || camel) && !word.empty())
            words.push_back(std::exchange(word, {}));
        if (part)
            word += lower(d.c);
        previous = d.c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The word "otp" at the token: one-time codes stand near it.
bool isCodeWord(std::string_view token)
{
    return token.size() == 3 && lower(token[0]) == 'o' && lower(token[1]) == 't' && lower(token[2]) == 'p';
}

}  // namespace

const std::vector<std::string>& secretKeys()
{
    static const std::vector<std::string> keys{"auth", "password", "session_token", "token", "otp"};
    return keys;
}

bool isSecretName(std::string_view name)
{
    // Any word of these makes a name secret; these others only as its last word, so that
    // "token_number" (a receipt's token) stays while "session_token" and "X-Api-Key" go.
    static const std::string_view kAnyWord[] = {
        "password",
        "passwd",
        "pwd",
        "pass",
        "passcode",
        "passphrase",
        "secret",
        "otp",
        "cookie",
        "authorization",
        "apikey",
        "credentials"};
    static const std::string_view kLastWord[] = {"auth", "token", "key", "session", "sid"};
    const std::vector<std::string> words = wordsOf(name);
    if (words.empty())
        return false;
    for (const std::string& word : words)
        if (std::find(std::begin(kAnyWord), std::end(kAnyWord), word) != std::end(kAnyWord))
            return true;
    return std::find(std::begin(kLastWord), std::end(kLastWord), words.back()) != std::end(kLastWord);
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
        if (!isSecretName(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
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
    // A code is a number of 4 to 8 digits with no more than this many words between it and the
    // word "otp", before or after it ("OTP is 1234", "14142 is your OTP").
    constexpr size_t kWordsBetween = 4;
    constexpr size_t kShortest = 4;
    constexpr size_t kLongest = 8;
    struct Candidate {
        size_t token;     // its place among the words and numbers
        size_t outStart;  // where it stands in `out`
        size_t outEnd;
    };
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;  // of `text`
    size_t tokens = 0;
    std::optional<size_t> lastCodeWord;
    std::vector<Candidate> pending;  // numbers a later "otp" may make codes

    const auto finishToken = [&](size_t start, size_t end, bool digits, size_t length, std::string_view word) {
        out.append(text.substr(copied, start - copied));
        copied = end;
        const size_t token = tokens++;
        if (!digits) {
            out.append(text.substr(start, end - start));
            if (isCodeWord(word)) {
                lastCodeWord = token;
                // The numbers shortly before it, the latest first so that the earlier places hold.
                for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                    if (token - it->token - 1 <= kWordsBetween)
                        out.replace(it->outStart, it->outEnd - it->outStart, "***");
                pending.clear();
            }
            return;
        }
        const bool code = length >= kShortest && length <= kLongest;
        if (code && lastCodeWord && token - *lastCodeWord - 1 <= kWordsBetween) {
            out.append("***");
            return;
        }
        const size_t outStart = out.size();
        out.append(text.substr(start, end - start));
        if (code) {
            pending.push_back({token, outStart, out.size()});
            if (pending.size() > kWordsBetween + 1)
                pending.erase(pending.begin());
        }
    };

    size_t i = 0;
    size_t start = 0;
    size_t length = 0;
    int kind = 0;      // 0: between tokens, 1: a word, 2: a number
    std::string word;  // the word so far, while it is short enough to be "otp"
    while (i < text.size()) {
        const Decoded d = decodeAt(text, i);
        const int now = isAsciiLetter(d.c) ? 1 : isAsciiDigit(d.c) ? 2 : 0;
        if (now != kind && kind != 0)
            finishToken(start, i, kind == 2, length, word);
        if (now != 0 && now != kind) {
            start = i;
            length = 0;
            word.clear();
        }
        if (now != 0) {
            ++length;
            if (word.size() < 4)
                word += d.c;
        }
        kind = now;
        i = d.end;
    }
    if (kind != 0)
        finishToken(start, i, kind == 2, length, word);
    out.append(text.substr(copied));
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
        if (equals != std::string_view::npos && isSecretName(pair.substr(0, equals)))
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
        if (lowered(value.substr(0, scheme.size())) == scheme)
            return std::string(value.substr(0, scheme.size())) + "***";
    if (isSecretName(name))
        return "***";
    return maskOneTimeCodes(value);
}

}  // namespace nv::service
