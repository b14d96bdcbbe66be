// A stand-in SMS gateway: it accepts the GET the program sends, keeps it in the request log
// and keeps the decoded query of every text it was asked to send, so that the codes can be read.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/migrations.h"

namespace nv::service {

void addSmsMigrations(Migrations& all)
{
    all.add("sms", {
        // One row per accepted request: its decoded query as a JSON array of [name, value].
        sqlStep("CREATE TABLE sms_sent ("
                " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                " received_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " query TEXT NOT NULL)"),
    });
}

std::vector<SmsQuery> sentSms(StateDb& db)
{
    std::vector<SmsQuery> all;
    for (const auto& row : db.query("SELECT query FROM sms_sent ORDER BY seq")) {
        const auto pairs = nv::json::Json::parse(storedText(row[0]), nullptr, false);
        SmsQuery query;
        if (pairs.is_array()) {
            for (const auto& pair : pairs) {
                if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                    query.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
        }
        all.push_back(std::move(query));
    }
    return all;
}

std::string smsValue(const SmsQuery& query, const std::string& name)
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

void registerSmsRoutes(RouteTable& table)
{
    table.get("nv-sms-gateway", Access::Open, [](const RouteRequest& req) {
        if (req.param("to").empty() || req.param("msg").empty())
            return Reply::json(nv::json::Json{{"status", "rejected"}, {"reason", "to and msg are needed"}}, 400);
        nv::json::Json pairs = nv::json::Json::array();
        for (const auto& [name, value] : req.params)
            pairs.push_back(nv::json::Json::array({name, value}));
        req.db.execute("INSERT INTO sms_sent (query) VALUES (?)", {nv::json::dump(pairs)});
        return Reply::json(nv::json::Json{{"status", "queued"}, {"to", req.param("to")}});
    });
    // The texts sent so far, newest last: [{"name": "value", ...}, ...] (a name given twice
    // keeps its first value here; sentSms() keeps them all).
    table.get("nv-admin/sms", Access::Admin, [](const RouteRequest& req) {
        nv::json::Json out = nv::json::Json::array();
        for (const auto& query : sentSms(req.db)) {
            nv::json::Json one = nv::json::Json::object();
            for (const auto& [name, value] : query) {
                if (!one.contains(name))
                    one[name] = value;
            }
            out.push_back(std::move(one));
        }
        return Reply::json(out);
    });
}

}  // namespace nv::service
