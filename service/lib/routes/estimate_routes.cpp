// Estimates: kept as the program uploads them (once per estimate, its lines by their place),
// listed with their sums, read line by line, struck line by line and deleted.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/basket_rights.h"
#include "service/lib/body_fields.h"
#include "service/lib/digest.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace nv::service {

namespace {

using namespace sale_lines;

using collections::kEstimates;
// Collection of struck batches: strikeLines keeps each one under a hash of its entries and looks
// there first when a batch arrives.
constexpr const char* kStrikes = "estimate_strikes";
using Estimate = std::pair<std::string, std::vector<Json>>;

// The stored estimates of a business, each with its lines in their order, in the order stored.
std::vector<Estimate> estimatesOf(StateDb& db, const std::string& account, const std::string& businessId)
{
    // `out` keeps the order in which estimates are first met, while `at` maps an id to its
    // position in `out`. An index stays valid when the vector grows, where a pointer or reference
    // would not. Lines of E1, E2, E1 give two groups: E1 with two lines, then E2 with one.
    std::vector<Estimate> out;
    std::map<std::string, size_t> at;
    for (Json& line : parsed(db.records().list(account, businessId, kEstimates))) {
        const std::string id = textOf(line, "sales_id");
        const auto known = at.find(id);
        if (known == at.end()) {
            at.emplace(id, out.size());
            // A group is created together with its first line, so none is ever empty; getEstimates
            // relies on this when it takes `lines.front()`.
            out.push_back({id, {}});
            out.back().second.push_back(std::move(line));
        } else {
            out[known->second].second.push_back(std::move(line));
        }
    }
    return out;
}

// Reads every estimate line of the business and keeps those of one estimate, in stored order. An
// unknown id gives an empty vector, which getEstimateById answers as an empty list.
std::vector<Json>
estimateLinesOf(StateDb& db, const std::string& account, const std::string& businessId, const std::string& estimateId)
{
    std::vector<Json> out;
    for (Json& line : parsed(db.records().list(account, businessId, kEstimates)))
        if (textOf(line, "sales_id") == estimateId)
            out.push_back(std::move(line));
    return out;
}

// On a connection held in a transaction (StateDb::book).
void removeEstimateIn(
    nv::sql::Database& sql, const std::string& account, const std::string& businessId, const std::string& estimateId)
{
    // Removes the lines as one group, within the caller's transaction. strikeLines depends on
    // that: it puts the remaining lines back right afterwards, and the two steps must succeed or
    // fail together.
    RecordStore::removeGroupIn(sql, account, businessId, kEstimates, estimateId);
}

// Keeps the lines of every estimate not held yet, each named by its estimate and its place
// in it (two lines of one product stay two); an estimate held already keeps its first copy.
void putNewEstimatesIn(
    nv::sql::Database& sql, const std::string& account, const std::string& businessId, const Json& lines)
{
    // The answer is looked up once per estimate and remembered. Asking again for the second line
    // of a new estimate would find the first line just written, take the estimate for one held
    // already and drop the rest.
    std::map<std::string, bool> held;  // as before this batch
    // A separate counter for each estimate, so their lines may be mixed in one batch. A new entry
    // starts at 0: lines of E1, E2, E1 are stored as E1/0, E2/0 and E1/1.
    std::map<std::string, size_t> places;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string id = RecordStore::recordId(lines[i], {"sales_id"}, "record " + std::to_string(i + 1));
        auto known = held.find(id);
        if (known == held.end())
            known = held.emplace(id, RecordStore::hasGroupIn(sql, account, businessId, kEstimates, id)).first;
        if (known->second)
            continue;
        RecordStore::putIn(
            sql,
            RecordKey{account, businessId, kEstimates, id + "/" + std::to_string(places[id]++)},
            nv::json::dump(lines[i]));
    }
}

// A search without regard to case that may match anywhere in the id: "est-1" finds "EST-12". An
// empty search matches every id, so leaving out the filter lists all.
bool matches(const std::string& id, const std::string& search)
{
    if (search.empty())
        return true;
    std::string a = id, b = search;
    for (char& c : a)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char can hold for bytes outside ASCII.
    for (char& c : b)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// The array body of the program's queue; an estimate held already keeps its first copy.
Reply postEstimates(const RouteRequest& req)
{
    const Json& records = req.parsedBody();
    if (!records.is_array())
        throw BadRequest("the body is not a list of records");
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return Reply::action("not exists", "No such business in this account");
    // All lines are checked before anything is written. groupId is called for its check alone; its
    // result is not used here.
    for (const BodyFields& line : req.records()) {
        line.groupId("sales_id");
        checkSaleLine(line);
    }
    checkBasketRights(req, records);
    // The parsed body is const, so a copy is changed: "auth" is taken out of each record and does
    // not end up in the stored lines.
    Json kept = records;
    for (auto& record : kept)
        if (record.is_object())
            record.erase("auth");
    req.db.book([&](nv::sql::Database& sql) {
        putNewEstimatesIn(sql, req.caller.account, *req.caller.businessId, kept);
        return true;
    });
    return Reply::action("success", "Estimates saved");
}

// {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "customer_id"}
Reply getEstimates(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const Period period = periodOf(body);
    const std::string search = body.optionalText("invoice_id").value_or("");
    const std::string customerId = body.optionalText("customer_id").value_or("");
    Json list = Json::array();
    for (const auto& [id, lines] : estimatesOf(req.db, req.caller.account, businessId)) {
        // The fields of the whole estimate are read from its first line, so the date and customer
        // filters look at that line only. The sums from figuresOf take in all lines.
        const Json& first = lines.front();
        if (!period.holds(textOf(first, "sales_date")) || !matches(id, search))
            continue;
        if (!customerId.empty() && textOf(first, "customer_id") != customerId)
            continue;
        // Looked up only after the filters, so skipped estimates cost no lookup. An estimate whose
        // customer is not found is still listed, with empty name, address and contact number.
        const std::optional<Json> customer =
            customerOf(req.db, req.caller.account, businessId, textOf(first, "customer_id"));
        Json h = Json::object();
        h["estimate_id"] = id;
        h["client_id"] = textOf(first, "client_id");
        h["business_id"] = businessId;
        h["customer_id"] = textOf(first, "customer_id");
        h["customer_name"] = customer ? textOf(*customer, "name") : std::string();
        h["customer_address"] = customer ? textOf(*customer, "address") : std::string();
        h["customer_contact_no"] = customer ? textOf(*customer, "contact_no") : std::string();
        h["estimate_date"] = textOf(first, "sales_date");
        h["tax_system"] = textOf(first, "tax_system");
        h["tax_preference"] = textOf(first, "tax_preference");
        h["tax_inclusive"] = textOf(first, "tax_inclusive");
        putTotals(h, figuresOf(lines));
        // These three amounts belong to the estimate as a whole, so they are taken from one line
        // and not added up over the lines.
        h["paid_amount"] = money(decimalOf(first, "paid_amount"));
        h["bill_amount"] = money(decimalOf(first, "bill_amount"));
        h["balance_amount"] = money(decimalOf(first, "balance_amount"));
        list.push_back(std::move(h));
    }
    return Reply::json(list);
}

// {"auth", "user_id", "business_id", "estimate_id"}
Reply getEstimateById(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    Json list = Json::array();
    for (const Json& stored : estimateLinesOf(req.db, req.caller.account, businessId, body.text("estimate_id")))
        list.push_back(listedEstimateLine(stored));
    return Reply::json(list);
}

// {"auth", "client_id", "business_id", "estimate_id"}
Reply deleteEstimate(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = ownBusiness(req, body);
    const std::string estimateId = body.id("estimate_id");
    // The estimate is not looked up first, so an unknown id gets no answer of its own.
    req.db.book([&](nv::sql::Database& sql) {
        removeEstimateIn(sql, req.caller.account, businessId, estimateId);
        return true;
    });
    return Reply::action("success", "The estimate is deleted");
}

// The entries of one estimate to strike: each takes its quantity off the estimate's lines of
// its product, in their order, and its refund_amount off the estimate's bill; a line left
// without quantity goes. An identical batch (a Retry) is booked once; more than the estimate
// holds of a product is refused and nothing changes.
Reply strikeLines(const RouteRequest& req)
{
    const Json& body = req.parsedBody();
    const std::vector<BodyFields> records = req.records();
    const std::string businessId = req.caller.businessId.value_or("");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string estimateId = records.front().groupId("estimate_id");
    Json entries = Json::array();
    // Checks every entry before the transaction begins. `records[i]` and `body[i]` are the same
    // entry, once as checked fields and once as the JSON to keep.
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].text("estimate_id") != estimateId)
            throw BadRequest("record " + std::to_string(i + 1) + ": every entry must be of one estimate");
        records[i].id("product_id");
        records[i].amount("rtnd_qty", amounts::kQuantity);
        records[i].amount("refund_amount", amounts::kComputed);
        Json entry = body[i];
        // Must happen before the hash below: a retry that carries a different "auth" still gets
        // the same strikeId.
        entry.erase("auth");
        entries.push_back(std::move(entry));
    }
    const std::string strikeId = sha256Hex(nv::json::dump(entries)).substr(0, 32);

    const RecordKey booked{req.caller.account, businessId, kStrikes, strikeId};
    // The lines struck and the rest of the estimate kept in one transaction.
    return req.db.book([&](nv::sql::Database& sql) {
        // Comes before the estimate is read, because the first run may have struck its last line;
        // a retry would then be told that there is no such estimate.
        if (RecordStore::getIn(sql, booked))
            return Reply::action("success", "The items are deleted");
        std::vector<Json> lines =
            parsed(RecordStore::groupIn(sql, req.caller.account, businessId, kEstimates, estimateId));
        if (lines.empty())
            return Reply::action("not exists", "No such estimate");
        // Each product's lines in their order, from the first with quantity left.
        struct Held {
            std::vector<size_t> lines;
            size_t next = 0;
        };
        // Holds positions in `lines`, grouped by product. `next` lives across entries, so a second
        // entry for a product goes on where the first one stopped.
        std::map<std::string, Held> held;
        for (size_t i = 0; i < lines.size(); ++i)
            held[textOf(lines[i], "product_id")].lines.push_back(i);
        Decimal less;
        for (const Json& entry : entries) {
            Decimal left = quantityOf(entry, "rtnd_qty");
            if (left.sign() <= 0)
                return Reply::action("failed", "A quantity to delete must be above 0");
            less += decimalOf(entry, "refund_amount");
            // A product the estimate lacks gets an empty Held here; the loop then does not run,
            // `left` stays above 0 and the batch is refused.
            Held& of = held[textOf(entry, "product_id")];
            // With lines of 2 and 3, striking 4 takes 2 from the first, moves on, and takes 2 from
            // the second, leaving 1. The break skips the increment, so that line stays next in
            // turn for a later entry.
            for (; left.sign() > 0 && of.next < of.lines.size(); ++of.next) {
                Json& line = lines[of.lines[of.next]];
                const Decimal qty = quantityOf(line, "item_qty");
                const Decimal taken = std::min(qty, left);
                if (taken.sign() > 0) {
                    line["item_qty"] = (qty - taken).toDouble();
                    left -= taken;
                }
                if (qty > taken)
                    break;
            }
            // So far only the copies in memory have changed, so returning here leaves the stored
            // estimate as it was, even if earlier entries could be met.
            if (left.sign() > 0)
                return Reply::action("failed", "More than the estimate holds cannot be deleted");
        }
        // The refunds are added up first and rounded once, and the bill does not fall below zero:
        // 100.00 less 30.00 and 15.50 gives 54.50, less 120.00 gives 0.
        const Decimal bill = std::max(Decimal(), decimalOf(lines.front(), "bill_amount") - less.rounded(2));
        Json rest = Json::array();
        for (Json& line : lines)
            if (quantityOf(line, "item_qty").sign() > 0) {
                // Written to every remaining line, since the first line, from which the bill is
                // read, may itself be struck.
                line["bill_amount"] = bill.toDouble();
                rest.push_back(std::move(line));
            }
        // The removal must come first: putNewEstimatesIn skips an estimate that is still held. The
        // remaining lines are numbered anew from 0, and if none remain the estimate is gone.
        removeEstimateIn(sql, req.caller.account, businessId, estimateId);
        putNewEstimatesIn(sql, req.caller.account, businessId, rest);
        // Recorded only for a batch that went through, in the same transaction, so a refused batch
        // can be sent again and is judged afresh.
        RecordStore::putIn(sql, booked, nv::json::dump(entries));
        return Reply::action("success", "The items are deleted");
    });
}

}  // namespace

void registerEstimateRoutes(RouteTable& table)
{
    // The reading routes are posts as well, because their handlers take the business and the
    // filters from fields of the request.
    table.post("nv-post-estimate", Access::Account, postEstimates);
    table.post("nv-get-estimate", Access::Account, getEstimates);
    table.post("nv-get-estimate-id", Access::Account, getEstimateById);
    table.post("nv-delete-estimate", Access::Account, deleteEstimate);
    table.post("nv-estimate-item-return", Access::Account, strikeLines);
}

}  // namespace nv::service
