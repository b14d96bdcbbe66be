#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nv::service {

// Writes through a temporary file and a rename, so a reader never sees half a file, with mode
// 0600 from the start: the service's files are its user's alone.
void writePrivateFile(const std::filesystem::path& file, std::string_view text);
std::optional<std::string> readFile(const std::filesystem::path& file);

// Letters and digits from the system's random source.
std::string randomAlnum(size_t length);

}  // namespace nv::service
