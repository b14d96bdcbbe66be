/*
 * Encrypts and decrypts whole byte arrays through OpenSSL's EVP interface. Both public functions
 * check sizes before calling run(), because it passes bare pointers from which OpenSSL reads a
 * fixed 32-byte key and 16-byte vector, whatever the arrays hold. Encryption turns a failed run
 * into an exception, while decryption passes the empty result on.
 */
#include "platform/cipher/aes_cbc.h"

#include <openssl/evp.h>

#include <memory>

namespace nv::cipher {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const auto* bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

// Runs one whole encryption or decryption; nothing when OpenSSL refuses.
std::optional<QByteArray> run(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in)
{
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so a 16-byte input encrypts to 32; one extra block is room
    // enough in both directions.
    QByteArray out(in.size() + kAesIvSize, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), dst, &written, bytes(in), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    int last = 0;
    // Encrypting, this writes the padded last block; decrypting, it checks and strips the padding.
    // Its output follows what the update wrote, hence the offset.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1)
        return std::nullopt;
    out.truncate(written + last);
    return out;
}

}  // namespace

QByteArray encryptAes256Cbc(const QByteArray& key, const QByteArray& iv, const QByteArray& plain)
{
    if (key.size() != kAesKeySize || iv.size() != kAesIvSize)
        throw CipherError("AES-256-CBC needs a 32-byte key and a 16-byte vector");
    auto out = run(true, key, iv, plain);
    if (!out)
        throw CipherError("AES-256-CBC encryption failed");
    return *out;
}

std::optional<QByteArray> decryptAes256Cbc(const QByteArray& key, const QByteArray& iv, const QByteArray& cipherText)
{
    if (key.size() != kAesKeySize || iv.size() != kAesIvSize)
        return std::nullopt;
    if (cipherText.isEmpty() || cipherText.size() % kAesIvSize != 0)
        return std::nullopt;
    return run(false, key, iv, cipherText);
}

}  // namespace nv::cipher
