#include "service/lib/basket_rights.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/route.h"
#include "service/lib/routes/collections.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/user_store.h"

#include "platform/decimal/decimal.h"
#include "platform/decimal/sale_figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace nv::service {

namespace {

// An amount of a line or a product, exactly; none beyond what any amount is (the amount rule
// refuses such a line, and it matches nothing here meanwhile).
std::optional<Decimal> basketAmount(const nv::json::Json& record, const char* key)
{
    const double value = storedNumber(record, key);
    if (!std::isfinite(value) || std::fabs(value) >= 1e9)
        return std::nullopt;
    return Decimal::fromDouble(value);
}

// In paise: the counter keeps a discount as a per cent of the price, and back, so amounts are the
// same when they are at the paisa.
std::optional<std::int64_t> basketPaise(const std::optional<Decimal>& amount)
{
    return amount ? std::optional<std::int64_t>(amount->paise()) : std::nullopt;
}

std::string basketText(const nv::json::Json& record, const char* key)
{
    const auto at = record.find(key);
    return at != record.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// What a line may carry without the rights: from the product as stored, and from the lines of
// the business's stored estimates of it.
struct BasketAllowance {
    std::string name;
    std::vector<std::optional<std::int64_t>> prices;  // in paise
    std::optional<std::int64_t> discount;             // a unit, in paise
    // The price in paise and the discount per cent of each line of a stored estimate.
    std::vector<std::pair<std::optional<std::int64_t>, std::optional<Decimal>>> estimated;
};

class BasketProducts {
public:
    BasketProducts(StateDb& db, std::string account, std::string businessId)
        : m_db(db),
          m_account(std::move(account)),
          m_business(std::move(businessId))
    {}

    const BasketAllowance* of(const std::string& productId)
    {
        auto it = m_known.find(productId);
        if (it == m_known.end()) {
            std::optional<BasketAllowance> allowed;
            const auto text = m_db.records().get({m_account, m_business, collections::kProducts, productId});
            const nv::json::Json product = text ? nv::json::Json::parse(*text, nullptr, false) : nv::json::Json();
            if (product.is_object()) {
                allowed.emplace();
                allowed->name = basketText(product, "item");
                allowed->prices.push_back(basketPaise(basketAmount(product, "unit_price")));
                for (const char* key :
                     {"wholesale_price", "wholesale_price_c1", "wholesale_price_c2", "wholesale_price_c3"})
                    if (const auto price = basketPaise(basketAmount(product, key)); price && *price > 0)
                        allowed->prices.push_back(price);
                allowed->discount = basketPaise(basketAmount(product, "price_discount"));
                for (const auto& row : m_db.query(
                         "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                         " AND json_extract(body, '$.product_id') = ?",
                         {m_account, m_business, std::string(collections::kEstimates), productId})) {
                    const auto line = nv::json::Json::parse(storedText(row.at(0)), nullptr, false);
                    if (line.is_object())
                        allowed->estimated.emplace_back(
                            basketPaise(basketAmount(line, "unit_price")), basketAmount(line, "price_discount"));
                }
            }
            it = m_known.emplace(productId, std::move(allowed)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

private:
    StateDb& m_db;
    std::string m_account;
    std::string m_business;
    std::map<std::string, std::optional<BasketAllowance>> m_known;
};

[[noreturn]] void refuseBasketLine(size_t index, const std::string& what, std::string_view right)
{
    throw Forbidden(
        "record " + std::to_string(index + 1) + ": " + what + ", and the signed-in user does not hold the right \""
        + std::string(right) + "\"");
}

}  // namespace

void checkBasketRights(const RouteRequest& req, const nv::json::Json& lines)
{
    const auto& session = req.caller.session;
    if (!session || session->isOwner() || !lines.is_array() || !req.caller.businessId)
        return;
    const auto user = req.db.users().find(session->user);
    const auto holds = [&](std::string_view right) { return user && user->rights[rightIndex(right)]; };
    const bool name = holds("user_change_product_name_basket");
    const bool price = holds("user_change_price_basket");
    const bool discount = holds("user_add_discount");
    if (name && price && discount)
        return;

    BasketProducts products(req.db, req.caller.account, *req.caller.businessId);
    for (size_t i = 0; i < lines.size(); ++i) {
        const nv::json::Json& line = lines[i];
        if (!line.is_object())
            continue;
        const BasketAllowance* allowed = products.of(basketText(line, "product_id"));
        if (!allowed)
            continue;
        if (!name && line.contains("item") && basketText(line, "item") != allowed->name)
            refuseBasketLine(i, "\"item\" is not the product's name", "user_change_product_name_basket");
        const std::optional<Decimal> unitPrice = basketAmount(line, "unit_price");
        const std::optional<std::int64_t> pricePaise = basketPaise(unitPrice);
        const std::optional<Decimal> percent = basketAmount(line, "price_discount");
        bool fromEstimate = false;
        for (const auto& [p, d] : allowed->estimated)
            fromEstimate = fromEstimate || (pricePaise && p == pricePaise && percent && d == percent);
        if (fromEstimate)
            continue;
        const auto priceText = [&] { return unitPrice ? unitPrice->fixed(2) : std::string("beyond any amount"); };
        if (!price
            && (!pricePaise
                || std::find(allowed->prices.begin(), allowed->prices.end(), pricePaise) == allowed->prices.end()))
            refuseBasketLine(
                i, "\"unit_price\" " + priceText() + " is none of the product's prices", "user_change_price_basket");
        if (discount)
            continue;
        const std::optional<std::int64_t> perUnit =
            unitPrice && percent ? std::optional<std::int64_t>(discountOf(*unitPrice, *percent).paise()) : std::nullopt;
        if (!perUnit || (*perUnit != 0 && perUnit != allowed->discount))
            refuseBasketLine(
                i,
                "the discount of "
                    + (perUnit ? Decimal::fromPaise(*perUnit).fixed(2) : std::string("beyond any amount"))
                    + " a unit is not the product's own",
                "user_add_discount");
    }
}

}  // namespace nv::service
