#include "service/lib/returned_goods.h"

#include "service/lib/body_fields.h"
#include "service/lib/state_db.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <cmath>

namespace nv::service {

namespace {

double lineNumber(const nv::json::Json& line, const char* key)
{
    const auto at = line.find(key);
    if (at == line.end())
        return 0.0;
    if (at->is_number())
        return at->get<double>();
    return at->is_string() ? parseDecimalText(at->get_ref<const std::string&>()).value_or(0.0) : 0.0;
}

std::string productOf(const nv::json::Json& line)
{
    const auto product = line.find("product_id");
    return product != line.end() && product->is_string() ? product->get<std::string>() : std::string();
}

constexpr double kQtyEpsilon = 1e-6;
// A refund is rounded to the paisa before it is sent: half a paisa a line is no excess.
constexpr double kHalfPaisa = 0.005;
constexpr double kNoise = 1e-6;

// The document's lines as its returns take their units off them.
class TakenBack {
public:
    explicit TakenBack(const std::vector<ChargedLine>& lines)
        : m_lines(lines)
    {}

    // Takes `qty` of the product off its lines, first off those whose stated price is `stated`,
    // then off the rest in their order; what those units were charged, or nothing when the
    // lines hold fewer.
    std::optional<double> take(const std::string& productId, double qty, std::optional<double> stated)
    {
        double left = qty;
        double worth = 0.0;
        for (const bool matching : {true, false}) {
            for (ChargedLine& line : m_lines) {
                if (left <= kQtyEpsilon)
                    break;
                if (line.productId != productId || line.qty <= kQtyEpsilon)
                    continue;
                const bool matches = stated && std::fabs(line.stated - *stated) <= kHalfPaisa;
                if (matching != matches)
                    continue;
                const double taken = std::min(line.qty, left);
                line.qty -= taken;
                left -= taken;
                worth += taken * line.unit;
            }
        }
        if (left > kQtyEpsilon)
            return std::nullopt;
        return worth;
    }

private:
    std::vector<ChargedLine> m_lines;
};

}  // namespace

void ReturnedGoods::add(const nv::json::Json& line)
{
    const double refunded = lineNumber(line, "refund_amount");
    qty += lineNumber(line, "rtnd_qty");
    refund += refunded;
    const auto onAccountAt = line.find("refund_on_account");
    if (onAccountAt != line.end() && onAccountAt->is_string() && onAccountAt->get_ref<const std::string&>() == "yes")
        onAccount += refunded;
    ++lines;
}

std::vector<nv::json::Json> returnLinesIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id)
{
    std::vector<nv::json::Json> out;
    for (const DbRow& row : db.query(
             "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
             " AND json_extract(body, ?) = ? ORDER BY seq",
             {account, businessId, std::string(kind), "$." + std::string(idKey), id})) {
        nv::json::Json line = nv::json::Json::parse(storedText(row.at(0)), nullptr, false);
        if (line.is_object())
            out.push_back(std::move(line));
    }
    return out;
}

std::map<std::string, ReturnedGoods> returnedGoodsIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::string_view kind,
    std::string_view idKey, const std::string& id)
{
    std::map<std::string, ReturnedGoods> out;
    for (const nv::json::Json& line : returnLinesIn(db, account, businessId, kind, idKey, id))
        out[productOf(line)].add(line);
    return out;
}

ReturnFits
checkReturn(const ReturnBound& bound, const std::vector<nv::json::Json>& earlier, const nv::json::Json& fresh)
{
    TakenBack shelf(bound.lines);
    struct Product {
        double worth = 0.0;  // what the returned units were charged
        double refundBefore = 0.0;
        ReturnedGoods all;
    };
    std::map<std::string, Product> products;
    ReturnedGoods document;
    const auto takeBack = [&](const nv::json::Json& line) {
        const std::string productId = productOf(line);
        const auto worth = shelf.take(productId, lineNumber(line, "rtnd_qty"), bound.statedOf(line));
        Product& product = products[productId];
        product.worth += worth.value_or(0.0);
        product.all.add(line);
        document.add(line);
        return worth;
    };
    // What came back before takes its units first; its refunds count against what is left.
    for (const nv::json::Json& line : earlier) {
        takeBack(line);
        products[productOf(line)].refundBefore += lineNumber(line, "refund_amount");
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        const nv::json::Json& line = fresh[i];
        const auto worth = takeBack(line);
        if (!worth)
            return ReturnFits::TooMuch;
        const Product& product = products[productOf(line)];
        const BodyFields fields(line, "record " + std::to_string(i + 1));
        if (lineNumber(line, "refund_amount") > *worth + kHalfPaisa + kNoise
            || product.all.refund > product.worth + kHalfPaisa * product.all.lines + kNoise)
            fields.fail(
                "refund_amount",
                std::string("is more than the returned units ") + bound.chargedWord + " ("
                    + decimal::fixed(product.worth, 2) + "), less the " + decimal::fixed(product.refundBefore, 2)
                    + " refunded on them before");
        if (document.refund > bound.paidFor + kHalfPaisa * document.lines + 0.01 + kNoise)
            fields.fail(
                "refund_amount",
                "is more than is left of the " + decimal::fixed(bound.paidFor, 2) + " paid, of which "
                    + decimal::fixed(document.refund - lineNumber(line, "refund_amount"), 2)
                    + " is refunded by this return's other lines and those before");
    }
    return ReturnFits::Yes;
}

}  // namespace nv::service
