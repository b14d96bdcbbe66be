/*
 * Finds one figure in the kernel's text report on the current process, reading line by line until
 * the name matches.
 */
#include "platform/memory/process_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nv::memory {

double statusKb(const char* name)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t length = std::strlen(name);
    double kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow directly, so a name never matches a longer one that begins with
        // it.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            kb = std::strtod(line + length + 1, nullptr);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

}  // namespace nv::memory
