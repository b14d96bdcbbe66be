#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace nv::json {

using Json = nlohmann::ordered_json;

// Thrown when a value has no JSON form (NaN or an infinity).
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compact JSON text: keys in insertion order, no spaces, only the quote, the backslash and
// control characters escaped (Arabic and every other character written as it is).
// Floating-point numbers take their shortest round-trip form; a whole value keeps one
// decimal place (5.0); very small or large values use an exponent without padding
// (1e-7, 1.5e+21), the way JavaScript prints them.
std::string dump(const Json& value);
void dumpTo(std::string& out, const Json& value);

// The number form described above, on its own.
std::string formatDouble(double value);
void appendDouble(std::string& out, double value);

void appendString(std::string& out, std::string_view text);

}  // namespace nv::json
