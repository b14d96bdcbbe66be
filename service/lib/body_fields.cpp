/*
 * Turns the members of a JSON body into typed values and reports what does not fit as a BadRequest
 * naming the record and the key. The typed readers fetch through one lookup that refuses a missing
 * key, then check type, range or form; the optional ones first ask whether the key is there.
 * Amounts build on the decimal reader, which takes numbers and decimal texts alike. Apart from the
 * readers, one check bounds the length of texts and the nesting of a whole body, and a lenient
 * lookup reads stored records without complaint.
 */
#include "service/lib/body_fields.h"

#include "service/lib/service_error.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace nv::service {

namespace {

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

// The path of the first text longer than `maxBytes` within `value`, when there is one.
constexpr int kMaxDepth = 64;

// An empty path means `value` itself is the long text. The path is put together on the way back
// up: "name" becomes "[2].name" in the second element of an array, then "items[2].name" under its
// key, with no point before a bracket. Elements count from 1.
std::optional<std::string> overlongText(const nv::json::Json& value, std::size_t maxBytes, int depth = 0)
{
    // Tested before going deeper, so a hostile depth cannot exhaust the stack; a plain value just
    // below the deepest container still passes.
    if (depth > kMaxDepth && (value.is_object() || value.is_array()))
        throw BadRequest("the body is nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (value.is_string())
        return value.get_ref<const std::string&>().size() > maxBytes ? std::optional<std::string>("") : std::nullopt;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Keys are held to the same limit as texts; only the first 32 bytes are given back, to
            // keep the error short.
            if (it.key().size() > maxBytes)
                return it.key().substr(0, 32) + "...";
            if (auto inner = overlongText(*it, maxBytes, depth + 1))
                return it.key() + (inner->empty() || inner->front() == '[' ? "" : ".") + *inner;
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto inner = overlongText(value[i], maxBytes, depth + 1))
                return "[" + std::to_string(i + 1) + "]" + (inner->empty() || inner->front() == '[' ? "" : ".")
                    + *inner;
        }
    }
    return std::nullopt;
}

}  // namespace

void checkTextLengths(const nv::json::Json& body, std::size_t maxBytes)
{
    const std::string limit = std::to_string(maxBytes / 1024) + " KiB";
    const auto check = [&](const nv::json::Json& value, const std::string& where) {
        if (const auto path = overlongText(value, maxBytes)) {
            if (path->empty())
                throw BadRequest(where + " is a text longer than " + limit);
            throw BadRequest(where + ": " + quoted(std::string_view(*path)) + " is longer than " + limit);
        }
    };
    // Each record of an array is walked by itself, so the path in the error starts inside the
    // record and the depth is counted from there.
    if (body.is_array()) {
        for (std::size_t i = 0; i < body.size(); ++i)
            check(body[i], "record " + std::to_string(i + 1));
    } else {
        check(body, "body");
    }
}

std::string kindOf(const nv::json::Json& value)
{
    using T = nv::json::Json::value_t;
    switch (value.type()) {
    case T::null:
        return "null";
    case T::boolean:
        return "a flag";
    case T::number_integer:
    case T::number_unsigned:
        return "a whole number";
    case T::number_float:
        return "a fractional number";
    case T::string:
        return "a text";
    case T::array:
        return "an array";
    case T::object:
        return "an object";
    default:
        return "an unknown value";
    }
}

// Never refuses: a missing key, another type or a text that is no decimal all read as 0.
double storedNumber(const nv::json::Json& record, const char* key)
{
    const auto at = record.find(key);
    if (at == record.end())
        return 0.0;
    if (at->is_number())
        return at->get<double>();
    if (at->is_string())
        return parseDecimalText(at->get_ref<const std::string&>()).value_or(0.0);
    return 0.0;
}

// Takes an optional minus, digits and an optional point that needs a digit after it: "12.5", "-3"
// and ".5" pass, while "5.", "+5", "1e3", " 5" and an empty text give none. The scan comes first
// because std::from_chars alone would also take exponents, "inf" and "nan", or stop early at
// trailing characters.
std::optional<double> parseDecimalText(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    const size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    bool digits = i > intStart;
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == fracStart)
            return std::nullopt;
        digits = true;
    }
    if (!digits || i != text.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text of digits only can still be out of a double's range, which from_chars reports as an
    // error.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

BodyFields::BodyFields(const nv::json::Json& object, std::string where)
    : m_object(object),
      m_where(std::move(where))
{
    if (!m_object.is_object())
        throw BadRequest(m_where + " must be a JSON object, not " + kindOf(m_object));
}

// A key holding null counts as present, so the optional readers refuse null instead of treating it
// as left out.
bool BodyFields::has(std::string_view key) const
{
    return m_object.contains(key);
}

void BodyFields::fail(std::string_view key, std::string_view problem) const
{
    throw BadRequest(m_where + ": " + quoted(key) + " " + std::string(problem));
}

// Looks the key up again without a check, so it may only be called for a key that member() has
// found. decimal() and flag() end in this call without a return and rely on it to throw.
void BodyFields::wrongType(std::string_view key, std::string_view wanted) const
{
    fail(key, "must be " + std::string(wanted) + ", not " + kindOf(m_object.find(key).value()));
}

const nv::json::Json& BodyFields::member(std::string_view key) const
{
    const auto it = m_object.find(key);
    if (it == m_object.end())
        fail(key, "is missing");
    return *it;
}

std::string BodyFields::text(std::string_view key) const
{
    const auto& value = member(key);
    if (!value.is_string())
        wrongType(key, "a text");
    return value.get<std::string>();
}

std::string BodyFields::id(std::string_view key) const
{
    std::string id = text(key);
    if (id.empty())
        fail(key, "is empty");
    return id;
}

std::string BodyFields::groupId(std::string_view key) const
{
    // The local `id` hides the method of that name, hence `this->`.
    std::string id = this->id(key);
    if (id.find('/') != std::string::npos)
        fail(key, "must not hold \"/\"");
    return id;
}

std::int64_t BodyFields::integer(std::string_view key) const
{
    const auto& value = member(key);
    // Must come before the type test, which unsigned numbers pass too: 9223372036854775808 is one
    // above the largest signed value and would turn negative in the conversion below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        fail(key, "is too large");
    // Goes by the JSON type and not the value, so 12.0 is refused as a fractional number.
    if (!value.is_number_integer())
        wrongType(key, "a whole number");
    return value.get<std::int64_t>();
}

double BodyFields::decimal(std::string_view key) const
{
    const auto& value = member(key);
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        if (const auto parsed = parseDecimalText(value.get_ref<const std::string&>()))
            return *parsed;
        fail(key, "must be a decimal; its text is not one (write it like \"12.5\")");
    }
    wrongType(key, "a number or a decimal text");
}

double BodyFields::amount(std::string_view key, AmountRule rule) const
{
    constexpr double kLimit = 1e9;         // 9 digits before the point
    constexpr double kDoubleNoise = 1e-6;  // far below the last place of any amount
    const double value = decimal(key);
    if (!std::isfinite(value) || std::fabs(value) >= kLimit)
        fail(key, "must be a decimal with at most 9 digits before the point");
    // A double seldom holds a decimal exactly, so it is compared with its rounded self: at 2
    // places 12.34 differs by next to nothing and passes, 12.345 is about 0.005 off and fails.
    // Below the limit of 1e9 neighbouring doubles lie about 1e-7 apart, within the tolerance.
    // Negative `places` skip the test.
    if (rule.places >= 0 && std::fabs(value - nv::decimal::round(value, rule.places)) > kDoubleNoise)
        fail(key, "must have at most " + std::to_string(rule.places) + " places after the point");
    using Sign = AmountRule::Sign;
    if (rule.sign == Sign::NotNegative && value < 0)
        fail(key, "must be 0 or more");
    if (rule.sign == Sign::AboveZero && !(value > 0))
        fail(key, "must be above 0");
    // Rounded first, as 0.0000001 passes the test of places but is 0 at 2 places. Without a set
    // number of places 2 are used, so 0.004 counts as 0.
    if (rule.sign == Sign::NotZero && nv::decimal::round(value, rule.places < 0 ? 2 : rule.places) == 0.0)
        fail(key, "must not be 0");
    return value;
}

Decimal BodyFields::exactAmount(std::string_view key, AmountRule rule) const
{
    // Called for its checks alone; the double it returns is dropped and the value is read again as
    // a Decimal.
    amount(key, rule);
    const auto& value = member(key);
    const Decimal exact = value.is_string() ? Decimal::parse(value.get_ref<const std::string&>()).value_or(Decimal())
                                            : Decimal::fromDouble(value.get<double>());
    // Removes what the tolerance of amount() let through: 12.3400000001 at 2 places becomes 12.34.
    return rule.places >= 0 ? exact.rounded(rule.places) : exact;
}

// Gives the text as it was written, so "18.00" keeps its zeros; a JSON number is refused by
// text(). The 16 byte limit also stops long runs of digits that would parse to a value in range.
std::string BodyFields::percentText(std::string_view key) const
{
    std::string rate = text(key);
    const std::optional<double> value = parseDecimalText(rate);
    if (!value || rate.size() > 16)
        fail(key, "must be a decimal text (write it like \"18.00\")");
    if (*value < 0 || *value > 100)
        fail(key, "must be a percentage from 0 to 100");
    return rate;
}

bool BodyFields::flag(std::string_view key) const
{
    const auto& value = member(key);
    if (value.is_boolean())
        return value.get<bool>();
    // Only these two spellings count as flags; "True", "1" and the number 1 are refused.
    if (value.is_string() && (value == "true" || value == "false"))
        return value == "true";
    wrongType(key, "true or false");
}

const nv::json::Json& BodyFields::object(std::string_view key) const
{
    const auto& value = member(key);
    if (!value.is_object())
        wrongType(key, "an object");
    return value;
}

const nv::json::Json& BodyFields::array(std::string_view key) const
{
    const auto& value = member(key);
    if (!value.is_array())
        wrongType(key, "an array");
    return value;
}

std::optional<std::string> BodyFields::optionalText(std::string_view key) const
{
    return has(key) ? std::optional(text(key)) : std::nullopt;
}

std::optional<std::int64_t> BodyFields::optionalInteger(std::string_view key) const
{
    return has(key) ? std::optional(integer(key)) : std::nullopt;
}

std::optional<double> BodyFields::optionalDecimal(std::string_view key) const
{
    return has(key) ? std::optional(decimal(key)) : std::nullopt;
}

std::optional<double> BodyFields::optionalAmount(std::string_view key, AmountRule rule) const
{
    return has(key) ? std::optional(amount(key, rule)) : std::nullopt;
}

std::optional<bool> BodyFields::optionalFlag(std::string_view key) const
{
    return has(key) ? std::optional(flag(key)) : std::nullopt;
}

// Stops at the first unknown key in the object's own order, so an error names one key even when
// several are unknown.
void BodyFields::allowOnly(std::initializer_list<std::string_view> known) const
{
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            fail(it.key(), "is not a known key");
    }
}

}  // namespace nv::service
