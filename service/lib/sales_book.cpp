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
std::string quantityText(Decimal value)
{
    std::string text = value.fixed(3);
    if (text.ends_with('0'))
        text.pop_back();
    return text;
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

// The customer's balances moved by a signed amount as a payment moves them (a debit pays the
// dues first); the cash customers and an unknown one keep none. False when nothing moved.
bool moveCustomerBalance(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& customerId,
    Decimal amount)
{
    return moveBalanceIn(db, {account, businessId, SalesBook::kCustomers, customerId}, amount);
}

// What the sale's lines charged, for its returns to be bounded by; a return line restates the
// unit price and discount of the line it comes from. What was paid for the sale is its bill,
// less what rounding took off it.
ReturnBound boundOf(const std::vector<nv::json::Json>& sold)
{
    ReturnBound bound;
    for (const nv::json::Json& line : sold)
        bound.lines.push_back(sale_lines::refundLineOf(line));
    const nv::json::Json& first = sold.front();
    bound.bill = sale_lines::decimalOf(first, "bill_amount");
    bound.roundingOff = sale_lines::decimalOf(first, "rounding_off");
    bound.statedOf = sale_lines::statedIn;
    return bound;
}

}  // namespace

// A product the business does not list is left alone (an item made offline and not uploaded yet).
void SalesBook::moveStockIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& productId,
    Decimal change)
{
    const RecordKey key{account, businessId, SalesBook::kProducts, productId};
    const auto text = RecordStore::getIn(db, key);
    if (!text)
        return;
    nv::json::Json product = nv::json::Json::parse(*text, nullptr, false);
    if (!product.is_object())
        return;
    product["item_qty"] = quantityText(sale_lines::quantityOf(product, "item_qty") + change.rounded(3));
    RecordStore::putIn(db, key, nv::json::dump(product));
}

void SalesBook::StockMoves::add(const std::string& productId, Decimal change)
{
    m_changes[productId] += change.rounded(3);
}

void SalesBook::StockMoves::bookIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId) const
{
    for (const auto& [productId, change] : m_changes)
        moveStockIn(db, account, businessId, productId, change);
}

namespace {

struct Line {
    std::string salesId;
    std::string recordId;
    std::string productId;
    std::optional<std::string> invoiceNo;
    Decimal quantity;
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
    line.quantity = fields.has("item_qty") ? fields.exactAmount("item_qty", amounts::kQuantity) : Decimal();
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

// The lines of one new sale (at their places in the body) carry one customer and one bill,
// and the bill is what the lines charged by the rule of every paper of a sale, to the paisa or
// rounded to whole units.
void checkBill(const nv::json::Json& lines, const std::vector<size_t>& at)
{
    std::vector<BodyFields> fields;
    fields.reserve(at.size());
    ExactSum made;
    for (const size_t i : at) {
        fields.emplace_back(lines[i], "record " + std::to_string(i + 1));
        made += sale_lines::amountsOf(lines[i]).values.value;
    }
    std::vector<const BodyFields*> each;
    for (const BodyFields& line : fields)
        each.push_back(&line);
    sale_lines::checkOneBill(each, {"sale", "customer_id", "a sale is to one customer", true}, made.paise());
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
        // A new sale's lines make its bill; a sale kept already is not looked at again.
        std::map<std::string, std::vector<size_t>> newSales;
        for (size_t i = 0; i < parsed.size(); ++i)
            if (!known[parsed[i].salesId])
                newSales[parsed[i].salesId].push_back(i);
        for (const auto& [salesId, at] : newSales)
            checkBill(lines, at);
        StockMoves sold;
        for (size_t i = 0; i < parsed.size(); ++i) {
            const Line& line = parsed[i];
            if (known[line.salesId])
                continue;
            if (RecordStore::putIn(db, {account, businessId, kSales, line.recordId}, nv::json::dump(lines[i]))) {
                ++posted.added;
                sold.add(line.productId, -line.quantity);
            }
        }
        sold.bookIn(db, account, businessId);
        // The balance a sale carries goes on its customer's account once, as a payment would:
        // a credit sale's due, or what was paid beyond the bill.
        for (const auto& [salesId, at] : newSales) {
            const nv::json::Json& first = lines[at.front()];
            const Decimal balance = sale_lines::decimalOf(first, "balance_amount").rounded(2);
            if (!moveCustomerBalance(db, account, businessId, textIn(first, "customer_id"), balance))
                continue;
            // What its deletion takes back off the account (a sale kept before sales booked
            // their balances has none).
            RecordStore::putIn(
                db,
                {account, businessId, kBalances, salesId},
                nv::json::dump(nv::json::Json{
                    {"customer_id", textIn(first, "customer_id")}, {"balance_amount", sale_lines::money(balance)}}));
        }
        posted.kind = posted.added == 0 && !parsed.empty() ? Posted::Kind::AllKnown : Posted::Kind::Stored;
        return posted;
    });
}

SalesBook::Returned SalesBook::takeBack(
    const std::string& account, const std::string& businessId, const std::string& salesId, const std::string& returnId,
    const nv::json::Json& lines)
{
    return m_db.book([&](nv::sql::Database& db) {
        if (RecordStore::getIn(db, {account, businessId, kReturns, returnId + "/0"}))
            return Returned::Known;
        const std::vector<nv::json::Json> sold =
            parsedAll(RecordStore::groupIn(db, account, businessId, kSales, salesId));
        if (sold.empty())
            return Returned::NoSale;
        if (checkReturn(boundOf(sold), returnLinesIn(db, account, businessId, kSaleReturns, salesId), lines)
            == ReturnFits::TooMuch)
            return Returned::TooMuch;
        StockMoves back;
        for (size_t i = 0; i < lines.size(); ++i) {
            const nv::json::Json& line = lines[i];
            RecordStore::putIn(
                db, {account, businessId, kReturns, returnId + "/" + std::to_string(i)}, nv::json::dump(line));
            back.add(textIn(line, "product_id"), sale_lines::quantityOf(line, "rtnd_qty"));
        }
        back.bookIn(db, account, businessId);
        // The sale's own customer, whoever the lines name: what it owes for the sale goes first.
        moveCustomerBalance(db, account, businessId, textIn(sold.front(), "customer_id"), refundOnAccount(lines));
        return Returned::Booked;
    });
}

bool SalesBook::remove(
    const std::string& account, const std::string& businessId, const std::vector<std::string>& salesIds)
{
    return m_db.book([&](nv::sql::Database& db) {
        StockMoves shelved;
        for (const std::string& salesId : std::set<std::string>(salesIds.begin(), salesIds.end())) {
            const std::vector<nv::json::Json> lines =
                parsedAll(RecordStore::groupIn(db, account, businessId, kSales, salesId));
            if (lines.empty()) {
                if (!RecordStore::getIn(db, {account, businessId, kDeleted, salesId}))
                    return false;
                continue;
            }
            // What came back by returns is on the shelf already; their refunds go with the sale.
            const ReturnsOf returned = returnsOf(db, account, businessId, kSaleReturns, salesId);
            for (const auto& [productId, qty] : unitsLeft(lines, returned))
                shelved.add(productId, qty);
            const RecordKey booked{account, businessId, kBalances, salesId};
            const auto balance = RecordStore::getIn(db, booked);
            const Decimal onAccount = balance
                ? sale_lines::decimalOf(nv::json::Json::parse(*balance, nullptr, false), "balance_amount")
                : Decimal();
            moveCustomerBalance(
                db, account, businessId, textIn(lines.front(), "customer_id"), -(onAccount + returned.onAccount));
            RecordStore::removeIn(db, booked);
            removeReturnsIn(db, account, businessId, kSaleReturns, salesId);
            RecordStore::removeGroupIn(db, account, businessId, kSales, salesId);
            RecordStore::putIn(
                db, {account, businessId, kDeleted, salesId}, nv::json::dump(nv::json::Json{{"sales_id", salesId}}));
        }
        shelved.bookIn(db, account, businessId);
        return true;
    });
}

}  // namespace nv::service
