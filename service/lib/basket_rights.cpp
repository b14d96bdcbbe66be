#include "service/lib/basket_rights.h"

#include "service/lib/migrations.h"
#include "service/lib/record_store.h"
#include "service/lib/route.h"
#include "service/lib/routes/collections.h"
#include "service/lib/routes/sale_lines.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/user_store.h"

#include "platform/decimal/decimal.h"
#include "platform/decimal/sale_figures.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace nv::service {

namespace {

using sale_lines::decimalOf;
using sale_lines::textOf;

constexpr std::time_t kDay = 24 * 60 * 60;
// How long a product's replaced names and prices count, and how many of them at most.
constexpr std::time_t kKeptFor = 30 * kDay;
constexpr int kKeptVersions = 32;
// How much older than its sale the list a till sold from may be.
constexpr std::time_t kListAge = 7 * kDay;
// The estimate lines of a product looked at, the latest first.
constexpr int kEstimateLines = 200;

constexpr const char* kPriceKeys[] = {
    "unit_price", "wholesale_price", "wholesale_price_c1", "wholesale_price_c2", "wholesale_price_c3"};

// An amount of a line or a product, exactly; none beyond what any amount is (the amount rule
// refuses such a line, and it matches nothing here meanwhile).
std::optional<Decimal> basketAmount(const nv::json::Json& record, const char* key)
{
    try {
        const Decimal value = decimalOf(record, key);
        if (value.abs() < Decimal::of(1'000'000'000))
            return value;
    } catch (const DecimalOverflow&) {}
    return std::nullopt;
}

// In paise: the counter keeps a discount as a per cent of the price, and back, so amounts are
// the same when they are at the paisa.
std::optional<std::int64_t> basketPaise(const std::optional<Decimal>& amount)
{
    return amount ? std::optional<std::int64_t>(amount->paise()) : std::nullopt;
}

// What a line may carry without the rights, from the product as it stood at one time.
struct ProductState {
    std::string name;
    std::vector<std::int64_t> prices;      // in paise
    std::optional<std::int64_t> discount;  // a unit, in paise

    static ProductState of(const nv::json::Json& product)
    {
        ProductState s;
        s.name = textOf(product, "item");
        for (const char* key : kPriceKeys) {
            const auto price = basketPaise(basketAmount(product, key));
            // A wholesale price of 0 is none.
            if (price && (*price > 0 || key == kPriceKeys[0]))
                s.prices.push_back(*price);
        }
        s.discount = basketPaise(basketAmount(product, "price_discount"));
        return s;
    }
    bool operator==(const ProductState&) const = default;
};

// The product's fields that the basket rights look at, as it kept them.
nv::json::Json basketFieldsOf(const nv::json::Json& product)
{
    nv::json::Json fields = nv::json::Json::object();
    for (const char* key :
         {"item",
          "unit_price",
          "wholesale_price",
          "wholesale_price_c1",
          "wholesale_price_c2",
          "wholesale_price_c3",
          "price_discount"})
        if (const auto at = product.find(key); at != product.end())
            fields[key] = *at;
    return fields;
}

// A line's own price and discount, as an estimate line of the product has them.
struct Quoted {
    std::optional<std::int64_t> price;  // in paise
    std::optional<Decimal> percent;
    bool operator==(const Quoted&) const = default;
};

// A product of the business as the lines of a request are held to it.
struct BasketProduct {
    ProductState now;
    std::vector<std::pair<std::time_t, ProductState>> replaced;  // when each stopped standing
    std::optional<std::vector<Quoted>> estimated;                // looked up when needed
};

class BasketProducts {
public:
    BasketProducts(StateDb& db, std::string account, std::string businessId)
        : m_db(db),
          m_account(std::move(account)),
          m_business(std::move(businessId)),
          m_now(std::time(nullptr))
    {}

    std::time_t now() const { return m_now; }

    BasketProduct* of(const std::string& productId)
    {
        auto it = m_known.find(productId);
        if (it == m_known.end())
            it = m_known.emplace(productId, load(productId)).first;
        return it->second ? &*it->second : nullptr;
    }

    bool quoted(const std::string& productId, BasketProduct& product, const Quoted& line)
    {
        if (!product.estimated) {
            product.estimated.emplace();
            for (const auto& row : m_db.query(
                     "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = 'estimates'"
                     " AND json_extract(body, '$.product_id') = ? ORDER BY seq DESC LIMIT ?",
                     {m_account, m_business, productId, std::int64_t(kEstimateLines)})) {
                const auto stored = nv::json::Json::parse(storedText(row.at(0)), nullptr, false);
                if (stored.is_object())
                    product.estimated->push_back(
                        {basketPaise(basketAmount(stored, "unit_price")), basketAmount(stored, "price_discount")});
            }
        }
        return line.price && line.percent
            && std::find(product.estimated->begin(), product.estimated->end(), line) != product.estimated->end();
    }

private:
    std::optional<BasketProduct> load(const std::string& productId)
    {
        const auto text = m_db.records().get({m_account, m_business, collections::kProducts, productId});
        const nv::json::Json product = text ? nv::json::Json::parse(*text, nullptr, false) : nv::json::Json();
        if (!product.is_object())
            return std::nullopt;
        BasketProduct out;
        out.now = ProductState::of(product);
        for (const auto& row : m_db.query(
                 "SELECT replaced_at, product FROM product_versions WHERE account = ? AND business_id = ?"
                 " AND product_id = ? AND replaced_at >= ? ORDER BY replaced_at DESC LIMIT ?",
                 {m_account, m_business, productId, std::int64_t(m_now - kKeptFor), std::int64_t(kKeptVersions)})) {
            const auto* at = std::get_if<std::int64_t>(&row.at(0));
            const auto before = nv::json::Json::parse(storedText(row.at(1)), nullptr, false);
            if (at && before.is_object())
                out.replaced.emplace_back(std::time_t(*at), ProductState::of(before));
        }
        return out;
    }

    StateDb& m_db;
    std::string m_account;
    std::string m_business;
    std::time_t m_now;
    std::map<std::string, std::optional<BasketProduct>> m_known;
};

// The local time of a line's "sales_date"; none when it does not read.
std::optional<std::time_t> saleTimeOf(const nv::json::Json& line)
{
    const auto stamp = sale_lines::stampOf(textOf(line, "sales_date"));
    if (!stamp)
        return std::nullopt;
    std::tm local{};
    long long rest = *stamp;
    local.tm_sec = int(rest % 100);
    local.tm_min = int((rest /= 100) % 100);
    local.tm_hour = int((rest /= 100) % 100);
    local.tm_mday = int((rest /= 100) % 100);
    local.tm_mon = int((rest /= 100) % 100) - 1;
    local.tm_year = int(rest / 100) - 1900;
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    return at == std::time_t(-1) ? std::nullopt : std::optional(at);
}

[[noreturn]] void refuseBasketLine(size_t index, const std::string& what, std::string_view right)
{
    throw Forbidden(
        "record " + std::to_string(index + 1) + ": " + what + ", and the signed-in user does not hold the right \""
        + std::string(right) + "\"");
}

// What a line carries that the rights bind.
struct BasketLine {
    std::optional<std::string> name;  // when it names one
    std::optional<Decimal> unitPrice;
    std::optional<std::int64_t> pricePaise;
    std::optional<Decimal> percent;
    std::optional<std::int64_t> discountPaise;  // a unit

    explicit BasketLine(const nv::json::Json& line)
        : unitPrice(basketAmount(line, "unit_price")),
          pricePaise(basketPaise(unitPrice)),
          percent(basketAmount(line, "price_discount"))
    {
        if (line.contains("item"))
            name = textOf(line, "item");
        if (unitPrice && percent)
            discountPaise = discountOf(*unitPrice, *percent).paise();
    }
};

// The rights a user lacks, and what of a line each binds.
struct Lacking {
    bool name = false;
    bool price = false;
    bool discount = false;

    bool nameFits(const BasketLine& l, const ProductState& s) const { return !name || !l.name || *l.name == s.name; }
    bool priceFits(const BasketLine& l, const ProductState& s) const
    {
        return !price || (l.pricePaise && std::find(s.prices.begin(), s.prices.end(), *l.pricePaise) != s.prices.end());
    }
    bool discountFits(const BasketLine& l, const ProductState& s) const
    {
        return !discount || (l.discountPaise && (*l.discountPaise == 0 || l.discountPaise == s.discount));
    }
};

}  // namespace

void checkBasketRights(const RouteRequest& req, const nv::json::Json& lines)
{
    const auto& session = req.caller.session;
    if (!session || session->isOwner() || !lines.is_array() || !req.caller.businessId)
        return;
    const auto user = req.db.users().find(session->user);
    const auto holds = [&](std::string_view right) { return user && user->rights[rightIndex(right)]; };
    const Lacking lacking{
        !holds("user_change_product_name_basket"), !holds("user_change_price_basket"), !holds("user_add_discount")};
    if (!lacking.name && !lacking.price && !lacking.discount)
        return;

    BasketProducts products(req.db, req.caller.account, *req.caller.businessId);
    for (size_t i = 0; i < lines.size(); ++i) {
        const nv::json::Json& json = lines[i];
        if (!json.is_object())
            continue;
        const std::string productId = textOf(json, "product_id");
        BasketProduct* product = products.of(productId);
        if (!product)
            continue;
        const BasketLine line(json);
        // The product as it stood from the sale on; a date that does not read is today.
        const std::time_t since = saleTimeOf(json).value_or(products.now()) - kListAge;
        std::vector<const ProductState*> stood{&product->now};
        for (const auto& [replacedAt, state] : product->replaced)
            if (replacedAt >= since)
                stood.push_back(&state);
        bool quoted = false;
        const auto fits = [&](const ProductState* s) {
            return lacking.nameFits(line, *s)
                && (quoted || (lacking.priceFits(line, *s) && lacking.discountFits(line, *s)));
        };
        if (std::any_of(stood.begin(), stood.end(), fits))
            continue;
        // An estimate's price and discount, when the product's are not the line's.
        quoted = products.quoted(productId, *product, {line.pricePaise, line.percent});
        if (quoted && std::any_of(stood.begin(), stood.end(), fits))
            continue;
        // Said of what it comes nearest to: a name it had, then a name and a price.
        const auto nameFits = [&](const ProductState* s) { return lacking.nameFits(line, *s); };
        if (std::none_of(stood.begin(), stood.end(), nameFits))
            refuseBasketLine(i, "\"item\" is not the product's name", "user_change_product_name_basket");
        const auto priceFits = [&](const ProductState* s) { return nameFits(s) && lacking.priceFits(line, *s); };
        if (!quoted && std::none_of(stood.begin(), stood.end(), priceFits))
            refuseBasketLine(
                i,
                "\"unit_price\" " + (line.unitPrice ? line.unitPrice->fixed(2) : std::string("beyond any amount"))
                    + " is none of the product's prices",
                "user_change_price_basket");
        refuseBasketLine(
            i,
            "the discount of "
                + (line.discountPaise ? Decimal::fromPaise(*line.discountPaise).fixed(2)
                                      : std::string("beyond any amount"))
                + " a unit is not the product's own",
            "user_add_discount");
    }
}

void keepReplacedProductIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& productId,
    const nv::json::Json& before, const nv::json::Json& after, std::time_t at)
{
    if (!before.is_object() || ProductState::of(before) == ProductState::of(after))
        return;
    db.execute(
        "INSERT INTO product_versions (account, business_id, product_id, replaced_at, product) VALUES (?, ?, ?, ?, ?)",
        {account, businessId, productId, std::int64_t(at), nv::json::dump(basketFieldsOf(before))});
    // What no line is held to any more goes: beyond the time kept, and beyond the number kept.
    db.execute(
        "DELETE FROM product_versions WHERE account = ? AND business_id = ? AND product_id = ? AND (replaced_at < ?"
        " OR seq NOT IN (SELECT seq FROM product_versions WHERE account = ? AND business_id = ? AND product_id = ?"
        " ORDER BY replaced_at DESC, seq DESC LIMIT ?))",
        {account,
         businessId,
         productId,
         std::int64_t(at - kKeptFor),
         account,
         businessId,
         productId,
         std::int64_t(kKeptVersions)});
}

void addBasketRightsMigrations(Migrations& all)
{
    all.add(
        "basket_rights",
        {
            sqlStep("CREATE TABLE product_versions ("
                    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " account TEXT NOT NULL,"
                    " business_id TEXT NOT NULL,"
                    " product_id TEXT NOT NULL,"
                    " replaced_at INTEGER NOT NULL,"
                    " product TEXT NOT NULL)"),
            sqlStep("CREATE INDEX product_versions_of ON product_versions"
                    " (account, business_id, product_id, replaced_at)"),
            sqlStep("CREATE INDEX records_estimates_product ON records"
                    " (account, business_id, json_extract(body, '$.product_id')) WHERE kind = 'estimates'"),
        });
}

}  // namespace nv::service
