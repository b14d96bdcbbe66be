#pragma once

#include "platform/json/json_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace nv::service {

// The deepest a request body may nest its objects and arrays.
inline constexpr int kMaxBodyDepth = 64;

// A request body read as JSON: the value as nlohmann's parser makes it (keys in their order, a
// key given twice keeps its first place and its last value, a whole number of 0 or more
// unsigned, one beyond 64 bits a double), or why it has none. The text is read by simdjson, and no object's keys are
// searched one by one, so a body of many keys costs about what a list of as many values does.
struct ParsedBody {
    std::optional<nv::json::Json> json;
    // Set when the body is JSON but refused (nested too deep); empty when it is simply not JSON.
    std::string refusal;
};
ParsedBody parseBody(std::string_view text);

}  // namespace nv::service
