/*
 * Opens the SQLite state file, brings its schema up to date and runs statements on the one
 * connection that the stores share. Calls from the stores come back through execute, query and
 * scalar, which take the mutex in withDatabase for a single statement. On top of that it keeps the
 * account owners, through the user store, and the access strings of accounts, as digests. Opening
 * fails with ServiceError when SQLite reports an error.
 */
#include "service/lib/state_db.h"

#include "service/lib/attempt_limiter.h"
#include "service/lib/basket_rights.h"
#include "service/lib/digest.h"
#include "service/lib/migrations.h"
#include "service/lib/returned_goods.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service_error.h"

namespace nv::service {

// Doubles take a formatter of their own; values of other kinds go through the general textOf.
std::string storedText(const DbValue& value)
{
    if (const auto* d = std::get_if<double>(&value))
        return nv::json::formatDouble(*d);
    return nv::sql::textOf(value);
}

Migrations StateDb::migrations()
{
    Migrations all;
    all.add(
        "accounts",
        {
            // The schema of the first service, kept as it was so that its files open unchanged.
            sqlStep("CREATE TABLE IF NOT EXISTS accounts ("
                    " mobile TEXT PRIMARY KEY,"
                    " name TEXT NOT NULL,"
                    " password_hash TEXT NOT NULL,"
                    " role TEXT NOT NULL DEFAULT 'Admin',"
                    " status TEXT NOT NULL DEFAULT 'active')"),
            sqlStep("CREATE TABLE account_access ("
                    " account TEXT PRIMARY KEY,"
                    " access_sha256 TEXT NOT NULL)"),
        });
    // This must follow "accounts": the users step copies the rows of that table, drops it and puts
    // a view of the same name in its place.
    UserStore::addMigrations(all);
    RecordStore::addMigrations(all);
    addBusinessMigrations(all);
    addSmsMigrations(all);
    addAccountMigrations(all);
    SessionStore::addMigrations(all);
    addSalesMigrations(all);
    addReturnMigrations(all);
    addBasketRightsMigrations(all);
    AttemptLimiter::addMigrations(all);
    return all;
}

StateDb::StateDb(const std::filesystem::path& file)
{
    // The member stores are built before this body runs, while the database is not open yet, so
    // their constructors must not query. The steps here use m_db without the mutex, since no other
    // thread can know the object yet.
    try {
        m_db = nv::sql::Database(file.string(), nv::sql::Database::Mode::ReadWriteCreate, true);
        // Set before the first statements, so that switching to WAL and migrating also wait for a
        // lock held by another connection.
        m_db.setBusyTimeout(5000);
        m_db.exec("PRAGMA journal_mode=WAL");
        migrations().apply(m_db);
        // One thread holds the connection at a time (withDatabase).
        m_db.keepStatements(256);
    } catch (const nv::sql::Error& e) {
        throw ServiceError("cannot open the state database " + file.string() + ": " + e.what());
    }
}

int StateDb::execute(const std::string& sql, const std::vector<DbValue>& params)
{
    // The mutex is not recursive. Work running inside withDatabase or book must use the database
    // it is handed; calling execute, query or scalar there would lock the same mutex twice. Two
    // calls in a row are two separate steps, between which another thread may write.
    return withDatabase([&](nv::sql::Database& db) { return db.execute(sql, params); });
}

std::vector<DbRow> StateDb::query(const std::string& sql, const std::vector<DbValue>& params)
{
    return withDatabase([&](nv::sql::Database& db) { return db.query(sql, params); });
}

std::optional<DbValue> StateDb::scalar(const std::string& sql, const std::vector<DbValue>& params)
{
    return withDatabase([&](nv::sql::Database& db) { return db.scalar(sql, params); });
}

int StateDb::areaVersion(const std::string& area)
{
    return withDatabase([&](nv::sql::Database& db) { return Migrations::version(db, area); });
}

void StateDb::putAccount(const std::string& mobile, const std::string& name, const std::string& password)
{
    UserRecord owner;
    // A known user keeps parent, role, status and rights, so a blocked owner stays blocked and a
    // cashier stays under the same parent. Only name and password change, and an empty display
    // name is filled.
    if (const auto known = m_users.find(mobile)) {
        owner = *known;
    } else {
        owner.mobile = mobile;
        owner.parent = mobile;
        owner.role = "Admin";
        owner.status = "active";
        owner.rights = allRights(true);
    }
    owner.name = name;
    if (owner.displayName.empty())
        owner.displayName = name;
    m_users.put(owner, password);
}

bool StateDb::checkPassword(const std::string& mobile, const std::string& password)
{
    return m_users.checkPassword(mobile, password);
}

bool StateDb::hasAccount(const std::string& mobile)
{
    // True for any user with this number, a cashier as well as an owner.
    return m_users.find(mobile).has_value();
}

void StateDb::setAccessString(const std::string& account, const std::string& access)
{
    execute(
        "INSERT INTO account_access (account, access_sha256) VALUES (?, ?)"
        " ON CONFLICT(account) DO UPDATE SET access_sha256 = excluded.access_sha256",
        {account, sha256Hex(access)});
}

void StateDb::clearAccessString(const std::string& account)
{
    // With the row gone, accessMatches falls back to the service's string.
    execute("DELETE FROM account_access WHERE account = ?", {account});
}

bool StateDb::accessMatches(const std::string& account, const std::string& given, const std::string& serviceAccess)
{
    // An account's own string replaces the service's, which is then no longer accepted for it. The
    // stored side is a digest, so the given string is hashed before comparing; the service's
    // string is compared as it is.
    const auto own = scalar("SELECT access_sha256 FROM account_access WHERE account = ?", {account});
    if (own)
        return sameSecret(sha256Hex(given), storedText(*own));
    return sameSecret(given, serviceAccess);
}

}  // namespace nv::service
