#include "service/lib/sales_book.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"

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
    line.salesId = fields.text("sales_id");
    line.productId = fields.text("product_id");
    line.recordId = line.salesId + '/' + std::to_string(positions[line.salesId]++);
    line.invoiceNo = fields.optionalText("invoice_no");
    line.quantity = fields.optionalDecimal("item_qty").value_or(0.0);
    return line;
}

bool isKnown(nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& salesId)
{
    return RecordStore::hasGroupIn(db, account, businessId, SalesBook::kSales, salesId)
        || RecordStore::getIn(db, {account, businessId, SalesBook::kDeleted, salesId});
}

// Another sale of the business holds the number.
bool numberTaken(nv::sql::Database& db, const std::string& account, const std::string& businessId,
                 const std::string& invoiceNo, const std::string& salesId)
{
    return db.scalar("SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = 'sales'"
                     " AND json_extract(body, '$.invoice_no') = ? AND NOT (record_id >= ? AND record_id < ?) LIMIT 1",
                     {account, businessId, invoiceNo, salesId + '/', salesId + '0'})
        .has_value();
}

}  // namespace

void SalesBook::moveStock(const std::string& account, const std::string& businessId, const std::string& productId,
                          double change)
{
    m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        moveStockIn(db, account, businessId, productId, change);
        transaction.commit();
        return 0;
    });
}

SalesBook::Posted SalesBook::post(const std::string& account, const std::string& businessId, const nv::json::Json& lines)
{
    if (!lines.is_array())
        throw BadRequest("the records must be a JSON array, not " + kindOf(lines));
    std::vector<Line> parsed;
    parsed.reserve(lines.size());
    std::map<std::string, size_t> positions;
    for (size_t i = 0; i < lines.size(); ++i)
        parsed.push_back(lineOf(lines[i], i, positions));

    return m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        std::map<std::string, bool> known;                 // sales id -> kept already
        std::map<std::string, std::string> numberOwner;    // number of a new sale -> its sales id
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
                return posted;   // nothing kept: the transaction rolls back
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
        transaction.commit();
        posted.kind = posted.added == 0 && !parsed.empty() ? Posted::Kind::AllKnown : Posted::Kind::Stored;
        return posted;
    });
}

bool SalesBook::remove(const std::string& account, const std::string& businessId, const std::vector<std::string>& salesIds)
{
    return m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        for (const std::string& salesId : std::set<std::string>(salesIds.begin(), salesIds.end())) {
            const auto rows = db.query("SELECT record_id, body FROM records WHERE account = ? AND business_id = ?"
                                       " AND kind = 'sales' AND record_id >= ? AND record_id < ?",
                                       {account, businessId, salesId + '/', salesId + '0'});
            if (rows.empty()) {
                if (!RecordStore::getIn(db, {account, businessId, kDeleted, salesId}))
                    return false;
                continue;
            }
            std::map<std::string, double> back;   // product -> quantity to put back
            for (const DbRow& row : rows) {
                const nv::json::Json stored = nv::json::Json::parse(storedText(row[1]), nullptr, false);
                if (stored.is_object() && stored.contains("product_id") && stored["product_id"].is_string()) {
                    const auto qty = stored.contains("item_qty") ? quantityOf(stored["item_qty"]) : std::nullopt;
                    back[stored["product_id"].get<std::string>()] += qty.value_or(0.0);
                }
            }
            // What came back by returns is on the shelf already.
            for (const DbRow& row : db.query("SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                                             " AND json_extract(body, '$.sales_id') = ?",
                                             {account, businessId, std::string(kReturns), salesId})) {
                const nv::json::Json line = nv::json::Json::parse(storedText(row[0]), nullptr, false);
                if (line.is_object() && line.contains("product_id") && line["product_id"].is_string()
                    && line.contains("rtnd_qty"))
                    back[line["product_id"].get<std::string>()] -= quantityOf(line["rtnd_qty"]).value_or(0.0);
            }
            for (const auto& [productId, qty] : back)
                SalesBook::moveStockIn(db, account, businessId, productId, qty);
            db.execute("DELETE FROM records WHERE account = ? AND business_id = ? AND kind = 'sales'"
                       " AND record_id >= ? AND record_id < ?",
                       {account, businessId, salesId + '/', salesId + '0'});
            RecordStore::putIn(db, {account, businessId, kDeleted, salesId},
                               nv::json::dump(nv::json::Json{{"sales_id", salesId}}));
        }
        transaction.commit();
        return true;
    });
}

}  // namespace nv::service
