// The cess entries of a business, kept in the record store per account and business.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/body_fields.h"
#include "service/lib/record_store.h"

#include "platform/decimal/shortest_decimal.h"

namespace nv::service {

namespace {

constexpr const char* kCessKind = "cess";

std::string rateText(double rate)
{
    return decimal::fixed(rate, 2);
}

// "get-cess": {"auth", "user_id", "business_id"}: the entries, their values texts.
Reply cessList(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    return Reply{200, req.db.records().listJson(body.text("user_id"), body.text("business_id"), kCessKind)};
}

// "add-cess" and "edit-cess": {"auth", "client_id", "business_id", "cess_id", "cess_name", "cess_rate"}.
// An add sent again with the same id keeps one entry; an edit needs the entry.
Reply putCess(const RouteRequest& req, bool edit)
{
    const BodyFields body = req.fields();
    const std::string clientId = body.text("client_id");
    const std::string businessId = body.text("business_id");
    const std::string cessId = body.text("cess_id");
    const std::string name = body.text("cess_name");
    const double rate = body.amount("cess_rate", amounts::kRate);
    if (!ownsBusiness(req.db, clientId, businessId))
        return Reply::action("not exists", "No such business in this account");
    if (cessId.empty() || name.empty())
        return Reply::action("failed", "A cess needs an id and a name");
    const RecordKey key{clientId, businessId, kCessKind, cessId};
    nv::json::Json cess;
    cess["cess_id"] = cessId;
    cess["client_id"] = clientId;
    cess["business_id"] = businessId;
    cess["cess_name"] = name;
    cess["cess_rate"] = rateText(rate);
    return req.db.book([&](nv::sql::Database& db) {
        if (edit && !RecordStore::getIn(db, key))
            return Reply::action("not exists", "No such cess");
        RecordStore::putIn(db, key, nv::json::dump(cess));
        return Reply::action("success", edit ? "Cess updated" : "Cess added");
    });
}

// "delete-cess": {"auth", "user_id", "business_id", "cess_id"}.
Reply deleteCess(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const RecordKey key{body.text("user_id"), body.text("business_id"), kCessKind, body.text("cess_id")};
    if (!req.db.records().remove(key))
        return Reply::action("not exists", "No such cess");
    return Reply::action("success", "Cess deleted");
}

}  // namespace

void registerCessRoutes(RouteTable& table)
{
    table.post("get-cess", Access::Account, cessList);
    table.post("add-cess", Access::Account, [](const RouteRequest& req) { return putCess(req, false); });
    table.post("edit-cess", Access::Account, [](const RouteRequest& req) { return putCess(req, true); });
    table.post("delete-cess", Access::Account, deleteCess);
}

}  // namespace nv::service
