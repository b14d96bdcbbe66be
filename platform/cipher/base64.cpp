#include "platform/cipher/base64.h"

namespace nv::cipher {

namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The symbols without their line breaks; nothing on a CR that does not start a CRLF.
std::optional<QByteArray> withoutLineBreaks(const QByteArray& text)
{
    QByteArray symbols;
    symbols.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r') {
            if (i + 1 == text.size() || text.at(i + 1) != '\n')
                return std::nullopt;
            ++i;
        } else if (c != '\n') {
            symbols.append(c);
        }
    }
    return symbols;
}

// Whole groups of four; "=" only as the last one or two symbols.
bool isPaddedBase64(const QByteArray& symbols)
{
    if (symbols.size() % 4 != 0)
        return false;
    qsizetype end = symbols.size();
    for (int pad = 0; pad < 2 && end > 0 && symbols.at(end - 1) == '='; ++pad)
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!inAlphabet(symbols.at(i)))
            return false;
    }
    return true;
}

}  // namespace

QByteArray toBase64(const QByteArray& data)
{
    return data.toBase64();
}

std::optional<QByteArray> fromBase64(const QByteArray& text)
{
    const auto symbols = withoutLineBreaks(text);
    if (!symbols || !isPaddedBase64(*symbols))
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(*symbols, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

}  // namespace nv::cipher
