#pragma once

#include <QByteArray>

#include <optional>
#include <stdexcept>

namespace nv::cipher {

inline constexpr qsizetype kAesKeySize = 32;  // AES-256
inline constexpr qsizetype kAesIvSize = 16;

// Raised when encryption is asked with a key or vector of the wrong size.
class CipherError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// AES-256 in CBC mode with PKCS#7 padding. The key is 32 bytes, the vector 16.
QByteArray encryptAes256Cbc(const QByteArray& key, const QByteArray& iv, const QByteArray& plain);

// Nothing when the key or vector has the wrong size, the text is not a whole number of
// blocks, or the padding is wrong (which is also how a wrong key shows).
std::optional<QByteArray> decryptAes256Cbc(const QByteArray& key, const QByteArray& iv,
                                           const QByteArray& cipherText);

}  // namespace nv::cipher
