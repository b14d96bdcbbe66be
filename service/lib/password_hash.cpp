/*
 * Turns a password into a self-describing text and checks a password against such a text.
 * hashPassword draws a fresh salt and writes scheme, iteration count, salt and hash, divided by
 * "$". verifyPassword reads these parts back, derives a hash with the same salt and count, and
 * compares the two. A malformed stored text gives false, while a failing OpenSSL derivation
 * throws.
 */
#include "service/lib/password_hash.h"

#include "service/lib/service_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

namespace nv::service {

namespace {

// Used for new hashes only: verifyPassword takes the count from the stored text, so older hashes
// still verify after a change here.
constexpr int kIterations = 120000;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;

std::string hex(const std::vector<unsigned char>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reads two hex digits per byte, in either letter case. On false, `out` may already hold the bytes
// read before the bad pair.
bool unhex(std::string_view text, std::vector<unsigned char>& out)
{
    if (text.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // Both characters must be used up: "4g" parses as 4 but stops after one character, so it
        // is refused.
        if (error != std::errc() || end != text.data() + i + 2)
            return false;
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations, size_t size)
{
    std::vector<unsigned char> out(size);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(size),
                          out.data())
        != 1)
        throw ServiceError("PBKDF2 failed");
    return out;
}

}  // namespace

std::string hashPassword(const std::string& password)
{
    std::vector<unsigned char> salt(kSaltSize);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw ServiceError("the system's random source failed");
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + hex(salt) + "$"
        + hex(derive(password, salt, kIterations, kHashSize));
}

bool verifyPassword(const std::string& password, const std::string& stored)
{
    const std::string_view text(stored);
    const std::string_view scheme = "pbkdf2-sha256$";
    if (!text.starts_with(scheme))
        return false;
    const auto rest = text.substr(scheme.size());
    const auto d1 = rest.find('$');
    // With no first "$" there is no second to look for, and d2 becomes npos as well. For a text
    // made by hashPassword, d1 is 6 (after "120000") and d2 is 39, after 32 salt digits.
    const auto d2 = d1 == std::string_view::npos ? d1 : rest.find('$', d1 + 1);
    if (d2 == std::string_view::npos)
        return false;
    int iterations = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + d1, iterations);
    if (error != std::errc() || end != rest.data() + d1 || iterations < 1)
        return false;
    std::vector<unsigned char> salt, hash;
    // An empty hash must be refused, since comparing zero bytes would match whatever the password
    // is.
    if (!unhex(rest.substr(d1 + 1, d2 - d1 - 1), salt) || !unhex(rest.substr(d2 + 1), hash) || hash.empty())
        return false;
    const auto candidate = derive(password, salt, iterations, hash.size());
    // CRYPTO_memcmp takes a time that does not depend on where the bytes differ. The candidate was
    // derived at the stored hash's length, so both sides have the same size.
    return CRYPTO_memcmp(candidate.data(), hash.data(), hash.size()) == 0;
}

}  // namespace nv::service
