// Purchases from suppliers: a purchase kept once by its id with the stock it brings, the
// purchase lists and lines, the returns to the supplier (no more than was bought, less what
// went back before) and the deletion of a purchase, with the supplier's balances moved as a
// payment on the supplier's account moves them.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/digest.h"
#include "service/lib/record_store.h"
#include "service/lib/returned_goods.h"
#include "service/lib/routes/account_balance.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/sales_book.h"
#include "service/lib/service_config.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"
#include "platform/decimal/tax_halves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nv::service {

namespace {

using Json = nv::json::Json;
using namespace sale_lines;

constexpr const char* kPurchases = "purchases";
constexpr const char* kDeletedPurchases = "deleted_purchases";
using collections::kVendors;
constexpr const char* kCashSupplier = "1001";
std::vector<Json> purchaseLinesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& purchaseId)
{
    return parsed(RecordStore::groupIn(db, account, businessId, kPurchases, purchaseId));
}

// The rates that a purchase line's cost carries, as the cart adds them up (its cess rate never).
constexpr const char* kCountedRates[] = {"vat_rate", "gst_rate", "igst_rate", "addl_cess_rate"};
constexpr const char* kOtherRates[] = {"cgst_rate", "sgst_rate", "utgst_rate", "cess_rate"};

// What one unit of a purchase line costs with its taxes.
Decimal unitBill(const Json& line)
{
    const Decimal cost = decimalOf(line, "unit_cost");
    Decimal bill = cost;
    for (const char* rate : kCountedRates)
        bill += cost * decimalOf(line, rate) / Decimal::of(100);
    return bill;
}

// The supplier's balances moved by a signed amount; the cash supplier and an unknown one keep none.
void moveSupplierBalance(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& vendorId,
    Decimal amount)
{
    if (vendorId != kCashSupplier)
        moveBalanceIn(db, {account, businessId, kVendors, vendorId}, amount);
}

std::optional<Json>
vendorOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& vendorId)
{
    const auto text = db.records().get(RecordKey{account, businessId, kVendors, vendorId});
    if (!text)
        return std::nullopt;
    Json record = Json::parse(*text, nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    return record;
}

// The search finds its text inside the purchase id, in any letter case; nothing in it is a
// wildcard.
bool matchesSearch(const Json& record, const std::string& search)
{
    if (search.empty())
        return true;
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(textOf(record, "purchase_id")).find(lower(search)) != std::string::npos;
}

// The sums of purchase lines: every tax on the line's cost, the cost unit cost times quantity;
// exact, each rounded once.
struct PurchaseAmounts {
    Decimal cost, price, vat, gst, igst, addlCess;
    void add(const Json& line)
    {
        const Decimal q = decimalOf(line, "item_qty");
        const Decimal c = decimalOf(line, "unit_cost") * q;
        const auto taxOf = [&](const char* rate) { return c * decimalOf(line, rate) / Decimal::of(100); };
        cost += c;
        price += decimalOf(line, "unit_price") * q;
        vat += taxOf("vat_rate");
        gst += taxOf("gst_rate");
        igst += taxOf("igst_rate");
        addlCess += taxOf("addl_cess_rate");
    }
    void into(Json& out) const
    {
        out["total_cost"] = money(cost);
        out["total_price"] = money(price);
        out["total_vat"] = money(vat);
        out["total_gst"] = money(gst);
        out["total_igst"] = money(igst);
        out["total_addl_cess"] = money(addlCess);
    }
    // As into(), the cost and the taxes split from the bill the purchase charged, so that they
    // make it to the paisa (a bill more than a paisa off its lines keeps them as they are).
    void into(Json& out, Decimal bill) const
    {
        into(out);
        const std::vector<Decimal> parts{cost, vat, gst, igst, addlCess};
        if ((bill - (cost + vat + gst + igst + addlCess)).abs() >= Decimal::scaled(1, 2))
            return;
        const std::vector<qint64> paise = apportion(bill.paise(), parts);
        const char* keys[] = {"total_cost", "total_vat", "total_gst", "total_igst", "total_addl_cess"};
        for (std::size_t i = 0; i < paise.size(); ++i)
            out[keys[i]] = Decimal::fromPaise(paise[i]).fixed(2);
    }
};

// The lines of an array body, every one of the same purchase; its id.
std::string onePurchase(const std::vector<BodyFields>& records)
{
    const std::string purchaseId = records.front().groupId("purchase_id");
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].text("purchase_id") != purchaseId)
            throw BadRequest("record " + std::to_string(i + 1) + ": every line must be of one purchase");
    return purchaseId;
}

Json recordWithoutAuth(const Json& record)
{
    Json line = record;
    line.erase("auth");
    return line;
}

// The cart's lines as checkout stamps them: a bought quantity, a cost and price as the product
// holds them (in any places), rates; the paid sum as typed and the bill unrounded; one supplier
// and one bill on every line (checkOneBill). Throws BadRequest naming the key.
void checkPurchaseLines(const std::vector<BodyFields>& records)
{
    Decimal sum;
    std::vector<const BodyFields*> lines;
    for (const BodyFields& line : records) {
        line.id("product_id");
        dateOf(line, "purchase_date");
        line.text("vendor_id");
        line.amount("item_qty", amounts::kQuantity);
        line.amount("unit_cost", amounts::kComputed);
        line.optionalAmount("unit_price", amounts::kComputed);
        line.optionalAmount("on_hand_qty", amounts::kAny);
        for (const char* rate : kCountedRates)
            line.optionalAmount(rate, amounts::kRate);
        for (const char* rate : kOtherRates)
            line.optionalAmount(rate, amounts::kRate);
        sum += decimalOf(line.json(), "item_qty") * unitBill(line.json());
        line.amount("paid_amount", amounts::kComputed);
        line.amount("bill_amount", amounts::kComputed);
        line.amount("balance_amount", amounts::kBalance);
        lines.push_back(&line);
    }
    checkOneBill(lines, {"purchase", "vendor_id", "a purchase is from one supplier", false}, sum.paise());
}

// The purchase's supplier and products, as the business holds them.
void checkPartiesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId,
    const std::vector<BodyFields>& records)
{
    const std::string vendorId = records.front().text("vendor_id");
    if (vendorId != kCashSupplier && !RecordStore::getIn(db, {account, businessId, kVendors, vendorId}))
        records.front().fail("vendor_id", "names no supplier of this business");
    for (const BodyFields& line : records)
        if (!RecordStore::getIn(db, {account, businessId, kProducts, line.text("product_id")}))
            line.fail("product_id", "names no product of this business");
}

enum class Booked { Stored, Known };
bool keeps(Booked booked)
{
    return booked == Booked::Stored;
}

// Stores the lines of one purchase (already checked) with the stock they bring and the
// balance on the supplier's account; a purchase stored or deleted before is left as it is.
Booked bookPurchase(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& purchaseId,
    const std::vector<Json>& lines)
{
    if (RecordStore::hasGroupIn(db, account, businessId, kPurchases, purchaseId)
        || RecordStore::getIn(db, {account, businessId, kDeletedPurchases, purchaseId}))
        return Booked::Known;
    SalesBook::StockMoves bought;
    for (size_t i = 0; i < lines.size(); ++i) {
        RecordStore::putIn(
            db, {account, businessId, kPurchases, purchaseId + '/' + std::to_string(i)}, nv::json::dump(lines[i]));
        bought.add(textOf(lines[i], "product_id"), quantityOf(lines[i], "item_qty"));
    }
    bought.bookIn(db, account, businessId);
    // Every line repeats the purchase's amounts: the balance goes on the account once.
    const Json& first = lines.front();
    moveSupplierBalance(db, account, businessId, textOf(first, "vendor_id"), decimalOf(first, "balance_amount"));
    return Booked::Stored;
}

// The body is the cart's lines, every one of one purchase, in the program's key order.
Reply addPurchase(const RouteRequest& req)
{
    const Json& body = req.parsedBody();
    const std::vector<BodyFields> records = req.records();
    const std::string businessId = req.caller.businessId.value_or("");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string purchaseId = onePurchase(records);
    checkPurchaseLines(records);
    std::vector<Json> lines;
    for (size_t i = 0; i < records.size(); ++i)
        lines.push_back(recordWithoutAuth(body[i]));
    const Booked booked = req.db.book([&](nv::sql::Database& db) {
        if (RecordStore::hasGroupIn(db, req.caller.account, businessId, kPurchases, purchaseId)
            || RecordStore::getIn(db, {req.caller.account, businessId, kDeletedPurchases, purchaseId}))
            return Booked::Known;
        checkPartiesIn(db, req.caller.account, businessId, records);
        return bookPurchase(db, req.caller.account, businessId, purchaseId, lines);
    });
    if (booked == Booked::Known)
        return Reply::action("exists", "This purchase is saved already");
    return Reply::action("success", "Purchase saved");
}

// {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "vendor_id"}
Reply getPurchases(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const Period period = periodOf(body);
    const std::string search = body.optionalText("invoice_id").value_or("");
    const std::string vendorId = body.optionalText("vendor_id").value_or("");
    std::map<std::string, std::optional<Json>> vendors;
    Json list = Json::array();
    for (const auto& [id, lines] : groupsOf(req.db, req.caller.account, businessId, kPurchases)) {
        const Json& first = lines.front();
        if (!period.holds(textOf(first, "purchase_date")) || !matchesSearch(first, search))
            continue;
        const std::string vendor = textOf(first, "vendor_id");
        if (!vendorId.empty() && vendor != vendorId)
            continue;
        auto known = vendors.find(vendor);
        if (known == vendors.end())
            known = vendors
                        .emplace(
                            vendor,
                            vendor == kCashSupplier ? std::nullopt
                                                    : vendorOf(req.db, req.caller.account, businessId, vendor))
                        .first;
        const std::optional<Json>& supplier = known->second;
        PurchaseAmounts sum;
        for (const Json& line : lines)
            sum.add(line);
        Json h = Json::object();
        h["purchase_id"] = id;
        h["client_id"] = textOf(first, "client_id");
        h["business_id"] = businessId;
        h["vendor_id"] = vendor;
        h["vendor_name"] = supplier ? textOf(*supplier, "name") : std::string();
        h["vendor_address"] = supplier ? textOf(*supplier, "address") : std::string();
        h["vendor_contact_no"] = supplier ? textOf(*supplier, "contact_no") : std::string();
        h["purchase_date"] = textOf(first, "purchase_date");
        sum.into(h, decimalOf(first, "bill_amount"));
        h["paid_amount"] = money(decimalOf(first, "paid_amount"));
        h["bill_amount"] = money(decimalOf(first, "bill_amount"));
        h["balance_amount"] = money(decimalOf(first, "balance_amount"));
        list.push_back(std::move(h));
    }
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "invoice_id": the purchase id}
Reply getPurchaseById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const std::string purchaseId = body.text("invoice_id");
    const std::vector<Json> stored = req.db.withDatabase(
        [&](nv::sql::Database& db) { return purchaseLinesIn(db, req.caller.account, businessId, purchaseId); });
    Json list = Json::array();
    for (const Json& line : stored) {
        Json out = asListedLine(line);
        PurchaseAmounts sum;
        sum.add(line);
        sum.into(out);
        list.push_back(std::move(out));
    }
    return Reply::json(list);
}

// What the purchase's lines cost, taxes in, for its returns to be bounded by; a return line
// restates the unit cost of the line it comes from.
ReturnBound boundOf(const std::vector<Json>& bought)
{
    ReturnBound bound;
    for (const Json& line : bought) {
        RefundLine r;
        r.productId = textOf(line, "product_id");
        r.figures.unitPrice = decimalOf(line, "unit_cost").toDouble();
        r.figures.itemQty = decimalOf(line, "item_qty").toDouble();
        r.figures.vatRate = decimalOf(line, "vat_rate").toDouble();
        r.figures.gstRate = decimalOf(line, "gst_rate").toDouble();
        r.figures.igstRate = decimalOf(line, "igst_rate").toDouble();
        r.figures.addlCessRate = decimalOf(line, "addl_cess_rate").toDouble();
        bound.lines.push_back(std::move(r));
    }
    bound.bill = decimalOf(bought.front(), "bill_amount");
    bound.statedOf = [](const Json& back) {
        return back.contains("unit_cost") ? std::optional(decimalOf(back, "unit_cost")) : std::nullopt;
    };
    bound.chargedWord = "cost";
    return bound;
}

// A return line as the details screen builds it: a returned quantity, and a refund worked out
// from the line's cost and rates (unrounded after "select all"); what it copies of the purchase
// line within the program's limits too.
void checkReturnLine(const BodyFields& line)
{
    line.id("product_id");
    dateOf(line, "return_date");
    line.amount("rtnd_qty", amounts::kQuantity);
    line.amount("refund_amount", amounts::kComputed);
    for (const char* key : {"purchased_qty", "unit_cost", "unit_price", "bill_amount"})
        line.optionalAmount(key, amounts::kComputed);
    for (const char* rate : kCountedRates)
        line.optionalAmount(rate, amounts::kRate);
    for (const char* rate : kOtherRates)
        line.optionalAmount(rate, amounts::kRate);
}

// The return lines of one purchase. An identical batch (a Retry) is booked once; a return
// beyond what the purchase has left of a product is refused and nothing is booked, as is a
// refund beyond what the returned units cost less what was refunded on that product before.
// A refund on account goes to the purchase's own supplier.
Reply returnItems(const RouteRequest& req)
{
    const Json& body = req.parsedBody();
    const std::vector<BodyFields> records = req.records();
    const std::string businessId = req.caller.businessId.value_or("");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string purchaseId = onePurchase(records);
    Json lines = Json::array();
    for (size_t i = 0; i < records.size(); ++i) {
        checkReturnLine(records[i]);
        lines.push_back(recordWithoutAuth(body[i]));
    }
    const std::string returnId = sha256Hex(nv::json::dump(lines)).substr(0, 32);
    const std::string account = req.caller.account;

    return req.db.book([&](nv::sql::Database& db) {
        if (RecordStore::getIn(db, {account, businessId, kPurchaseReturns.kind, returnId + "/0"}))
            return Reply::action("success", "The items are returned");
        const std::vector<Json> bought = purchaseLinesIn(db, account, businessId, purchaseId);
        if (bought.empty())
            return Reply::action("not exists", "No such purchase");
        if (checkReturn(boundOf(bought), returnLinesIn(db, account, businessId, kPurchaseReturns, purchaseId), lines)
            == ReturnFits::TooMuch)
            return Reply::action("failed", "More than is left of the purchase cannot be returned");
        SalesBook::StockMoves back;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Json& line = lines[i];
            RecordStore::putIn(
                db,
                {account, businessId, kPurchaseReturns.kind, returnId + "/" + std::to_string(i)},
                nv::json::dump(line));
            back.add(textOf(line, "product_id"), -quantityOf(line, "rtnd_qty"));
        }
        back.bookIn(db, account, businessId);
        // What the supplier owes back stands to the account as a debit on it.
        moveSupplierBalance(db, account, businessId, textOf(bought.front(), "vendor_id"), refundOnAccount(lines));
        return Reply::action("success", "The items are returned");
    });
}

// The lines of one invoice as the details screen read them: the purchase goes, and with it the
// stock it brought that has not gone back to the supplier already, its balance and the refunds
// of its returns on the supplier's account, and its returns. Deleted again, it is deleted
// already.
Reply deletePurchase(const RouteRequest& req)
{
    const std::vector<BodyFields> records = req.records();
    const std::string businessId = req.caller.businessId.value_or("");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    std::set<std::string> ids;
    for (const BodyFields& line : records)
        ids.insert(line.groupId("purchase_id"));
    const std::string account = req.caller.account;
    const bool known = req.db.book([&](nv::sql::Database& db) {
        for (const std::string& purchaseId : ids) {
            const std::vector<Json> lines = purchaseLinesIn(db, account, businessId, purchaseId);
            if (lines.empty()) {
                if (!RecordStore::getIn(db, {account, businessId, kDeletedPurchases, purchaseId}))
                    return false;
                continue;
            }
            const ReturnsOf returned = returnsOf(db, account, businessId, kPurchaseReturns, purchaseId);
            for (const auto& [productId, qty] : unitsLeft(lines, returned))
                SalesBook::moveStockIn(db, account, businessId, productId, -qty);
            const std::string vendorId = textOf(lines.front(), "vendor_id");
            moveSupplierBalance(
                db,
                account,
                businessId,
                vendorId,
                -(decimalOf(lines.front(), "balance_amount").rounded(2) + returned.onAccount));
            removeReturnsIn(db, account, businessId, kPurchaseReturns, purchaseId);
            RecordStore::removeGroupIn(db, account, businessId, kPurchases, purchaseId);
            RecordStore::putIn(
                db,
                {account, businessId, kDeletedPurchases, purchaseId},
                nv::json::dump(Json{{"purchase_id", purchaseId}}));
        }
        return true;
    });
    if (!known)
        return Reply::action("not exists", "No such purchase in this business");
    return Reply::action("success", "The invoice has been deleted");
}

// {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "vendor_id"}
Reply getReturnedPurchases(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const Period period = periodOf(body);
    const std::string search = body.optionalText("invoice_id").value_or("");
    const std::string vendorId = body.optionalText("vendor_id").value_or("");
    Json list = Json::array();
    for (const auto& [id, lines] : groupsOf(req.db, req.caller.account, businessId, kPurchaseReturns.kind)) {
        const Json& first = lines.front();
        if (!period.holds(textOf(first, "return_date")) || !matchesSearch(first, search))
            continue;
        if (!vendorId.empty() && textOf(first, "vendor_id") != vendorId)
            continue;
        const ReturnTotals returned = returnTotalsOf(lines);
        Json h = Json::object();
        h["purchase_id"] = textOf(first, "purchase_id");
        h["client_id"] = textOf(first, "client_id");
        h["business_id"] = businessId;
        h["customer_id"] = textOf(first, "vendor_id");
        h["return_date"] = textOf(first, "return_date");
        h["rtnd_qty"] = exact(returned.qty);
        h["refund_amount"] = money(returned.refund);
        list.push_back(std::move(h));
    }
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "invoice_id": the purchase id, "start_date", "end_date"}
Reply getReturnPurchaseById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const Period period = periodOf(body);
    const std::string purchaseId = body.text("invoice_id");
    Json list = Json::array();
    for (const auto& [id, lines] : groupsOf(req.db, req.caller.account, businessId, kPurchaseReturns.kind))
        for (const Json& line : lines)
            if (textOf(line, "purchase_id") == purchaseId && period.holds(textOf(line, "return_date"))) {
                Json out = asListedLine(line);
                out["customer_id"] = textOf(line, "vendor_id");
                out["purchased_qty"] = exact(decimalOf(line, "purchased_qty"));
                list.push_back(std::move(out));
            }
    return Reply::json(list);
}

std::string stampAt(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %I:%M:%S %p", &local);
    return text;
}

}  // namespace

// The demo business's purchases of the last two months from its three suppliers and for cash,
// some of them partly returned.
void prepareDemoPurchases(StateDb& db, const ServiceConfig& config)
{
    const std::string account = config.demoMobile;
    const std::string businessId = kDemoBusinessId;
    RecordStore& records = db.records();
    if (records.count(account, businessId, kPurchases) != 0)
        return;
    const std::vector<Json> products = parsed(records.list(account, businessId, kProducts));
    if (products.empty())
        return;
    static const char* const kSuppliers[] = {
        "v0006123a4b5c6d7e8f900000000001",
        "v0006123a4b5c6d7e8f900000000002",
        "v0006123a4b5c6d7e8f900000000003",
        kCashSupplier};
    std::uint32_t random = 20240517u;
    const auto next = [&random](std::uint32_t below) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % below;
    };
    const std::time_t now = std::time(nullptr);
    const int kCount = 48;
    db.withDatabase([&](nv::sql::Database& conn) {
        nv::sql::Transaction transaction(conn);
        for (int n = 0; n < kCount; ++n) {
            const std::time_t at =
                now - std::time_t(kCount - 1 - n) * 60 * 60 * 24 * 60 / kCount - std::time_t(next(3600));
            char purchaseId[24];
            // Time-ordered as the program makes them: milliseconds shifted left by 21.
            std::snprintf(
                purchaseId,
                sizeof purchaseId,
                "%016llX",
                static_cast<unsigned long long>((static_cast<long long>(at) * 1000) << 21) + unsigned(n));
            const std::string vendorId = kSuppliers[n % 4];
            const int lineCount = 1 + int(next(4));
            std::vector<Json> lines;
            std::set<std::string> taken;
            Decimal bill;
            for (int l = 0; l < lineCount; ++l) {
                const Json& product = products[next(std::uint32_t(products.size()))];
                const std::string productId = textOf(product, "product_id");
                if (!taken.insert(productId).second)
                    continue;
                Json line = Json::object();
                line["purchase_id"] = purchaseId;
                line["client_id"] = account;
                line["user_id"] = account;
                line["business_id"] = businessId;
                line["vendor_id"] = vendorId;
                line["paid_amount"] = 0.0;
                line["bill_amount"] = 0.0;
                line["balance_amount"] = 0.0;
                for (const char* key : {"product_id", "product_image", "barcode", "item", "hsn_code", "rack_code"})
                    line[key] = textOf(product, key);
                line["item_qty"] = double(6 + 6 * next(4));
                line["on_hand_qty"] = numberOf(product, "item_qty");
                line["unit_cost"] = numberOf(product, "unit_cost");
                line["unit_price"] = numberOf(product, "unit_price");
                line["vat_rate"] = 0.0;
                line["gst_rate"] = numberOf(product, "gst_rate");
                line["igst_rate"] = 0.0;
                line["cgst_rate"] = numberOf(product, "cgst_rate");
                line["sgst_rate"] = numberOf(product, "sgst_rate");
                line["utgst_rate"] = 0.0;
                line["cess_rate"] = 0.0;
                line["addl_cess_rate"] = numberOf(product, "addl_cess_rate");
                line["purchase_date"] = stampAt(at);
                bill += decimalOf(line, "item_qty") * unitBill(line);
                lines.push_back(std::move(line));
            }
            for (Json& line : lines) {
                line["bill_amount"] = bill.rounded(2).toDouble();
                line["paid_amount"] = bill.rounded(2).toDouble();
            }
            bookPurchase(conn, account, businessId, purchaseId, lines);
            if (n % 6 == 4) {
                // Two units of the first line went back a day later.
                const Json& line = lines.front();
                Json back = Json::object();
                for (const char* key : {"purchase_id", "client_id", "business_id", "vendor_id"})
                    back[key] = line[key];
                back["refund_amount"] = (Decimal::of(2) * unitBill(line)).rounded(2).toDouble();
                back["refund_on_account"] = "no";
                for (const char* key : {"product_id", "product_image", "barcode", "item", "hsn_code"})
                    back[key] = line[key];
                back["purchased_qty"] = line["item_qty"];
                back["rtnd_qty"] = 2.0;
                for (const char* key :
                     {"unit_cost",
                      "unit_price",
                      "bill_amount",
                      "vat_rate",
                      "gst_rate",
                      "igst_rate",
                      "cgst_rate",
                      "sgst_rate",
                      "utgst_rate",
                      "addl_cess_rate"})
                    back[key] = line[key];
                back["return_date"] = stampAt(std::min(at + 60 * 60 * 24, now));
                Json one = Json::array();
                one.push_back(back);
                const std::string returnId = sha256Hex(nv::json::dump(one)).substr(0, 32);
                RecordStore::putIn(
                    conn, {account, businessId, kPurchaseReturns.kind, returnId + "/0"}, nv::json::dump(back));
                SalesBook::moveStockIn(conn, account, businessId, textOf(back, "product_id"), Decimal::of(-2));
            }
        }
        transaction.commit();
        return 0;
    });
}

void registerPurchaseRoutes(RouteTable& table)
{
    table.post("nv-add-purchase", Access::Account, addPurchase);
    table.post("nv-get-purchase", Access::Account, getPurchases);
    table.post("nv-get-purchase-id", Access::Account, getPurchaseById);
    table.post("nv-purchase-item-return", Access::Account, returnItems);
    table.post("nv-purchase-invoice-delete", Access::Account, deletePurchase);
    table.post("nv-get-returned-purchase", Access::Account, getReturnedPurchases);
    table.post("nv-get-return-purchase-id", Access::Account, getReturnPurchaseById);
}

}  // namespace nv::service
