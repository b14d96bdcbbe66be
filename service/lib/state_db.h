#pragma once

#include "service/lib/record_store.h"
#include "service/lib/sessions.h"
#include "service/lib/user_store.h"

#include "platform/sqlite/sqlite_db.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nv::service {

using DbValue = nv::sql::Value;
using DbRow = nv::sql::Row;

// Whether the result of a booking keeps what its work wrote: `true`, and for an answer (Reply)
// "success"; a result of another kind says so by a keeps() of its own, found beside its type.
inline bool keeps(bool kept)
{
    return kept;
}
template <typename Result>
bool keeps(const Result&) = delete;

class Migrations;

// The service's state in SQLite. Every statement takes its values as bound parameters
// ("?" in the text); nothing from a request is ever put into the SQL text.
// Calls may come from several server threads: each one holds the connection alone.
// The schema is versioned per area (see Migrations); opening brings it up to date.
class StateDb {
public:
    explicit StateDb(const std::filesystem::path& file);
    StateDb(const StateDb&) = delete;
    StateDb& operator=(const StateDb&) = delete;

    // Runs one statement; returns the number of rows it changed.
    int execute(const std::string& sql, const std::vector<DbValue>& params = {});
    std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params = {});
    // The first column of the first row, if any.
    std::optional<DbValue> scalar(const std::string& sql, const std::vector<DbValue>& params = {});
    // Runs `work` with the connection held alone, e.g. for a transaction of several statements.
    template <typename Work>
    auto withDatabase(Work&& work)
    {
        std::lock_guard lock(m_mutex);
        return work(m_db);
    }
    // Runs `work` in one transaction with the connection held alone: what it writes is kept
    // whole when its result says so (keeps(result)), and none of it when that result is a
    // refusal, when it throws or when the process dies first, whatever step refused. Every
    // request that writes books this way.
    template <typename Work>
    auto book(Work&& work)
    {
        return withDatabase([&](nv::sql::Database& db) {
            nv::sql::Transaction transaction(db);
            auto result = work(db);
            if (keeps(result))
                transaction.commit();
            return result;
        });
    }

    // The version of one area of the schema in the file.
    int areaVersion(const std::string& area);
    // Every area with its steps, in the order they are applied.
    static Migrations migrations();

    // The owner of an account (its own parent, "Admin", "active", every right); a known
    // mobile keeps its record and takes the new name and password. Only a hash is kept.
    void putAccount(const std::string& mobile, const std::string& name, const std::string& password);
    bool checkPassword(const std::string& mobile, const std::string& password);
    bool hasAccount(const std::string& mobile);

    // The access string ("auth") an account's requests must carry. An account without one of
    // its own takes the service's, the "id" of the auth configuration. Only a digest is kept.
    void setAccessString(const std::string& account, const std::string& access);
    void clearAccessString(const std::string& account);
    bool accessMatches(const std::string& account, const std::string& given, const std::string& serviceAccess);

    RecordStore& records() { return m_records; }
    UserStore& users() { return m_users; }
    SessionStore& sessions() { return m_sessions; }

private:
    nv::sql::Database m_db;
    std::mutex m_mutex;
    RecordStore m_records{*this};
    UserStore m_users{*this};
    SessionStore m_sessions{*this};
};

// A stored value as text; decimals in their shortest form ("12.5", "5.0").
std::string storedText(const DbValue& value);

}  // namespace nv::service
