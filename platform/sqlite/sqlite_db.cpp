/*
 * Wraps SQLite handles in owning objects and turns failing result codes into Error exceptions.
 * query, execute and scalar go the same way: prepared finds or makes the statement, bindAll fills
 * it, step runs it, and Rewind resets it on return or exception. With keepStatements on,
 * statements stay in Kept under their SQL text; otherwise they last for one call. A Statement
 * reports errors through a plain pointer to its Database, which must therefore outlive it and stay
 * in place.
 */
#include "platform/sqlite/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <unordered_map>
#include <utility>

namespace nv::sql {

bool isCorruptionCode(int code)
{
    // The low byte of an extended code is the primary one: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Error::isCorruption() const noexcept
{
    return isCorruptionCode(m_code);
}

bool Error::isDiskFull() const noexcept
{
    // The system's errno counts too, because a full disk or quota can surface as a general I/O
    // error.
    return (m_code & 0xff) == SQLITE_FULL || m_errno == ENOSPC || m_errno == EDQUOT;
}

bool Error::isReadOnly() const noexcept
{
    return (m_code & 0xff) == SQLITE_READONLY || (m_code & 0xff) == SQLITE_PERM || m_errno == EROFS || m_errno == EACCES
        || m_errno == EPERM;
}

// ---- Database

struct Database::Kept {
    size_t limit = 0;
    // Keyed by the exact text: the same SQL with different spacing is a second entry.
    std::unordered_map<std::string, Statement> statements;
};

namespace {

// Rewinds a statement when its call is done, however it ends, so that a kept one holds no read
// and no values.
struct Rewind {
    Statement& statement;
    ~Rewind() { statement.reset(); }
};

}  // namespace

Database::Database() = default;

Database::Database(const std::string& file, Mode mode, bool serialized)
{
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
        : mode == Mode::ReadWrite      ? SQLITE_OPEN_READWRITE
                                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Without the full mutex the caller must keep the connection to one thread at a time.
    flags |= serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, so message and errno are read
        // from it before it is closed. It must be closed here, as the destructor does not run when
        // the constructor throws.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        const int systemErrno = m_db ? sqlite3_system_errno(m_db) : 0;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(rc, "cannot open " + file + ": " + message, systemErrno);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Database::~Database()
{
    close();
}

// Kept statements point back at the object that prepared them: a move prepares afresh.
Database::Database(Database&& other) noexcept
{
    const size_t kept = other.m_kept ? other.m_kept->limit : 0;
    other.m_kept.reset();
    m_db = std::exchange(other.m_db, nullptr);
    keepStatements(kept);
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        const size_t kept = other.m_kept ? other.m_kept->limit : 0;
        other.m_kept.reset();
        m_db = std::exchange(other.m_db, nullptr);
        keepStatements(kept);
    }
    return *this;
}

void Database::close()
{
    // Kept statements are finalized before their connection closes. With close_v2, statements
    // still held elsewhere keep the connection alive until they are finalized too.
    m_kept.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// The text comes from the connection's latest error, so call this before any other SQLite call on
// it.
void Database::raise(int code, std::string_view doing) const
{
    std::string what(doing);
    if (m_db)
        what += std::string(": ") + sqlite3_errmsg(m_db);
    else
        what += std::string(": ") + sqlite3_errstr(code);
    throw Error(code, what, m_db ? sqlite3_system_errno(m_db) : 0);
}

void Database::exec(std::string_view sql)
{
    const std::string text(sql);
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc, "SQL error");
}

void Database::keepStatements(size_t count)
{
    if (count == 0) {
        m_kept.reset();
        return;
    }
    if (!m_kept)
        m_kept = std::make_unique<Kept>();
    m_kept->limit = count;
    // Lowering the limit below the number kept drops them all, not just the surplus.
    if (m_kept->statements.size() > count)
        m_kept->statements.clear();
}

// The result refers either to own, which the caller must keep alive, or to a map entry. An entry
// goes when the map is cleared, so do not hold the reference across another call that prepares.
Statement& Database::prepared(std::string_view sql, Statement& own)
{
    if (!m_kept) {
        own = Statement(*this, sql);
        return own;
    }
    std::string text(sql);
    if (const auto at = m_kept->statements.find(text); at != m_kept->statements.end())
        return at->second;
    // Prepared before the map is touched: SQL that does not compile throws and leaves the kept
    // statements alone. With a limit of 2, a third new text clears both and is then kept by
    // itself.
    Statement statement(*this, sql, true);
    // Texts built at run time stay few; past the limit, start again.
    if (m_kept->statements.size() >= m_kept->limit)
        m_kept->statements.clear();
    return m_kept->statements.emplace(std::move(text), std::move(statement)).first->second;
}

std::vector<Row> Database::query(std::string_view sql, const std::vector<Value>& values)
{
    Statement own;
    Statement& stmt = prepared(sql, own);
    // Declared after own, so it is destroyed first and resets the statement before own finalizes
    // it.
    const Rewind rewind{stmt};
    stmt.bindAll(values);
    std::vector<Row> rows;
    while (stmt.step())
        rows.push_back(stmt.row());
    return rows;
}

int Database::execute(std::string_view sql, const std::vector<Value>& values)
{
    Statement own;
    Statement& stmt = prepared(sql, own);
    const Rewind rewind{stmt};
    stmt.bindAll(values);
    // Rows, such as those of a RETURNING clause, are discarded, but stepping goes on until the
    // statement is done. One that is no insert, update or delete leaves the earlier change count
    // in place.
    while (stmt.step()) {}
    return changes();
}

std::optional<Value> Database::scalar(std::string_view sql, const std::vector<Value>& values)
{
    Statement own;
    Statement& stmt = prepared(sql, own);
    const Rewind rewind{stmt};
    stmt.bindAll(values);
    // No row gives nullopt, while a NULL in the first row gives a Value holding monostate, so
    // callers can tell them apart.
    if (!stmt.step() || stmt.columnCount() == 0)
        return std::nullopt;
    return stmt.value(0);
}

void Database::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

bool Database::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

std::int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::errorCode() const
{
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
}

std::string Database::errorMessage() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

// ---- Statement

Statement::Statement(Database& db, std::string_view sql, bool persistent)
    : m_db(&db)
{
    // The length is passed because a string_view need not end in a zero byte.
    const int rc = sqlite3_prepare_v3(
        db.handle(),
        sql.data(),
        static_cast<int>(sql.size()),
        persistent ? SQLITE_PREPARE_PERSISTENT : 0,
        &m_stmt,
        nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.raise(rc, "SQL error");
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_stmt(std::exchange(other.m_stmt, nullptr))
{}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy text and blobs, so the value may go
// away before the statement runs.
Statement& Statement::bind(int index, const Value& value)
{
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(m_stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else if (const auto* b = std::get_if<Blob>(&value))
        rc = sqlite3_bind_blob64(m_stmt, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        m_db->raise(rc, "cannot bind a value");
    return *this;
}

Statement& Statement::bindAll(const std::vector<Value>& values)
{
    // SQLite would quietly treat an unbound parameter as NULL, so a wrong count is refused before
    // anything is bound.
    if (static_cast<size_t>(parameterCount()) != values.size())
        throw Error(
            SQLITE_RANGE,
            "SQL statement takes " + std::to_string(parameterCount()) + " values, not " + std::to_string(values.size())
                + ": " + sqlite3_sql(m_stmt));
    for (size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db->raise(rc, "SQL error");
}

void Statement::reset()
{
    // Null after a move, for instance.
    if (!m_stmt)
        return;
    // The result is ignored: it repeats the failure of the last step, which has already thrown.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::text(int column) const
{
    // The text is fetched before its length, since fetching may convert the value and change its
    // size. NULL gives a null pointer and length 0, thus an empty string; zero bytes inside the
    // text are kept.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

Value Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_NULL:
        return std::monostate{};
    case SQLITE_BLOB:
        return Blob{blob(column)};
    default:
        return text(column);
    }
}

Row Statement::row() const
{
    Row out;
    const int n = columnCount();
    out.reserve(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        out.push_back(value(c));
    return out;
}

// ---- Transaction

Transaction::Transaction(Database& db, bool immediate)
    : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not at
    // the first write.
    m_db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    // Calls SQLite directly because exec throws, and an exception leaving a destructor ends the
    // program.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    // Reached only when COMMIT succeeded; if it throws, m_open stays true and the destructor rolls
    // back.
    m_open = false;
}

std::string textOf(const Value& value)
{
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* b = std::get_if<Blob>(&value))
        return b->bytes;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char buffer[32];
        // Gives the shortest digits that read back as the same double, whatever the locale: 0.1
        // becomes "0.1". The longest such text is 24 characters, so 32 suffice.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, *d).ptr;
        return std::string(buffer, end);
    }
    return {};
}

}  // namespace nv::sql
