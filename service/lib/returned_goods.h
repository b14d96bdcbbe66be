#pragma once

#include "platform/decimal/decimal.h"
#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

// What came back of one product of a sale or a purchase over all its returns: the units, the
// refunds on them, the part of those refunds that went on the party's account, and the
// return lines they came in.
struct ReturnedGoods {
    double qty = 0.0;
    double refund = 0.0;
    double onAccount = 0.0;
    int lines = 0;
    void add(const nv::json::Json& line);
};

// The return lines (records of `kind`) whose `idKey` is `id`, compared whole, summed up by
// their product ids.
std::map<std::string, ReturnedGoods> returnedGoodsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id);

// The return lines of that kind and id, in the order they were booked.
std::vector<nv::json::Json> returnLinesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id);

// One line of a sale or a purchase as its returns draw on it: its product and quantity, the
// price a return line restates of it (a sale line's net unit price, a purchase line's unit
// cost), and what one unit of it charged, taxes and cess in.
struct ChargedLine {
    std::string productId;
    Decimal qty;
    Decimal stated;
    Decimal unit;
};

// What a return of a document may give back: by product, never more than the returned units
// were charged by the lines they came from (over all the document's returns), and over the
// document never more than was paid for it.
struct ReturnBound {
    std::vector<ChargedLine> lines;  // in the order sold or bought
    Decimal paidFor;                 // the bill, with what rounding added to it
    // The price a return line restates of the line it comes from; nothing when it names none.
    std::optional<Decimal> (*statedOf)(const nv::json::Json& returnLine) = nullptr;
    const char* chargedWord = "sold for";  // "the returned units sold for (...)"
};

enum class ReturnFits { Yes, TooMuch };

// The new return lines against the bound, after the document's earlier returns (in the order
// booked): TooMuch when a product has fewer units left than come back; BadRequest naming the
// line whose refund is beyond its units' worth, or beyond what is left of the bill.
ReturnFits
checkReturn(const ReturnBound& bound, const std::vector<nv::json::Json>& earlier, const nv::json::Json& fresh);

}  // namespace nv::service
