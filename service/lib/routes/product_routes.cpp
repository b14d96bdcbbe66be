// New products and their images, and new product categories: what the add item and category
// forms send, kept by the ids the program made, so a request delivered twice is kept once.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/access_check.h"
#include "service/lib/body_fields.h"
#include "service/lib/files.h"
#include "service/lib/record_store.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/text.h"

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>

namespace nv::service {

namespace {

constexpr const char* kProducts = "inventory";
constexpr const char* kCategories = "product_categories";
constexpr const char* kImagePrefix = "product_images/";


bool hasProductOfBarcode(StateDb& db, const std::string& account, const std::string& businessId,
                         const std::string& barcode)
{
    return db.scalar("SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                     " AND lower(json_extract(body, '$.barcode')) = lower(?) LIMIT 1",
                     {account, businessId, std::string(kProducts), barcode})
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
    const RecordKey key{req.caller.account, businessId, kProducts, productId};
    if (req.db.records().get(key))
        return Reply::action("success", "Product added successfully");
    if (hasProductOfBarcode(req.db, req.caller.account, businessId, barcode))
        return Reply::action("exists", "A product with barcode " + barcode + " exists already");
    nv::json::Json stored = asListedItems(nv::json::Json::array({body.json()}))[0];
    stored["listed_date"] = today();
    req.db.records().put(key, stored);
    return Reply::action("success", "Product added successfully");
}

// The offline queue: each product kept as first stored; a repeated one changes nothing.
Reply addOfflineInventory(const RouteRequest& req)
{
    const nv::json::Json& records = req.parsedBody();
    if (!records.is_array())
        throw BadRequest("the body is not a list of records");
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return Reply::action("not exists", "No such business in this account");
    nv::json::Json fresh = nv::json::Json::array();
    std::set<std::string> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string id = RecordStore::recordId(records[i], {"product_id"}, "record " + std::to_string(i + 1));
        if (!seen.insert(id).second
            || req.db.records().get(RecordKey{req.caller.account, *req.caller.businessId, kProducts, id}))
            continue;
        fresh.push_back(records[i]);
    }
    if (!fresh.empty())
        req.db.records().putAll(req.caller, kProducts, {"product_id"}, asListedItems(fresh));
    return Reply::action("success", "Products saved");
}

// {"auth", "client_id", "business_id", "category_id", "category_code", "category_name", "category_color"}.
Reply addCategory(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, req.caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string id = body.text("category_id");
    if (id.empty())
        throw BadRequest("body: \"category_id\" is empty");
    nv::json::Json record;
    record["category_code"] = body.integer("category_code");
    record["category_id"] = id;
    record["category_name"] = body.text("category_name");
    record["category_color"] = body.text("category_color");
    req.db.records().put(RecordKey{req.caller.account, businessId, kCategories, id}, record);
    return Reply::action("success", "Category added successfully");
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

std::filesystem::path imageFile(const Service& service, const std::string& client, const std::string& business,
                                const std::string& name)
{
    return service.dataDir() / "product_images" / client / business / name;
}

// Multipart: "auth", "client_id", "business_id", "product_id", "image_url", "barcode" and the
// file "image", kept per client, business and file name.
Reply addProductImage(const RouteRequest& req)
{
    nv::json::Json fields = nv::json::Json::object();
    for (const auto& [name, part] : req.form)
        if (name != "image" && !fields.contains(name))
            fields[name] = part.content;
    const auto image = req.form.find("image");
    RouteRequest checked = req;
    checked.json = fields;
    checked.body = nv::json::dump(fields);
    const Caller caller =
        checkAccount(checked, req.service.config().accessString, req.service.sessionsRequired());
    const BodyFields body(fields, "form");
    const std::string businessId = body.text("business_id");
    if (!ownsBusiness(req.db, caller.account, businessId))
        return Reply::action("not exists", "No such business in this account");
    if (image == req.form.end())
        throw BadRequest("form: the file \"image\" is missing");
    if (!isImageName(image->second.fileName))
        throw BadRequest("form: the file name must read <hex>.webp or <hex>-<hex>.webp");
    if (!isPlainId(caller.account) || !isPlainId(businessId))
        throw BadRequest("form: the client and business ids cannot name a folder");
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
    return reply;
}

}  // namespace

void registerProductRoutes(RouteTable& table)
{
    table.post("nv-add-inventory", Access::Account, addInventory);
    table.post("nv-add-offline-inventory", Access::Account, addOfflineInventory);
    table.post("nv-add-product-category", Access::Account, addCategory);
    table.post("nv-add-product-image", Access::Open, addProductImage);
    // The form holds the access string: the log keeps it as "***" whole.
    table.hideInLog("nv-add-product-image", {"auth"});
    table.getPrefix(kImagePrefix, Access::Open, productImage);
}

}  // namespace nv::service
