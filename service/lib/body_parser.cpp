#include "service/lib/body_parser.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace nv::service {

namespace {

using Json = nv::json::Json;
using Object = Json::object_t;

// simdjson reads the text, at gigabytes a second, and nothing deeper than this; the value is
// built from what it read.
constexpr size_t kReadDepth = 2 * kMaxBodyDepth;
// Bodies up to this size are read by the thread's own reader, whose buffers stay this small.
constexpr size_t kKeptReaderUpTo = 1024 * 1024;

// Small objects are searched from the front as each key comes; a larger one is checked for keys
// given twice once it is complete, by sorting its keys: no choice of keys makes that slower than
// n log n (a hash of keys the client picks could be made to collide).
constexpr size_t kSearchedUpTo = 16;

std::string_view keyAt(const Object& object, size_t place)
{
    return (object.begin() + static_cast<std::ptrdiff_t>(place))->first;
}

// A key given twice keeps its first place and takes its last value, as nlohmann's parser has it.
void foldRepeatedKeys(Object& object)
{
    std::vector<std::uint32_t> order(object.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return keyAt(object, a) < keyAt(object, b);
    });
    std::vector<std::uint32_t> valueOf;  // by place: the place whose value it takes; unset for a repeat
    size_t first = 0;                    // where the run of the current key begins in `order`
    for (size_t i = 1; i < order.size(); ++i) {
        if (keyAt(object, order[i]) != keyAt(object, order[i - 1])) {
            first = i;
            continue;
        }
        if (valueOf.empty()) {
            valueOf.resize(object.size());
            for (size_t k = 0; k < valueOf.size(); ++k)
                valueOf[k] = static_cast<std::uint32_t>(k);
        }
        // A run of one key is in place order: its first place takes the value of its last.
        valueOf[order[first]] = order[i];
        valueOf[order[i]] = UINT32_MAX;
    }
    if (valueOf.empty())
        return;
    Object folded;
    folded.reserve(object.size());
    for (size_t k = 0; k < valueOf.size(); ++k)
        if (valueOf[k] != UINT32_MAX)
            folded.emplace_back(
                keyAt(object, k), std::move((object.begin() + static_cast<std::ptrdiff_t>(valueOf[k]))->second));
    object.swap(folded);
}

// The value a key of an object takes: a key given again in a small object keeps its place; in
// a larger one the repeats are folded by finish().
Json& slotFor(Object& object, std::string_view key)
{
    if (object.size() < kSearchedUpTo)
        for (auto& [known, held] : object)
            if (known == key)
                return held;
    return object.emplace_back(std::string(key), nullptr).second;
}

void finish(Object& object)
{
    if (object.size() > kSearchedUpTo)
        foldRepeatedKeys(object);
}

std::string tooDeep()
{
    return "the body is nested more than " + std::to_string(kMaxBodyDepth) + " levels deep";
}

// The value of an element as nlohmann's parser makes it: a whole number of 0 or more unsigned,
// a negative one signed, any other number a double.
class Builder {
public:
    std::string refusal;

    bool build(simdjson::dom::element element, Json& out, int depth)
    {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
        case Type::ARRAY: {
            if (!deepEnough(depth))
                return false;
            const simdjson::dom::array array = element.get_array().value_unsafe();
            Json::array_t& items = *(out = Json::array()).get_ptr<Json::array_t*>();
            items.reserve(array.size());
            for (const simdjson::dom::element item : array)
                if (!build(item, items.emplace_back(), depth + 1))
                    return false;
            return true;
        }
        case Type::OBJECT: {
            if (!deepEnough(depth))
                return false;
            const simdjson::dom::object fields = element.get_object().value_unsafe();
            Object& object = *(out = Json::object()).get_ptr<Object*>();
            object.reserve(fields.size());
            for (const auto [key, value] : fields)
                if (!build(value, slotFor(object, key), depth + 1))
                    return false;
            finish(object);
            return true;
        }
        case Type::STRING:
            out = std::string(element.get_string().value_unsafe());
            return true;
        case Type::INT64: {
            const std::int64_t value = element.get_int64().value_unsafe();
            if (value >= 0)
                out = static_cast<Json::number_unsigned_t>(value);
            else
                out = value;
            return true;
        }
        case Type::UINT64:
            out = element.get_uint64().value_unsafe();
            return true;
        case Type::DOUBLE:
            out = element.get_double().value_unsafe();
            return true;
        case Type::BOOL:
            out = element.get_bool().value_unsafe();
            return true;
        case Type::NULL_VALUE:
            out = nullptr;
            return true;
        }
        return false;
    }

private:
    bool deepEnough(int depth)
    {
        if (depth < kMaxBodyDepth + 1)
            return true;
        refusal = tooDeep();
        return false;
    }
};

// The same value built from nlohmann's reader, for the bodies simdjson does not read: those with
// a whole number beyond 64 bits, which nlohmann reads as a double.
class SaxBuilder : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::string refusal;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override
    {
        m_slot = &slotFor(*m_open.back()->get_ptr<Object*>(), key);
        return true;
    }
    bool end_object() override
    {
        finish(*m_open.back()->get_ptr<Object*>());
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override
    {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::vector<Json*> m_open;  // the objects and arrays being read, outermost first
    Json* m_slot = nullptr;     // where an object's next value goes

    Json& place()
    {
        if (m_open.empty())
            return root;
        Json& container = *m_open.back();
        if (container.is_array())
            return container.get_ptr<Json::array_t*>()->emplace_back();
        return *m_slot;
    }
    template <typename Value>
    bool put(Value&& value)
    {
        place() = std::forward<Value>(value);
        return true;
    }
    bool open(Json empty)
    {
        if (m_open.size() > static_cast<size_t>(kMaxBodyDepth)) {
            refusal = tooDeep();
            return false;
        }
        Json& at = place();
        at = std::move(empty);
        m_open.push_back(&at);
        return true;
    }
};

}  // namespace

ParsedBody parseBody(std::string_view text)
{
    ParsedBody out;
    // A byte order mark is no part of the value.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    thread_local simdjson::dom::parser kept = [] {
        simdjson::dom::parser reader(kKeptReaderUpTo);
        // A failure here shows at the first parse.
        [[maybe_unused]] const auto allocated = reader.allocate(kKeptReaderUpTo, kReadDepth);
        return reader;
    }();
    std::optional<simdjson::dom::parser> own;
    simdjson::dom::parser* reader = &kept;
    if (text.size() > kKeptReaderUpTo) {
        own.emplace(text.size());
        if (own->allocate(text.size(), kReadDepth) != simdjson::SUCCESS)
            return out;
        reader = &*own;
    }
    simdjson::dom::element root;
    const simdjson::error_code error = reader->parse(text.data(), text.size()).get(root);
    if (error == simdjson::DEPTH_ERROR)
        out.refusal = tooDeep();
    if (error == simdjson::NUMBER_ERROR) {
        SaxBuilder sax;
        if (Json::sax_parse(text, &sax))
            out.json = std::move(sax.root);
        else
            out.refusal = std::move(sax.refusal);
        return out;
    }
    if (error != simdjson::SUCCESS)
        return out;
    Builder builder;
    Json value;
    if (builder.build(root, value, 0))
        out.json = std::move(value);
    else
        out.refusal = std::move(builder.refusal);
    return out;
}

}  // namespace nv::service
