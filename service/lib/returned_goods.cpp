#include "service/lib/returned_goods.h"

#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <deque>
#include <iterator>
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
    return std::string(" FROM records WHERE account = ? AND business_id = ? AND kind = '") + returns.kind
        + "' AND json_extract(body, '$." + returns.idKey + "') = ?";
}

using sale_lines::decimalOf;

// A refund is rounded to the paisa before it is sent: half a paisa a line is no excess.
const Decimal kHalfPaisa = Decimal::scaled(5, 3);

// The document's lines as its returns take their units off them.
class TakenBack {
public:
    explicit TakenBack(const std::vector<ChargedLine>& lines)
        : m_lines(lines)
    {
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].qty.sign() > 0) {
                Product& product = m_products[m_lines[i].productId];
                product.inOrder.push_back(i);
                product.byStated[m_lines[i].stated].push_back(i);
            }
    }

    // Takes `qty` of the product off its lines, first off those whose stated price is `stated`
    // (to the half paisa; the lower of such prices first), then off the rest in
    // their order; what those units were charged, or nothing when the lines hold fewer.
    std::optional<Decimal> take(const std::string& productId, Decimal qty, std::optional<Decimal> stated)
    {
        Decimal left = qty;
        Decimal worth;
        const auto product = m_products.find(productId);
        if (product != m_products.end()) {
            auto& byStated = product->second.byStated;
            if (stated)
                for (auto at = byStated.lower_bound(*stated - kHalfPaisa);
                     left.sign() > 0 && at != byStated.end() && at->first <= *stated + kHalfPaisa;)
                    at = takeFrom(at->second, left, worth) ? byStated.erase(at) : std::next(at);
            takeFrom(product->second.inOrder, left, worth);
        }
        if (left.sign() > 0)
            return std::nullopt;
        return worth;
    }

private:
    struct Product {
        std::deque<size_t> inOrder;                      // the lines with units left, and some without
        std::map<Decimal, std::deque<size_t>> byStated;  // the same by their stated price
    };

    // Takes what it can of `left` off the lines in their order, dropping those left empty;
    // whether none is left.
    bool takeFrom(std::deque<size_t>& lines, Decimal& left, Decimal& worth)
    {
        while (!lines.empty()) {
            ChargedLine& line = m_lines[lines.front()];
            if (left.sign() <= 0 && line.qty.sign() > 0)
                return false;
            const Decimal taken = std::min(line.qty, left);
            if (taken.sign() > 0) {
                line.qty -= taken;
                left -= taken;
                worth += taken * line.unit;
            }
            if (line.qty.sign() > 0)
                return false;
            lines.pop_front();
        }
        return true;
    }

    std::vector<ChargedLine> m_lines;
    std::map<std::string, Product> m_products;
};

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
        byReturn[RecordStore::groupOf(storedText(row.at(0)))].push_back(std::move(line));
    }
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
    for (const auto& [productId, units] : returned.units)
        left[productId] -= units;
    return left;
}

ReturnFits
checkReturn(const ReturnBound& bound, const std::vector<nv::json::Json>& earlier, const nv::json::Json& fresh)
{
    TakenBack shelf(bound.lines);
    // What came back: what its units were charged, its refunds and the return lines they came in.
    struct Back {
        Decimal worth;
        Decimal refund;
        Decimal refundBefore;
        int lines = 0;
    };
    std::map<std::string, Back> products;
    Back document;
    const auto takeBack = [&](const nv::json::Json& line) {
        const std::string productId = productOf(line);
        const auto worth = shelf.take(productId, decimalOf(line, "rtnd_qty"), bound.statedOf(line));
        const Decimal refund = decimalOf(line, "refund_amount");
        for (Back* back : {&products[productId], &document}) {
            back->worth += worth.value_or(Decimal());
            back->refund += refund;
            ++back->lines;
        }
        return worth;
    };
    // What came back before takes its units first; its refunds count against what is left.
    for (const nv::json::Json& line : earlier) {
        takeBack(line);
        products[productOf(line)].refundBefore += decimalOf(line, "refund_amount");
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        const nv::json::Json& line = fresh[i];
        const auto worth = takeBack(line);
        if (!worth)
            return ReturnFits::TooMuch;
        const Back& product = products[productOf(line)];
        const BodyFields fields(line, "record " + std::to_string(i + 1));
        const Decimal refund = decimalOf(line, "refund_amount");
        if (refund > *worth + kHalfPaisa || product.refund > product.worth + kHalfPaisa * Decimal::of(product.lines))
            fields.fail(
                "refund_amount",
                std::string("is more than the returned units ") + bound.chargedWord + " (" + product.worth.fixed(2)
                    + "), less the " + product.refundBefore.fixed(2) + " refunded on them before");
        if (document.refund > bound.paidFor + Decimal::fromPaise(1) + kHalfPaisa * Decimal::of(document.lines))
            fields.fail(
                "refund_amount",
                "is more than is left of the " + bound.paidFor.fixed(2) + " paid, of which "
                    + (document.refund - refund).fixed(2)
                    + " is refunded by this return's other lines and those before");
    }
    return ReturnFits::Yes;
}

}  // namespace nv::service
