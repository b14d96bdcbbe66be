#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace nv::sql {

// A failed SQLite call: the result code, SQLite's own words and the system's error number
// behind it (0 when none is known).
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what, int systemErrno = 0)
        : std::runtime_error(what),
          m_code(code),
          m_errno(systemErrno)
    {}
    int code() const noexcept { return m_code; }
    int systemErrno() const noexcept { return m_errno; }
    // The file is damaged (or is not a database at all).
    bool isCorruption() const noexcept;
    // No room is left on the disk (or under the file's limit).
    bool isDiskFull() const noexcept;
    // The file or its folder cannot be written.
    bool isReadOnly() const noexcept;

private:
    int m_code;
    int m_errno;
};

bool isCorruptionCode(int code);

struct Blob {
    std::string bytes;
};
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;
using Row = std::vector<Value>;

class Database;

// One prepared statement. Values are always bound, never put into the SQL text.
class Statement {
public:
    Statement() = default;
    Statement(Database& db, std::string_view sql, bool persistent = false);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    Statement& bind(int index, const Value& value);  // index from 1
    Statement& bindAll(const std::vector<Value>& values);
    // true: a row is ready; false: done. Throws Error on any other outcome.
    bool step();
    // Clears the bindings and rewinds, for the next use.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    Value value(int column) const;
    Row row() const;

private:
    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// An open connection.
class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    Database();
    // Throws Error when the file cannot be opened.
    explicit Database(const std::string& file, Mode mode = Mode::ReadWriteCreate, bool serialized = false);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    void close();
    sqlite3* handle() const { return m_db; }

    // Runs SQL text without values (one or more statements); throws Error.
    void exec(std::string_view sql);
    // One statement with bound values; gives the rows it returned.
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& values = {});
    // One statement with bound values; gives the number of rows it changed.
    int execute(std::string_view sql, const std::vector<Value>& values = {});
    // The first column of the first row, if any.
    std::optional<Value> scalar(std::string_view sql, const std::vector<Value>& values = {});

    // Keeps up to `count` of the statements that query(), execute() and scalar() prepare, for
    // their next use with other values (0: none, the default). For a connection that one thread
    // uses at a time.
    void keepStatements(size_t count);

    void setBusyTimeout(int milliseconds);
    bool isReadOnly() const;
    int changes() const;
    std::int64_t lastInsertRowId() const;
    int errorCode() const;
    std::string errorMessage() const;
    [[noreturn]] void raise(int code, std::string_view doing) const;

private:
    struct Kept;
    // A kept statement of the text, or one prepared into `own` when none are kept.
    Statement& prepared(std::string_view sql, Statement& own);

    sqlite3* m_db = nullptr;
    std::unique_ptr<Kept> m_kept;
};

// BEGIN ... COMMIT, rolled back when left without commit().
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_open = true;
};

// Shortest round-trip form for decimals (12.5, not 12.500000).
std::string textOf(const Value& value);

}  // namespace nv::sql
