#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

// The body members no log keeps: the access string, passwords, session tokens, the tokens of
// password changes (whoever holds one completes the change) and one-time codes. isSecretName()
// holds for each.
const std::vector<std::string>& secretKeys();

// The one rule by which a body key, a query parameter or a header is named for a secret, read
// as a reader reads the name (percent-encoding and JSON escapes undone, any letter case, split
// into words at signs and at "camelCase"): a word that says password ("pwd", "pass", ...), secret,
// one-time code, cookie, authorization or API key anywhere, or a last word "auth", "token", "key",
// "session" or "sid" ("session_token", "X-Key"; "token_number" is none).
bool isSecretName(std::string_view name);

// The JSON text with the value of every member whose key isSecretName() or is one of `keys`, at
// any depth and whatever it holds, written as "***", a key compared as JSON reads it
// ("pass\u0077ord" is "password"); the one-time codes in its texts masked as maskOneTimeCodes
// does; every other byte stays as it came (key order, number forms, spacing). Text that is not
// JSON passes through the same way.
std::string maskJsonMembers(std::string_view text, const std::vector<std::string>& keys);

// A request target or message with its one-time codes written as "***": a number of 4 to 8
// digits with at most four words between it and the word "OTP", before or after it ("OTP:1234",
// "otp.1234", "OTP is 1234", "1234 is your OTP"), read as a reader reads the text: its
// percent-encoding (also of the letters, also twice), its "+" blanks and JSON escapes ("OTP\n1234")
// undone. The bytes of such a number, however written, become "***"; every other byte stays.
std::string maskOneTimeCodes(std::string_view text);

// A request target with the values of its secret query parameters (isSecretName()) written as
// "***", and its one-time codes masked.
std::string maskTarget(std::string_view target);

// A header's value as the log keeps it: the scheme and "***" for credentials ("Bearer ***"),
// "***" for a header named for a secret (isSecretName()), the one-time codes masked in any other.
std::string maskHeader(std::string_view name, std::string_view value);

}  // namespace nv::service
