#pragma once

#include <string>

namespace nv::service {

// PBKDF2-HMAC-SHA256 with a random 16-byte salt, kept as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& stored);

}  // namespace nv::service
