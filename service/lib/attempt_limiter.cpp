/*
 * Limits attempts with one table row per attempt, holding its kind, key and time in milliseconds.
 * A take drops the kind's expired rows, reads the key's newest ones and then adds a row or works
 * out a wait, all in one callback to the store. The mutex covers the settings and the store
 * pointer and is released before the database is used. A store must be attached before the first
 * take; clearing and counting do without one.
 */
#include "service/lib/attempt_limiter.h"

#include "service/lib/migrations.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <algorithm>

namespace nv::service {

void AttemptLimiter::addMigrations(Migrations& all)
{
    // The first index serves the lookups by key, the second the deletion by age, which spans all
    // keys of a kind.
    all.add(
        "attempts",
        {
            sqlStep("CREATE TABLE attempts ("
                    " kind TEXT NOT NULL,"
                    " key TEXT NOT NULL,"
                    " at_ms INTEGER NOT NULL);"
                    "CREATE INDEX attempts_by_key ON attempts (kind, key, at_ms);"
                    "CREATE INDEX attempts_by_time ON attempts (kind, at_ms);"),
        });
}

void AttemptLimiter::setLimits(AttemptLimits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = std::move(limits);
}

void AttemptLimiter::attach(StateDb& db)
{
    std::lock_guard lock(m_mutex);
    m_db = &db;
}

std::int64_t AttemptLimiter::nowMs() const
{
    // Reads m_limits, so callers hold m_mutex; the clock runs under that lock and must not call
    // back into the limiter.
    const auto now = m_limits.clock ? m_limits.clock() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

std::chrono::seconds AttemptLimiter::take(const std::string& key)
{
    std::unique_lock lock(m_mutex);
    if (!m_db)
        throw ServiceError("the attempt counts have no store yet");
    StateDb& db = *m_db;
    const std::int64_t now = nowMs();
    const std::int64_t window = std::chrono::duration_cast<std::chrono::milliseconds>(m_limits.window).count();
    const int limit = m_limits.attempts;
    lock.unlock();
    std::int64_t waitMs = 0;
    db.book([&](nv::sql::Database& sql) {
        // Attempts that left the window count no more, for any number.
        sql.execute("DELETE FROM attempts WHERE kind = ? AND at_ms <= ?", {m_kind, now - window});
        // With 5 attempts in 600 s, made at 0, 10, 20, 30 and 40 s, a take at 100 s finds five
        // rows, the last from 0 s, and waits 0 + 600 - 100 = 500 s.
        const auto rows = sql.query(
            "SELECT at_ms FROM attempts WHERE kind = ? AND key = ? ORDER BY at_ms DESC LIMIT ?",
            {m_kind, key, static_cast<std::int64_t>(limit)});
        if (static_cast<int>(rows.size()) >= limit) {
            // Free again once the oldest attempt that counts leaves the window.
            const std::int64_t oldest = std::stoll(storedText(rows.back().at(0)));
            waitMs = std::max<std::int64_t>(1, oldest + window - now);
        } else {
            // Only an attempt that may go ahead is stored, so asking again while refused does not
            // lengthen the wait.
            sql.execute("INSERT INTO attempts (kind, key, at_ms) VALUES (?, ?, ?)", {m_kind, key, now});
        }
        return true;
    });
    // Rounded up, since zero means go ahead: a wait of 1 ms becomes 1 s.
    return std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(waitMs));
}

void AttemptLimiter::clear(const std::string& key)
{
    std::unique_lock lock(m_mutex);
    if (!m_db)
        return;
    StateDb& db = *m_db;
    lock.unlock();
    db.execute("DELETE FROM attempts WHERE kind = ? AND key = ?", {m_kind, key});
}

int AttemptLimiter::count(const std::string& key)
{
    std::unique_lock lock(m_mutex);
    if (!m_db)
        return 0;
    StateDb& db = *m_db;
    // Compared with a strict "later than", to match take(), which deletes an attempt exactly one
    // window old.
    const std::int64_t since = nowMs() - std::chrono::duration_cast<std::chrono::milliseconds>(m_limits.window).count();
    lock.unlock();
    const auto n =
        db.scalar("SELECT COUNT(*) FROM attempts WHERE kind = ? AND key = ? AND at_ms > ?", {m_kind, key, since});
    return n ? std::stoi(storedText(*n)) : 0;
}

}  // namespace nv::service
