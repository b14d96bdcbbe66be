/*
 * Runs a real service inside the test process and, if asked, points the client's settings at it.
 * Construction starts the service; destruction lets open requests finish before stopping it. Tests
 * sharing one service can call keepState() once and restoreState() between them: the rows are
 * copied to an in-memory database attached beside the main file, and back again.
 */
#include "local_service.h"

#include "shell/api/call_api.h"
#include "shell/api/http_request.h"
#include "shell/api/my_http_overrides.h"
#include "shell/global/program_settings.h"
#include "platform/timing/time_scale.h"
#include "service/lib/state_db.h"

#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace nv::test {

LocalService::LocalService(LocalServiceOptions options)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for the local service");
    m_service = std::make_unique<nv::service::Service>(nv::service::ServiceOptions{
        .dataDir = m_dir.filePath(QStringLiteral("service")).toStdString(),
        .port = 0,
        .requireSessions = options.sessions,
        .seedItems = options.seedItems,
        .seedCashier = options.seedCashier});
    // Must come before makeClientUseIt(), which hands the client the address and authority file of
    // the started service.
    m_service->start();
    if (options.trustedByClient)
        makeClientUseIt();
}

LocalService::~LocalService()
{
    // A service made for one test function goes with it: its requests must have ended.
    if (QTest::currentTestFunction() && !settle())
        QTest::qFail("requests to the local service outlive the test function", __FILE__, __LINE__);
    // Reached after a failed settle() too, since qFail() records the failure without throwing.
    // Outside a test function nothing is waited for.
    m_service->stop();
}

bool LocalService::settle()
{
    using namespace std::chrono_literals;
    // The client's scaled timeout plus 5 s, held between 5 and 30 s: a scaled timeout of 10 s
    // gives 15 s, one of 40 s gives 30 s.
    const std::chrono::milliseconds bound =
        std::clamp<std::chrono::milliseconds>(nv::scaledServiceWait(CallApi::kReportTimeout) + 5s, 5s, 30s);
    // Both ends are counted, as one may be done while the other is still open. qWaitFor() keeps
    // the event loop running meanwhile, so replies can still be handled.
    const auto settled = [this] { return nv::openRequests() == 0 && m_service->openConnections() == 0; };
    if (QTest::qWaitFor(settled, static_cast<int>(bound.count())))
        return true;
    qWarning(
        "still open after %s: %d requests of the client, %zu connections to the local service",
        QTest::currentTestFunction() ? QTest::currentTestFunction() : "the test",
        nv::openRequests(),
        m_service->openConnections());
    return false;
}

QString LocalService::baseUrl() const
{
    return QString::fromStdString(m_service->baseUrl());
}

QString LocalService::caFile() const
{
    return QString::fromStdString(m_service->caFile().string());
}

void LocalService::makeClientUseIt()
{
    auto& settings = ProgramSettings::instance();
    const auto config = m_service->config();
    settings.setValue(QStringLiteral("service/base_url"), baseUrl());
    settings.setValue(QStringLiteral("service/ca_file"), caFile());
    // The key and IV come from the service's own configuration, so both sides use the same pair.
    settings.setValue(QStringLiteral("auth/key"), QString::fromStdString(config.cipherKey));
    settings.setValue(QStringLiteral("auth/iv"), QString::fromStdString(config.cipherIv));
    if (!MyHttpOverrides::install())
        throw std::runtime_error("the local service's authority could not be trusted");
}

namespace {

// The tables of the store's main file, SQLite's own counter of row ids included.
std::vector<std::string> storeTables(nv::sql::Database& db)
{
    std::vector<std::string> tables;
    // The sqlite_stat tables left out hold statistics for SQLite's query planner, not data of the
    // store.
    for (const auto& row :
         db.query("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_stat%'"))
        tables.push_back(nv::service::storedText(row.at(0)));
    return tables;
}

std::string quotedName(const std::string& name)
{
    return "\"" + name + "\"";
}

// Its copy: SQLite keeps the names beginning "sqlite_" to itself.
std::string keptName(const std::string& table)
{
    return "kept.\"kept_" + table + "\"";
}

}  // namespace

void LocalService::keepState()
{
    m_service->db().withDatabase([](nv::sql::Database& db) {
        // A second keepState() replaces the first copy; ATTACH would fail while the name is still
        // in use.
        if (db.scalar("SELECT 1 FROM pragma_database_list WHERE name = 'kept'"))
            db.exec("DETACH DATABASE kept");
        db.exec("ATTACH DATABASE ':memory:' AS kept");
        // CREATE TABLE AS copies columns and rows but no keys or indexes, which is enough since
        // restoreState() refills the main tables and leaves their definitions alone.
        for (const std::string& table : storeTables(db))
            db.exec("CREATE TABLE " + keptName(table) + " AS SELECT * FROM main." + quotedName(table));
        return 0;
    });
}

void LocalService::restoreState()
{
    m_service->db().withDatabase([](nv::sql::Database& db) {
        // One transaction, so that the emptied and refilled tables take effect together at
        // commit().
        nv::sql::Transaction transaction(db);
        // The list is read from the main file as it is now, so keepState() must have run, and a
        // table added since then has no copy and makes the INSERT fail.
        for (const std::string& table : storeTables(db)) {
            db.exec("DELETE FROM main." + quotedName(table));
            // Restoring sqlite_sequence along with the rest makes AUTOINCREMENT ids repeat: if the
            // last id kept was 7 and a test added 8, the next row after a restore is 8 again, not
            // 9.
            db.exec("INSERT INTO main." + quotedName(table) + " SELECT * FROM " + keptName(table));
        }
        transaction.commit();
        return 0;
    });
}

std::unique_ptr<LocalService> startLocalService(LocalServiceOptions options)
{
    return std::make_unique<LocalService>(options);
}

}  // namespace nv::test
