/*
 * Seals small values for one user and opens them again, through DPAPI on Windows and elsewhere
 * with AES-256-GCM under a key file. On the second path protect and unprotect get the key from
 * userKey, which keeps it in memory, and share startGcm and runGcm, so both directions agree on
 * cipher, nonce length and bound mark. protect may create the key file; unprotect does not, since
 * a fresh key could open nothing sealed before. Failures come back as nullopt, without a reason.
 */
#include "platform/protect/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#ifdef _WIN32
#include <windows.h>
#include <dpapi.h>
#else
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#endif

namespace nv::protect {

namespace {

#ifdef _WIN32
// The two platforms use different marks, so a value carried over from the other one fails
// isProtected instead of reaching the wrong cipher.
const QByteArray kMark = QByteArrayLiteral("NVW1");
#else
const QByteArray kMark = QByteArrayLiteral("NVP1");
#endif

std::mutex& keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& keyPathOverride()
{
    static QString path;
    return path;
}

#ifndef _WIN32

// AES-256 takes a 32-byte key; the nonce and tag sizes are part of the stored layout, so changing
// them would make existing values unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

std::optional<QByteArray>& cachedKey()
{
    static std::optional<QByteArray> key;
    return key;
}

// Owns one descriptor and closes it on every way out of a scope. Copying is off because two owners
// would close the same number twice, perhaps after it was reused.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// write may take less than asked: if 20 of 32 bytes go out, the next round sends the other 12. An
// interrupted call is repeated.
bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Only Missing lets userKey make a new key; Bad stands for a file that is there but unusable, and
// for other failures to open it.
enum class ReadResult { Ok, Missing, Bad };

// A key file must be a regular file of exactly the key's size.
ReadResult readKeyFile(const QByteArray& path, QByteArray& key)
{
    // O_NOFOLLOW makes a symbolic link at this name fail to open, which counts as Bad, not
    // Missing.
    Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Bad;
    struct stat st {};
    // The checks run on the open descriptor, so they concern the very file that is read below,
    // even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != kKeySize)
        return ReadResult::Bad;
    QByteArray buffer(kKeySize, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < kKeySize) {
        const ssize_t n = ::read(fd.get(), buffer.data() + got, static_cast<size_t>(kKeySize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReadResult::Bad;
        got += n;
    }
    key = buffer;
    return ReadResult::Ok;
}

// The key is written whole to a private file and then linked to its name, which fails
// when another process got there first: its key is then the one that counts.
std::optional<QByteArray> createKeyFile(const QByteArray& path)
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
        return std::nullopt;

    QByteArray suffix(8, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(suffix.data()), static_cast<int>(suffix.size())) != 1)
        return std::nullopt;
    // The temporary file sits beside the final one because a hard link cannot cross file systems;
    // process id and random suffix keep concurrent creators apart.
    const QByteArray temp = path + ".new-" + QByteArray::number(::getpid()) + '-' + suffix.toHex();
    {
        Fd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.valid())
            return std::nullopt;
        // The bytes are flushed before the link gives them their final name, so a crash in between
        // leaves no half-written key under that name.
        if (!writeAll(fd.get(), key.constData(), key.size()) || ::fsync(fd.get()) != 0) {
            ::unlink(temp.constData());
            return std::nullopt;
        }
    }
    const int linked = ::link(temp.constData(), path.constData());
    // Saved at once, since unlink may overwrite errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    if (linked == 0)
        return key;
    if (linkError == EEXIST) {
        QByteArray theirs;
        if (readKeyFile(path, theirs) == ReadResult::Ok)
            return theirs;
        return std::nullopt;
    }
    // A file system without hard links: create the name itself, exclusively.
    Fd fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        QByteArray theirs;
        if (errno == EEXIST && readKeyFile(path, theirs) == ReadResult::Ok)
            return theirs;
        return std::nullopt;
    }
    if (!writeAll(fd.get(), key.constData(), key.size()) || ::fsync(fd.get()) != 0)
        return std::nullopt;
    return key;
}

// The user's key, made on first need. A key file that exists but cannot be read as a key
// is left alone: replacing it would lose every value protected under it.
std::optional<QByteArray> userKey(bool create)
{
    // Held through reading and creating, so two threads that both find no key cannot each make
    // one.
    std::lock_guard lock(keyMutex());
    auto& cached = cachedKey();
    if (cached)
        return cached;
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    QByteArray key;
    switch (readKeyFile(native, key)) {
    case ReadResult::Ok:
        cached = key;
        return cached;
    case ReadResult::Bad:
        return std::nullopt;
    case ReadResult::Missing:
        break;
    }
    if (!create)
        return std::nullopt;
    const QString dir = QFileInfo(path).absolutePath();
    // Only the last directory gets mode 0700; those above it get the defaults. If it still does
    // not exist afterwards, createKeyFile fails and so does this call.
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(QFileInfo(dir).absolutePath());
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    }
    auto made = createKeyFile(native);
    if (made)
        cached = made;
    return made;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

auto* ubytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }
auto* ubytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }

// A GCM context keyed for one value, with the mark bound in as additional data.
Ctx startGcm(bool encrypt, const QByteArray& key, const QByteArray& nonce)
{
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order matters: the cipher first, then the nonce length, and only then key and nonce,
    // which are read by that length. The update without an output buffer feeds the mark as
    // additional data, so it is authenticated but not encrypted.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, ubytes(key), ubytes(nonce), encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(ctx.get(), nullptr, &len, ubytes(kMark), static_cast<int>(kMark.size())) != 1)
        return nullptr;
    return ctx;
}

// Runs the text through; on decryption the tag must be set before the end.
std::optional<QByteArray> runGcm(EVP_CIPHER_CTX* ctx, const QByteArray& in, QByteArray* tag)
{
    // GCM output is as long as its input; the extra tag size is spare room, cut off at the end.
    QByteArray out(in.size() + kTagSize, Qt::Uninitialized);
    int written = 0;
    if (EVP_CipherUpdate(ctx, ubytes(out), &written, ubytes(in), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    if (tag && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag->data()) != 1)
        return std::nullopt;
    int last = 0;
    // When decrypting, this is where the tag is compared. On a mismatch the text already decrypted
    // is dropped and the caller sees none of it.
    if (EVP_CipherFinal_ex(ctx, ubytes(out) + written, &last) != 1)
        return std::nullopt;
    out.truncate(written + last);
    return out;
}

#endif

}  // namespace

QString keyFilePath()
{
    const QString& custom = keyPathOverride();
    if (!custom.isEmpty())
        return custom;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("norvado/protect.key"));
}

void setKeyFilePath(const QString& path)
{
    std::lock_guard lock(keyMutex());
    keyPathOverride() = path;
#ifndef _WIN32
    // The cached key belongs to the old path; the next userKey reads or creates the one at the new
    // path.
    cachedKey().reset();
#endif
}

bool isProtected(const QByteArray& value)
{
    return value.startsWith(kMark);
}

#ifdef _WIN32

std::optional<QByteArray> protect(const QByteArray& plain)
{
    // DATA_BLOB has no const form, hence the cast; the input is only read. The flag below makes
    // the call fail rather than show a prompt.
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Norvado", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray sealed = kMark + QByteArray(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return sealed;
}

std::optional<QByteArray> unprotect(const QByteArray& sealed)
{
    if (!isProtected(sealed))
        return std::nullopt;
    const QByteArray blob = sealed.mid(kMark.size());
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.constData()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray plain(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    // The system's copy of the plain text is wiped before its memory is given back.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

#else

// Layout: mark, nonce, cipher text, tag.
std::optional<QByteArray> protect(const QByteArray& plain)
{
    const auto key = userKey(true);
    if (!key)
        return std::nullopt;
    // Drawn afresh for each value: GCM loses its protection when a nonce repeats under one key.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(ubytes(nonce), kNonceSize) != 1)
        return std::nullopt;
    const Ctx ctx = startGcm(true, *key, nonce);
    const auto cipher = ctx ? runGcm(ctx.get(), plain, nullptr) : std::nullopt;
    // The tag exists only once runGcm has finished the encryption, so it is fetched after that.
    QByteArray tag(kTagSize, Qt::Uninitialized);
    if (!cipher || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    return kMark + nonce + *cipher + tag;
}

std::optional<QByteArray> unprotect(const QByteArray& sealed)
{
    // The shortest sealed value is 4 + 12 + 16 = 32 bytes, with no cipher text; the check keeps
    // the length computed below from going negative.
    if (!isProtected(sealed) || sealed.size() < kMark.size() + kNonceSize + kTagSize)
        return std::nullopt;
    const auto key = userKey(false);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = sealed.mid(kMark.size(), kNonceSize);
    const qsizetype cipherStart = kMark.size() + kNonceSize;
    // A 5-byte text is sealed as 37 bytes: the cipher text starts at 16 and is 37 - 16 - 16 = 5
    // long.
    const QByteArray cipher = sealed.mid(cipherStart, sealed.size() - cipherStart - kTagSize);
    QByteArray tag = sealed.right(kTagSize);
    const Ctx ctx = startGcm(false, *key, nonce);
    return ctx ? runGcm(ctx.get(), cipher, &tag) : std::nullopt;
}

#endif

}  // namespace nv::protect
