#pragma once

#include <string>
#include <string_view>

namespace nv::service {

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(std::string_view given, std::string_view expected);

}  // namespace nv::service
