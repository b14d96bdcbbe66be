#include "service/lib/record_store.h"

#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/route.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>
#include <map>

namespace nv::service {

namespace {

bool putLocked(nv::sql::Database& db, const RecordKey& key, const std::string& text)
{
    const bool known = db.scalar("SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = ? AND record_id = ?",
                                 {key.account, key.businessId, key.kind, key.recordId})
                           .has_value();
    db.execute("INSERT INTO records (account, business_id, kind, record_id, body) VALUES (?, ?, ?, ?, ?)"
               " ON CONFLICT(account, business_id, kind, record_id) DO UPDATE SET body = excluded.body",
               {key.account, key.businessId, key.kind, key.recordId, text});
    return !known;
}

}  // namespace

void RecordStore::addMigrations(Migrations& migrations)
{
    migrations.add("records", {
        sqlStep("CREATE TABLE records ("
                " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                " account TEXT NOT NULL,"
                " business_id TEXT NOT NULL,"
                " kind TEXT NOT NULL,"
                " record_id TEXT NOT NULL,"
                " body TEXT NOT NULL,"
                " UNIQUE (account, business_id, kind, record_id))"),
    });
}

std::string RecordStore::recordId(const nv::json::Json& record, const std::vector<std::string>& idKeys,
                                  const std::string& where)
{
    const BodyFields fields(record, where);
    std::string id;
    for (const auto& key : idKeys) {
        if (!id.empty())
            id += '/';
        id += fields.text(key);
    }
    return id;
}

bool RecordStore::put(const RecordKey& key, const nv::json::Json& record)
{
    const std::string text = nv::json::dump(record);
    return m_db.withDatabase([&](nv::sql::Database& db) { return putLocked(db, key, text); });
}

std::optional<std::string> RecordStore::get(const RecordKey& key)
{
    const auto value = m_db.scalar("SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ? AND record_id = ?",
                                   {key.account, key.businessId, key.kind, key.recordId});
    if (!value)
        return std::nullopt;
    return storedText(*value);
}

std::vector<std::string> RecordStore::list(const std::string& account, const std::string& businessId,
                                           const std::string& kind)
{
    std::vector<std::string> out;
    for (const auto& row : m_db.query("SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                                      " ORDER BY seq",
                                      {account, businessId, kind}))
        out.push_back(storedText(row.at(0)));
    return out;
}

std::string RecordStore::listJson(const std::string& account, const std::string& businessId, const std::string& kind)
{
    std::string out = "[";
    for (const auto& text : list(account, businessId, kind)) {
        if (out.size() > 1)
            out += ',';
        out += text;
    }
    out += ']';
    return out;
}

bool RecordStore::remove(const RecordKey& key)
{
    return m_db.execute("DELETE FROM records WHERE account = ? AND business_id = ? AND kind = ? AND record_id = ?",
                        {key.account, key.businessId, key.kind, key.recordId})
        > 0;
}

size_t RecordStore::count(const std::string& account, const std::string& businessId, const std::string& kind)
{
    const auto value = m_db.scalar("SELECT COUNT(*) FROM records WHERE account = ? AND business_id = ? AND kind = ?",
                                   {account, businessId, kind});
    const auto* n = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return n ? static_cast<size_t>(*n) : 0;
}

size_t RecordStore::putAll(const std::string& account, const std::string& businessId, const std::string& kind,
                           const std::vector<std::string>& idKeys, const nv::json::Json& records)
{
    if (!records.is_array())
        throw BadRequest("the records must be a JSON array, not " + kindOf(records));
    std::vector<std::pair<RecordKey, std::string>> rows;
    rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string id = recordId(records[i], idKeys, "record " + std::to_string(i + 1));
        rows.emplace_back(RecordKey{account, businessId, kind, id}, nv::json::dump(records[i]));
    }
    return m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        size_t added = 0;
        for (const auto& [key, text] : rows)
            added += putLocked(db, key, text) ? 1 : 0;
        transaction.commit();
        return added;
    });
}

size_t RecordStore::putAllNewGroups(const std::string& account, const std::string& businessId, const std::string& kind,
                                    const std::vector<std::string>& idKeys, const nv::json::Json& records)
{
    if (!records.is_array())
        throw BadRequest("the records must be a JSON array, not " + kindOf(records));
    std::vector<std::pair<std::string, std::string>> rows;  // group, id
    rows.reserve(records.size());
    std::map<std::string, size_t> positions;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string where = "record " + std::to_string(i + 1);
        const std::string group = recordId(records[i], {idKeys.front()}, where);
        // Without further keys a record is named by its place in its group.
        const std::string id = idKeys.size() > 1 ? recordId(records[i], idKeys, where)
                                                 : group + '/' + std::to_string(positions[group]++);
        rows.emplace_back(group, id);
    }
    return m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        std::vector<std::string> known;  // groups held before this batch
        for (const auto& row : rows) {
            const std::string prefix = row.first + '/';
            if (std::find(known.begin(), known.end(), row.first) == known.end()
                && db.scalar("SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                             " AND substr(record_id, 1, length(?)) = ?",
                             {account, businessId, kind, prefix, prefix})
                       .has_value())
                known.push_back(row.first);
        }
        size_t added = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (std::find(known.begin(), known.end(), rows[i].first) != known.end())
                continue;
            added += putLocked(db, RecordKey{account, businessId, kind, rows[i].second}, nv::json::dump(records[i])) ? 1 : 0;
        }
        transaction.commit();
        return added;
    });
}

size_t RecordStore::putAll(const Caller& caller, const std::string& kind, const std::vector<std::string>& idKeys,
                           const nv::json::Json& records)
{
    return putAll(caller.account, caller.businessId.value_or(std::string()), kind, idKeys, records);
}

size_t RecordStore::seed(const std::string& account, const std::string& businessId, const std::string& kind,
                         const std::vector<std::string>& idKeys, const nv::json::Json& records)
{
    return putAll(account, businessId, kind, idKeys, records);
}

}  // namespace nv::service
