/*
 * Turns stored JSON lines of sales, estimates and returns into exact decimals, dates and listed
 * texts, and checks the fields and the shared bill of a document's lines. Reading goes through
 * textOf() and decimalOf(), which give empty or zero instead of failing; figureLineOf() and
 * taxOf() build the pricing inputs from them, and amountsOf(), refundLineOf() and figuresOf() hand
 * those to the shared sale arithmetic. Sums stay exact until money() prints them. The checks go
 * through BodyFields instead, where a bad key ends the request. Nothing is remembered between
 * calls.
 */
#include "service/lib/routes/sale_lines.h"

#include "service/lib/record_store.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace nv::service::sale_lines {

// Only product_id and sales_date are demanded; the amounts are checked when a line states them, so
// a line may leave out a rate that does not apply.
void checkSaleLine(const BodyFields& line)
{
    line.id("product_id");
    dateOf(line, "sales_date");
    line.optionalAmount("item_qty", amounts::kQuantity);
    for (const char* key :
         {"unit_cost",
          "unit_price",
          "price_discount",
          "vat_rate",
          "gst_rate",
          "igst_rate",
          "cgst_rate",
          "sgst_rate",
          "utgst_rate",
          "cess_rate",
          "addl_cess_rate",
          "loyalty_points",
          "paid_amount",
          "bill_amount"})
        line.optionalAmount(key, amounts::kComputed);
    // These can fall below zero: an unpaid bill of 100 has a balance of -100, and rounding may go
    // down as well as up. So they are checked with kAny and not with the kComputed of the amounts
    // above.
    for (const char* key : {"balance_amount", "rounding_off", "on_hand_qty"})
        line.optionalAmount(key, amounts::kAny);
}

// `lines` must hold at least one line, because front() is read at once. The first line is the
// reference: a line that differs from it is named in the message, while a fault in the bill itself
// is reported on the first line.
void checkOneBill(const std::vector<const BodyFields*>& lines, const OneBill& rule, std::int64_t made)
{
    const BodyFields& first = *lines.front();
    constexpr const char* kBillKeys[] = {"paid_amount", "bill_amount", "balance_amount"};
    // Comparing whole paise makes 100 and 100.00 the same bill, however a line wrote it.
    const auto paise = [](const BodyFields& line, const char* key) {
        return line.exactAmount(key, amounts::kAny).paise();
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        const BodyFields& line = *lines[i];
        if (line.optionalText(rule.partyKey) != first.optionalText(rule.partyKey))
            line.fail(rule.partyKey, std::string("must be that of ") + first.where() + ": " + rule.partyRule);
        for (const char* key : kBillKeys)
            if (paise(line, key) != paise(first, key))
                line.fail(
                    key,
                    std::string("must be that of ") + first.where() + ": every line carries the one bill of the "
                        + rule.document);
    }
    const Decimal billed = first.exactAmount("bill_amount", amounts::kComputed);
    const Decimal madeSum = Decimal::fromPaise(made);
    const Decimal off = (madeSum - billed).abs();
    // The running totals move by differences, so they may stand a paisa off their lines.
    const bool toThePaisa = off <= Decimal::fromPaise(1);
    // Half a unit of rounding plus the one paisa of drift makes 51. Lines worth 100.50 may be
    // billed as 101, and if their running total stands at 100.49 the difference is 0.51 and still
    // passes.
    const bool whole = rule.wholeAllowed && billed == billed.rounded(0) && off <= Decimal::fromPaise(51);
    if (!toThePaisa && !whole)
        first.fail("bill_amount", "is not what the lines add up to (" + money(madeSum) + ")");
    // What is owed is the NET, the bill with its rounding_off; a sale kept before that rule
    // books against the bill.
    const Decimal paid = first.exactAmount("paid_amount", amounts::kComputed).rounded(2);
    const Decimal balance = first.exactAmount("balance_amount", amounts::kBalance);
    const Decimal rounding = first.has("rounding_off") ? first.exactAmount("rounding_off", amounts::kAny) : Decimal();
    // A till rounds the bill to whole units, half a unit at most either way: the NET is whole (or,
    // as sales were stamped before, the bill is and the rounding says by how much).
    const auto isWhole = [](Decimal d) { return d.rounded(0) == d; };
    // A bill of 99.60 with 0.40 passes because the NET is 100, and a bill of 100 with 0.40 passes
    // because the bill is whole already. A bill of 99.60 with 0.30 fails, as neither 99.90 nor
    // 99.60 is whole.
    if (!rounding.isZero()
        && (rounding.abs() > Decimal::fromPaise(50) || !(isWhole(billed + rounding) || isWhole(billed))))
        first.fail("rounding_off", "must round bill_amount to whole units, by half a unit at most, or be 0");
    // With nothing paid on 99.60 and a rounding of 0.40, this gives -100.00: a negative balance is
    // what the party owes. The test below also takes -99.60, the bill without its rounding, and 0.
    const Decimal owed = paid - (billed + rounding).rounded(2);
    if (balance != owed && balance != paid - billed.rounded(2) && !balance.isZero())
        first.fail(
            "balance_amount",
            "must be paid_amount less the NET, bill_amount with rounding_off (" + owed.fixed(2)
                + "), or 0 when it does not go on the account");
}

// Parsing runs without exceptions, so a text that is not JSON, or is JSON but no object, is left
// out and the rest still come through. The result can therefore be shorter than `texts`, and
// positions in the two need not match.
std::vector<Json> parsed(const std::vector<std::string>& texts)
{
    std::vector<Json> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) {
        Json record = Json::parse(text, nullptr, false);
        if (record.is_object())
            out.push_back(std::move(record));
    }
    return out;
}

Groups groupsOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& kind)
{
    Groups out;
    // Holds each group's position in `out` and not a pointer to it, since push_back may move the
    // groups when the vector grows.
    std::map<std::string, size_t> at;
    const auto rows = db.query(
        "SELECT record_id, body FROM records WHERE account = ? AND business_id = ? AND kind = +?"
        " ORDER BY seq",
        {account, businessId, kind});
    for (const auto& row : rows) {
        const std::string id = storedText(row.at(0));
        Json record = Json::parse(storedText(row.at(1)), nullptr, false);
        if (!record.is_object())
            continue;
        // The id decides the group, not a field of the body: "ab12/0" and "ab12/1" both land in
        // "ab12". Whoever stores such records must keep that form of id.
        const std::string group = RecordStore::groupOf(id);
        const auto known = at.find(group);
        if (known == at.end()) {
            at.emplace(group, out.size());
            out.push_back({group, {}});
            out.back().second.push_back(std::move(record));
        } else {
            out[known->second].second.push_back(std::move(record));
        }
    }
    return out;
}

// A number comes back as its JSON text, so an id stored as 1001 compares equal to "1001". A
// missing key, a null, a boolean, an array or an object all give the empty text.
std::string textOf(const Json& record, const char* key)
{
    const auto at = record.find(key);
    if (at == record.end())
        return {};
    if (at->is_string())
        return at->get<std::string>();
    if (at->is_number())
        return nv::json::dump(*at);
    return {};
}

double numberOf(const Json& record, const char* key)
{
    const auto at = record.find(key);
    if (at == record.end())
        return 0.0;
    if (at->is_number())
        return at->get<double>();
    if (at->is_string()) {
        const std::string& s = at->get_ref<const std::string&>();
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // strtod leaves `end` at the start when it read no digits, which tells "abc" from a real
        // "0", though both give 0. Text after a leading number is ignored: "12 pcs" reads as 12.
        return end && end != s.c_str() ? v : 0.0;
    }
    return 0.0;
}

std::string money(Decimal value)
{
    return value.fixed(2);
}

std::string money(const ExactSum& value)
{
    return Decimal::fromPaise(value.paise()).fixed(2);
}

std::string fiscalYearOf(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    const int year = local.tm_year + 1900;
    // tm_mon counts from 0, so below 3 means January to March, which belong to the year that began
    // the April before. March 2024 gives "2023-24" and April 2024 gives "2024-25"; the modulo
    // turns 2099 into "2099-00".
    const int start = local.tm_mon < 3 ? year - 1 : year;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", start, (start + 1) % 100);
    return text;
}

std::string exact(Decimal value)
{
    std::string text = value.toString();
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return text + ".00";
    // The length from the point to the end counts the point itself, so 2 means a single decimal:
    // "2.5" becomes "2.50", while "0.125" is left as it is.
    if (text.size() - point == 2)
        text += '0';
    return text;
}

std::optional<long long> stampOf(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int read = 0;
    // The conversions must succeed before the separators and ranges are looked at, and `read` is
    // set only once all five have matched. Both separators must agree, so "2024/06-01" is refused.
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &y, &sep1, &mo, &sep2, &d, &read) < 5 || sep1 != sep2
        || (sep1 != '/' && sep1 != '-') || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    std::string rest = text.substr(static_cast<size_t>(read));
    int timeRead = 0;
    if (std::sscanf(rest.c_str(), " %2d:%2d:%2d%n", &h, &mi, &s, &timeRead) == 3) {
        std::string marker = rest.substr(static_cast<size_t>(timeRead));
        marker.erase(
            std::remove_if(marker.begin(), marker.end(), [](unsigned char c) { return std::isspace(c); }),
            marker.end());
        for (char& c : marker)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // On a 12-hour clock 12 AM is midnight and 12 PM is noon, so 12 is the hour that PM leaves
        // alone and AM turns into 0. 03:30:00 PM becomes 15:30:00.
        if (marker == "PM" && h < 12)
            h += 12;
        else if (marker == "AM" && h == 12)
            h = 0;
        else if (!marker.empty() && marker != "AM" && marker != "PM")
            return std::nullopt;
    }
    // Each step shifts two decimal digits, so 2024/06/01 15:30:00 packs into 20240601153000. With
    // the year in front, comparing two stamps as numbers compares them in time, which is what
    // Period::holds() relies on. The 100LL keeps the product from overflowing an int.
    return ((((y * 100LL + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

std::optional<long long> dateIn(const BodyFields& body, const char* key)
{
    const std::string text = body.optionalText(key).value_or("");
    // A time without its day (" 00:00:00", what a screen sends for a sale it has no date of)
    // bounds nothing, as an empty text.
    int h = 0, mi = 0, s = 0, read = 0;
    // The final %n gives how far the match went; only when that is the whole text is it a time
    // alone. Anything left over goes on to dateOf().
    const bool timeOnly = std::sscanf(text.c_str(), " %2d:%2d:%2d %n", &h, &mi, &s, &read) == 3
        && static_cast<size_t>(read) == text.size();
    if (text.find_first_not_of(' ') == std::string::npos || timeOnly)
        return std::nullopt;
    return dateOf(body, key);
}

long long dateOf(const BodyFields& record, const char* key)
{
    const auto stamp = stampOf(record.text(key));
    // fail() must not return here, because the line below dereferences the stamp.
    if (!stamp)
        record.fail(key, "is not a date; write it like \"2024/06/01 00:00:00\"");
    return *stamp;
}

Period periodOf(const BodyFields& body)
{
    Period p;
    p.from = dateIn(body, "start_date");
    p.to = dateIn(body, "end_date");
    return p;
}

Decimal decimalOf(const Json& record, const char* key)
{
    const auto at = record.find(key);
    if (at == record.end())
        return {};
    // An amount may be stored as a JSON number or as a decimal text, and both end as the same
    // Decimal. A text that does not parse counts as 0, like a missing key, so callers cannot tell
    // the two apart.
    if (at->is_number())
        return Decimal::fromDouble(at->get<double>());
    if (at->is_string())
        return Decimal::parse(at->get_ref<const std::string&>()).value_or(Decimal());
    return {};
}

Decimal quantityOf(const Json& record, const char* key)
{
    return decimalOf(record, key).rounded(3);
}

LineAmounts& LineAmounts::operator+=(const LineAmounts& o)
{
    values += o.values;
    loyalty += o.loyalty;
    return *this;
}

namespace {

// The pricing inputs shared by amountsOf(), refundLineOf() and figuresOf(), so a new rate has to
// be added here to reach all three. The cgst, sgst and utgst rates are not passed on: changing
// them in a stored line leaves its computed tax as it was.
SaleFigureLine figureLineOf(const Json& line)
{
    const auto figure = [&line](const char* key) { return decimalOf(line, key).toDouble(); };
    SaleFigureLine l;
    l.unitPrice = figure("unit_price");
    l.itemQty = figure("item_qty");
    l.priceDiscount = figure("price_discount");
    l.unitCost = figure("unit_cost");
    l.vatRate = figure("vat_rate");
    l.gstRate = figure("gst_rate");
    l.igstRate = figure("igst_rate");
    l.cessRate = figure("cess_rate");
    l.addlCessRate = figure("addl_cess_rate");
    return l;
}

SaleTax taxOf(const Json& line)
{
    return saleTaxOf(
        QString::fromStdString(textOf(line, "tax_system")), QString::fromStdString(textOf(line, "tax_preference")));
}

}  // namespace

LineAmounts amountsOf(const Json& line)
{
    LineAmounts a;
    a.values = SaleLineValues::of(figureLineOf(line), taxOf(line), textOf(line, "tax_inclusive") == "true");
    // Points are stored per unit: 2 points on a line of 3 units make 6.
    a.loyalty = decimalOf(line, "loyalty_points") * a.values.quantity;
    return a;
}

RefundLine refundLineOf(const Json& line)
{
    RefundLine r;
    r.productId = textOf(line, "product_id");
    r.figures = figureLineOf(line);
    r.saleTax = taxOf(line);
    r.inclusive = textOf(line, "tax_inclusive") == "true";
    return r;
}

std::optional<Decimal> statedIn(const Json& returnLine)
{
    // Without this test a return line with no price would read as stating a price of 0. A missing
    // discount, on the other hand, does count as 0.
    if (!returnLine.contains("unit_price"))
        return std::nullopt;
    return RefundLine::statedOf(decimalOf(returnLine, "unit_price"), decimalOf(returnLine, "price_discount"));
}

SaleFigures figuresOf(const std::vector<Json>& lines)
{
    std::vector<SaleFigureLine> figureLines;
    figureLines.reserve(lines.size());
    for (const Json& line : lines)
        figureLines.push_back(figureLineOf(line));
    SaleFigureTerms terms;
    // With no lines the terms keep their defaults. Otherwise the first line speaks for the whole
    // document, as its lines share one bill.
    if (!lines.empty()) {
        const Json& first = lines.front();
        terms.tax = taxOf(first);
        terms.inclusive = textOf(first, "tax_inclusive") == "true";
        terms.bill = decimalOf(first, "bill_amount").toDouble();
    }
    return SaleFigures::of(figureLines, terms);
}

std::optional<Json>
customerOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& customerId)
{
    const auto text = db.records().get(RecordKey{account, businessId, kCustomers, customerId});
    if (!text)
        return std::nullopt;
    Json record = Json::parse(*text, nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    return record;
}

Json asListedLine(const Json& stored)
{
    static const char* const kNumbers[] = {
        "item_qty",       "on_hand_qty",    "unit_cost",    "unit_price",  "price_discount", "vat_rate",
        "gst_rate",       "igst_rate",      "cgst_rate",    "sgst_rate",   "utgst_rate",     "cess_rate",
        "addl_cess_rate", "loyalty_points", "rounding_off", "paid_amount", "bill_amount",    "balance_amount",
        "sold_qty",       "rtnd_qty",       "refund_amount"};
    Json line = stored;
    line.erase("auth");
    for (const char* key : kNumbers) {
        const auto at = line.find(key);
        // Only JSON numbers are rewritten; a value stored as text goes out just as it was stored,
        // and a missing key is not added.
        if (at != line.end() && at->is_number())
            *at = exact(Decimal::fromDouble(at->get<double>()));
    }
    if (line.contains("token_number") && line["token_number"].is_string())
        line["token_number"] = static_cast<std::int64_t>(numberOf(line, "token_number"));
    return line;
}

LineAmounts sumOf(const std::vector<Json>& lines)
{
    LineAmounts sum;
    for (const Json& line : lines)
        sum += amountsOf(line);
    return sum;
}

ReturnTotals returnTotalsOf(const std::vector<Json>& lines)
{
    ReturnTotals sum;
    for (const Json& line : lines) {
        sum.qty += decimalOf(line, "rtnd_qty");
        sum.refund += decimalOf(line, "refund_amount");
    }
    return sum;
}

// The sums arrive exact and are rounded here, once per total. Rounding line by line and adding
// afterwards could drift by a paisa or more.
void putTotals(Json& out, const LineAmounts& a)
{
    const SaleLineValues& v = a.values;
    out["total_cost"] = money(v.cost);
    out["total_price"] = money(v.gross);
    out["total_discount"] = money(v.discount);
    out["total_profit"] = money(v.profit);
    out["total_vat"] = money(v.vat);
    out["total_gst"] = money(v.gst);
    out["total_igst"] = money(v.igst);
    out["total_cess"] = money(v.cess);
    out["total_addl_cess"] = money(v.addlCess);
}

void putTotals(Json& out, const SaleFigures& f)
{
    // These figures are whole paise already, so they are only formatted. The local name hides the
    // money() functions within this body.
    const auto money = [](qint64 paise) { return Decimal::fromPaise(paise).fixed(2); };
    out["total_cost"] = money(f.cost);
    out["total_price"] = money(f.gross);
    out["total_discount"] = money(f.discount);
    out["total_profit"] = money(f.profit);
    out["total_vat"] = money(f.vat);
    out["total_gst"] = money(f.gst);
    out["total_igst"] = money(f.igst);
    out["total_cess"] = money(f.cess);
    out["total_addl_cess"] = money(f.addlCess);
}

Json listedSaleLine(const Json& stored)
{
    Json line = asListedLine(stored);
    // Computed from the stored record and not from the listed copy, so the formatting above cannot
    // affect the amounts.
    const LineAmounts a = amountsOf(stored);
    putTotals(line, a);
    line["total_loyalty_points"] = money(a.loyalty);
    line["total_rounding_off"] = "0.00";
    return line;
}

Json listedEstimateLine(const Json& stored)
{
    Json line = asListedLine(stored);
    // Estimates are stored under the sale's keys. The id is read from `stored`, so erasing it from
    // the copy loses nothing; sales_date stays in the line beside estimate_date.
    line["estimate_id"] = textOf(stored, "sales_id");
    line.erase("sales_id");
    line["estimate_date"] = textOf(stored, "sales_date");
    putTotals(line, amountsOf(stored));
    return line;
}

}  // namespace nv::service::sale_lines
