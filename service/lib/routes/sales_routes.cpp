// Sales, estimates and new items that the program uploads, kept in the record store by the
// ids the program made, so a batch delivered twice is kept once.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/basket_rights.h"
#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/record_store.h"
#include "service/lib/sales_book.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/routes/sale_lines.h"

#include "platform/decimal/shortest_decimal.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace nv::service {

namespace {

// The records without their "auth": the service keeps no caller's secret in what list routes
// hand back.
nv::json::Json withoutAuth(const nv::json::Json& records)
{
    nv::json::Json kept = records;
    for (auto& record : kept)
        if (record.is_object())
            record.erase("auth");
    return kept;
}


// The array body, when the caller names a business of its own (an array body names it in
// every record); nullptr when it does not.
const nv::json::Json* ownBusinessRecords(const RouteRequest& req)
{
    const nv::json::Json& records = req.parsedBody();
    if (!records.is_array())
        throw BadRequest("the body is not a list of records");
    if (!req.caller.businessId || !ownsBusiness(req.db, req.caller.account, *req.caller.businessId))
        return nullptr;
    return &records;
}

Reply noSuchBusiness()
{
    return Reply::action("not exists", "No such business in this account");
}

// A sale is kept as it was first stored (a sale posted again, renumbered, keeps its first
// number); a batch of sales that are all stored already is answered "exist", before any look
// at their numbers. A new sale whose invoice number another sale of the business holds is
// refused with "invoice_exists", and nothing of the batch is kept.
Reply keepSales(const RouteRequest& req)
{
    const nv::json::Json* records = ownBusinessRecords(req);
    if (!records)
        return noSuchBusiness();
    checkBasketRights(req, *records);
    const SalesBook::Posted posted =
        SalesBook(req.db).post(req.caller.account, *req.caller.businessId, withoutAuth(*records));
    switch (posted.kind) {
    case SalesBook::Posted::Kind::AllKnown: return Reply::action("exist", "These sales are saved already");
    case SalesBook::Posted::Kind::InvoiceTaken: {
        nv::json::Json answer;
        answer["response"] = "invoice_exists";
        answer["message"] = "Invoice number " + posted.invoiceNo + " belongs to another sale of this business";
        answer["invoice_no"] = posted.invoiceNo;
        return Reply::json(answer);
    }
    case SalesBook::Posted::Kind::Stored: break;
    }
    return Reply::action("success", "Sales saved");
}

// The lines of one invoice as the invoice screen read them: the sale goes and its quantities
// come back to stock. A sale deleted before is deleted already (a retry after a lost answer).
// The sale's returns go with it, their refunds on account off its customer's credit.
Reply deleteSales(const RouteRequest& req)
{
    const nv::json::Json* records = ownBusinessRecords(req);
    if (!records)
        return noSuchBusiness();
    std::vector<std::string> ids;
    for (const BodyFields& line : req.records())
        ids.push_back(line.groupId("sales_id"));
    if (!SalesBook(req.db).remove(req.caller.account, *req.caller.businessId, ids))
        return Reply::action("not exists", "No such sale in this business");
    return Reply::action("success", "The invoice has been deleted");
}

// "invoice_no" of a stored record, when it is a text.
std::optional<std::string> invoiceNoIn(const std::string& text)
{
    const auto record = nv::json::Json::parse(text, nullptr, false);
    if (!record.is_object() || !record.contains("invoice_no") || !record["invoice_no"].is_string())
        return std::nullopt;
    return record["invoice_no"].get<std::string>();
}

constexpr const char* kLastNumber = "last_invoice_no";
constexpr const char* kLastNumberId = "configured";

// The number set for the business (nv-admin/last-invoice-no), when one is.
std::optional<std::string> configuredLastNo(StateDb& db, const std::string& clientId, const std::string& businessId)
{
    const auto text = db.records().get(RecordKey{clientId, businessId, kLastNumber, kLastNumberId});
    if (!text)
        return std::nullopt;
    return invoiceNoIn(*text);
}

// {"auth", "client_id", "business_id"}: the highest invoice number of the business's sales, or
// the number set for it while no stored sale goes beyond it.
Reply lastInvoiceNo(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string clientId = body.text("client_id");
    const std::string businessId = body.text("business_id");
    const std::optional<std::string> configured = configuredLastNo(req.db, clientId, businessId);
    std::string last;
    long best = -1;
    if (configured) {
        last = *configured;
        best = configured->empty() ? -1 : std::strtol(configured->c_str(), nullptr, 10);
    }
    for (const std::string& text : req.db.records().list(clientId, businessId, "sales")) {
        const std::optional<std::string> number = invoiceNoIn(text);
        if (!number)
            continue;
        const long counter = std::strtol(number->c_str(), nullptr, 10);
        if (counter > best) {
            best = counter;
            last = *number;
        }
    }
    if (last.empty() && !configured)
        last = "00000/INV/B2C/" + sale_lines::fiscalYearOf(std::time(nullptr));
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Last invoice number";
    answer["invoice_no"] = last;
    return Reply::json(answer);
}

// {"client_id", "business_id", "invoice_no"}: the business's last number from now on.
Reply setLastInvoiceNoRoute(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    body.allowOnly({"client_id", "business_id", "invoice_no"});
    const std::string clientId = body.text("client_id");
    const std::string businessId = body.text("business_id");
    if (clientId.empty() || businessId.empty())
        throw BadRequest("body: client_id and business_id name the business");
    setLastInvoiceNo(req.db, clientId, businessId, body.text("invoice_no"));
    return Reply::action("success", "Last invoice number set");
}

}  // namespace

nv::json::Json asListedItems(const nv::json::Json& records)
{
    static const char* const kAmounts[] = {
        "item_qty", "reorder_qty", "stock_level", "reorder_qty_rate", "unit_cost", "unit_price", "price_discount",
        "wholesale_price", "wholesale_price_c1", "wholesale_price_c2", "wholesale_price_c3", "vat_rate", "gst_rate",
        "cgst_rate", "sgst_rate", "utgst_rate", "addl_cess_rate", "loyalty_points"};
    nv::json::Json items = withoutAuth(records);
    for (auto& item : items) {
        if (!item.is_object())
            continue;
        for (const char* key : kAmounts) {
            const auto at = item.find(key);
            if (at != item.end() && at->is_number())
                *at = nv::decimal::fixed(at->get<double>(), 2);
        }
        if (!item.contains("extra") || !item["extra"].is_object())
            item["extra"] = nv::json::Json::object();
    }
    return items;
}

void addSalesMigrations(Migrations& all)
{
    all.add("sales", {
        // The check that an invoice number is free looks a sale up by its number.
        sqlStep("CREATE INDEX records_sales_invoice ON records"
                " (account, business_id, json_extract(body, '$.invoice_no')) WHERE kind = 'sales'"),
    });
}

void setLastInvoiceNo(StateDb& db, const std::string& clientId, const std::string& businessId,
                      const std::string& invoiceNo)
{
    nv::json::Json record;
    record["invoice_no"] = invoiceNo;
    db.records().put(RecordKey{clientId, businessId, kLastNumber, kLastNumberId}, record);
}

void registerSalesRoutes(RouteTable& table)
{
    table.post("nv-post-sales", Access::Account, keepSales);
    table.post("nv-sales-invoice-delete", Access::Account, deleteSales);
    table.post("get-last-sales-invoice-no", Access::Account, lastInvoiceNo);
    table.post("nv-admin/last-invoice-no", Access::Admin, setLastInvoiceNoRoute);
    // Reachability of the offline sales screen: {"auth": the business id}.
    table.post("ping-test-10001", Access::Open, [](const RouteRequest& req) {
        req.fields().text("auth");
        return Reply::action("success", "Reachable");
    });
}

}  // namespace nv::service
