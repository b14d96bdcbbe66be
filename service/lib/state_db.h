#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nv::service {

using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

// The service's state in SQLite. Every statement takes its values as bound parameters
// ("?" in the text); nothing from a request is ever put into the SQL text.
// Calls may come from several server threads: each one holds the connection alone.
class StateDb {
public:
    explicit StateDb(const std::filesystem::path& file);
    ~StateDb();
    StateDb(const StateDb&) = delete;
    StateDb& operator=(const StateDb&) = delete;

    // Runs one statement; returns the number of rows it changed.
    int execute(const std::string& sql, const std::vector<DbValue>& params = {});
    std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params = {});
    // The first column of the first row, if any.
    std::optional<DbValue> scalar(const std::string& sql, const std::vector<DbValue>& params = {});

    // The sign-in accounts. Only a salted hash of each password is kept.
    void putAccount(const std::string& mobile, const std::string& name, const std::string& password);
    bool checkPassword(const std::string& mobile, const std::string& password);
    bool hasAccount(const std::string& mobile);

private:
    void prepareSchema();
    std::vector<DbRow> run(const std::string& sql, const std::vector<DbValue>& params, int* changes);

    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};

std::string textOf(const DbValue& value);

}  // namespace nv::service
