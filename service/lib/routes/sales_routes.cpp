// Sales, estimates and new items that the program uploads, kept in the record store by the
// ids the program made, so a batch delivered twice is kept once.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"

#include <cstdio>
#include <map>
#include <ctime>

namespace nv::service {

namespace {

// The caller's own business; an array body names it in every record.
Reply keepAll(const RouteRequest& req, const char* kind, const std::vector<std::string>& idKeys, const char* message)
{
    const nv::json::Json& records = req.parsedBody();
    if (!records.is_array())
        throw BadRequest("the body is not a list of records");
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return Reply::action("not exists", "No such business in this account");
    req.db.records().putAll(req.caller, kind, idKeys, records);
    return Reply::action("success", message);
}

// Sales by "sales_id": a sale already stored is kept as it was (its invoice number too), so one
// posted again, whole or renumbered, is not stored twice. "exist" only when every sale of the
// batch was stored before.
Reply keepSales(const RouteRequest& req)
{
    const nv::json::Json& lines = req.parsedBody();
    if (!lines.is_array())
        throw BadRequest("the body is not a list of records");
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return Reply::action("not exists", "No such business in this account");
    const std::string& business = *req.caller.businessId;
    std::map<std::string, bool> stored;   // by sales id: held before this request
    nv::json::Json fresh = nv::json::Json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "record " + std::to_string(i + 1);
        const std::string salesId = RecordStore::recordId(lines[i], {"sales_id"}, where);
        if (salesId.empty())
            throw BadRequest(where + ": sales_id is empty");
        auto [it, added] = stored.try_emplace(salesId, false);
        if (added)
            it->second = req.db.records().containsPrefix({req.caller.account, business, "sales", salesId + "/"});
        if (!it->second)
            fresh.push_back(lines[i]);
    }
    if (!lines.empty() && fresh.empty())
        return Reply::action("exist", "Sales exist already");
    req.db.records().putAll(req.caller, "sales", {"sales_id", "product_id"}, fresh);
    return Reply::action("success", "Sales saved");
}

// "yyyy-yy" of the fiscal year (April to March) that holds today.
std::string fiscalYearText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const int start = local.tm_mon < 3 ? year - 1 : year;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", start, (start + 1) % 100);
    return text;
}

// {"auth", "client_id", "business_id"}: the highest invoice number of the business's sales.
Reply lastInvoiceNo(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    std::string last;
    long best = -1;
    for (const std::string& text : req.db.records().list(body.text("client_id"), body.text("business_id"), "sales")) {
        const auto line = nv::json::Json::parse(text, nullptr, false);
        if (!line.is_object() || !line.contains("invoice_no") || !line["invoice_no"].is_string())
            continue;
        const std::string number = line["invoice_no"].get<std::string>();
        const long counter = std::strtol(number.c_str(), nullptr, 10);
        if (counter > best) {
            best = counter;
            last = number;
        }
    }
    if (last.empty())
        last = "00000/INV/B2C/" + fiscalYearText();
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Last invoice number";
    answer["invoice_no"] = last;
    return Reply::json(answer);
}

}  // namespace

void registerSalesRoutes(RouteTable& table)
{
    table.post("nv-post-sales", Access::Account, keepSales);
    table.post("nv-post-estimate", Access::Account, [](const RouteRequest& req) {
        return keepAll(req, "estimates", {"sales_id", "product_id"}, "Estimates saved");
    });
    table.post("nv-add-offline-inventory", Access::Account, [](const RouteRequest& req) {
        return keepAll(req, "inventory", {"product_id"}, "Products saved");
    });
    table.post("get-last-sales-invoice-no", Access::Account, lastInvoiceNo);
}

}  // namespace nv::service
