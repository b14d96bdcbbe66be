// The stored sales as the lists read them: headers of a period, the lines of one sale, its
// customer, its deletion, and the returns with what each sale line has had back.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/digest.h"
#include "service/lib/record_store.h"
#include "service/lib/sales_book.h"
#include "service/lib/service_config.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/routes/sale_lines.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nv::service {

namespace {

using Json = nv::json::Json;
using namespace sale_lines;

constexpr const char* kSales = "sales";
constexpr const char* kReturns = SalesBook::kReturns;

// The search matches the text itself, wildcards included, inside either field.
bool matchesSearch(const Json& record, const std::string& search)
{
    // An empty search is no filter: every record passes.
    if (search.empty())
        return true;
    // The cast to unsigned char is needed because tolower() is undefined for negative values,
    // which bytes outside ASCII can be where char is signed.
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string needle = lower(search);
    return lower(textOf(record, "invoice_no")).find(needle) != std::string::npos
        || lower(textOf(record, "sales_id")).find(needle) != std::string::npos;
}

// Records grouped by a key, the groups in the order their first record came.
void addToGroup(Groups& groups, std::map<std::string, size_t>& at, const std::string& key, Json record)
{
    // `record` is taken by value, so a caller can move a line in without a copy. `at` and `groups`
    // must be used as a pair from the first record on, since the map holds positions in that very
    // vector.
    const auto known = at.find(key);
    if (known == at.end()) {
        at.emplace(key, groups.size());
        groups.push_back({key, {}});
        groups.back().second.push_back(std::move(record));
    } else {
        groups[known->second].second.push_back(std::move(record));
    }
}

// The stored lines of the caller's business, grouped by sale in the order first stored.
Groups salesOf(StateDb& db, const std::string& account, const std::string& businessId)
{
    Groups sales;
    std::map<std::string, size_t> at;
    for (Json& line : parsed(db.records().list(account, businessId, kSales))) {
        // The id is copied out before the line is moved into the call; reading it from the line
        // afterwards would find an emptied object. Lines without a sales_id would all gather under
        // the empty key.
        const std::string id = textOf(line, "sales_id");
        addToGroup(sales, at, id, std::move(line));
    }
    return sales;
}

std::vector<Json>
linesOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& salesId)
{
    std::vector<Json> out;
    // Reads every stored sale line of the business and keeps those that match, so the cost grows
    // with the whole book and not with the size of one sale. An unknown id gives an empty vector.
    for (Json& line : parsed(db.records().list(account, businessId, kSales)))
        if (textOf(line, "sales_id") == salesId)
            out.push_back(std::move(line));
    return out;
}

// Fills `holder` with the business named in the body and throws unless it belongs to the caller's
// account. Handlers call this before they read any records, as the lookups that follow use the id
// without checking it again. The returned reference is to `holder`, which must outlive it.
const std::string& ownBusinessInto(const RouteRequest& req, const BodyFields& body, std::string& holder)
{
    holder = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, holder))
        throw BadRequest("no such business in this account");
    return holder;
}

Json headerOf(StateDb& db, const std::string& account, const std::string& businessId, const std::vector<Json>& lines)
{
    // Needs at least one line. Who, when and how it was paid come from the first line, since the
    // lines of a sale repeat them.
    const Json& first = lines.front();
    const LineAmounts sum = sumOf(lines);
    const std::string customerId = textOf(first, "customer_id");
    const std::optional<Json> customer = customerOf(db, account, businessId, customerId);
    Json h = Json::object();
    h["sales_id"] = textOf(first, "sales_id");
    h["client_id"] = textOf(first, "client_id");
    h["business_id"] = businessId;
    h["invoice_no"] = textOf(first, "invoice_no");
    h["token_number"] = static_cast<std::int64_t>(numberOf(first, "token_number"));
    h["biller_id"] = textOf(first, "user_id");
    h["biller_name"] = textOf(first, "user_display_name");
    h["payment_method"] = textOf(first, "payment_method");
    h["customer_id"] = customerId;
    // A customer who is no longer stored, or whose record does not parse, leaves the name, address
    // and contact empty; the sale is still listed under its customer_id.
    h["customer_name"] = customer ? textOf(*customer, "name") : std::string();
    h["customer_address"] = customer ? textOf(*customer, "address") : std::string();
    h["customer_contact_no"] = customer ? textOf(*customer, "contact_no") : std::string();
    h["sales_date"] = textOf(first, "sales_date");
    h["tax_system"] = textOf(first, "tax_system");
    h["tax_inclusive"] = textOf(first, "tax_inclusive");
    // The figures its papers print from these lines.
    const SaleFigures f = figuresOf(lines);
    const auto paise = [](qint64 v) { return Decimal::fromPaise(v).fixed(2); };
    // The bill, the payment, the balance and the rounding are read once and not summed: each line
    // carries those of the whole sale, so adding up three lines of a bill of 100 would show 300.
    h["bill_amount"] = money(decimalOf(first, "bill_amount"));
    h["paid_amount"] = money(decimalOf(first, "paid_amount"));
    h["balance_amount"] = money(decimalOf(first, "balance_amount"));
    h["total_price"] = paise(f.gross);
    h["total_discount"] = paise(f.discount);
    h["total_cost"] = paise(f.cost);
    h["total_gst"] = paise(f.gst);
    h["total_igst"] = paise(f.igst);
    h["total_vat"] = paise(f.vat);
    h["total_cess"] = paise(f.cess);
    h["total_addl_cess"] = paise(f.addlCess);
    h["rounding_off"] = money(decimalOf(first, "rounding_off"));
    // The one total taken from sumOf(): points per unit times quantity, over all lines. The money
    // totals come from figuresOf() instead.
    h["total_loyalty_points"] = money(sum.loyalty);
    h["total_profit"] = paise(f.profit);
    return h;
}

// {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "customer_id"}
Reply getSales(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string businessId;
    ownBusinessInto(req, body, businessId);
    const Period period = periodOf(body);
    // Despite its key this is a search text, matched within the invoice number or the sales id.
    // getSalesById() takes the same key as an exact sales id.
    const std::string search = body.optionalText("invoice_id").value_or("");
    const std::string customerId = body.optionalText("customer_id").value_or("");
    Json list = Json::array();
    for (const auto& [id, lines] : salesOf(req.db, req.caller.account, businessId)) {
        const Json& first = lines.front();
        // A sale is tested by its first line and is listed or skipped whole. One whose date cannot
        // be read is skipped even when both bounds are open, because holds() needs a stamp.
        if (!period.holds(textOf(first, "sales_date")) || !matchesSearch(first, search))
            continue;
        if (!customerId.empty() && textOf(first, "customer_id") != customerId)
            continue;
        list.push_back(headerOf(req.db, req.caller.account, businessId, lines));
    }
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "invoice_id": the sales id}
Reply getSalesById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string businessId;
    ownBusinessInto(req, body, businessId);
    Json list = Json::array();
    // A sale that does not exist gives an empty list and not an error.
    for (const Json& stored : linesOf(req.db, req.caller.account, businessId, body.text("invoice_id")))
        list.push_back(listedSaleLine(stored));
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "customer_id"}
Reply getCustomerById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string businessId;
    ownBusinessInto(req, body, businessId);
    Json list = Json::array();
    // The reply is a list of one customer or of none, so a client handles an unknown id like any
    // other empty result.
    if (auto customer = customerOf(req.db, req.caller.account, businessId, body.text("customer_id")))
        list.push_back(std::move(*customer));
    return Reply::json(list);
}

// The return lines of one sale. An identical batch (a Retry) is booked once; a return beyond
// what the sale has left of a product is refused and nothing is booked, as is a refund beyond
// what the returned units sold for (400). A refund on account goes to the sale's own customer.
Reply returnItems(const RouteRequest& req)
{
    const Json& body = req.parsedBody();
    const std::vector<BodyFields> records = req.records();
    // The business comes from the caller and not from the lines. An account without one gets the
    // empty text and ends in the "not exists" reply, where the list handlers would throw
    // BadRequest.
    const std::string businessId = req.caller.businessId.value_or("");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string salesId = records.front().groupId("sales_id");
    Json lines = Json::array();
    // Every line is checked before takeBack() is called below, so a bad third line stops the batch
    // while nothing has been booked for the first two.
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].text("sales_id") != salesId)
            throw BadRequest("record " + std::to_string(i + 1) + ": every line must be of one sale");
        records[i].id("product_id");
        dateOf(records[i], "return_date");
        records[i].amount("rtnd_qty", amounts::kQuantity);
        records[i].optionalAmount("refund_amount", amounts::kComputed);
        for (const char* key :
             {"sold_qty",
              "unit_cost",
              "unit_price",
              "price_discount",
              "bill_amount",
              "vat_rate",
              "gst_rate",
              "igst_rate",
              "cgst_rate",
              "sgst_rate",
              "utgst_rate",
              "cess_rate",
              "addl_cess_rate",
              "loyalty_points"})
            records[i].optionalAmount(key, amounts::kComputed);
        records[i].optionalAmount("rounding_off", amounts::kAny);
        // `body` and `records` run in step, so index i is the same line in both. A copy is made
        // because the parsed body is const and a key is to be removed.
        Json line = body[i];
        // Has to go before the hash is taken: the same batch sent again with another auth value
        // must still give the same return id. It also keeps the value out of the stored lines.
        line.erase("auth");
        lines.push_back(std::move(line));
    }
    // The id is the content: the first 32 hex digits of the hash over all lines in the order sent.
    // A repeat gives the same id, while a change of quantity, return_date or line order gives
    // another and counts as a new return.
    const std::string returnId = sha256Hex(nv::json::dump(lines)).substr(0, 32);
    switch (SalesBook(req.db).takeBack(req.caller.account, businessId, salesId, returnId, lines)) {
    case SalesBook::Returned::NoSale:
        return Reply::action("not exists", "No such sale");
    case SalesBook::Returned::TooMuch:
        return Reply::action("failed", "More than was sold cannot be returned");
    case SalesBook::Returned::Booked:
    // A batch already booked answers just like a new one, so a client that lost the first reply
    // sees success on its second try.
    case SalesBook::Returned::Known:
        break;
    }
    return Reply::action("success", "The items are returned");
}

// The returns grouped as booked, in the order booked.
Groups returnsOf(StateDb& db, const std::string& account, const std::string& businessId)
{
    // Grouped by the id before its "/", so two returns of the same sale stay two entries.
    return groupsOf(db, account, businessId, kReturns);
}

// {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "customer_id"}
Reply getReturnedSales(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string businessId;
    ownBusinessInto(req, body, businessId);
    const Period period = periodOf(body);
    const std::string search = body.optionalText("invoice_id").value_or("");
    const std::string customerId = body.optionalText("customer_id").value_or("");
    Json list = Json::array();
    for (const auto& [id, lines] : returnsOf(req.db, req.caller.account, businessId)) {
        const Json& first = lines.front();
        // The period is held against the day of the return and not the day of the sale, so goods
        // sold in March and brought back in April show up in April.
        if (!period.holds(textOf(first, "return_date")) || !matchesSearch(first, search))
            continue;
        if (!customerId.empty() && textOf(first, "customer_id") != customerId)
            continue;
        // The quantity and the refund are summed because each return line has its own; what
        // identifies the return is taken from the first line.
        const ReturnTotals returned = returnTotalsOf(lines);
        Json h = Json::object();
        h["sales_id"] = textOf(first, "sales_id");
        h["client_id"] = textOf(first, "client_id");
        h["business_id"] = businessId;
        h["invoice_no"] = textOf(first, "invoice_no");
        h["customer_id"] = textOf(first, "customer_id");
        h["return_date"] = textOf(first, "return_date");
        h["rtnd_qty"] = exact(returned.qty);
        h["refund_amount"] = money(returned.refund);
        list.push_back(std::move(h));
    }
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "invoice_id": the sales id, "start_date", "end_date"}
Reply getReturnSalesById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string businessId;
    ownBusinessInto(req, body, businessId);
    const Period period = periodOf(body);
    const std::string salesId = body.text("invoice_id");
    Json list = Json::array();
    for (const auto& [id, lines] : returnsOf(req.db, req.caller.account, businessId))
        for (const Json& line : lines)
            if (textOf(line, "sales_id") == salesId && period.holds(textOf(line, "return_date")))
                list.push_back(asListedLine(line));
    return Reply::json(list);
}

// One row of a ranking: the lines of one product or of one seller added up.
struct RankedRow {
    // The product_id or the user_id, whichever the ranking groups by.
    std::string id;
    // Taken from the first line that brought the key; a later line with another name for it does
    // not change the row.
    std::string name;
    Decimal qty;
    // Kept exact while lines are added and rounded only in rankedJson().
    LineAmounts amounts;
};

// The sales of the period (and of the customer, when one is named) as rows grouped by the
// key of each line, in the order each key first came; the client sorts them.
std::vector<RankedRow> rankedRows(const RouteRequest& req, bool bySeller, std::string& businessId)
{
    const BodyFields body = req.fields();
    // Hands the checked business id back to ranking(), which needs it for the rows it writes.
    ownBusinessInto(req, body, businessId);
    const Period period = periodOf(body);
    const std::string customerId = body.optionalText("customer_id").value_or("");
    std::vector<RankedRow> rows;
    std::map<std::string, size_t> at;
    for (const auto& [id, lines] : salesOf(req.db, req.caller.account, businessId)) {
        const Json& first = lines.front();
        // Period and customer are settled once per sale by its first line, while the key is read
        // from each line, so one sale can add to several rows.
        if (!period.holds(textOf(first, "sales_date")))
            continue;
        if (!customerId.empty() && textOf(first, "customer_id") != customerId)
            continue;
        for (const Json& line : lines) {
            const std::string key = textOf(line, bySeller ? "user_id" : "product_id");
            auto known = at.find(key);
            if (known == at.end()) {
                known = at.emplace(key, rows.size()).first;
                rows.push_back({key, textOf(line, bySeller ? "user_display_name" : "item"), {}, {}});
            }
            // This reference is taken after the push_back above and used only within this pass,
            // since a later push_back may move the rows.
            RankedRow& row = rows[known->second];
            row.qty += decimalOf(line, "item_qty");
            row.amounts += amountsOf(line);
        }
    }
    return rows;
}

// Every amount a decimal text, as the records' readers take them.
Json rankedJson(const std::string& account, const std::string& businessId, const RankedRow& row, bool bySeller)
{
    Json r = Json::object();
    r["_id"] = row.id;
    r["client_id"] = account;
    r["business_id"] = businessId;
    if (bySeller)
        r["seller_name"] = row.name;
    // Both rankings send the same keys apart from seller_name; a seller's row has an empty item.
    r["item"] = bySeller ? std::string() : row.name;
    const SaleLineValues& v = row.amounts.values;
    r["qty_sold"] = exact(row.qty);
    r["price"] = money(v.gross);
    r["cost"] = money(v.cost);
    r["discount"] = money(v.discount);
    // Under this key goes the summed `amount`, while the gross goes under price. putTotals() uses
    // total_price for the gross, so the two replies differ in what that key holds.
    r["total_price"] = money(v.amount);
    r["profit"] = money(v.profit);
    return r;
}

Reply ranking(const RouteRequest& req, bool bySeller)
{
    std::string businessId;
    Json list = Json::array();
    // rankedRows() runs once, before the first pass, so `businessId` is filled by the time
    // rankedJson() reads it.
    for (const RankedRow& row : rankedRows(req, bySeller, businessId))
        list.push_back(rankedJson(req.caller.account, businessId, row, bySeller));
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "start_date", "end_date", "customer_id"}
Reply getItemTrends(const RouteRequest& req)
{
    return ranking(req, false);
}

Reply getTopProfitingSeller(const RouteRequest& req)
{
    return ranking(req, true);
}

}  // namespace

// The demo business's sales of the last two months: several billers and customers, some of
// them partly returned.
void prepareDemoSales(StateDb& db, const ServiceConfig& config)
{
    const std::string account = config.demoMobile;
    const std::string businessId = kDemoBusinessId;
    RecordStore& records = db.records();
    // One stored sale is enough to stop here, so a later start neither doubles the demo data nor
    // mixes it into sales already made. Without products there would be nothing to sell, and
    // next(0) would divide by zero.
    if (records.count(account, businessId, kSales) != 0)
        return;
    const std::vector<Json> products = parsed(records.list(account, businessId, kProducts));
    if (products.empty())
        return;
    // The account's own users, so the sales list's biller filter finds their sales.
    static const char* const kBillers[][2] = {
        {"9000000001", "Demo Owner"}, {"9000000123", "Demo Cashier"}, {"9000000123", "Demo Cashier"}};
    // Repeating an entry sets its odds: "1001" fills three of six places and gets about half the
    // sales. In the same way the cashier above gets about two in three.
    static const char* const kCustomerIds[] = {
        "1001",
        "1001",
        "1001",
        "c0006123a4b5c6d7e8f900000000001",
        "c0006123a4b5c6d7e8f900000000002",
        "c0006123a4b5c6d7e8f900000000004"};
    const std::time_t now = std::time(nullptr);
    // A fixed seed gives the same draws on each run. They are used up in order, so one more call
    // to next() changes every sale after it.
    std::uint32_t random = 20240401u;
    const auto next = [&random](std::uint32_t below) {
        random = random * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so they are dropped before the
        // remainder is taken. The result lies from 0 to below - 1.
        return (random >> 8) % below;
    };
    Json sales = Json::array();
    Json returns = Json::array();
    // The last two months day by day, and before them one sale every four days back to
    // November 2020, as the dashboard's longer terms show them.
    const int kCount = 320;
    std::tm firstDay{};
    firstDay.tm_year = 2020 - 1900;
    firstDay.tm_mon = 10;
    firstDay.tm_mday = 1;
    firstDay.tm_hour = 10;
    // Lets mktime() work out for itself whether summer time applies on that day.
    firstDay.tm_isdst = -1;
    const std::time_t since = std::mktime(&firstDay);
    const std::time_t recent = now - std::time_t(60) * 60 * 60 * 24;
    // One sale for each full four days between the start and 60 days ago. A clock set earlier than
    // that gives 0, and only the recent sales are made.
    const int kOlder = recent > since ? int((recent - since) / (std::time_t(4) * 60 * 60 * 24)) : 0;
    for (int n = 0; n < kOlder + kCount; ++n) {
        // Older sales start at 10:00 on their day and are shifted by up to 8 hours. The 320 recent
        // ones are 16200 seconds apart (60 days / 320, or 4.5 hours), counted back from now and
        // shifted back by less than an hour. Both shifts are smaller than the spacing, so times
        // rise with n and none lies in the future.
        const std::time_t at = n < kOlder
            ? since + std::time_t(n) * 4 * 60 * 60 * 24 + std::time_t(next(3600) * 8)
            : now - std::time_t(kOlder + kCount - 1 - n) * 60 * 60 * 24 * 60 / kCount - std::time_t(next(3600));
        std::tm local{};
        localtime_r(&at, &local);
        char date[32];
        // The form must be one that stampOf() reads, or the period filters would skip every demo
        // sale.
        std::strftime(date, sizeof date, "%Y/%m/%d %I:%M:%S %p", &local);
        char salesId[40];
        // One letter and 31 digits make 32 characters, well inside the buffer with its closing
        // zero.
        std::snprintf(salesId, sizeof salesId, "D%031d", n + 1);
        char number[16];
        std::snprintf(number, sizeof number, "%05d", n + 1);
        // The first sale, in November 2020, becomes "00001/INV/B2C/2020-21". The number runs on
        // through all years; only the fiscal year at the end changes.
        const std::string invoiceNo = std::string(number) + "/INV/B2C/" + sale_lines::fiscalYearOf(at);
        const auto* biller = kBillers[next(3)];
        const std::string customerId = kCustomerIds[next(6)];
        // Every mode of the counter; a credit sale only for a customer of the account.
        static const char* const kModes[] = {
            "cash", "card", "upi", "cash", "netbank", "cash", "cheque", "dd", "credit", "cash upi"};
        // The mode follows n and is not drawn, so each one turns up every ten sales. "credit"
        // comes at n = 8, 18, 28, and falls back to "upi" when the customer drawn is "1001".
        std::string method = kModes[n % 10];
        if (method == "credit" && customerId == "1001")
            method = "upi";
        const bool credit = method == "credit";
        const int lineCount = 1 + int(next(4));
        Json lines = Json::array();
        ExactSum bill;
        for (int l = 0; l < lineCount; ++l) {
            const Json& product = products[next(std::uint32_t(products.size()))];
            const double qty = 1 + next(3);
            Json line = Json::object();
            line["sales_id"] = salesId;
            line["client_id"] = account;
            line["user_id"] = biller[0];
            line["user_display_name"] = biller[1];
            line["business_id"] = businessId;
            line["invoice_no"] = invoiceNo;
            // Tokens run from 1 to 100 and start over.
            line["token_number"] = n % 100 + 1;
            line["payment_method"] = method;
            line["customer_id"] = customerId;
            // Placeholders: the bill is known only after the last line has been priced, and the
            // loop below fills these in.
            line["paid_amount"] = 0.0;
            line["bill_amount"] = 0.0;
            line["balance_amount"] = 0.0;
            line["product_id"] = textOf(product, "product_id");
            line["product_image"] = textOf(product, "product_image");
            line["barcode"] = textOf(product, "barcode");
            line["item"] = textOf(product, "item");
            line["hsn_code"] = textOf(product, "hsn_code");
            line["rack_code"] = textOf(product, "rack_code");
            line["item_qty"] = qty;
            line["on_hand_qty"] = numberOf(product, "item_qty");
            line["unit_cost"] = numberOf(product, "unit_cost");
            line["unit_price"] = numberOf(product, "unit_price");
            line["price_discount"] = numberOf(product, "price_discount");
            line["vat_rate"] = 0.0;
            line["gst_rate"] = numberOf(product, "gst_rate");
            line["igst_rate"] = 0.0;
            line["cgst_rate"] = numberOf(product, "cgst_rate");
            line["sgst_rate"] = numberOf(product, "sgst_rate");
            line["utgst_rate"] = 0.0;
            line["cess_rate"] = 0.0;
            line["addl_cess_rate"] = numberOf(product, "addl_cess_rate");
            line["loyalty_points"] = 0.0;
            line["rounding_off"] = 0.0;
            line["sales_date"] = date;
            line["tax_system"] = "GST";
            line["tax_preference"] = "taxable";
            line["tax_inclusive"] = "false";
            // The price, quantity, rates and tax texts must be set by this point, because
            // amountsOf() reads them from the line. The values are added unrounded, so the bill is
            // rounded once and not line by line.
            bill += amountsOf(line).values.value;
            lines.push_back(std::move(line));
        }
        const Decimal exactBill = Decimal::fromPaise(bill.paise());
        const Decimal rounded = exactBill.rounded(0);
        // Lines worth 99.60 give a bill of 100 and a rounding_off of 0.40 on each line. Paid in
        // full, the balance is 0; on credit, paid is 0 and the balance is -100.
        for (Json& line : lines) {
            line["bill_amount"] = rounded.toDouble();
            line["paid_amount"] = credit ? 0.0 : rounded.toDouble();
            line["balance_amount"] = credit ? (-rounded).toDouble() : 0.0;
            line["rounding_off"] = (rounded - exactBill).toDouble();
        }
        // Sales 5, 17, 29 and so on get one unit of their first line back. This has to come after
        // the bill is filled in, as bill_amount and rounding_off are copied, and before the lines
        // are moved into `sales`.
        if (n % 12 == 5) {
            const Json& line = lines.front();
            Json back = Json::object();
            back["sales_id"] = salesId;
            back["client_id"] = account;
            back["business_id"] = businessId;
            back["invoice_no"] = invoiceNo;
            back["token_number"] = line["token_number"];
            back["customer_id"] = customerId;
            // What one unit was charged, by the same pricing inputs as the sale line, so the
            // refund agrees with the sale.
            back["refund_amount"] = Decimal::fromPaise(refundLineOf(line).chargeOf(Decimal::of(1)).paise()).toDouble();
            back["refund_on_account"] = "no";
            for (const char* key : {"product_id", "product_image", "barcode", "item", "hsn_code"})
                back[key] = line[key];
            back["sold_qty"] = line["item_qty"];
            // Each line sells at least one unit, so a single one can always come back.
            back["rtnd_qty"] = 1.0;
            for (const char* key :
                 {"unit_cost",
                  "unit_price",
                  "price_discount",
                  "bill_amount",
                  "vat_rate",
                  "gst_rate",
                  "igst_rate",
                  "cgst_rate",
                  "sgst_rate",
                  "utgst_rate",
                  "cess_rate",
                  "addl_cess_rate",
                  "loyalty_points",
                  "rounding_off"})
                back[key] = line[key];
            // Three hours after the sale, but no later than now, so a sale made within the last
            // hours has no return dated in the future.
            const std::time_t later = std::min(at + 60 * 60 * 3, now);
            std::tm backLocal{};
            localtime_r(&later, &backLocal);
            char backDate[32];
            std::strftime(backDate, sizeof backDate, "%Y/%m/%d %I:%M:%S %p", &backLocal);
            back["return_date"] = backDate;
            back["tax_preference"] = "taxable";
            back["tax_inclusive"] = "false";
            Json one = Json::array();
            one.push_back(back);
            // Built like the id in returnItems(), with "/0" for the first line added when it is
            // stored. groupsOf() cuts that part off again to find the return.
            const std::string returnId = sha256Hex(nv::json::dump(one)).substr(0, 32);
            // Stored directly and not through takeBack(), since the sale it belongs to is posted
            // only after the loop.
            records.put(RecordKey{account, businessId, kReturns, returnId + "/0"}, back);
        }
        for (Json& line : lines)
            sales.push_back(std::move(line));
    }
    // All sales go to the book in one call, in the order of their dates.
    SalesBook(db).post(account, businessId, sales);
}

// The handlers registered here look up records by req.caller.account, so each route is entered
// with Access::Account.
void registerSalesReportRoutes(RouteTable& table)
{
    table.post("nv-get-sales", Access::Account, getSales);
    table.post("nv-get-sales-id", Access::Account, getSalesById);
    table.post("nv-get-customer-id", Access::Account, getCustomerById);
    table.post("nv-sales-item-return", Access::Account, returnItems);
    table.post("nv-get-returned-sales", Access::Account, getReturnedSales);
    table.post("nv-get-return-sales-id", Access::Account, getReturnSalesById);
    // The product rankings differ only in the key the client sorts them by.
    table.post("nv-get-sales-item-trends", Access::Account, getItemTrends);
    table.post("nv-get-sales-high-profiting-products", Access::Account, getItemTrends);
    table.post("nv-get-sales-top-profiting-seller", Access::Account, getTopProfitingSeller);
}

}  // namespace nv::service
