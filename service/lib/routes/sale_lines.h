#pragma once
// The stored lines of sales and estimates as the list routes read them: texts and numbers of
// a record, the amounts of a line, periods and stamps, and the customer and stock they touch.
#include "service/lib/body_fields.h"
#include "service/lib/routes/collections.h"
#include "service/lib/state_db.h"

#include "platform/decimal/decimal.h"
#include "platform/decimal/return_refunds.h"
#include "platform/decimal/sale_figures.h"
#include "platform/json/json_writer.h"

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nv::service::sale_lines {

using Json = nv::json::Json;

using collections::kCustomers;
using collections::kProducts;

// A time stamp as yyyyMMddHHmmss, from "yyyy/MM/dd hh:mm:ss AM|PM", a 24-hour time or a date
// alone ("yyyy-MM-dd" too); nothing for anything else.
std::optional<long long> stampOf(const std::string& text);

struct Period {
    std::optional<long long> from;
    std::optional<long long> to;
    bool holds(const std::string& stamp) const
    {
        const auto at = stampOf(stamp);
        if (!at)
            return false;
        return (!from || *at >= *from) && (!to || *at <= *to);
    }
};

// The exact values of one line, or of lines added up, by the rule every paper of a sale
// follows (SaleLineValues: the tax of the line's tax system, none for a tax-exempt line), and
// its loyalty points.
struct LineAmounts {
    SaleLineValues values;
    Decimal loyalty;
    LineAmounts& operator+=(const LineAmounts& o);
};

// A line of a sale or an estimate as the counter stamps it: a product, a date, and amounts within what
// the counter holds (BadRequest naming the key otherwise).
void checkSaleLine(const BodyFields& line);

// The one bill that every line of a sale or a purchase carries.
struct OneBill {
    const char* document;   // "sale", "purchase"
    const char* partyKey;   // "customer_id", "vendor_id": one party on every line
    const char* partyRule;  // what the message says of it: "a sale is to one customer"
    bool wholeAllowed;      // a bill rounded to whole units stands for what the lines make
};
// The lines of one document: every line carries record 1's party, paid amount, bill and
// balance; the bill is what the lines make, `made` in paise (to the paisa, as the running
// totals may stand a paisa off their lines, or rounded to whole units where allowed); the
// balance is the paid amount less the bill, or 0 when it does not go on the party's account.
// Throws BadRequest naming the key.
void checkOneBill(const std::vector<const BodyFields*>& lines, const OneBill& rule, std::int64_t made);

std::vector<Json> parsed(const std::vector<std::string>& texts);

// Records of one kind grouped by the part of their id before its last "/" (the lines of one sale, of one
// return), the groups in the order their first record was stored.
using Groups = std::vector<std::pair<std::string, std::vector<Json>>>;
Groups groupsOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& kind);

std::string textOf(const Json& record, const char* key);

// A number of a record that is no amount (a token number); 0 when it holds none.
double numberOf(const Json& record, const char* key);

// To the paisa, with 2 decimals ("12.50"); an exact sum rounded once.
std::string money(Decimal value);
std::string money(const ExactSum& value);

// "yyyy-yy" of the fiscal year (April to March) that holds the local time `at`.
std::string fiscalYearOf(std::time_t at);

// A decimal text of the value as it stands, with at least 2 decimals (quantities, rates and a
// per cent that makes a discount given in money keep every place): "2.00", "0.125",
// "25.660508083140877".
std::string exact(Decimal value);

// The date of a key as stampOf() reads it; nothing when the key is left out, empty or a time
// without a day, and BadRequest naming the key for a text that is no date ("yesterday").
std::optional<long long> dateIn(const BodyFields& body, const char* key);
// The date a record is kept under: a list shows a record by it, so it must read.
long long dateOf(const BodyFields& record, const char* key);

// "start_date" to "end_date", both included; a bound left out or empty is open.
Period periodOf(const BodyFields& body);

// A stored number or decimal text of a record, exactly as written (0 when missing).
Decimal decimalOf(const Json& record, const char* key);
// A quantity of a record, to the 3 places stock keeps.
Decimal quantityOf(const Json& record, const char* key);

LineAmounts amountsOf(const Json& line);
// A stored sale line as its returns draw on it (DocumentRefunds): charged by the rule of
// amountsOf().
RefundLine refundLineOf(const Json& line);
// The price a return line restates of the sale line it came from (its unit price less its
// discount); nothing when it names none.
std::optional<Decimal> statedIn(const Json& returnLine);
// The figures of one sale's or estimate's stored lines, as every paper prints them
// (SaleFigures, on the first line's tax system, preference, prices and bill).
SaleFigures figuresOf(const std::vector<Json>& lines);
// The amounts of the lines added up.
LineAmounts sumOf(const std::vector<Json>& lines);

// The returned quantity and refund of the lines of one return, added up.
struct ReturnTotals {
    Decimal qty;
    Decimal refund;
};
ReturnTotals returnTotalsOf(const std::vector<Json>& lines);

std::optional<Json>
customerOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& customerId);

// Numbers of a stored line as the lists send them: decimal texts, token_number a number.
Json asListedLine(const Json& stored);
// The amounts as the total_* texts of a listed line or header (cost, price, discount, profit,
// taxes, cess).
void putTotals(Json& out, const LineAmounts& a);
// The same of a whole sale or estimate: its papers' figures.
void putTotals(Json& out, const SaleFigures& f);
// A stored sale line as "nv-get-sales-id" sends it: listed, with its own totals.
Json listedSaleLine(const Json& stored);
// A stored estimate line as "nv-get-estimate-id" sends it: listed, its ids and date under the
// estimate's keys, with its own totals.
Json listedEstimateLine(const Json& stored);

}  // namespace nv::service::sale_lines
