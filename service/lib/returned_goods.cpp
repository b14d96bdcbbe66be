/*
 * Reads, sums and deletes the return lines of a sale or purchase, and checks a new return against
 * what is left to give back. A ReturnKind picks the side, and ofDocument turns it into the one
 * condition that the lookup, the delete and the sum share. returnsOf totals what came back, and
 * unitsLeft subtracts those units from the document's own lines. checkReturn runs no query itself:
 * the caller hands it the earlier lines, in the order they were booked.
 */
#include "service/lib/returned_goods.h"

#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <map>

namespace nv::service {

namespace {

std::string productOf(const nv::json::Json& line)
{
    const auto product = line.find("product_id");
    return product != line.end() && product->is_string() ? product->get<std::string>() : std::string();
}

// The lines of one document: its kind and id key are the service's own names, never a request's.
std::string ofDocument(ReturnKind returns)
{
    // The parameters bind in the order account, business, document id. The kind is written out
    // rather than bound so that SQLite can match the partial index made by addReturnMigrations,
    // and the json_extract expression has to stay the same as the indexed one. For kSaleReturns
    // the end reads kind = 'sales_returns' AND json_extract(body, '$.sales_id') = ?.
    return std::string(" FROM records WHERE account = ? AND business_id = ? AND kind = '") + returns.kind
        + "' AND json_extract(body, '$." + returns.idKey + "') = ?";
}

using sale_lines::decimalOf;

}  // namespace

void addReturnMigrations(Migrations& all)
{
    std::vector<MigrationStep> steps;
    for (const ReturnKind returns : {kSaleReturns, kPurchaseReturns})
        steps.push_back(sqlStep(
            std::string("CREATE INDEX records_") + returns.kind
            + "_of ON records (account, business_id, json_extract(body, '$." + returns.idKey + "')) WHERE kind = '"
            + returns.kind + "'"));
    all.add("returns", std::move(steps));
}

std::vector<nv::json::Json> returnLinesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id)
{
    std::vector<nv::json::Json> out;
    for (const DbRow& row :
         db.query("SELECT body" + ofDocument(returns) + " ORDER BY seq", {account, businessId, id})) {
        // With exceptions off, unreadable text parses to a discarded value, which is not an
        // object, so such a row is skipped instead of throwing.
        nv::json::Json line = nv::json::Json::parse(storedText(row.at(0)), nullptr, false);
        if (line.is_object())
            out.push_back(std::move(line));
    }
    return out;
}

void removeReturnsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id)
{
    db.execute("DELETE" + ofDocument(returns), {account, businessId, id});
}

Decimal refundOnAccount(const nv::json::Json& lines)
{
    Decimal sum;
    for (const nv::json::Json& line : lines) {
        const auto onAccount = line.find("refund_on_account");
        if (onAccount != line.end() && onAccount->is_string() && onAccount->get_ref<const std::string&>() == "yes")
            sum += decimalOf(line, "refund_amount");
    }
    return sum.rounded(2);
}

ReturnsOf returnsOf(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, ReturnKind returns,
    const std::string& id)
{
    ReturnsOf out;
    // A return's lines are kept as "<return id>/<n>", next to each other.
    std::map<std::string, nv::json::Json> byReturn;
    for (const DbRow& row :
         db.query("SELECT record_id, body" + ofDocument(returns) + " ORDER BY seq", {account, businessId, id})) {
        nv::json::Json line = nv::json::Json::parse(storedText(row.at(1)), nullptr, false);
        if (!line.is_object())
            continue;
        out.units[productOf(line)] += decimalOf(line, "rtnd_qty").rounded(3);
        // Record ids "R7/1" and "R7/2" both fall under "R7". The move comes last, after the line's
        // product and quantity were read.
        byReturn[RecordStore::groupOf(storedText(row.at(0)))].push_back(std::move(line));
    }
    // Each return is rounded by itself, as it was booked: two returns of 1.004 on account give
    // 1.00 + 1.00 = 2.00, where rounding their sum would give 2.01.
    for (const auto& [returnId, lines] : byReturn)
        out.onAccount += refundOnAccount(lines);
    return out;
}

std::map<std::string, Decimal> unitsLeft(const std::vector<nv::json::Json>& lines, const ReturnsOf& returned)
{
    std::map<std::string, Decimal> left;
    for (const nv::json::Json& line : lines)
        if (const std::string productId = productOf(line); !productId.empty())
            left[productId] += decimalOf(line, "item_qty").rounded(3);
    // Sold lines of 5 and 2 units with 3 returned leave 4. A product returned but not among the
    // lines starts from zero and goes negative.
    for (const auto& [productId, units] : returned.units)
        left[productId] -= units;
    return left;
}

ReturnFits
checkReturn(const ReturnBound& bound, const std::vector<nv::json::Json>& earlier, const nv::json::Json& fresh)
{
    DocumentRefunds refunds(bound.lines, bound.bill, bound.roundingOff);
    // What came back before takes its units first; what it refunded counts against the rest.
    for (const nv::json::Json& line : earlier) {
        refunds.take(productOf(line), decimalOf(line, "rtnd_qty"), bound.statedOf(line));
        refunds.addRefunded(decimalOf(line, "refund_amount"));
    }
    refunds.settle();
    for (size_t i = 0; i < fresh.size(); ++i) {
        const nv::json::Json& line = fresh[i];
        // The units are taken before the refund is judged, so that owed() already counts this
        // line's units.
        if (!refunds.take(productOf(line), decimalOf(line, "rtnd_qty"), bound.statedOf(line)))
            return ReturnFits::TooMuch;
        const Decimal refund = decimalOf(line, "refund_amount");
        // A refund equal to what is owed passes. Accepted refunds are added below, so a later line
        // is held to what the earlier ones left.
        if (refund > refunds.owed())
            BodyFields(line, "record " + std::to_string(i + 1))
                .fail(
                    "refund_amount",
                    std::string("is more than the ") + refunds.owed().fixed(2)
                        + " left to refund: the units returned so far " + bound.chargedWord + " "
                        + refunds.due().fixed(2) + " (to the paisa, of the " + refunds.paid().fixed(2)
                        + " paid), of which " + refunds.refunded().fixed(2) + " is refunded before this line");
        refunds.addRefunded(refund);
    }
    return ReturnFits::Yes;
}

}  // namespace nv::service
