#pragma once

#include "platform/decimal/decimal.h"
#include "platform/json/json_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv::service {

// What an amount or a quantity of a request may be: a finite decimal with at most 9 digits
// before the point, as the program's fields hold them, at most `places` after it (-1: any; the
// noise of a double that stands for such a decimal aside), and of the sign asked for.
struct AmountRule {
    enum class Sign { Any, NotNegative, AboveZero, NotZero };
    int places = -1;
    Sign sign = Sign::Any;
};
namespace amounts {
inline constexpr AmountRule kBalance{2, AmountRule::Sign::Any};      // a signed amount of money
inline constexpr AmountRule kPayment{2, AmountRule::Sign::NotZero};  // a debit or a credit
// Bought, sold or returned: to the 3 places that stock keeps and the program's fields take.
inline constexpr AmountRule kQuantity{3, AmountRule::Sign::AboveZero};
inline constexpr AmountRule kRate{-1, AmountRule::Sign::NotNegative};  // a tax rate in percent
// Worked out by the program and sent unrounded (a refund, a price after discount).
inline constexpr AmountRule kComputed{-1, AmountRule::Sign::NotNegative};
inline constexpr AmountRule kAny{-1, AmountRule::Sign::Any};  // a stock figure
}  // namespace amounts

// Typed reads of the members of one JSON object of a request (the body, or one record of
// an array body). A missing member or one of another type throws BadRequest naming the
// key and what was wrong, which the dispatcher answers with status 400.
class BodyFields {
public:
    // `where` names the object in messages: "body", "record 2".
    BodyFields(const nv::json::Json& object, std::string where);

    const nv::json::Json& json() const { return m_object; }
    const std::string& where() const { return m_where; }
    bool has(std::string_view key) const;

    std::string text(std::string_view key) const;
    // The id of a record: a text, not empty.
    std::string id(std::string_view key) const;
    // The id of a sale or a purchase: a text, not empty, without "/" (its lines are kept as
    // "<id>/<n>").
    std::string groupId(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    // A JSON number, or a text holding a plain decimal ("12.5", "-3", "0.125").
    double decimal(std::string_view key) const;
    // A decimal as decimal() reads it, within the rule; else BadRequest naming the key.
    double amount(std::string_view key, AmountRule rule) const;
    // The same amount exactly, as its text or the shortest form of its number writes it; to
    // the rule's places when it has them (the noise of a double dropped).
    Decimal exactAmount(std::string_view key, AmountRule rule) const;
    // A tax rate as the tax screen sends it: a text holding a plain decimal from 0 to 100
    // ("18.00"); the text as sent.
    std::string percentText(std::string_view key) const;
    // true or false, or the texts "true" and "false".
    bool flag(std::string_view key) const;
    const nv::json::Json& object(std::string_view key) const;
    const nv::json::Json& array(std::string_view key) const;

    // The same, or nothing when the key is absent (a present value of another type still fails).
    std::optional<std::string> optionalText(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;
    std::optional<double> optionalDecimal(std::string_view key) const;
    std::optional<double> optionalAmount(std::string_view key, AmountRule rule) const;
    std::optional<bool> optionalFlag(std::string_view key) const;

    // Fails on any member whose key is not in `known`.
    void allowOnly(std::initializer_list<std::string_view> known) const;

    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

private:
    const nv::json::Json& member(std::string_view key) const;
    [[noreturn]] void wrongType(std::string_view key, std::string_view wanted) const;

    const nv::json::Json& m_object;
    std::string m_where;
};

// The kind of a JSON value in words, for messages: "a text", "a whole number", ...
std::string kindOf(const nv::json::Json& value);

// The longest text value a request may carry, in bytes.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

// Throws BadRequest naming the record ("body", "record 2") and the key of the first text
// value (or key) longer than `maxBytes`, at any depth ("extra.note", "lines[3].item").
void checkTextLengths(const nv::json::Json& body, std::size_t maxBytes = kMaxTextBytes);

// Reads a plain decimal text: an optional "-", digits, and an optional "." with digits.
std::optional<double> parseDecimalText(std::string_view text);

// A number a stored record holds under `key`, as a JSON number or a decimal text; 0 when it
// holds neither.
double storedNumber(const nv::json::Json& record, const char* key);

}  // namespace nv::service
