// The products and product categories of a business, with the demo business's stock.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/collections.h"
#include "service/lib/service_config.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace nv::service {

namespace {

using collections::kCategories;
using collections::kProducts;

std::string centsText(int cents)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", cents / 100, cents % 100);
    return buf;
}

struct DemoCategory {
    const char* id;
    const char* name;
    const char* color;  // ARGB in decimal digits
    const char* hsn;
    int gstRate;        // percent
    int addlCess;       // percent
    const char* names[8];
};

// Eight categories with eight kinds each, sold in five sizes: 320 products.
const DemoCategory kDemoCategories[] = {
    {"cat-dairy", "Dairy", "4280391411", "0401", 5, 0,
     {"Fresh Milk", "Curd", "Paneer", "Butter", "Ghee", "Cheese Slices", "Buttermilk", "Flavoured Yoghurt"}},
    {"cat-bakery", "Bakery", "4294940672", "1905", 5, 0,
     {"Brown Bread", "White Bread", "Rusk", "Cream Biscuits", "Cookies", "Fruit Cake", "Pav Buns", "Cream Rolls"}},
    {"cat-snacks", "Snacks", "4294924066", "2106", 12, 0,
     {"Potato Chips", "Banana Chips", "Namkeen Mix", "Roasted Peanuts", "Popcorn", "Nachos", "Khakhra", "Murukku"}},
    {"cat-beverages", "Beverages", "4278228616", "2202", 18, 12,
     {"Cola", "Orange Soda", "Lemon Soda", "Mango Drink", "Energy Drink", "Iced Tea", "Soda Water", "Ginger Ale"}},
    {"cat-household", "Household", "4286141768", "3402", 18, 0,
     {"Dish Wash Liquid", "Detergent Powder", "Floor Cleaner", "Toilet Cleaner", "Glass Cleaner", "Scrub Pad",
      "Garbage Bags", "Air Freshener"}},
    {"cat-personal", "Personal Care", "4293467747", "3305", 18, 0,
     {"Bath Soap", "Shampoo", "Toothpaste", "Hair Oil", "Face Wash", "Body Lotion", "Talcum Powder", "Hand Wash"}},
    {"cat-staples", "Staples", "4291998860", "1006", 5, 0,
     {"Basmati Rice", "Sona Masoori Rice", "Wheat Atta", "Toor Dal", "Moong Dal", "Sugar", "Rock Salt", "Sunflower Oil"}},
    {"cat-fresh", "Fruits & Vegetables", "4283215696", "0709", 0, 0,
     {"Tomatoes", "Onions", "Potatoes", "Bananas", "Apples", "Carrots", "Green Chillies", "Lemons"}},
};

const char* const kSizes[] = {"Small", "Medium", "Large", "Family Pack", "Value Pack"};

// An EAN-13 from its first twelve digits: the check digit weighs the digits 1, 3, 1, 3, ...
std::string ean13(const std::string& twelve)
{
    int sum = 0;
    for (size_t i = 0; i < twelve.size(); ++i)
        sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return twelve + char('0' + (10 - sum % 10) % 10);
}

// Product n of the demo business. The first 320 are eight categories with eight kinds each,
// sold in five sizes; further ones (a large shop, --seed-items) repeat them under numbered names.
nv::json::Json demoProduct(const std::string& clientId, const std::string& businessId, int n)
{
    constexpr int kUsual = 320;
    const bool usual = n < kUsual;
    const int c = usual ? n / 40 : n % 8;
    const int k = usual ? n / 5 % 8 : n / 8 % 8;
    const int s = usual ? n % 5 : n / 64 % 5;
    const DemoCategory& cat = kDemoCategories[c];
    char id[40];
    std::snprintf(id, sizeof id, "0006123a4b5c6d7e8f90%012d", n + 1);
    char digits[32];
    if (usual)
        std::snprintf(digits, sizeof digits, "8901234%05d", n);
    else
        std::snprintf(digits, sizeof digits, "891%09d", n);
    const int price = 2000 + ((c * 8 + k) * 37 % 40) * 500 + s * 1500;  // cents
    const int discount = (n % 7 == 0) ? price / 10 : 0;
    const int half = cat.gstRate * 50;  // half the rate, in hundredths
    nv::json::Json p;
    p["client_id"] = clientId;
    p["business_id"] = businessId;
    p["product_id"] = id;
    p["product_image"] = cat.color;
    p["category_id"] = cat.id;
    p["category_name"] = cat.name;
    p["barcode"] = ean13(digits);
    p["item"] = std::string(cat.names[k]) + " " + kSizes[s] + (usual ? "" : " No. " + std::to_string(n));
    p["hsn_code"] = cat.hsn;
    p["expiry_date"] = "";
    p["rack_code"] = "R-" + std::to_string(c + 1) + std::to_string(k + 1);
    p["extra"] = nv::json::Json::object();
    p["listed_date"] = "2024/04/01";
    // The first product is the one a first sale scans: a full shelf, whatever the demo sales took.
    p["item_qty"] = centsText((n == 0 ? 240 : (n * 53) % 120 + 5) * 100);
    p["reorder_qty"] = "10.00";
    p["reorder_qty_rate"] = "0.00";
    p["stock_level"] = "5.00";
    p["unit_cost"] = centsText(price * 4 / 5);
    p["unit_price"] = centsText(price);
    p["price_discount"] = centsText(discount);
    p["wholesale_price"] = centsText(price * 92 / 100);
    p["wholesale_price_c1"] = centsText(price * 90 / 100);
    p["wholesale_price_c2"] = s % 2 ? centsText(price * 88 / 100) : "0.00";
    p["wholesale_price_c3"] = "0.00";
    p["vat_rate"] = "0.00";
    p["gst_rate"] = centsText(cat.gstRate * 100);
    p["cgst_rate"] = centsText(half);
    p["sgst_rate"] = centsText(half);
    p["utgst_rate"] = "0.00";
    p["addl_cess_rate"] = centsText(cat.addlCess * 100);
    p["loyalty_points"] = centsText(price / 100);
    return p;
}

// Products `from` up to `to` (not included), seeded in batches.
void seedDemoProducts(RecordStore& records, const std::string& clientId, const std::string& businessId, int from, int to)
{
    constexpr int kBatch = 5000;
    for (int start = from; start < to; start += kBatch) {
        nv::json::Json list = nv::json::Json::array();
        for (int n = start; n < std::min(to, start + kBatch); ++n)
            list.push_back(demoProduct(clientId, businessId, n));
        records.seed(clientId, businessId, kProducts, {"product_id"}, list);
    }
}

nv::json::Json demoCategories()
{
    nv::json::Json list = nv::json::Json::array();
    int code = 1;
    for (const DemoCategory& cat : kDemoCategories) {
        nv::json::Json r;
        r["category_code"] = code++;
        r["category_id"] = cat.id;
        r["category_name"] = cat.name;
        r["category_color"] = cat.color;
        list.push_back(std::move(r));
    }
    return list;
}

// {"auth", "client_id", "business_id"}: every record of `kind` of the business.
Handler listOf(const char* kind)
{
    return [kind](const RouteRequest& req) {
        const std::string businessId = req.fields().text("business_id");
        if (!ownsBusiness(req.db, req.caller.account, businessId))
            return Reply::action("not exists", "No such business in this account");
        Reply reply;
        reply.body = req.db.records().listJson(req.caller.account, businessId, kind);
        return reply;
    };
}

// {"auth", "user_id", "business_id", "current_count", "end_count", ...}: the products from
// position "current_count" up to "end_count" (not included), in the order they were listed;
// every product when the two are left out.
Reply inventoryList(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::int64_t from = std::max<std::int64_t>(0, body.optionalInteger("current_count").value_or(0));
    const std::optional<std::int64_t> end = body.optionalInteger("end_count");
    Reply reply;
    reply.body = req.db.records().listJson(req.caller.account, businessId, kProducts, static_cast<size_t>(from),
                                           end ? std::optional<size_t>(static_cast<size_t>(std::max(from, *end) - from))
                                               : std::nullopt);
    return reply;
}

// {"auth", "client_id", "business_id"}: {"response": "success", "count": number of products}.
Reply inventoryCount(const RouteRequest& req)
{
    const std::string businessId = req.fields().text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    nv::json::Json answer;
    answer["response"] = "success";
    answer["count"] = req.db.records().count(req.caller.account, businessId, kProducts);
    return Reply::json(answer);
}

}  // namespace

void prepareDemoInventory(StateDb& db, const ServiceConfig& config, size_t atLeast)
{
    RecordStore& records = db.records();
    // Products held keep their stock: only the missing ones are made.
    const size_t held = records.count(config.demoMobile, kDemoBusinessId, kProducts);
    const size_t wanted = std::max<size_t>(held == 0 ? 320 : 0, atLeast);
    if (wanted > held)
        seedDemoProducts(records, config.demoMobile, kDemoBusinessId, static_cast<int>(held), static_cast<int>(wanted));
    if (records.count(config.demoMobile, kDemoBusinessId, kCategories) == 0)
        records.seed(config.demoMobile, kDemoBusinessId, kCategories, {"category_id"}, demoCategories());
}

void registerInventoryRoutes(RouteTable& table)
{
    table.post("get-inventory", Access::Account, inventoryList);
    table.post("get-inventory-count", Access::Account, inventoryCount);
    table.post("nv-get-product-category", Access::Account, listOf(kCategories));
}

}  // namespace nv::service
