#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

// The body members no log keeps: the access string, passwords, session tokens, the tokens of
// password changes (whoever holds one completes the change) and one-time codes.
const std::vector<std::string>& secretKeys();

// The JSON text with the value of every member named in `keys`, at any depth, written as
// "***"; every other byte stays as it came (key order, number forms, spacing). Text that is
// not JSON passes through the same way.
std::string maskJsonMembers(std::string_view text, const std::vector<std::string>& keys);

// A request target or message with its one-time codes ("OTP:1234", also percent-encoded)
// written as "OTP:***".
std::string maskOneTimeCodes(std::string_view text);

}  // namespace nv::service
