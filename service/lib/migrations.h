#pragma once

#include "platform/sqlite/sqlite_db.h"

#include <functional>
#include <string>
#include <vector>

namespace nv::service {

using MigrationStep = std::function<void(nv::sql::Database&)>;

// A step that runs SQL text (one or more statements, no values).
MigrationStep sqlStep(std::string sql);

// The versioned schema of the state database, one ordered list of steps per area. An area's
// version is the number of its steps applied, kept in the table schema_migrations; opening
// applies the missing ones, each area in one transaction. A step once released is never
// changed: a change of schema is a new step at the end of its area's list.
class Migrations {
public:
    void add(const std::string& area, std::vector<MigrationStep> steps);
    // Brings every area to its newest version. Throws ServiceError when the file holds an
    // area newer than this program knows.
    void apply(nv::sql::Database& db) const;
    int latest(const std::string& area) const;

    // The version the file holds (0 for an area never applied).
    static int version(nv::sql::Database& db, const std::string& area);

private:
    struct Area {
        std::string name;
        std::vector<MigrationStep> steps;
    };
    std::vector<Area> m_areas;
};

}  // namespace nv::service
