/*
 * Turns bytes into a SHA-256 hex text and compares secrets through OpenSSL.
 */
#include "service/lib/digest.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace nv::service {

std::string sha256Hex(std::string_view bytes)
{
    unsigned char hash[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hash);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof hash);
    // High half first: the byte 0xaf gives "af".
    for (unsigned char c : hash) {
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
    return out;
}

// An empty `expected` matches nothing, not even an empty `given`. Sizes are compared first because
// CRYPTO_memcmp reads the same length from both.
bool sameSecret(std::string_view given, std::string_view expected)
{
    return !expected.empty() && given.size() == expected.size()
        && CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace nv::service
