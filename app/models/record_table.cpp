#include "models/record_table.h"
#include "models/on_threads.h"

#include "platform/json/json_reader.h"

#include <QScopeGuard>

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <cstring>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nv::models {

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

constexpr std::size_t kMaxFields = 64;

constexpr std::uint64_t bit(int entry)
{
    return std::uint64_t{1} << entry;
}

template <class V>
V& at(void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<V*>(static_cast<char*>(record) + offset);
}

template <class V>
const V& at(const void* record, std::ptrdiff_t offset)
{
    return *reinterpret_cast<const V*>(static_cast<const char*>(record) + offset);
}

const QString& emptyText()
{
    static const QString empty = QString::fromLatin1("");  // empty, not null
    return empty;
}

// A value an entry read, kept while one list is read: ids, dates, categories and zero amounts
// repeat from line to line, and a repeated text then costs a comparison instead of a
// conversion (and the records share one copy of it).
struct Memo {
    std::string_view bytes;
    QString text;
    double number = 0.0;
    bool valid = false;

    bool holds(std::string_view b) const
    {
        return valid && b.size() == bytes.size() && std::memcmp(b.data(), bytes.data(), b.size()) == 0;
    }
};

// What the reader of one JSON text remembers from one object to the next. The objects of an
// answer repeat one key order, so the entry of a key is found by one comparison with the key
// that stood at the same position in the previous object.
class Cursor {
public:
    explicit Cursor(const ReadTableBase& table)
        : m_table(table),
          m_memos(table.fields().size() * kMemoSlots)
    {}

    int entryFor(std::size_t position, std::string_view key)
    {
        if (position < m_order.size() && m_order[position].first == key)
            return m_order[position].second;
        const int entry = m_table.find(key);
        if (position >= m_order.size())
            m_order.resize(position + 1);
        m_order[position] = {key, entry};
        return entry;
    }

    // The place of `bytes` among the last values of an entry.
    Memo& memo(int entry, std::string_view bytes)
    {
        const std::size_t slot = placeOf(bytes);
        return m_memos[static_cast<std::size_t>(entry) * kMemoSlots + slot];
    }

private:
    static constexpr std::size_t kMemoSlots = 16;

    // A slot by the text's length and its first, middle and last eight bytes.
    static std::size_t placeOf(std::string_view bytes)
    {
        const char* p = bytes.data();
        const std::size_t n = bytes.size();
        std::uint64_t a = 0, b = 0, c = 0;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
            std::memcpy(&c, p + (n - 8) / 2, 8);
        } else if (n > 0) {
            a = std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8
                | std::uint64_t(std::uint8_t(p[n - 1])) << 16;
            if (n >= 4) {
                std::uint32_t x = 0;
                std::memcpy(&x, p + n - 4, 4);
                b = x;
            }
        }
        const std::uint64_t h = ((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ c ^ n) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> 60);
    }

    const ReadTableBase& m_table;
    std::vector<std::pair<std::string_view, int>> m_order;
    std::vector<Memo> m_memos;
};

const QString& textOf(std::string_view bytes, Cursor& cursor, int entry)
{
    Memo& memo = cursor.memo(entry, bytes);
    if (!memo.holds(bytes)) {
        memo.bytes = bytes;
        memo.text = bytes.empty() ? emptyText() : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        memo.valid = true;
    }
    return memo.text;
}

double decimalOf(std::string_view bytes, Cursor& cursor, int entry)
{
    Memo& memo = cursor.memo(entry, bytes);
    if (!memo.holds(bytes)) {
        memo.number = json::parseDecimal(bytes);
        memo.bytes = bytes;
        memo.valid = true;
    }
    return memo.number;
}

[[noreturn]] void failType(std::string_view required, const element& found)
{
    throw json::ReadError(std::string(required) + " is required, found " + std::string(json::describe(found)));
}

void readObject(const ReadTableBase& table, const element& value, void* record, Cursor& cursor);

// With `leftOut`, a record that does not read is left out and counted there; without, it fails
// the list.
void readList(
    const ReadTableBase& table, const element& value, void* records, const ListOps& ops,
    ReadableRecords* leftOut = nullptr)
{
    if (value.type() != element_type::ARRAY)
        failType("a list", value);
    const simdjson::dom::array list = value.get_array().value_unsafe();
    ops.clear(records);
    ops.reserve(records, static_cast<qsizetype>(list.size()));
    Cursor cursor(table);
    qsizetype kept = 0;
    std::size_t index = 0;
    for (element item : list) {
        void* record = ops.append(records);
        try {
            readObject(table, item, record, cursor);
            ++kept;
        } catch (json::ReadError& e) {
            e.insideItem(index);
            if (!leftOut)
                throw;
            ops.resize(records, kept);
            if (!leftOut->firstBad)
                leftOut->firstBad = e;
            ++leftOut->skipped;
        }
        ++index;
    }
}

void readPresent(const ReadField& f, int entry, const element& v, void* record, Cursor& cursor)
{
    switch (f.rule) {
    case Rule::Text:
    case Rule::TextRequired:
        at<QString>(record, f.offset) = textOf(json::expectText(v), cursor, entry);
        break;
    case Rule::DecimalText:
        if (v.type() != element_type::STRING)
            failType("a decimal number as text", v);
        at<double>(record, f.offset) = decimalOf(v.get_string().value_unsafe(), cursor, entry);
        break;
    case Rule::NumberOrText:
        at<double>(record, f.offset) = v.type() == element_type::STRING
            ? decimalOf(v.get_string().value_unsafe(), cursor, entry)
            : json::expectNumberOrText(v);
        break;
    case Rule::NumberOr0:
        at<double>(record, f.offset) = json::expectFloatingNumber(v);
        break;
    case Rule::IntegerOr0:
        at<qint64>(record, f.offset) = json::expectInteger(v);
        break;
    case Rule::BooleanRequired:
        at<bool>(record, f.offset) = json::expectBoolean(v);
        break;
    case Rule::TestedText:
        json::expectText(v);
        break;
    case Rule::TestedDecimalText:
        json::expectDecimalText(v);
        break;
    case Rule::TextForm:
        at<QString>(record, f.offset) = QString::fromStdString(json::textForm(v));
        break;
    case Rule::ObjectOrEmpty:
        if (v.type() != element_type::OBJECT)
            failType("an object", v);
        at<json::Json>(record, f.offset) = json::toTree(v);
        break;
    case Rule::Records:
        readList(f.nested(), v, static_cast<char*>(record) + f.offset, f.listOps);
        break;
    }
}

void readAbsent(const ReadField& f, void* record)
{
    switch (f.rule) {
    case Rule::Text:
    case Rule::TextForm:
        at<QString>(record, f.offset) = f.absentText ? QString::fromUtf8(f.absentText) : emptyText();
        break;
    case Rule::TextRequired:
    case Rule::NumberOrText:
    case Rule::BooleanRequired:
        throw json::ReadError("a value is required, the key is missing or null");
    case Rule::DecimalText:
    case Rule::NumberOr0:
        at<double>(record, f.offset) = f.absentDecimal;
        break;
    case Rule::IntegerOr0:
        at<qint64>(record, f.offset) = 0;
        break;
    case Rule::TestedText:
    case Rule::TestedDecimalText:
        break;
    case Rule::ObjectOrEmpty:
        at<json::Json>(record, f.offset) = json::Json::object();
        break;
    case Rule::Records:
        f.listOps.clear(static_cast<char*>(record) + f.offset);
        break;
    }
}

// Whether the value of `entry` is read, given the entries read so far: a fallback key is not
// when the member's own key was.
bool takes(const ReadTableBase& table, int entry, std::uint64_t seen)
{
    return !table.fields()[static_cast<std::size_t>(entry)].fallback || !(seen & bit(table.primaryOf(entry)));
}

// The members whose keys (own and fallback) were not `seen` get their absent value; `key` names
// the one being filled.
void readAllAbsent(const ReadTableBase& table, std::uint64_t seen, void* record, std::string_view& key)
{
    const auto& fields = table.fields();
    for (int entry = 0; entry < static_cast<int>(fields.size()); ++entry) {
        if (seen & bit(entry))
            continue;
        const ReadField& f = fields[static_cast<std::size_t>(entry)];
        if (f.fallback)
            continue;
        const int fallback = table.fallbackOf(entry);
        if (fallback >= 0 && (seen & bit(fallback)))
            continue;
        key = f.key;
        readAbsent(f, record);
    }
}

void readObject(const ReadTableBase& table, const element& value, void* record, Cursor& cursor)
{
    if (value.type() != element_type::OBJECT)
        failType("an object", value);
    const auto& fields = table.fields();
    std::uint64_t seen = 0;
    std::string_view key;
    try {
        std::size_t position = 0;
        const simdjson::dom::object object = value.get_object().value_unsafe();
        for (auto field : object) {
            const int entry = cursor.entryFor(position++, field.key);
            if (entry < 0)
                continue;
            key = field.key;
            if (field.value.is_null()) {
                seen &= ~bit(entry);
                continue;
            }
            if (!takes(table, entry, seen))
                continue;
            seen |= bit(entry);
            readPresent(fields[static_cast<std::size_t>(entry)], entry, field.value, record, cursor);
        }
        readAllAbsent(table, seen, record, key);
    } catch (json::ReadError& e) {
        e.insideKey(key);
        throw;
    }
}

// The UTF-8 of a text, made in `out` (whose room a caller may keep from one text to the next).
const std::string& utf8Into(std::string& out, const QString& text)
{
    const qsizetype size = text.size();
    const ushort* in = text.utf16();
    out.resize(static_cast<std::size_t>(size));
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] >= 0x80)
            return out = text.toStdString();
        out[static_cast<std::size_t>(i)] = static_cast<char>(in[i]);
    }
    return out;
}

std::string utf8(const QString& text)
{
    std::string out;
    utf8Into(out, text);
    return out;
}

}  // namespace

ReadTableBase::ReadTableBase(std::vector<ReadField> fields)
    : m_fields(std::move(fields))
{
    const std::size_t n = m_fields.size();
    if (n > kMaxFields)
        throw std::logic_error("a record table holds at most 64 keys");
    m_primary.assign(n, -1);
    m_fallback.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        ReadField& f = m_fields[i];
        if (f.rule == Rule::DecimalText && f.absentText)
            f.absentDecimal = json::parseDecimal(f.absentText);
        if (!f.fallback)
            continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && !m_fields[j].fallback && m_fields[j].kind == f.kind && m_fields[j].offset == f.offset) {
                m_primary[i] = static_cast<int>(j);
                m_fallback[j] = static_cast<int>(i);
            }
        }
        if (m_primary[i] < 0)
            throw std::logic_error(std::string("no key of its own for the member of ") + f.key);
    }
    m_sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        m_sorted.emplace_back(m_fields[i].key, static_cast<int>(i));
    std::sort(m_sorted.begin(), m_sorted.end());
    for (std::size_t i = 1; i < n; ++i)
        if (m_sorted[i].first == m_sorted[i - 1].first)
            throw std::logic_error(std::string("key read twice: ") + m_fields[i].key);
}

int ReadTableBase::find(std::string_view key) const
{
    auto it = std::lower_bound(
        m_sorted.begin(), m_sorted.end(), key, [](const auto& entry, std::string_view k) { return entry.first < k; });
    return it != m_sorted.end() && it->first == key ? it->second : -1;
}

void readRecord(const ReadTableBase& table, const element& object, void* record)
{
    Cursor cursor(table);
    readObject(table, object, record, cursor);
}

void readRecords(const ReadTableBase& table, const element& list, void* records, const ListOps& ops)
{
    readList(table, list, records, ops);
}

void readReadableRecords(
    const ReadTableBase& table, const char* data, qsizetype size, void* records, const ListOps& ops,
    ReadableRecords& outcome)
{
    readList(
        table,
        json::Reader::shared().parse(std::string_view(data, static_cast<std::size_t>(size))),
        records,
        ops,
        &outcome);
}

namespace {

// Reads item i into its place; false, with the error (and the item's index in it), when it fails.
bool readItem(
    const ReadTableBase& table, const element& item, void* records, const ListOps& ops, std::size_t i, Cursor& cursor,
    std::exception_ptr& error)
{
    try {
        readObject(table, item, ops.at(records, static_cast<qsizetype>(i)), cursor);
        return true;
    } catch (json::ReadError& e) {
        e.insideItem(i);
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    return false;
}

}  // namespace

// A long list is read in parts on several threads: the parsed document is only read, and each
// part has its own cursor. The error reported is that of the first bad item, as in one pass.
void readLongList(const ReadTableBase& table, const element& value, void* records, const ListOps& ops)
{
    constexpr std::size_t kPartItems = 8192;
    if (value.type() != element_type::ARRAY)
        failType("a list", value);
    const simdjson::dom::array list = value.get_array().value_unsafe();
    const std::size_t count = list.size();
    const std::size_t threads = workerThreads();
    if (!ops.resize || !ops.at || count < 2 * kPartItems || threads < 2) {
        readList(table, value, records, ops);
        return;
    }
    std::vector<element> items;
    items.reserve(count);
    for (element item : list)
        items.push_back(item);
    ops.clear(records);
    ops.resize(records, static_cast<qsizetype>(count));
    const std::size_t parts = std::min(threads, count / kPartItems);
    std::vector<std::exception_ptr> errors(parts);
    onThreads(parts, [&](std::size_t part) {
        const std::size_t begin = count * part / parts;
        const std::size_t end = count * (part + 1) / parts;
        Cursor cursor(table);
        for (std::size_t i = begin; i < end; ++i)
            if (!readItem(table, items[i], records, ops, i, cursor, errors[part]))
                return;
    });
    for (const std::exception_ptr& error : errors)
        if (error) {
            ops.clear(records);
            std::rethrow_exception(error);
        }
}

namespace {

// Texts from this length on are read in batches (below), so the parser shared by the smaller
// ones never grows past it.
constexpr std::size_t kBatchedText = 4u << 20;
constexpr std::size_t kBatchBytes = 256u << 10;

struct Batch {
    std::string_view text;  // the items with the commas between them
    std::size_t first = 0;  // the index of its first item
    std::size_t count = 0;
};

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && blank(*p))
        ++p;
    return p;
}

// Past the closing quote of the text whose opening quote stands before p; null when it has none.
const char* skipString(const char* p, const char* end)
{
    for (;;) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        for (; end - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int hits =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
            if (hits) {
                p += __builtin_ctz(static_cast<unsigned>(hits));
                break;
            }
        }
#endif
        while (p < end && *p != '"' && *p != '\\')
            ++p;
        if (p == end)
            return nullptr;
        if (*p == '"')
            return p + 1;
        if (end - p < 2)
            return nullptr;
        p += 2;  // an escape and the byte it escapes
    }
}

// Past the bracket that closes the one at p; null when the text ends first. Brackets are only
// counted: the parse of each batch checks the rest.
const char* skipValue(const char* p, const char* end)
{
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            p = skipString(p + 1, end);
            if (!p)
                return nullptr;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return p + 1;
        ++p;
    }
    return nullptr;
}

// Where the items of a list of objects stand, in batches of about kBatchBytes, found without
// parsing them; none when the text is not a list of objects and blanks (the parse of the whole
// text then says what is wrong). Between the items only blanks and one comma are allowed, so a
// text whose every batch parses is the list of those items.
std::optional<std::vector<Batch>> findBatches(const char* data, std::size_t size)
{
    const char* const end = data + size;
    const char* p = skipBlanks(data, end);
    if (p == end || *p++ != '[')
        return std::nullopt;
    p = skipBlanks(p, end);
    std::vector<Batch> batches;
    if (p < end && *p == ']')
        return skipBlanks(p + 1, end) == end ? std::optional(batches) : std::nullopt;
    Batch batch;
    const char* start = nullptr;
    const char* last = nullptr;
    std::size_t index = 0;
    for (;;) {
        if (p == end || *p != '{')
            return std::nullopt;
        const char* item = p;
        p = skipValue(p, end);
        if (!p)
            return std::nullopt;
        if (batch.count == 0)
            start = item;
        last = p;
        ++batch.count;
        ++index;
        if (std::size_t(last - start) >= kBatchBytes) {
            batch.text = std::string_view(start, std::size_t(last - start));
            batches.push_back(batch);
            batch = Batch{{}, index, 0};
        }
        p = skipBlanks(p, end);
        if (p < end && *p == ',') {
            p = skipBlanks(p + 1, end);
            continue;
        }
        if (p < end && *p == ']')
            break;
        return std::nullopt;
    }
    if (skipBlanks(p + 1, end) != end)
        return std::nullopt;
    if (batch.count) {
        batch.text = std::string_view(start, std::size_t(last - start));
        batches.push_back(batch);
    }
    return batches;
}

namespace od = simdjson::ondemand;

// Reading records without a parse tree. Texts are taken as they are unescaped, an empty object
// as such; any other object, list, number or literal is parsed alone by `pieces` and read by
// the tree reader's rules. Every value is read through, as a parse of the whole text would, and
// anything that does not read makes the reader give up (false): the caller then reads the
// batch again from a tree, which finds the same records or says what is wrong as always.
class TreeFreeReader {
public:
    bool readBatch(
        const ReadTableBase& table, std::string& text, std::size_t count, void* records, const ListOps& ops,
        std::size_t first)
    {
        od::document doc;
        od::array items;
        if (m_parser.iterate(text.data(), text.size(), text.capacity()).get(doc) || doc.get_array().get(items))
            return false;
        Cursor cursor(table);
        std::size_t n = 0;
        for (auto item : items) {
            od::object object;
            if (n == count || item.get_object().get(object)
                || !readObject(table, object, ops.at(records, static_cast<qsizetype>(first + n)), cursor))
                return false;
            ++n;
        }
        const char* after = nullptr;
        return n == count && doc.current_location().get(after) != simdjson::SUCCESS;
    }

private:
    bool readObject(const ReadTableBase& table, od::object& object, void* record, Cursor& cursor)
    {
        const auto& fields = table.fields();
        std::uint64_t seen = 0;
        std::size_t position = 0;
        for (auto field : object) {
            std::string_view key;
            od::value value;
            od::json_type type{};
            if (field.unescaped_key().get(key) || field.value().get(value) || value.type().get(type))
                return false;
            const int entry = cursor.entryFor(position++, key);
            if (type == od::json_type::null) {
                bool null = false;
                if (value.is_null().get(null) || !null)
                    return false;
                if (entry >= 0)
                    seen &= ~bit(entry);
                continue;
            }
            if (entry < 0 || !takes(table, entry, seen)) {
                if (!readThrough(value, type))
                    return false;
                continue;
            }
            seen |= bit(entry);
            if (!readPresent(fields[static_cast<std::size_t>(entry)], entry, value, type, record, cursor))
                return false;
        }
        try {
            std::string_view key;
            readAllAbsent(table, seen, record, key);
        } catch (const json::ReadError&) {
            return false;
        }
        return true;
    }

    bool readPresent(
        const ReadField& f, int entry, od::value& value, od::json_type type, void* record, Cursor& cursor)
    {
        try {
            if (type == od::json_type::string) {
                std::string_view bytes;
                if (value.get_string().get(bytes))
                    return false;
                switch (f.rule) {
                case Rule::Text:
                case Rule::TextRequired:
                    at<QString>(record, f.offset) = textOf(bytes, cursor, entry);
                    return true;
                case Rule::TestedText:
                    return true;
                case Rule::DecimalText:
                case Rule::NumberOrText:
                    at<double>(record, f.offset) = decimalOf(bytes, cursor, entry);
                    return true;
                case Rule::TestedDecimalText:
                    json::parseDecimal(bytes);
                    return true;
                case Rule::TextForm:
                    at<QString>(record, f.offset) = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                    return true;
                default:
                    return false;
                }
            }
            if (f.rule == Rule::ObjectOrEmpty && type == od::json_type::object) {
                od::object object;
                std::string_view raw;
                if (value.get_object().get(object) || object.raw_json().get(raw))
                    return false;
                if (raw.size() == 2) {
                    json::Json& target = at<json::Json>(record, f.offset);
                    // A record made for the list holds one already.
                    if (!target.is_object() || !target.empty())
                        target = json::Json::object();
                    return true;
                }
                element piece;
                if (!parsePiece(raw, piece))
                    return false;
                models::readPresent(f, entry, piece, record, cursor);
                return true;
            }
            element piece;
            if (!pieceOf(value, type, piece))
                return false;
            models::readPresent(f, entry, piece, record, cursor);
            return true;
        } catch (const json::ReadError&) {
            return false;
        }
    }

    // A value no rule reads, read through as a parse would.
    bool readThrough(od::value& value, od::json_type type)
    {
        if (type == od::json_type::string) {
            std::string_view bytes;
            return !value.get_string().get(bytes);
        }
        element piece;
        return pieceOf(value, type, piece);
    }

    bool pieceOf(od::value& value, od::json_type type, element& out)
    {
        std::string_view raw;
        if (type == od::json_type::object) {
            od::object object;
            if (value.get_object().get(object) || object.raw_json().get(raw))
                return false;
        } else if (type == od::json_type::array) {
            od::array list;
            if (value.get_array().get(list) || list.raw_json().get(raw))
                return false;
        } else {
            raw = value.raw_json_token();
        }
        return parsePiece(raw, out);
    }

    bool parsePiece(std::string_view raw, element& out)
    {
        return !m_pieces.parse(raw.data(), raw.size(), true).get(out);
    }

    od::parser m_parser;
    simdjson::dom::parser m_pieces;
};

// A long list text read in batches on several threads, each with a parser of its own sized for
// one batch: no parser ever holds the whole list. False when the text is not a plain list of
// objects; ReadError for the first item that does not read, as in one pass.
bool readBatched(const ReadTableBase& table, const char* data, std::size_t size, void* records, const ListOps& ops)
{
    const std::optional<std::vector<Batch>> found = findBatches(data, size);
    if (!found || !ops.resize || !ops.at)
        return false;
    const std::vector<Batch>& batches = *found;
    const std::size_t count = batches.empty() ? 0 : batches.back().first + batches.back().count;
    const std::size_t threads = std::min(workerThreads(), std::max<std::size_t>(batches.size(), 1));
    ops.clear(records);
ops.resize(records, static_cast<qsizetype>(count));
    std::vector<std::exception_ptr> errors(threads);
    std::vector<char> malformed(threads, 0);
    onThreads(threads, [&](std::size_t part) {
        TreeFreeReader treeFree;
        simdjson::dom::parser parser;
        std::string text;
        for (std::size_t b = batches.size() * part / threads; b < batches.size() * (part + 1) / threads; ++b) {
            const Batch& batch = batches[b];
            // A cursor remembers texts of the parse it has seen: one per batch.
            Cursor cursor(table);
            text.clear();
            text.reserve(batch.text.size() + 2 + simdjson::SIMDJSON_PADDING);
            text += '[';
            text += batch.text;
            text += ']';
            if (!errors[part] && treeFree.readBatch(table, text, batch.count, records, ops, batch.first))
                continue;
            simdjson::dom::array items;
            if (parser.parse(text.data(), text.size(), false).get_array().get(items) || items.size() != batch.count) {
                malformed[part] = 1;
                return;
            }
            // After a failed item the rest is only parsed: a text that is not JSON is told as such.
            std::size_t i = batch.first;
            for (element item : items)
                if (errors[part] || !readItem(table, item, records, ops, i++, cursor, errors[part]))
                    break;
        }
    });
    if (std::find(malformed.cbegin(), malformed.cend(), 1) != malformed.cend()) {
        ops.clear(records);
        return false;
    }
    for (const std::exception_ptr& error : errors)
        if (error) {
            ops.clear(records);
            std::rethrow_exception(error);
        }
    return true;
}

// What the batches and the parsers freed goes back to the system.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

void readRecordsText(
    const ReadTableBase& table, const char* data, qsizetype size, qsizetype capacity, void* records, const ListOps& ops)
{
    const auto length = static_cast<std::size_t>(size);
    const auto room = static_cast<std::size_t>(std::max<qsizetype>(capacity, 0));
    if (length < kBatchedText) {
        const element root = json::Reader::shared().parse(data, length, room);
        readLongList(table, root, records, ops);
        return;
    }
    const auto release = qScopeGuard(returnFreedMemory);
    if (readBatched(table, data, length, records, ops))
        return;
    // Not a plain list of objects: one parse of the whole text tells what is wrong, with a
    // parser that goes when it has.
    json::Reader reader;
    const element root = reader.parse(data, length, room);
    readLongList(table, root, records, ops);
}

json::Json writeRecord(const WriteTableBase& table, const void* record)
{
    json::Json out = json::Json::object();
    auto& object = out.get_ref<json::Json::object_t&>();
    object.reserve(table.fields().size());
    // The table's keys are distinct, so they go straight to the end of the ordered map.
    for (const WriteField& f : table.fields()) {
        switch (f.kind) {
        case Kind::Text:
            object.emplace_back(f.key, utf8(at<QString>(record, f.offset)));
            break;
        case Kind::Decimal:
            object.emplace_back(f.key, at<double>(record, f.offset));
            break;
        case Kind::Integer:
            object.emplace_back(f.key, static_cast<std::int64_t>(at<qint64>(record, f.offset)));
            break;
        case Kind::Boolean:
            object.emplace_back(f.key, at<bool>(record, f.offset));
            break;
        case Kind::Object:
            object.emplace_back(f.key, at<json::Json>(record, f.offset));
            break;
        case Kind::None:
        case Kind::Records:
            break;
        }
    }
    return out;
}

void appendRecordText(const WriteTableBase& table, const void* record, std::string& out)
{
    thread_local std::string text;
    out += '{';
    bool first = true;
    for (const WriteField& f : table.fields()) {
        if (f.kind == Kind::None || f.kind == Kind::Records)
            continue;
        if (!first)
            out += ',';
        first = false;
        json::appendString(out, f.key);
        out += ':';
        switch (f.kind) {
        case Kind::Text:
            json::appendString(out, utf8Into(text, at<QString>(record, f.offset)));
            break;
        case Kind::Decimal:
            json::appendDouble(out, at<double>(record, f.offset));
            break;
        case Kind::Integer: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, at<qint64>(record, f.offset)).ptr;
            out.append(digits, static_cast<std::size_t>(end - digits));
            break;
        }
        case Kind::Boolean:
            out += at<bool>(record, f.offset) ? "true" : "false";
            break;
        case Kind::Object:
            json::dumpTo(out, at<json::Json>(record, f.offset));
            break;
        case Kind::None:
        case Kind::Records:
            break;
        }
    }
    out += '}';
}

}  // namespace nv::models
