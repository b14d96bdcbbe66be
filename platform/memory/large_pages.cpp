/*
 * Runs the program a second time with a glibc malloc tunable in its environment, since glibc reads
 * GLIBC_TUNABLES only while a process starts. The variable is also the mark that this has been
 * done, so the second run returns at once instead of looping. Each condition is tested before the
 * environment is touched.
 */
#include "platform/memory/large_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace nv::memory {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers bring their own allocator.
void restartWithLargePages(char**) {}
#else
namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";

// "[madvise]": large pages only where asked for. With "[always]" they come unasked, with
// "[never]" not at all.
bool kernelGivesThemOnRequest()
{
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[madvise]") != nullptr;
}

bool libraryKnowsTheTunable()
{
#if defined(__GLIBC__)
    int major = 0, minor = 0;
    // Compared as two numbers: 2.35 and 3.0 pass, 2.34 does not, and a version that does not parse
    // counts as too old.
    return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2
        && (major > 2 || (major == 2 && minor >= 35));
#else
    return false;
#endif
}

// valgrind's tools would not follow the new image.
bool underATracerThatReplacesMalloc()
{
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload") != nullptr;
}

}  // namespace

void restartWithLargePages(char** argv)
{
    const char* current = std::getenv(kTunables);
    // Any value counts, even one that turns large pages off, so a setting made from outside
    // stands.
    if (current && std::strstr(current, "glibc.malloc.hugetlb"))
        return;
    if (!argv || !argv[0] || underATracerThatReplacesMalloc() || !libraryKnowsTheTunable()
        || !kernelGivesThemOnRequest())
        return;
    const std::string before = current ? current : "";
    // Tunables are joined by colons: with "a=1" set before, the value becomes
    // "a=1:glibc.malloc.hugetlb=1".
    const std::string value = before.empty() ? std::string(kLargePages) : before + ":" + kLargePages;
    if (::setenv(kTunables, value.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Reached only when execv failed, as it does not return otherwise. Child processes then
    // inherit the environment as it was, with unset and empty kept apart.
    if (current)
        ::setenv(kTunables, before.c_str(), 1);
    else
        ::unsetenv(kTunables);
}
#endif

}  // namespace nv::memory
