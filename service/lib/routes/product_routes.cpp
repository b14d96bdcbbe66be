// Products and their images, and product categories: what the item and category forms send,
// kept by the ids the program made, so a request delivered twice is kept once.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/access_check.h"
#include "service/lib/basket_rights.h"
#include "service/lib/body_fields.h"
#include "service/lib/files.h"
#include "service/lib/record_store.h"
#include "service/lib/routes/collections.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/text.h"
#include "service/lib/webp_check.h"

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>

namespace nv::service {

namespace {

using collections::kCategories;
using collections::kProducts;
constexpr const char* kDeletedProducts = "deleted_products";
constexpr const char* kImagePrefix = "product_images/";

// A product of the business other than `except` has the barcode, in any letter case.
bool hasProductOfBarcodeIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& barcode,
    const std::string& except = {})
{
    return db
        .scalar(
            "SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = +?"
            " AND lower(json_extract(body, '$.barcode')) = lower(?) AND record_id <> ? LIMIT 1",
            {account, businessId, std::string(kProducts), barcode, except})
        .has_value();
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

// The amounts of a product as the item forms send them: costs, prices, discounts and rates 0
// or more, the stock figures of either sign.
void checkProductAmounts(const BodyFields& product)
{
    for (const char* key : {"item_qty", "reorder_qty", "stock_level", "reorder_qty_rate"})
        product.optionalAmount(key, amounts::kAny);
    for (const char* key :
         {"unit_cost",
          "unit_price",
          "price_discount",
          "wholesale_price",
          "wholesale_price_c1",
          "wholesale_price_c2",
          "wholesale_price_c3",
          "vat_rate",
          "gst_rate",
          "cgst_rate",
          "sgst_rate",
          "utgst_rate",
          "addl_cess_rate",
          "loyalty_points"})
        product.optionalAmount(key, amounts::kComputed);
}

// {"auth", "client_id", "business_id", "product_id", ...}: one product. A product id held
// already is "success" (a repeated request); a barcode another product of the business has,
// in any letter case, is "exists".
Reply addInventory(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string productId = body.text("product_id");
    const std::string barcode = body.text("barcode");
    if (productId.empty())
        throw BadRequest("body: \"product_id\" is empty");
    checkProductAmounts(body);
    const RecordKey key{req.caller.account, businessId, kProducts, productId};
    nv::json::Json stored = asListedItems(nv::json::Json::array({body.json()}))[0];
    stored["listed_date"] = today();
    return req.db.book([&](nv::sql::Database& db) {
        if (RecordStore::getIn(db, key))
            return Reply::action("success", "Product added successfully");
        if (hasProductOfBarcodeIn(db, req.caller.account, businessId, barcode))
            return Reply::action("exists", "A product with barcode " + barcode + " exists already");
        RecordStore::putIn(db, key, nv::json::dump(stored));
        return Reply::action("success", "Product added successfully");
    });
}

// The offline queue: each product kept as first stored; a repeated one changes nothing.
Reply addOfflineInventory(const RouteRequest& req)
{
    const std::vector<BodyFields> records = req.records();
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string& businessId = *req.caller.businessId;
    std::vector<std::pair<std::string, std::string>> products;  // id, text as listed
    for (size_t i = 0; i < records.size(); ++i) {
        checkProductAmounts(records[i]);
        const std::string id = RecordStore::recordId(records[i].json(), {"product_id"}, records[i].where());
        products.emplace_back(id, nv::json::dump(asListedItems(nv::json::Json::array({records[i].json()}))[0]));
    }
    return req.db.book([&](nv::sql::Database& db) {
        for (const auto& [id, text] : products)
            if (!RecordStore::getIn(db, {req.caller.account, businessId, kProducts, id}))
                RecordStore::putIn(db, {req.caller.account, businessId, kProducts, id}, text);
        return Reply::action("success", "Products saved");
    });
}

// Another category of the business has this code.
bool codeTakenIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, std::int64_t code,
    const std::string& categoryId)
{
    return db
        .scalar(
            "SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = +?"
            " AND json_extract(body, '$.category_code') = ? AND record_id <> ? LIMIT 1",
            {account, businessId, std::string(kCategories), code, categoryId})
        .has_value();
}

nv::json::Json categoryRecord(const BodyFields& body, const std::string& id)
{
    nv::json::Json record;
    record["category_code"] = body.integer("category_code");
    record["category_id"] = id;
    record["category_name"] = body.text("category_name");
    record["category_color"] = body.text("category_color");
    return record;
}

// {"auth", "client_id", "business_id", "category_id", "category_code", "category_name",
// "category_color"}. Adding: a category id held already is "success" (a repeated request) and
// changes nothing. Editing: the category with that id takes the code, name and colour sent.
// Either way a code another category has is "exists".
Reply keepCategory(const RouteRequest& req, bool adding)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string id = body.text("category_id");
    if (adding && id.empty())
        throw BadRequest("body: \"category_id\" is empty");
    const RecordKey key{req.caller.account, businessId, kCategories, id};
    const std::int64_t code = body.integer("category_code");
    const nv::json::Json record = categoryRecord(body, id);
    return req.db.book([&](nv::sql::Database& db) {
        const bool held = !id.empty() && RecordStore::getIn(db, key);
        if (adding && held)
            return Reply::action("success", "Category added successfully");
        if (!adding && !held)
            return Reply::action("not exists", "No such category");
        if (codeTakenIn(db, req.caller.account, businessId, code, id))
            return Reply::action("exists", "Category code " + std::to_string(code) + " exists already");
        RecordStore::putIn(db, key, nv::json::dump(record));
        return Reply::action("success", adding ? "Category added successfully" : "Category updated successfully");
    });
}

// {"auth", "client_id", "business_id", "product_id", ...}: the product with that id takes the
// values sent, its stock ("item_qty") too. A barcode another product of the business has, in
// any letter case, is "exists" and changes nothing.
Reply updateInventory(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string productId = body.text("product_id");
    const std::string barcode = body.text("barcode");
    checkProductAmounts(body);
    const RecordKey key{req.caller.account, businessId, kProducts, productId};
    nv::json::Json stored = asListedItems(nv::json::Json::array({body.json()}))[0];
    return req.db.book([&](nv::sql::Database& db) {
        const std::optional<std::string> held = productId.empty() ? std::nullopt : RecordStore::getIn(db, key);
        if (!held)
            return Reply::action("not exists", "No such product");
        if (hasProductOfBarcodeIn(db, req.caller.account, businessId, barcode, productId))
            return Reply::action("exists", "A product with barcode " + barcode + " exists already");
        const nv::json::Json before = nv::json::Json::parse(*held, nullptr, false);
        stored["listed_date"] =
            before.is_object() && before.contains("listed_date") ? before["listed_date"] : nv::json::Json(today());
        keepReplacedProductIn(db, req.caller.account, businessId, productId, before, stored, std::time(nullptr));
        RecordStore::putIn(db, key, nv::json::dump(stored));
        return Reply::action("success", "Product updated successfully");
    });
}

// {"auth", "user_id", "business_id", "product_id", "barcode", "item"}: the product and its
// stock go. A product deleted before and not added again is "success" again (a repeated
// request).
Reply deleteProduct(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string productId = body.text("product_id");
    const RecordKey key{req.caller.account, businessId, kProducts, productId};
    const RecordKey gone{req.caller.account, businessId, kDeletedProducts, productId};
    return req.db.book([&](nv::sql::Database& db) {
        const bool held = !productId.empty() && RecordStore::getIn(db, key);
        if (!held && !productId.empty() && RecordStore::getIn(db, gone))
            return Reply::action("success", "Product deleted successfully");
        if (!held)
            return Reply::action("not exists", "No such product");
        RecordStore::removeIn(db, key);
        RecordStore::putIn(db, gone, nv::json::dump(nv::json::Json{{"product_id", productId}}));
        return Reply::action("success", "Product deleted successfully");
    });
}

// "<hex>.webp" or "<hex>-<hex>.webp".
bool isImageName(const std::string& name)
{
    static const std::regex pattern("^[0-9a-fA-F]+(-[0-9a-fA-F]+)?\\.webp$");
    return std::regex_match(name, pattern);
}

// An id that may stand as a folder name.
bool isPlainId(const std::string& id)
{
    static const std::regex pattern("^[A-Za-z0-9_-]{1,64}$");
    return std::regex_match(id, pattern);
}

std::filesystem::path
imageFile(const Service& service, const std::string& client, const std::string& business, const std::string& name)
{
    return service.dataDir() / "product_images" / client / business / name;
}

// Multipart: "auth", "client_id", "business_id", "product_id", "image_url", "barcode" and the
// file "image", kept per client, business and file name. The fields are checked as a body is.
Reply addProductImage(const RouteRequest& req)
{
    const Caller& caller = req.caller;
    const std::string businessId = req.fields().text("business_id");
    if (!ownsBusiness(req.db, caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const auto image = req.form.find("image");
    if (image == req.form.end() || image->second.fileName.empty())
        throw BadRequest("form: the file \"image\" is missing");
    if (!isImageName(image->second.fileName))
        throw BadRequest("form: the file name must read <hex>.webp or <hex>-<hex>.webp");
    if (!isPlainId(caller.account) || !isPlainId(businessId))
        throw BadRequest("form: the client and business ids cannot name a folder");
    if (!isWebPPicture(image->second.content))
        throw BadRequest("form: the file \"image\" is not a WebP picture");
    const std::filesystem::path file = imageFile(req.service, caller.account, businessId, image->second.fileName);
    std::filesystem::create_directories(file.parent_path());
    writePrivateFile(file, image->second.content);
    return Reply::action("success", "Image uploaded");
}

// GET product_images/<client>/<business>/<file>: the image as uploaded.
Reply productImage(const RouteRequest& req)
{
    const std::string rest = req.route.substr(std::string(kImagePrefix).size());
    const size_t a = rest.find('/');
    const size_t b = a == std::string::npos ? a : rest.find('/', a + 1);
    if (b == std::string::npos)
        return Reply::action("not_found", "No such image", 404);
    const std::string client = rest.substr(0, a);
    const std::string business = rest.substr(a + 1, b - a - 1);
    const std::string name = rest.substr(b + 1);
    if (!isPlainId(client) || !isPlainId(business) || !isImageName(name))
        return Reply::action("not_found", "No such image", 404);
    const std::optional<std::string> bytes = readFile(imageFile(req.service, client, business, name));
    if (!bytes)
        return Reply::action("not_found", "No such image", 404);
    Reply reply;
    reply.body = *bytes;
    reply.contentType = "image/webp";
    // Served as the picture it was checked to be, never read as a page.
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
}

}  // namespace

void registerProductRoutes(RouteTable& table)
{
    table.post("nv-add-inventory", Access::Account, addInventory);
    table.post("nv-add-offline-inventory", Access::Account, addOfflineInventory);
    table.post("nv-update-inventory", Access::Account, updateInventory);
    table.post("nv-delete-product", Access::Account, deleteProduct);
    table.post(
        "nv-add-product-category", Access::Account, [](const RouteRequest& req) { return keepCategory(req, true); });
    table.post(
        "nv-edit-product-category", Access::Account, [](const RouteRequest& req) { return keepCategory(req, false); });
    table.post("nv-add-product-image", Access::Account, addProductImage);
    // The form holds the access string: the log keeps it as "***" whole.
    table.hideInLog("nv-add-product-image", {"auth"});
    table.getPrefix(kImagePrefix, Access::Open, productImage);
}

}  // namespace nv::service
