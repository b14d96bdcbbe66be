#pragma once

// The machinery every record shares: a table per record that names, for each key, the read rule
// and the member it fills (declaration order), and a table of the written keys (wire order).
// One engine reads and writes through these tables.

#include "platform/json/json_writer.h"
#include "platform/json/read_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace simdjson::dom {
class element;
}

namespace nv::models {

// The read rules. Absent means a missing key or JSON null.
enum class Rule : std::uint8_t {
    Text,               // absent: the table's default text, else ""; present: a JSON text
    TextRequired,       // a JSON text; absent fails
    DecimalText,        // absent: the table's default text ("0.00"), parsed; present: a text holding a decimal
    NumberOrText,       // a number, or a text holding one; absent fails
    NumberOr0,          // absent: 0.0; present: a JSON number with a point or an exponent
    IntegerOr0,         // absent: 0; present: a JSON integer
    BooleanRequired,    // a JSON boolean; absent fails
    TestedText,         // a JSON text when present; not kept
    TestedDecimalText,  // a text holding a decimal when present; not kept
    TextForm,           // the text form of any value; absent: "0.00"
    ObjectOrEmpty,      // a JSON object; absent: {}
    Records,            // a JSON list of objects, each read by the nested record's table; absent: []
};

enum class Kind : std::uint8_t { None, Text, Decimal, Integer, Boolean, Object, Records };

// A QList<T> seen without its T.
struct ListOps {
    void (*clear)(void* list) = nullptr;
    void (*reserve)(void* list, qsizetype size) = nullptr;
    void* (*append)(void* list) = nullptr;
    void (*resize)(void* list, qsizetype size) = nullptr;
    void* (*at)(void* list, qsizetype index) = nullptr;
};

class ReadTableBase;

struct ReadField {
    const char* key = nullptr;
    Rule rule = Rule::Text;
    Kind kind = Kind::None;
    std::ptrdiff_t offset = 0;
    const char* absentText = nullptr;  // the default of "text or D" / "decimal text or D"
    double absentDecimal = 0.0;        // absentText as a number, for the decimal rules
    bool fallback = false;             // fills its member only when the member's own key is absent
    const ReadTableBase& (*nested)() = nullptr;
    ListOps listOps{};
};

struct WriteField {
    const char* key = nullptr;
    Kind kind = Kind::None;
    std::ptrdiff_t offset = 0;
};

template <class T>
const T& probeRecord()
{
    static const T probe{};
    return probe;
}

template <class T, class V>
std::ptrdiff_t offsetOf(V T::*member)
{
    const T& probe = probeRecord<T>();
    return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
}

template <class V>
constexpr Kind kindOf()
{
    if constexpr (std::is_same_v<V, QString>)
        return Kind::Text;
    else if constexpr (std::is_same_v<V, double>)
        return Kind::Decimal;
    else if constexpr (std::is_same_v<V, qint64>)
        return Kind::Integer;
    else if constexpr (std::is_same_v<V, bool>)
        return Kind::Boolean;
    else if constexpr (std::is_same_v<V, json::Json>)
        return Kind::Object;
    else
        static_assert(sizeof(V) == 0, "a record field is a text, decimal, integer, boolean or JSON object");
}

template <class T>
ListOps listOpsOf()
{
    ListOps ops;
    ops.clear = [](void* list) { static_cast<QList<T>*>(list)->clear(); };
    ops.reserve = [](void* list, qsizetype size) { static_cast<QList<T>*>(list)->reserve(size); };
    ops.append = [](void* list) -> void* { return &static_cast<QList<T>*>(list)->emplace_back(); };
    ops.resize = [](void* list, qsizetype size) { static_cast<QList<T>*>(list)->resize(size); };
    ops.at = [](void* list, qsizetype index) -> void* { return &(*static_cast<QList<T>*>(list))[index]; };
    return ops;
}

// One entry of a record's read table, typed by its record so tables cannot mix records.
template <class T>
struct FieldOf {
    ReadField field;
};

// An entry that stores nothing, usable in the table of any record.
struct TestedField {
    ReadField field;
    template <class T>
    operator FieldOf<T>() const
    {
        return {field};
    }
};

template <class T, class V>
FieldOf<T> makeField(const char* key, Rule rule, V T::*member, const char* absentText = nullptr)
{
    ReadField f;
    f.key = key;
    f.rule = rule;
    f.kind = kindOf<V>();
    f.offset = offsetOf(member);
    f.absentText = absentText;
    return {f};
}

template <class T>
FieldOf<T> text(const char* key, QString T::*member, const char* absent = nullptr)
{
    return makeField(key, Rule::Text, member, absent);
}
// A second key for the same member, read only when the member's own key is absent.
template <class T>
FieldOf<T> textFallback(const char* key, QString T::*member)
{
    FieldOf<T> f = makeField(key, Rule::Text, member);
    f.field.fallback = true;
    return f;
}
template <class T>
FieldOf<T> textRequired(const char* key, QString T::*member)
{
    return makeField(key, Rule::TextRequired, member);
}
template <class T>
FieldOf<T> decimalText(const char* key, double T::*member, const char* absent = "0.00")
{
    return makeField(key, Rule::DecimalText, member, absent);
}
template <class T>
FieldOf<T> numberOrText(const char* key, double T::*member)
{
    return makeField(key, Rule::NumberOrText, member);
}
template <class T>
FieldOf<T> numberOr0(const char* key, double T::*member)
{
    return makeField(key, Rule::NumberOr0, member);
}
template <class T>
FieldOf<T> integerOr0(const char* key, qint64 T::*member)
{
    return makeField(key, Rule::IntegerOr0, member);
}
template <class T>
FieldOf<T> booleanRequired(const char* key, bool T::*member)
{
    return makeField(key, Rule::BooleanRequired, member);
}
template <class T>
FieldOf<T> textForm(const char* key, QString T::*member)
{
    return makeField(key, Rule::TextForm, member, "0.00");
}
template <class T>
FieldOf<T> objectOrEmpty(const char* key, json::Json T::*member)
{
    return makeField(key, Rule::ObjectOrEmpty, member);
}
template <class T, class N>
FieldOf<T> records(const char* key, QList<N> T::*member)
{
    ReadField f;
    f.key = key;
    f.rule = Rule::Records;
    f.kind = Kind::Records;
    f.offset = offsetOf(member);
    f.nested = []() -> const ReadTableBase& { return N::readTable(); };
    f.listOps = listOpsOf<N>();
    return {f};
}
inline TestedField testedText(const char* key)
{
    ReadField f;
    f.key = key;
    f.rule = Rule::TestedText;
    return {f};
}
inline TestedField testedDecimalText(const char* key)
{
    ReadField f;
    f.key = key;
    f.rule = Rule::TestedDecimalText;
    return {f};
}

class ReadTableBase {
public:
    const std::vector<ReadField>& fields() const { return m_fields; }
    // The entry for a key, or -1 when the record does not know it.
    int find(std::string_view key) const;
    // For a fallback entry, the entry of the member's own key; else -1.
    int primaryOf(int entry) const { return m_primary[static_cast<std::size_t>(entry)]; }
    // For an entry, its fallback entry, or -1.
    int fallbackOf(int entry) const { return m_fallback[static_cast<std::size_t>(entry)]; }

protected:
    explicit ReadTableBase(std::vector<ReadField> fields);

private:
    std::vector<ReadField> m_fields;
    std::vector<int> m_primary;
    std::vector<int> m_fallback;
    std::vector<std::pair<std::string_view, int>> m_sorted;
};

template <class T>
class ReadTable : public ReadTableBase {
public:
    ReadTable(std::initializer_list<FieldOf<T>> entries)
        : ReadTableBase(unwrap(entries))
    {}

private:
    static std::vector<ReadField> unwrap(std::initializer_list<FieldOf<T>> entries)
    {
        std::vector<ReadField> out;
        out.reserve(entries.size());
        for (const FieldOf<T>& e : entries)
            out.push_back(e.field);
        return out;
    }
};

template <class T>
struct WriteFieldOf {
    template <class V>
    WriteFieldOf(const char* key, V T::*member)
        : field{key, kindOf<V>(), offsetOf(member)}
    {}
    WriteField field;
};

class WriteTableBase {
public:
    const std::vector<WriteField>& fields() const { return m_fields; }

protected:
    explicit WriteTableBase(std::vector<WriteField> fields)
        : m_fields(std::move(fields))
    {}

private:
    std::vector<WriteField> m_fields;
};

template <class T>
class WriteTable : public WriteTableBase {
public:
    WriteTable(std::initializer_list<WriteFieldOf<T>> entries)
        : WriteTableBase(unwrap(entries))
    {}

private:
    static std::vector<WriteField> unwrap(std::initializer_list<WriteFieldOf<T>> entries)
    {
        std::vector<WriteField> out;
        out.reserve(entries.size());
        for (const WriteFieldOf<T>& e : entries)
            out.push_back(e.field);
        return out;
    }
};

// The engine. Each throws json::ReadError; a failed read leaves nothing half-filled behind
// for the caller, since it reads into a record or list of its own.
void readRecord(const ReadTableBase& table, const simdjson::dom::element& object, void* record);
void readRecords(const ReadTableBase& table, const simdjson::dom::element& list, void* records, const ListOps& ops);
void readRecordsText(
    const ReadTableBase& table, const char* data, qsizetype size, qsizetype capacity, void* records,
    const ListOps& ops);
// What a list read record by record left out: how many records did not read, and where the
// first of them went wrong.
struct ReadableRecords {
    qsizetype skipped = 0;
    std::optional<json::ReadError> firstBad;
};
// The records of a list text that read, in their order; a text that is not JSON, or not a
// list, still throws json::ReadError.
void readReadableRecords(
    const ReadTableBase& table, const char* data, qsizetype size, void* records, const ListOps& ops,
    ReadableRecords& outcome);
// Throws json::EncodeError for a decimal that is not finite.
json::Json writeRecord(const WriteTableBase& table, const void* record);
// The JSON text of writeRecord(table, record), as json::dump writes it, appended to `out`
// without the JSON value in between. Throws json::EncodeError as writeRecord's dump does.
void appendRecordText(const WriteTableBase& table, const void* record, std::string& out);

template <class T>
T readOne(const simdjson::dom::element& object)
{
    T record;
    readRecord(T::readTable(), object, &record);
    return record;
}

// A list of records from an answer body or a stored text: a JSON list of objects, each read by
// T's table. One failing field fails the whole list (json::ReadError).
template <class T>
QList<T> readList(const simdjson::dom::element& list)
{
    QList<T> out;
    readRecords(T::readTable(), list, &out, listOpsOf<T>());
    return out;
}

template <class T>
QList<T> readList(QByteArrayView text)
{
    QList<T> out;
    readRecordsText(T::readTable(), text.data(), text.size(), 0, &out, listOpsOf<T>());
    return out;
}

// Reads in place when the array's spare capacity covers the parser's padding.
template <class T>
QList<T> readList(const QByteArray& text)
{
    QList<T> out;
    readRecordsText(T::readTable(), text.constData(), text.size(), text.capacity(), &out, listOpsOf<T>());
    return out;
}

template <class T>
QList<T> readList(const QString& text)
{
    return readList<T>(text.toUtf8());
}

// As readList, but replaces `target` only when the whole text reads; otherwise `target` keeps
// its content and `error` (when given) receives the reason.
template <class T, class Text>
bool tryReadList(const Text& text, QList<T>& target, QString* error = nullptr)
{
    try {
        target = readList<T>(text);
        return true;
    } catch (const json::ReadError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

// As readList, but a record that does not read is left out rather than failing the list
// (`outcome` says how many and where the first went wrong).
template <class T>
QList<T> readReadableList(QByteArrayView text, ReadableRecords& outcome)
{
    QList<T> out;
    readReadableRecords(T::readTable(), text.data(), text.size(), &out, listOpsOf<T>(), outcome);
    return out;
}

// The JSON text of encodeList(records), for records whose toJson() is their write table's.
template <class T>
std::string encodeListText(const QList<T>& records)
{
    std::string out = "[";
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        appendRecordText(T::writeTable(), &records[i], out);
        // The others take about as much room as the first.
        if (i == 0)
            out.reserve(out.size() * static_cast<std::size_t>(records.size()) * 9 / 8 + 2);
    }
    out += ']';
    return out;
}

template <class T>
json::Json encodeList(const QList<T>& records)
{
    json::Json out = json::Json::array();
    out.get_ref<json::Json::array_t&>().reserve(static_cast<std::size_t>(records.size()));
    for (const T& record : records)
        out.push_back(record.toJson());
    return out;
}

}  // namespace nv::models
