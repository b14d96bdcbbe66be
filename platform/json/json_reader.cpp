/*
 * Reads JSON with simdjson and hands out checked values. `Reader` parses a text into elements; the
 * `expect` functions check an element's type before taking its value and throw `ReadError` on a
 * mismatch, and the member functions do the same for a field and add its key to the error.
 * Elements and the text views taken from them point into the parser, while `textForm` and `toTree`
 * copy, so their results outlive the next parse.
 */
#include "platform/json/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nv::json {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The message is rebuilt on each call, so the returned pointer holds only until the next call on
// this error or the error's end.
const char* ReadError::what() const noexcept
{
    m_what = m_where.empty() ? m_problem : m_where + ": " + m_problem;
    return m_what.c_str();
}

// The path grows from the inside out while the error passes up: `price` becomes `[2].price`
// through `insideItem(2)`, then `lines[2].price` here, with no point before a bracket.
void ReadError::insideKey(std::string_view key)
{
    std::string joined(key);
    if (!m_where.empty() && m_where.front() != '[')
        joined += '.';
    m_where = joined + m_where;
}

void ReadError::insideItem(std::size_t index)
{
    std::string joined = "[" + std::to_string(index) + "]";
    if (!m_where.empty() && m_where.front() != '[')
        joined += '.';
    m_where = joined + m_where;
}

simdjson::dom::element Reader::parse(std::string_view text)
{
    return parse(text.data(), text.size(), 0);
}

simdjson::dom::element Reader::parse(const char* data, std::size_t size, std::size_t capacity)
{
    // The first test also keeps the unsigned subtraction from wrapping. The one-argument `parse`
    // passes capacity 0 and so gets a copy.
    const bool copy = capacity < size || capacity - size < simdjson::SIMDJSON_PADDING;
    element root;
    if (auto error = m_parser.parse(data, size, copy).get(root))
        throw ReadError(std::string("the text is not valid JSON (") + simdjson::error_message(error) + ")");
    return root;
}

Reader& Reader::shared()
{
    // One parser per thread needs no lock. A function that parses with it while its caller still
    // holds elements from it makes those elements invalid.
    thread_local Reader reader;
    return reader;
}

std::string_view describe(const element& value)
{
    switch (value.type()) {
    case element_type::ARRAY: return "a list";
    case element_type::OBJECT: return "an object";
    case element_type::INT64:
    case element_type::UINT64: return "an integer";
    case element_type::DOUBLE: return "a number";
    case element_type::STRING: return "a text";
    case element_type::BOOL: return "a boolean";
    case element_type::NULL_VALUE: return "null";
    }
    return "a value";
}

[[noreturn]] static void fail(std::string_view required, const element& found)
{
    throw ReadError(std::string(required) + " is required, found " + std::string(describe(found)));
}

std::string_view expectText(const element& value)
{
    // The type test must come first, because `value_unsafe` skips the error check.
    if (value.type() != element_type::STRING)
        fail("a text", value);
    return value.get_string().value_unsafe();
}

template <typename Read>
static auto member(const simdjson::dom::object& object, std::string_view key, Read read)
{
    element value;
    try {
        // Thrown inside the `try`, so that a missing field gets its key too: `total: is missing`.
        // A null field counts as present and fails by its type in `read`.
        if (object[key].get(value) != simdjson::SUCCESS)
            throw ReadError("is missing");
        return read(value);
    } catch (ReadError& error) {
        error.insideKey(key);
        throw;
    }
}

std::string_view memberText(const simdjson::dom::object& object, std::string_view key)
{
    return member(object, key, expectText);
}

bool memberBoolean(const simdjson::dom::object& object, std::string_view key)
{
    return member(object, key, expectBoolean);
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

double parseDecimal(std::string_view text)
{
    const std::string_view given = text;
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // `from_chars` takes a minus but no plus, so the plus is removed here; emptying the text keeps
    // `+-5` from passing as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            text = {};
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // `from_chars` leaves the value untouched when it is out of range, so `strtod` tells the two
    // cases apart: `1e-400` gives 0 and `1e400` infinity.
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Underflow reads as the nearest double (zero); overflow is caught below.
        value = std::strtod(std::string(text).c_str(), nullptr);
        ec = std::errc();
    }
    // The end test refuses trailing characters, as in `12kg`; the finite test also refuses `nan`
    // and `inf`, which `from_chars` accepts.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        throw ReadError("a decimal number is required, found the text \"" + std::string(given) + "\"");
    return value;
}

double expectDecimalText(const element& value)
{
    if (value.type() != element_type::STRING)
        fail("a decimal number as text", value);
    return parseDecimal(value.get_string().value_unsafe());
}

double expectNumberOrText(const element& value)
{
    switch (value.type()) {
    case element_type::DOUBLE: return value.get_double().value_unsafe();
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case element_type::INT64: return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::STRING: return parseDecimal(value.get_string().value_unsafe());
    default: fail("a number, or a text holding one,", value);
    }
}

double expectFloatingNumber(const element& value)
{
    if (value.type() != element_type::DOUBLE) {
        if (value.type() == element_type::INT64 || value.type() == element_type::UINT64)
            throw ReadError("a number with a decimal point or an exponent is required, found the integer "
                            + textForm(value));
        fail("a number with a decimal point or an exponent", value);
    }
    return value.get_double().value_unsafe();
}

std::int64_t expectInteger(const element& value)
{
    // simdjson reports this type only for integers above the signed range, from
    // 9223372036854775808 on.
    if (value.type() == element_type::UINT64)
        throw ReadError("an integer of at most 64 bits is required, found " + textForm(value));
    if (value.type() != element_type::INT64)
        fail("an integer", value);
    return value.get_int64().value_unsafe();
}

bool expectBoolean(const element& value)
{
    if (value.type() != element_type::BOOL)
        fail("a boolean", value);
    return value.get_bool().value_unsafe();
}

std::string textForm(const element& value)
{
    switch (value.type()) {
    case element_type::STRING: return std::string(value.get_string().value_unsafe());
    case element_type::INT64: return std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64: return std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return formatDouble(value.get_double().value_unsafe());
    case element_type::BOOL: return value.get_bool().value_unsafe() ? "true" : "false";
    case element_type::NULL_VALUE: return "null";
    case element_type::ARRAY:
    case element_type::OBJECT: return dump(toTree(value));
    }
    return {};
}

Json toTree(const element& value)
{
    switch (value.type()) {
    case element_type::STRING: return std::string(value.get_string().value_unsafe());
    case element_type::INT64: return value.get_int64().value_unsafe();
    case element_type::UINT64: return value.get_uint64().value_unsafe();
    case element_type::DOUBLE: return value.get_double().value_unsafe();
    case element_type::BOOL: return value.get_bool().value_unsafe();
    case element_type::NULL_VALUE: return nullptr;
    case element_type::ARRAY: {
        Json list = Json::array();
        const simdjson::dom::array items = value.get_array().value_unsafe();
        for (element item : items)
            list.push_back(toTree(item));
        return list;
    }
    case element_type::OBJECT: {
        Json object = Json::object();
        const simdjson::dom::object fields = value.get_object().value_unsafe();
        // Assignment lets the last of several equal keys win.
        for (auto field : fields)
            object[std::string(field.key)] = toTree(field.value);
        return object;
    }
    }
    return nullptr;
}

}  // namespace nv::json
