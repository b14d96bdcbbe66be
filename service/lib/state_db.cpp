#include "service/lib/state_db.h"

#include "service/lib/password_hash.h"
#include "service/lib/service_error.h"

#include <memory>

namespace nv::service {

namespace {

struct StmtFree {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

void bind(sqlite3_stmt* stmt, int index, const DbValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt, index);
}

DbValue column(sqlite3_stmt* stmt, int index)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(stmt, index)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, index);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
    }
    }
}

}  // namespace

std::string textOf(const DbValue& value)
{
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value))
        return std::to_string(*d);
    return {};
}

StateDb::StateDb(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        const std::string error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw ServiceError("cannot open the state database " + file.string() + ": " + error);
    }
    sqlite3_busy_timeout(m_db, 5000);
    execute("PRAGMA journal_mode=WAL");
    prepareSchema();
}

StateDb::~StateDb()
{
    sqlite3_close(m_db);
}

void StateDb::prepareSchema()
{
    execute("CREATE TABLE IF NOT EXISTS accounts ("
            " mobile TEXT PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " password_hash TEXT NOT NULL,"
            " role TEXT NOT NULL DEFAULT 'Admin',"
            " status TEXT NOT NULL DEFAULT 'active')");
}

std::vector<DbRow> StateDb::run(const std::string& sql, const std::vector<DbValue>& params, int* changes)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw ServiceError(std::string("SQL error: ") + sqlite3_errmsg(m_db));
    std::unique_ptr<sqlite3_stmt, StmtFree> stmt(raw);
    if (static_cast<size_t>(sqlite3_bind_parameter_count(raw)) != params.size())
        throw ServiceError("SQL statement takes another number of values: " + sql);
    for (size_t i = 0; i < params.size(); ++i)
        bind(raw, static_cast<int>(i + 1), params[i]);
    std::vector<DbRow> rows;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw ServiceError(std::string("SQL error: ") + sqlite3_errmsg(m_db));
        DbRow row;
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            row.push_back(column(raw, c));
        rows.push_back(std::move(row));
    }
    if (changes)
        *changes = sqlite3_changes(m_db);
    return rows;
}

int StateDb::execute(const std::string& sql, const std::vector<DbValue>& params)
{
    int changes = 0;
    run(sql, params, &changes);
    return changes;
}

std::vector<DbRow> StateDb::query(const std::string& sql, const std::vector<DbValue>& params)
{
    return run(sql, params, nullptr);
}

std::optional<DbValue> StateDb::scalar(const std::string& sql, const std::vector<DbValue>& params)
{
    auto rows = query(sql, params);
    if (rows.empty() || rows.front().empty())
        return std::nullopt;
    return rows.front().front();
}

void StateDb::putAccount(const std::string& mobile, const std::string& name, const std::string& password)
{
    execute("INSERT INTO accounts (mobile, name, password_hash) VALUES (?, ?, ?)"
            " ON CONFLICT(mobile) DO UPDATE SET name = excluded.name, password_hash = excluded.password_hash",
            {mobile, name, hashPassword(password)});
}

bool StateDb::checkPassword(const std::string& mobile, const std::string& password)
{
    const auto stored = scalar("SELECT password_hash FROM accounts WHERE mobile = ?", {mobile});
    return stored && verifyPassword(password, textOf(*stored));
}

bool StateDb::hasAccount(const std::string& mobile)
{
    return scalar("SELECT 1 FROM accounts WHERE mobile = ?", {mobile}).has_value();
}

}  // namespace nv::service
