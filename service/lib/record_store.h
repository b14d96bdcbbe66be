#pragma once

#include "platform/json/json_writer.h"
#include "platform/sqlite/sqlite_db.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nv::service {

class Migrations;
class StateDb;
struct Caller;

// Where one record lives: the account (client id), the business ("" for records of the
// account itself), the kind ("sales", "customers", ...) and the record's own id.
struct RecordKey {
    std::string account;
    std::string businessId;
    std::string kind;
    std::string recordId;
};

// Records of every kind, kept as the JSON text nv::json::dump wrote, so key order and number
// forms (5.0, 12.5) come back as they were stored. A put of a record id already kept replaces
// its text and keeps its place: a request delivered twice leaves one record. Lists come in
// the order the records were first put.
class RecordStore {
public:
    explicit RecordStore(StateDb& db) : m_db(db) {}

    // true when the record is new, false when it replaced one with the same key.
    bool put(const RecordKey& key, const nv::json::Json& record);
    std::optional<std::string> get(const RecordKey& key);
    // The texts of one kind of one account and business.
    std::vector<std::string> list(const std::string& account, const std::string& businessId, const std::string& kind);
    // The same as one JSON array text, the answer of a list route.
    // From position `from`, at most `count` of them when a count is given.
    std::string listJson(const std::string& account, const std::string& businessId, const std::string& kind,
                         size_t from = 0, std::optional<size_t> count = std::nullopt);
    bool remove(const RecordKey& key);
    size_t count(const std::string& account, const std::string& businessId, const std::string& kind);

    // Puts every record of a JSON array, its id read from `idKeys` (several keys are joined
    // with "/", e.g. a sale's lines by "sales_id" and "product_id"); all or none are kept.
    // Gives the number of new records. Throws BadRequest on a record without a text id.
    size_t putAll(const std::string& account, const std::string& businessId, const std::string& kind,
                  const std::vector<std::string>& idKeys, const nv::json::Json& records);
    // The records of an array route, for the caller and its business.
    size_t putAll(const Caller& caller, const std::string& kind, const std::vector<std::string>& idKeys,
                  const nv::json::Json& records);
    // Test data: the same as putAll, named for what it is used for.
    size_t seed(const std::string& account, const std::string& businessId, const std::string& kind,
                const std::vector<std::string>& idKeys, const nv::json::Json& records);

    // The record's id from its own keys.
    static std::string recordId(const nv::json::Json& record, const std::vector<std::string>& idKeys,
                                const std::string& where);

    static void addMigrations(Migrations& migrations);

    // The same steps on a connection the caller holds alone (StateDb::withDatabase), for work
    // of several steps in one transaction.
    static bool putIn(nv::sql::Database& db, const RecordKey& key, const std::string& text);
    static std::optional<std::string> getIn(nv::sql::Database& db, const RecordKey& key);
    static bool removeIn(nv::sql::Database& db, const RecordKey& key);
    static std::vector<std::string> listIn(nv::sql::Database& db, const std::string& account,
                                           const std::string& businessId, const std::string& kind);

    // The records of one group, "<group>/<n>" (the lines of one sale), the group compared whole:
    // the lines of "Q" are not those of "Q/9". `sql` is a condition on record_id, `values` its
    // parameters in order.
    struct GroupMatch {
        std::string sql;
        std::vector<nv::sql::Value> values;
    };
    static GroupMatch groupMatch(const std::string& group);
    // Any record of the kind in the group.
    static bool hasGroupIn(nv::sql::Database& db, const std::string& account, const std::string& businessId,
                           const std::string& kind, const std::string& group);
    // The texts of the group's records, in the order they were first put.
    static std::vector<std::string> groupIn(nv::sql::Database& db, const std::string& account,
                                            const std::string& businessId, const std::string& kind,
                                            const std::string& group);
    static void removeGroupIn(nv::sql::Database& db, const std::string& account, const std::string& businessId,
                              const std::string& kind, const std::string& group);
    // The group of a record id: what stands before its last "/" (the id itself when none).
    static std::string groupOf(const std::string& recordId);

private:
    StateDb& m_db;
};

}  // namespace nv::service
