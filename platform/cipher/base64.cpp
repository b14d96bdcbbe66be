#include "platform/cipher/base64.h"

namespace nv::cipher {

QByteArray toBase64(const QByteArray& data)
{
    return data.toBase64();
}

std::optional<QByteArray> fromBase64(const QByteArray& text)
{
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

}  // namespace nv::cipher
