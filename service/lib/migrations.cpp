/*
 * Brings a state database up to the schema this program knows, area by area. Areas are registered
 * with add, and apply then compares each area's stored version with its number of steps, runs the
 * missing steps in order and stores the new version. The version is a plain count, so the position
 * of a step in its list is what identifies it.
 */
#include "service/lib/migrations.h"

#include "service/lib/service_error.h"

#include <algorithm>

namespace nv::service {

MigrationStep sqlStep(std::string sql)
{
    return [sql = std::move(sql)](nv::sql::Database& db) { db.exec(sql); };
}

void Migrations::add(const std::string& area, std::vector<MigrationStep> steps)
{
    // A second list for the same name would count its steps against the same version row, so it is
    // refused.
    const auto it = std::find_if(m_areas.begin(), m_areas.end(), [&](const Area& a) { return a.name == area; });
    if (it != m_areas.end())
        throw ServiceError("the state area " + area + " has its migrations twice");
    m_areas.push_back({area, std::move(steps)});
}

int Migrations::latest(const std::string& area) const
{
    for (const auto& a : m_areas) {
        if (a.name == area)
            return static_cast<int>(a.steps.size());
    }
    // An unregistered area reads the same as one with no steps.
    return 0;
}

int Migrations::version(nv::sql::Database& db, const std::string& area)
{
    // Looks for the table first, because selecting from a missing table is an SQL error; a
    // database never migrated thus reads as version 0.
    const bool known = db.scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'")
                           .has_value();
    if (!known)
        return 0;
    const auto value = db.scalar("SELECT version FROM schema_migrations WHERE area = ?", {area});
    const auto* number = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return number ? static_cast<int>(*number) : 0;
}

void Migrations::apply(nv::sql::Database& db) const
{
    db.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
            " area TEXT PRIMARY KEY,"
            " version INTEGER NOT NULL)");
    for (const auto& area : m_areas) {
        // The steps and the version row share this transaction, so the stored count changes
        // together with the schema it describes.
        nv::sql::Transaction transaction(db);
        const int current = version(db, area.name);
        const int newest = static_cast<int>(area.steps.size());
        if (current > newest)
            throw ServiceError("the state database holds version " + std::to_string(current) + " of its " + area.name
                               + " area, newer than this service knows (" + std::to_string(newest)
                               + "); run the newer service or move the state file aside");
        if (current == newest)
            continue;
        // The stored version is also the index of the first missing step: at version 1 of 3, the
        // steps at 1 and 2 run.
        for (int step = current; step < newest; ++step)
            area.steps[static_cast<size_t>(step)](db);
        // Inserts the row on the area's first run and overwrites its version on later ones.
        db.execute("INSERT INTO schema_migrations (area, version) VALUES (?, ?)"
                   " ON CONFLICT(area) DO UPDATE SET version = excluded.version",
                   {area.name, std::int64_t{newest}});
        transaction.commit();
    }
}

}  // namespace nv::service
