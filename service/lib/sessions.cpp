/*
 * Hands out random session tokens and stores only their SHA-256 digests, so the token itself
 * leaves through the return value of open and cannot be read back. For a request, bearerToken
 * takes the token from the header and find looks up its digest, joined with the users table. Two
 * times limit a session: used_at, which find moves on, and ends_at, which replace sets. Rows past
 * either limit are ignored by find and deleted by the next open.
 */
#include "service/lib/sessions.h"

#include "service/lib/digest.h"
#include "service/lib/migrations.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"
#include "service/lib/text.h"

#include <openssl/rand.h>

namespace nv::service {

namespace {

// This and the two below are SQLite date modifiers, bound as the second argument of
// datetime('now', ?).
constexpr const char* kIdleLimit = "-30 days";
// A token replaced by a new sign-in still serves the requests already on their way.
constexpr const char* kReplacedGrace = "+2 minutes";
// A session's last use is written at most this often, not at every request.
constexpr const char* kTouchAfter = "-10 minutes";

std::string randomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    // RAND_bytes reports success with 1; throwing on anything else keeps open from storing a token
    // that is not random.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1)
        throw ServiceError("the system's random source failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    // The high half of a byte comes first: 0xA7 becomes "a7", so the 32 bytes of a token give 64
    // characters.
    for (unsigned char byte : raw) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

}  // namespace

void SessionStore::addMigrations(Migrations& all)
{
    // A NULL in ends_at means that no end has been set. The index serves endAllOf, which deletes
    // by user.
    all.add("sessions", {
        sqlStep("CREATE TABLE sessions ("
                " token_sha256 TEXT PRIMARY KEY,"
                " account TEXT NOT NULL,"
                " user TEXT NOT NULL,"
                " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " used_at TEXT NOT NULL DEFAULT (datetime('now')),"
                " ends_at TEXT);"
                "CREATE INDEX sessions_by_user ON sessions (user);"),
    });
}

std::string SessionStore::open(const std::string& account, const std::string& user)
{
    const std::string token = randomHex(32);
    // Comparing a NULL ends_at gives NULL, so a session without a set end goes only for lack of
    // use.
    m_db.execute("DELETE FROM sessions WHERE used_at < datetime('now', ?) OR ends_at < datetime('now')",
                 {std::string(kIdleLimit)});
    m_db.execute("INSERT INTO sessions (token_sha256, account, user) VALUES (?, ?, ?)",
                 {sha256Hex(token), account, user});
    return token;
}

std::optional<Session> SessionStore::find(const std::string& token)
{
    if (token.empty())
        return std::nullopt;
    const std::string digest = sha256Hex(token);
    // The join reads role and status afresh, so a changed role counts at the next request and a
    // user who is no longer active finds no session. The fourth column tells whether used_at is
    // due for a write.
    const auto rows = m_db.query(
        "SELECT s.account, s.user, u.role, s.used_at < datetime('now', ?) FROM sessions s"
        " JOIN users u ON u.mobile = s.user AND u.parent = s.account AND u.status = 'active'"
        " WHERE s.token_sha256 = ? AND s.used_at >= datetime('now', ?)"
        " AND (s.ends_at IS NULL OR s.ends_at >= datetime('now'))",
        {std::string(kTouchAfter), digest, std::string(kIdleLimit)});
    if (rows.empty())
        return std::nullopt;
    const DbRow& row = rows.front();
    // With used_at at 12:00, a request at 12:09 writes nothing and one at 12:11 does. The stored
    // time may thus lag by ten minutes, which is little against the idle limit.
    if (storedText(row[3]) == "1")
        m_db.execute("UPDATE sessions SET used_at = datetime('now') WHERE token_sha256 = ?", {digest});
    return Session{storedText(row[0]), storedText(row[1]), storedText(row[2])};
}

void SessionStore::end(const std::string& token)
{
    if (!token.empty())
        m_db.execute("DELETE FROM sessions WHERE token_sha256 = ?", {sha256Hex(token)});
}

void SessionStore::replace(const std::string& token)
{
    // The test for NULL keeps the first end: replacing the same token again does not prolong it.
    if (!token.empty())
        m_db.execute("UPDATE sessions SET ends_at = datetime('now', ?) WHERE token_sha256 = ? AND ends_at IS NULL",
                     {std::string(kReplacedGrace), sha256Hex(token)});
}

void SessionStore::endAllOf(const std::string& user, const std::string& keep)
{
    // The user is part of the condition, so a kept token that belongs to someone else spares
    // nothing.
    m_db.execute(
        "DELETE FROM sessions WHERE user = ? AND token_sha256 <> ?", {user, keep.empty() ? "" : sha256Hex(keep)});
}

std::string bearerToken(const std::string& authorization)
{
    constexpr std::string_view kScheme = "Bearer ";
    // The scheme matches in any case, and something must follow it: "bearer abc " gives "abc",
    // while "Bearer " alone gives an empty token, which find answers with no session.
    if (authorization.size() <= kScheme.size()
        || !equalsNoCase(std::string_view(authorization).substr(0, kScheme.size()), kScheme))
        return {};
    std::string token = authorization.substr(kScheme.size());
    while (!token.empty() && token.back() == ' ')
        token.pop_back();
    return token;
}

}  // namespace nv::service
