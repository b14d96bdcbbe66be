#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

// The body members no log keeps: the access string, passwords, session tokens, the tokens of
// password changes (whoever holds one completes the change) and one-time codes.
const std::vector<std::string>& secretKeys();

// The JSON text with the value of every member named in `keys`, at any depth and whatever it
// holds, written as "***", a key compared as JSON reads it ("pass\u0077ord" is "password"); the
// one-time codes in its texts masked as maskOneTimeCodes does; every other byte stays as it came
// (key order, number forms, spacing). Text that is not JSON passes through the same way.
std::string maskJsonMembers(std::string_view text, const std::vector<std::string>& keys);

// A request target or message with its one-time codes written as "***": "OTP:1234",
// "otp 1234", "OTP=1234", "OTP is 1234", also percent-encoded ("OTP%3A1234", "OTP%201234").
std::string maskOneTimeCodes(std::string_view text);

// A request target with the values of its secret query parameters (a token, a password, the
// access string, a one-time code, by their names) written as "***", and its one-time codes
// masked.
std::string maskTarget(std::string_view target);

// A header's value as the log keeps it: "***" for a header whose name says it carries a
// secret (a token, a key, a cookie, a password, "Authorization"), the scheme and "***" for
// credentials ("Bearer ***"), the one-time codes masked in any other.
std::string maskHeader(std::string_view name, std::string_view value);

}  // namespace nv::service
