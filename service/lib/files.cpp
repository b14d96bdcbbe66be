/*
 * Replaces whole files with mode 0600, reads whole files back, and draws random letters and
 * digits. A write goes to a sibling ".tmp" file that is synced and then renamed over the target,
 * so a failure before the rename leaves the old content in place. Failed writes throw
 * ServiceError, while a file that cannot be opened for reading gives an empty optional.
 */
#include "service/lib/files.h"

#include "service/lib/service_error.h"

#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace nv::service {

namespace {

void writeWithMode(const std::filesystem::path& file, std::string_view text, mode_t mode)
{
    const std::filesystem::path temp = file.string() + ".tmp";
    // The mode given here counts only for a newly created file and passes through the umask, so
    // fchmod sets it again for a temporary file left from an earlier run.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw ServiceError("cannot write " + temp.string() + ": " + std::strerror(errno));
    ::fchmod(fd, mode);
    size_t done = 0;
    // write() may take fewer bytes than asked, so the loop goes on from `done`; an empty text
    // skips it and leaves an empty file.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Kept before close(), which may change errno.
            const int error = errno;
            ::close(fd);
            throw ServiceError("cannot write " + temp.string() + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0)
        throw ServiceError("cannot replace " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

void writePrivateFile(const std::filesystem::path& file, std::string_view text)
{
    writeWithMode(file, text, 0600);
}

std::optional<std::string> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string randomAlnum(size_t length)
{
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    while (out.size() < length) {
        // On average 62 of the 64 bytes are usable, so a longer text takes more rounds. Byte 65
        // gives 65 % 62 = 3, the letter "D".
        unsigned char buffer[64];
        if (RAND_bytes(buffer, sizeof buffer) != 1)
            throw ServiceError("the system's random source failed");
        for (unsigned char byte : buffer) {
            // 248 = 4 * 62: dropping the rest keeps every character equally likely.
            if (byte < 248 && out.size() < length)
                out.push_back(alphabet[byte % alphabet.size()]);
        }
    }
    return out;
}

}  // namespace nv::service
