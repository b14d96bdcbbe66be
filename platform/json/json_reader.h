#pragma once

#include "platform/json/json_writer.h"
#include "platform/json/read_error.h"

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace nv::json {

// Parses JSON texts with one simdjson parser that is kept and reused, so its buffers are
// allocated once for the largest text read. What a parse returns points into the parser and
// stays valid only until the next parse by the same reader.
class Reader {
public:
    // Copies the text into the parser's padded buffer.
    simdjson::dom::element parse(std::string_view text);
    // Reads in place when the memory after the text (up to capacity) covers simdjson's padding.
    simdjson::dom::element parse(const char* data, std::size_t size, std::size_t capacity);

    // The reader of the calling thread, alive for the whole run.
    static Reader& shared();

private:
    simdjson::dom::parser m_parser;
};

// Typed reads of one present value (not missing, not null) by the read rules; each throws
// ReadError when the value has another JSON type or its text is not a number.
std::string_view expectText(const simdjson::dom::element& value);
double expectDecimalText(const simdjson::dom::element& value);        // a text holding a decimal
double expectNumberOrText(const simdjson::dom::element& value);       // a number, or a text holding one
double expectFloatingNumber(const simdjson::dom::element& value);     // 5.0 or 1e-7, not 5
std::int64_t expectInteger(const simdjson::dom::element& value);      // 5, not 5.0
bool expectBoolean(const simdjson::dom::element& value);

// The member `key` of an object, read as above; ReadError at the key when it is missing or
// of another kind.
std::string_view memberText(const simdjson::dom::object& object, std::string_view key);
bool memberBoolean(const simdjson::dom::object& object, std::string_view key);

// A decimal number written as text: optional blanks around an optional sign, digits with an
// optional point and exponent. Not-a-number, infinities and values beyond the double range fail.
double parseDecimal(std::string_view text);

// The text form of any value: a text unchanged, an integer as its digits, any other number in
// the writer's shortest form (25.0, 1e-7), true/false/null, arrays and objects as compact JSON.
std::string textForm(const simdjson::dom::element& value);

// The value as an nlohmann tree, number forms kept (5 stays an integer, 5.0 a float).
Json toTree(const simdjson::dom::element& value);

// "a number", "a text", ... for messages.
std::string_view describe(const simdjson::dom::element& value);

}  // namespace nv::json
