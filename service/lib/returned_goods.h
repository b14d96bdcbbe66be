#pragma once

#include "platform/decimal/decimal.h"
#include "platform/decimal/return_refunds.h"
#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

class Migrations;

// Where the return lines of a document are kept: their kind and the key naming the document.
struct ReturnKind {
    const char* kind;
    const char* idKey;
};
inline constexpr ReturnKind kSaleReturns{"sales_returns", "sales_id"};
inline constexpr ReturnKind kPurchaseReturns{"purchase_returns", "purchase_id"};

// The return lines of one document are looked up by its id.
void addReturnMigrations(Migrations& all);

// The return lines of the document (its id compared whole), in the order they were booked.
std::vector<nv::json::Json> returnLinesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id);
// They go, with the document.
void removeReturnsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id);

// What came back of a document over all its returns: the units of each product, and what its
// refunds put on the party's account, each return's as it was booked (to the paisa).
struct ReturnsOf {
    std::map<std::string, Decimal> units;
    Decimal onAccount;
};
ReturnsOf returnsOf(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id);

// What one return (its lines, a JSON array) puts on the party's account: the refunds of its
// lines marked "refund_on_account" "yes".
Decimal refundOnAccount(const nv::json::Json& lines);

// The units of each product of the document's lines that have not come back.
std::map<std::string, Decimal> unitsLeft(const std::vector<nv::json::Json>& lines, const ReturnsOf& returned);

// What a return of a document may give back: what the returned units were charged by the
// lines they came from, by the rule of DocumentRefunds over all the document's returns, never
// more than was paid for it.
struct ReturnBound {
    std::vector<RefundLine> lines;  // in the order sold or bought
    Decimal bill;
    Decimal roundingOff;  // what rounding the bill to whole units added to it
    // The price a return line restates of the line it comes from; nothing when it names none.
    std::optional<Decimal> (*statedOf)(const nv::json::Json& returnLine) = nullptr;
    const char* chargedWord = "sold for";  // "the units returned so far sold for (...)"
};

enum class ReturnFits { Yes, TooMuch };

// The new return lines against the bound, after the document's earlier returns (in the order
// booked): TooMuch when a product has fewer units left than come back; BadRequest naming the
// line whose refund is beyond what the rule leaves to refund once its units are back.
ReturnFits
checkReturn(const ReturnBound& bound, const std::vector<nv::json::Json>& earlier, const nv::json::Json& fresh);

}  // namespace nv::service
