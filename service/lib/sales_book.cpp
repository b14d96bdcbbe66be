#include "service/lib/sales_book.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/returned_goods.h"
#include "service/lib/routes/account_balance.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <map>
#include <set>

namespace nv::service {

namespace {

// A quantity as the item list carries it: two places, three where the third is needed.
std::string quantityText(double value)
{
    std::string text = nv::decimal::fixed(value, 3);
    if (text.ends_with('0'))
        text.pop_back();
    return text;
}

std::optional<double> quantityOf(const nv::json::Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parseDecimalText(value.get_ref<const std::string&>());
    return std::nullopt;
}

double numberIn(const nv::json::Json& record, const char* key)
{
    const auto at = record.find(key);
    return at == record.end() ? 0.0 : quantityOf(*at).value_or(0.0);
}

std::string textIn(const nv::json::Json& record, const char* key)
{
    const auto at = record.find(key);
    return at != record.end() && at->is_string() ? at->get<std::string>() : std::string();
}

std::vector<nv::json::Json> parsedAll(const std::vector<std::string>& texts)
{
    std::vector<nv::json::Json> out;
    for (const std::string& text : texts) {
        nv::json::Json record = nv::json::Json::parse(text, nullptr, false);
        if (record.is_object())
            out.push_back(std::move(record));
    }
    return out;
}

// What one unit of a sale line sold for, at most: its net price with every tax and cess on it
// (a price with tax inside holds its taxes already; its cess is the business's total, which the
// counter takes at the time of the return).
double unitWorth(const nv::json::Json& line, double businessCess)
{
    const double price = numberIn(line, "unit_price");
    const double net = price - price * numberIn(line, "price_discount") / 100;
    const double rates = numberIn(line, "gst_rate") + numberIn(line, "igst_rate") + numberIn(line, "vat_rate")
        + std::max(numberIn(line, "cess_rate"), businessCess) + numberIn(line, "addl_cess_rate");
    return net * (1 + rates / 100);
}

// The business's cess total, as the counter adds up its cess entries.
double cessTotalIn(nv::sql::Database& db, const std::string& account, const std::string& businessId)
{
    double total = 0.0;
    for (const nv::json::Json& cess : parsedAll(RecordStore::listIn(db, account, businessId, "cess")))
        total += numberIn(cess, "cess_rate");
    return total;
}

std::map<std::string, ReturnedGoods>
returnedIn(nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& salesId)
{
    return returnedGoodsIn(db, account, businessId, SalesBook::kReturns, "sales_id", salesId);
}

// The customer's credit moved by a signed amount; the cash customers and an unknown one keep none.
void moveCustomerCredit(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& customerId,
    double amount)
{
    const RecordKey key{account, businessId, SalesBook::kCustomers, customerId};
    const auto text = customerId.empty() || amount == 0.0 ? std::nullopt : RecordStore::getIn(db, key);
    if (!text)
        return;
    nv::json::Json customer = nv::json::Json::parse(*text, nullptr, false);
    if (!customer.is_object())
        return;
    if (amount > 0) {
        customer["credit_balance"] = nv::decimal::fixed(numberIn(customer, "credit_balance") + amount, 2);
    } else {
        const auto [credit, due] =
            moved(numberIn(customer, "credit_balance"), numberIn(customer, "due_amount"), amount);
        customer["credit_balance"] = nv::decimal::fixed(credit, 2);
        customer["due_amount"] = nv::decimal::fixed(due, 2);
    }
    RecordStore::putIn(db, key, nv::json::dump(customer));
}

}  // namespace

// A product the business does not list is left alone (an item made offline and not uploaded yet).
void SalesBook::moveStockIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& productId,
    double change)
{
    const RecordKey key{account, businessId, SalesBook::kProducts, productId};
    const auto text = RecordStore::getIn(db, key);
    if (!text)
        return;
    nv::json::Json product = nv::json::Json::parse(*text, nullptr, false);
    if (!product.is_object())
        return;
    const auto held = product.find("item_qty");
    const double now = held == product.end() ? 0.0 : quantityOf(*held).value_or(0.0);
    product["item_qty"] = quantityText(now + change);
    RecordStore::putIn(db, key, nv::json::dump(product));
}

namespace {

struct Line {
    std::string salesId;
    std::string recordId;
    std::string productId;
    std::optional<std::string> invoiceNo;
    double quantity = 0.0;
};

// A line is named by its place in its sale: two lines of one product stay two.
Line lineOf(const nv::json::Json& record, size_t index, std::map<std::string, size_t>& positions)
{
    const std::string where = "record " + std::to_string(index + 1);
    const BodyFields fields(record, where);
    Line line;
    line.salesId = fields.groupId("sales_id");
    sale_lines::checkSaleLine(fields);
    line.productId = fields.text("product_id");
    line.recordId = line.salesId + '/' + std::to_string(positions[line.salesId]++);
    line.invoiceNo = fields.optionalText("invoice_no");
    line.quantity = fields.optionalDecimal("item_qty").value_or(0.0);
    return line;
}

bool isKnown(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& salesId)
{
    return RecordStore::hasGroupIn(db, account, businessId, SalesBook::kSales, salesId)
        || RecordStore::getIn(db, {account, businessId, SalesBook::kDeleted, salesId});
}

// Another sale of the business holds the number.
bool numberTaken(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& invoiceNo,
    const std::string& salesId)
{
    const RecordStore::GroupMatch own = RecordStore::groupMatch(salesId);
    std::vector<nv::sql::Value> values{account, businessId, invoiceNo};
    values.insert(values.end(), own.values.begin(), own.values.end());
    return db
        .scalar(
            "SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = 'sales'"
            " AND json_extract(body, '$.invoice_no') = ? AND NOT ("
                + own.sql + ") LIMIT 1",
            values)
        .has_value();
}

}  // namespace

SalesBook::Posted
SalesBook::post(const std::string& account, const std::string& businessId, const nv::json::Json& lines)
{
    if (!lines.is_array())
        throw BadRequest("the records must be a JSON array, not " + kindOf(lines));
    std::vector<Line> parsed;
    parsed.reserve(lines.size());
    std::map<std::string, size_t> positions;
    for (size_t i = 0; i < lines.size(); ++i)
        parsed.push_back(lineOf(lines[i], i, positions));

    return m_db.book([&](nv::sql::Database& db) {
        std::map<std::string, bool> known;               // sales id -> kept already
        std::map<std::string, std::string> numberOwner;  // number of a new sale -> its sales id
        Posted posted;
        for (const Line& line : parsed) {
            auto [at, first] = known.try_emplace(line.salesId, false);
            if (first)
                at->second = isKnown(db, account, businessId, line.salesId);
            if (at->second || !line.invoiceNo)
                continue;
            const auto [owner, fresh] = numberOwner.try_emplace(*line.invoiceNo, line.salesId);
            if ((!fresh && owner->second != line.salesId)
                || (fresh && numberTaken(db, account, businessId, *line.invoiceNo, line.salesId))) {
                posted.kind = Posted::Kind::InvoiceTaken;
                posted.invoiceNo = *line.invoiceNo;
                return posted;
            }
        }
        for (size_t i = 0; i < parsed.size(); ++i) {
            const Line& line = parsed[i];
            if (known[line.salesId])
                continue;
            if (RecordStore::putIn(db, {account, businessId, kSales, line.recordId}, nv::json::dump(lines[i]))) {
                ++posted.added;
                SalesBook::moveStockIn(db, account, businessId, line.productId, -line.quantity);
            }
        }
        posted.kind = posted.added == 0 && !parsed.empty() ? Posted::Kind::AllKnown : Posted::Kind::Stored;
        return posted;
    });
}

SalesBook::Returned SalesBook::takeBack(
    const std::string& account, const std::string& businessId, const std::string& salesId, const std::string& returnId,
    const nv::json::Json& lines)
{
    constexpr double kQtyEpsilon = 1e-6;
    return m_db.book([&](nv::sql::Database& db) {
        if (RecordStore::getIn(db, {account, businessId, kReturns, returnId + "/0"}))
            return Returned::Known;
        const std::vector<nv::json::Json> sold =
            parsedAll(RecordStore::groupIn(db, account, businessId, kSales, salesId));
        if (sold.empty())
            return Returned::NoSale;
        std::map<std::string, double> soldQty;
        std::map<std::string, double> worth;
        const double cess = cessTotalIn(db, account, businessId);
        for (const nv::json::Json& line : sold) {
            const std::string productId = textIn(line, "product_id");
            soldQty[productId] += numberIn(line, "item_qty");
            worth[productId] = std::max(worth[productId], unitWorth(line, cess));
        }
        std::map<std::string, ReturnedGoods> back = returnedIn(db, account, businessId, salesId);
        const std::map<std::string, ReturnedGoods> before = back;
        for (const nv::json::Json& line : lines) {
            const std::string productId = textIn(line, "product_id");
            back[productId].add(line);
            const auto at = soldQty.find(productId);
            if (at == soldQty.end() || back[productId].qty > at->second + kQtyEpsilon)
                return Returned::TooMuch;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string productId = textIn(lines[i], "product_id");
            const ReturnedGoods& all = back[productId];
            // Each line's refund is rounded to the paisa before it is sent.
            const double lineWorth = worth[productId] * numberIn(lines[i], "rtnd_qty") + 0.005 + 1e-6;
            if (all.refund > worth[productId] * all.qty + 0.005 * all.lines + 1e-6
                || numberIn(lines[i], "refund_amount") > lineWorth) {
                const auto earlier = before.find(productId);
                BodyFields(lines[i], "record " + std::to_string(i + 1))
                    .fail(
                        "refund_amount",
                        "is more than the returned units sold for (" + nv::decimal::fixed(worth[productId] * all.qty, 2)
                            + "), less the "
                            + nv::decimal::fixed(earlier == before.end() ? 0.0 : earlier->second.refund, 2)
                            + " refunded on them before");
            }
        }
        double onAccount = 0.0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const nv::json::Json& line = lines[i];
            RecordStore::putIn(
                db, {account, businessId, kReturns, returnId + "/" + std::to_string(i)}, nv::json::dump(line));
            moveStockIn(db, account, businessId, textIn(line, "product_id"), numberIn(line, "rtnd_qty"));
            if (textIn(line, "refund_on_account") == "yes")
                onAccount += numberIn(line, "refund_amount");
        }
        // The sale's own customer, whoever the lines name.
        moveCustomerCredit(db, account, businessId, textIn(sold.front(), "customer_id"), onAccount);
        return Returned::Booked;
    });
}

bool SalesBook::remove(
    const std::string& account, const std::string& businessId, const std::vector<std::string>& salesIds)
{
    return m_db.book([&](nv::sql::Database& db) {
        for (const std::string& salesId : std::set<std::string>(salesIds.begin(), salesIds.end())) {
            const std::vector<nv::json::Json> lines =
                parsedAll(RecordStore::groupIn(db, account, businessId, kSales, salesId));
            if (lines.empty()) {
                if (!RecordStore::getIn(db, {account, businessId, kDeleted, salesId}))
                    return false;
                continue;
            }
            std::map<std::string, double> back;  // product -> quantity to put back
            for (const nv::json::Json& stored : lines)
                if (const std::string productId = textIn(stored, "product_id"); !productId.empty())
                    back[productId] += numberIn(stored, "item_qty");
            // What came back by returns is on the shelf already; their refunds go with the sale.
            double refundedOnAccount = 0.0;
            for (const auto& [productId, returned] : returnedIn(db, account, businessId, salesId)) {
                back[productId] -= returned.qty;
                refundedOnAccount += returned.onAccount;
            }
            for (const auto& [productId, qty] : back)
                SalesBook::moveStockIn(db, account, businessId, productId, qty);
            moveCustomerCredit(db, account, businessId, textIn(lines.front(), "customer_id"), -refundedOnAccount);
            db.execute(
                "DELETE FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                " AND json_extract(body, '$.sales_id') = ?",
                {account, businessId, std::string(kReturns), salesId});
            RecordStore::removeGroupIn(db, account, businessId, kSales, salesId);
            RecordStore::putIn(
                db, {account, businessId, kDeleted, salesId}, nv::json::dump(nv::json::Json{{"sales_id", salesId}}));
        }
        return true;
    });
}

}  // namespace nv::service
