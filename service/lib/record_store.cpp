/*
 * Keeps JSON records as text in one SQLite table, each found by account, business, kind and record
 * id. On a write, recordId builds the id from the record's own fields, the record is dumped to
 * text, and putLocked inserts or overwrites the row. Reads hand back the stored text without
 * parsing it. Methods whose names end in "In" work on a database the caller already holds, so
 * several can join one transaction; the others reach it through m_db. Ids may have parts divided
 * by "/", and the group methods work on the records that share all parts but the last.
 */
#include "service/lib/record_store.h"

#include "service/lib/body_fields.h"
#include "service/lib/migrations.h"
#include "service/lib/route.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>

namespace nv::service {

namespace {

// The statements here take the kind as `+?`: a bare `?` that the WHERE of a partial index on
// records could be matched with makes SQLite prepare the statement again at every use.
bool putLocked(nv::sql::Database& db, const RecordKey& key, const std::string& text)
{
    // The insert is tried first, and its row count tells a new record from a known one: 1 means
    // added, 0 means the key exists and the update below must run.
    if (db.execute(
            "INSERT INTO records (account, business_id, kind, record_id, body) VALUES (?, ?, ?, ?, ?)"
            " ON CONFLICT(account, business_id, kind, record_id) DO NOTHING",
            {key.account, key.businessId, key.kind, key.recordId, text})
        > 0)
        return true;
    // Changes only the body, so the row keeps its `seq` and an overwritten record keeps its place
    // in the lists.
    db.execute(
        "UPDATE records SET body = ? WHERE account = ? AND business_id = ? AND kind = +? AND record_id = ?",
        {text, key.account, key.businessId, key.kind, key.recordId});
    return false;
}

}  // namespace

void RecordStore::addMigrations(Migrations& migrations)
{
    // `seq` grows with each new row and gives the lists their order. The UNIQUE constraint is what
    // the ON CONFLICT clause in putLocked relies on: without one on the same four columns, SQLite
    // would reject that statement.
    migrations.add(
        "records",
        {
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

// Joins the values of `idKeys` with "/" in the order given, so values "7" and "12" make "7/12".
// The order matters: the last key tells records of a group apart, and the earlier ones name the
// group. `where` is handed to BodyFields along with the record.
std::string
RecordStore::recordId(const nv::json::Json& record, const std::vector<std::string>& idKeys, const std::string& where)
{
    const BodyFields fields(record, where);
    std::string id;
    for (const auto& key : idKeys) {
        if (!id.empty())
            id += '/';
        id += fields.id(key);
    }
    return id;
}

bool RecordStore::putIn(nv::sql::Database& db, const RecordKey& key, const std::string& text)
{
    return putLocked(db, key, text);
}

std::optional<std::string> RecordStore::getIn(nv::sql::Database& db, const RecordKey& key)
{
    const auto value = db.scalar(
        "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = +? AND record_id = ?",
        {key.account, key.businessId, key.kind, key.recordId});
    // Nullopt means that no such row exists.
    if (!value)
        return std::nullopt;
    return storedText(*value);
}

std::vector<std::string> RecordStore::listIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& kind)
{
    std::vector<std::string> out;
    for (const auto& row : db.query(
             "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = +?"
             " ORDER BY seq",
             {account, businessId, kind}))
        out.push_back(storedText(row.at(0)));
    return out;
}

// Returns a condition and its three values, for use after a query's own conditions. With group
// "a/b" (3 bytes) the range starts at "a/b/" and the search for another "/" starts at byte 5, the
// first after that prefix. So "a/b/c" matches, "a/b/c/d" does not, and neither does the bare
// "a/b".
RecordStore::GroupMatch RecordStore::groupMatch(const std::string& group)
{
    // The ids from "group/" up to "group0" ('0' comes right after '/'), with no further "/"
    // after the group's own (counted in bytes, as the group's size is).
    return {
        "record_id >= ? AND record_id < ?"
        " AND instr(substr(CAST(record_id AS BLOB), ?), CAST('/' AS BLOB)) = 0",
        {group + '/', group + '0', static_cast<std::int64_t>(group.size() + 2)}};
}

namespace {

// Appends the group's values after the query's own. Placeholders are filled by position, so
// match.sql must come after the account, business and kind conditions in the statement.
std::vector<nv::sql::Value> withGroup(std::vector<nv::sql::Value> values, const RecordStore::GroupMatch& match)
{
    values.insert(values.end(), match.values.begin(), match.values.end());
    return values;
}

}  // namespace

bool RecordStore::hasGroupIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& kind,
    const std::string& group)
{
    const GroupMatch match = groupMatch(group);
    return db
        .scalar(
            "SELECT 1 FROM records WHERE account = ? AND business_id = ? AND kind = +? AND " + match.sql + " LIMIT 1",
            withGroup({account, businessId, kind}, match))
        .has_value();
}

// Gives the bodies in the order the records were first stored, not in the order of their ids.
std::vector<std::string> RecordStore::groupIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& kind,
    const std::string& group)
{
    const GroupMatch match = groupMatch(group);
    std::vector<std::string> out;
    for (const auto& row : db.query(
             "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = +? AND " + match.sql
                 + " ORDER BY seq",
             withGroup({account, businessId, kind}, match)))
        out.push_back(storedText(row.at(0)));
    return out;
}

// Deletes only direct members of the group; records with a further "/" in their id stay. An empty
// group is no error.
void RecordStore::removeGroupIn(
    nv::sql::Database& db, const std::string& account, const std::string& businessId, const std::string& kind,
    const std::string& group)
{
    const GroupMatch match = groupMatch(group);
    db.execute(
        "DELETE FROM records WHERE account = ? AND business_id = ? AND kind = +? AND " + match.sql,
        withGroup({account, businessId, kind}, match));
}

std::string RecordStore::groupOf(const std::string& recordId)
{
    // Cuts at the last "/", so "a/b/c" gives "a/b". An id without "/" is returned whole.
    const size_t slash = recordId.rfind('/');
    return slash == std::string::npos ? recordId : recordId.substr(0, slash);
}

bool RecordStore::put(const RecordKey& key, const nv::json::Json& record)
{
    // Dumped before the database is entered, so a record that cannot be written as JSON throws
    // before any statement runs.
    const std::string text = nv::json::dump(record);
    return m_db.withDatabase([&](nv::sql::Database& db) { return putLocked(db, key, text); });
}

std::optional<std::string> RecordStore::get(const RecordKey& key)
{
    return m_db.withDatabase([&](nv::sql::Database& db) { return getIn(db, key); });
}

std::vector<std::string>
RecordStore::list(const std::string& account, const std::string& businessId, const std::string& kind)
{
    return m_db.withDatabase([&](nv::sql::Database& db) { return listIn(db, account, businessId, kind); });
}

std::string RecordStore::listJson(
    const std::string& account, const std::string& businessId, const std::string& kind, size_t from,
    std::optional<size_t> count)
{
    // LIMIT -1: no limit.
    const std::int64_t limit = count ? static_cast<std::int64_t>(*count) : -1;
    return m_db.withDatabase([&](nv::sql::Database& db) {
        // Steps through the rows itself and joins the stored texts into one array, without parsing
        // them or collecting them in a vector first. This relies on each body being complete JSON,
        // as put and putAll store it.
        nv::sql::Statement statement(
            db,
            "SELECT body FROM records WHERE account = ? AND business_id = ? AND kind = +?"
            " ORDER BY seq LIMIT ? OFFSET ?");
        // The values follow the placeholders: LIMIT comes before OFFSET, so `limit` stands before
        // `from`. An offset beyond the last row gives "[]".
        statement.bindAll({account, businessId, kind, limit, static_cast<std::int64_t>(from)});
        std::string out = "[";
        while (statement.step()) {
            // Only the opening bracket is there before the first record, so the comma is left out
            // once: two records give "[a,b]".
            if (out.size() > 1)
                out += ',';
            out += statement.text(0);
        }
        out += ']';
        return out;
    });
}

bool RecordStore::removeIn(nv::sql::Database& db, const RecordKey& key)
{
    // True when a row was deleted, false when the key was not there.
    return db.execute(
               "DELETE FROM records WHERE account = ? AND business_id = ? AND kind = +? AND record_id = ?",
               {key.account, key.businessId, key.kind, key.recordId})
        > 0;
}

bool RecordStore::remove(const RecordKey& key)
{
    return m_db.withDatabase([&](nv::sql::Database& db) { return removeIn(db, key); });
}

size_t RecordStore::count(const std::string& account, const std::string& businessId, const std::string& kind)
{
    const auto value = m_db.scalar(
        "SELECT COUNT(*) FROM records WHERE account = ? AND business_id = ? AND kind = +?",
        {account, businessId, kind});
    const auto* n = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return n ? static_cast<size_t>(*n) : 0;
}

size_t RecordStore::putAll(
    const std::string& account, const std::string& businessId, const std::string& kind,
    const std::vector<std::string>& idKeys, const nv::json::Json& records)
{
    if (!records.is_array())
        throw BadRequest("the records must be a JSON array, not " + kindOf(records));
    // All ids and texts are made before the transaction opens, so a bad record anywhere in the
    // array throws before anything is written.
    std::vector<std::pair<RecordKey, std::string>> rows;
    rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Records are numbered from 1 in the text handed on: index 0 is "record 1".
        const std::string id = recordId(records[i], idKeys, "record " + std::to_string(i + 1));
        rows.emplace_back(RecordKey{account, businessId, kind, id}, nv::json::dump(records[i]));
    }
    return m_db.withDatabase([&](nv::sql::Database& db) {
        nv::sql::Transaction transaction(db);
        // Counts new records only. With three records of which one is already stored, all three
        // are written and the result is 2. An id that comes twice in the array counts at most
        // once, and its later body stays.
        size_t added = 0;
        for (const auto& [key, text] : rows)
            added += putLocked(db, key, text) ? 1 : 0;
        transaction.commit();
        return added;
    });
}

size_t RecordStore::putAll(
    const Caller& caller, const std::string& kind, const std::vector<std::string>& idKeys,
    const nv::json::Json& records)
{
    // A caller without a business id has its records kept under an empty one, since the column is
    // NOT NULL.
    return putAll(caller.account, caller.businessId.value_or(std::string()), kind, idKeys, records);
}

size_t RecordStore::seed(
    const std::string& account, const std::string& businessId, const std::string& kind,
    const std::vector<std::string>& idKeys, const nv::json::Json& records)
{
    // Overwrites as putAll does: seeding again replaces the bodies of records with the same ids
    // and leaves other records alone.
    return putAll(account, businessId, kind, idKeys, records);
}

}  // namespace nv::service
