#include "shell/global/shared_preferences_internal.h"

#include <QObject>
#include <QScopeGuard>

#include <algorithm>

namespace nv {

using namespace preferences_file;

namespace {

// A long text goes into the file in parts of this size, each committed on its own, so the file's
// write lock, which the UI thread's own writes wait for, is never held for long.
constexpr qsizetype kPartBytes = 2 * 1024 * 1024;
// Parts let go in one commit.
constexpr int kPartsFreedAtOnce = 8;
// Pages in the journal after a commit from which the writer thread copies them into the file
// (SQLite's own default).
constexpr int kCheckpointPages = 1000;

// A read transaction (or a part of the one under way): what is read in it is of one moment of
// the file, whatever the writer thread commits meanwhile.
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3* db)
        : m_db(db)
    {
        if (const int rc = sqlite3_exec(m_db, "SAVEPOINT snapshot", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            raise(m_db, rc, "cannot read");
    }
    ~ReadSnapshot() { sqlite3_exec(m_db, "RELEASE snapshot", nullptr, nullptr, nullptr); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    sqlite3* m_db;
};

}  // namespace

namespace preferences_file {

RowText::~RowText()
{
    sqlite3_blob_close(m_blob);
}

qint64 RowText::size(std::int64_t rowid)
{
    seek(rowid);
    return sqlite3_blob_bytes(m_blob);
}

QByteArray RowText::bytes(std::int64_t rowid)
{
    const int size = static_cast<int>(this->size(rowid));
    QByteArray out = sizedWithRoom(size);
    readInto(out.data(), size);
    return out;
}

void RowText::readInto(char* out, int size)
{
    if (const int rc = sqlite3_blob_read(m_blob, out, size, 0); rc != SQLITE_OK)
        raise(m_db, rc, "cannot read a value");
}

void RowText::seek(std::int64_t rowid)
{
    const int rc = m_blob ? sqlite3_blob_reopen(m_blob, rowid)
                          : sqlite3_blob_open(m_db, "main", m_table, "value", rowid, 0, &m_blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        raise(m_db, rc, "cannot read a value");
    }
}

std::optional<QByteArray> readParts(sqlite3* db, const std::string& key, std::int64_t generation)
{
    std::vector<std::int64_t> rowids;
    {
        sqlite3_stmt* st = nullptr;
        const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
        int rc = sqlite3_prepare_v2(
            db, "SELECT rowid FROM long_texts WHERE key = ?1 AND generation = ?2 ORDER BY part", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(st, 2, generation);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rowids.push_back(sqlite3_column_int64(st, 0));
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            raise(db, rc, "cannot read a value");
    }
    if (rowids.empty())
        return std::nullopt;
    RowText parts(db, "long_texts");
    qint64 size = 0;
    for (const std::int64_t rowid : rowids)
        size += parts.size(rowid);
    QByteArray out = sizedWithRoom(qsizetype(size));
    qint64 at = 0;
    for (const std::int64_t rowid : rowids) {
        const int length = int(parts.size(rowid));
        if (at + length > size)
            raise(db, SQLITE_CORRUPT, "the parts of a value changed while read");
        parts.readInto(out.data() + at, length);
        at += length;
    }
    return out;
}

std::optional<QByteArray> readLongText(sqlite3* db, const std::string& key)
{
    const ReadSnapshot snapshot(db);
    sqlite3_stmt* st = nullptr;
    const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
    int rc = sqlite3_prepare_v2(db, "SELECT rowid, kind, value FROM preferences WHERE key = ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        raise(db, rc, "cannot read a value");
    if (sqlite3_column_int(st, 1) == kPartedText)
        return readParts(db, key, sqlite3_column_int64(st, 2));
    return RowText(db).bytes(sqlite3_column_int64(st, 0));
}

}  // namespace preferences_file

SharedPreferences::Writer::Writer(std::string file, SharedPreferences* store)
    : m_file(std::move(file)),
      m_store(store),
      m_receiver(std::make_unique<QObject>())
{}

SharedPreferences::Writer::~Writer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

quint64 SharedPreferences::Writer::add(const QString& key, const QByteArray& text)
{
    const std::lock_guard lock(m_mutex);
    drop(key);
    m_jobs.push_back(Job{++m_last, key, utf8(key), text});
    start();
    m_wake.notify_all();
    return m_last;
}

bool SharedPreferences::Writer::settle(const QString& key)
{
    std::unique_lock lock(m_mutex);
    const bool dropped = drop(key);
    const bool running = m_running && *m_running == key;
    m_idle.wait(lock, [&] { return !m_running || *m_running != key; });
    return dropped || running;
}

void SharedPreferences::Writer::settleAll()
{
    std::unique_lock lock(m_mutex);
    m_jobs.clear();
    m_idle.wait(lock, [&] { return !m_running && !m_checkpointing && !m_freeing; });
}

void SharedPreferences::Writer::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return quiet(); });
}

bool SharedPreferences::Writer::idle() const
{
    const std::lock_guard lock(m_mutex);
    return quiet();
}

bool SharedPreferences::Writer::quiet() const
{
    return m_jobs.empty() && !m_running && !m_checkpointing && !m_checkpointAsked && !m_freeing && !m_freeAsked;
}

void SharedPreferences::Writer::freeParts()
{
    const std::lock_guard lock(m_mutex);
    m_freeAsked = true;
    start();
    m_wake.notify_all();
}

bool SharedPreferences::Writer::writing() const
{
    const std::lock_guard lock(m_mutex);
    return !m_jobs.empty() || m_running;
}

SharedPreferences::Writer::HoldOff::HoldOff(Writer* writer)
    : m_writer(writer)
{
    if (!m_writer)
        return;
    const std::lock_guard lock(m_writer->m_mutex);
    ++m_writer->m_heldOff;
}

SharedPreferences::Writer::HoldOff::~HoldOff()
{
    if (!m_writer)
        return;
    {
        const std::lock_guard lock(m_writer->m_mutex);
        --m_writer->m_heldOff;
    }
    m_writer->m_turn.notify_all();
}

void SharedPreferences::Writer::waitTurn()
{
    std::unique_lock lock(m_mutex);
    m_turn.wait(lock, [this] { return m_heldOff == 0; });
}

std::vector<SharedPreferences::Writer::Done> SharedPreferences::Writer::takeDone()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_done, {});
}

int SharedPreferences::Writer::walCommitted(void* writer, sqlite3*, const char*, int pages)
{
    static_cast<Writer*>(writer)->committed(pages);
    return SQLITE_OK;
}

void SharedPreferences::Writer::committed(int pages)
{
    const std::lock_guard lock(m_mutex);
    if (pages < m_pagesAtCheckpoint)
        m_pagesAtCheckpoint = 0;  // the journal started again
    if (pages - m_pagesAtCheckpoint < kCheckpointPages)
        return;
    m_pagesAtCheckpoint = pages;
    m_checkpointAsked = true;
    start();
    m_wake.notify_all();
}

bool SharedPreferences::Writer::drop(const QString& key)
{
    const auto from = std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.key == key; });
    const bool any = from != m_jobs.end();
    m_jobs.erase(from, m_jobs.end());
    return any;
}

void SharedPreferences::Writer::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void SharedPreferences::Writer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty() || m_checkpointAsked || m_freeAsked; });
        if (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = job.key;
            lock.unlock();
            Done done = write(job);
            job.text = QByteArray();
            lock.lock();
            m_running.reset();
            // The parts of the text it replaced, or of its own when it failed.
            m_freeAsked = true;
            m_done.push_back(std::move(done));
            m_idle.notify_all();
            QMetaObject::invokeMethod(m_receiver.get(), [store = m_store] { store->takeWritten(); }, Qt::QueuedConnection);
        } else if (m_freeAsked && !m_stop) {
            m_freeAsked = false;
            m_freeing = true;
            lock.unlock();
            const bool all = freeOrphanParts();
            lock.lock();
            m_freeing = false;
            m_freeAsked = m_freeAsked || !all;
            m_idle.notify_all();
        } else if (m_checkpointAsked) {
            m_checkpointAsked = false;
            m_checkpointing = true;
            lock.unlock();
            checkpoint();
            lock.lock();
            m_checkpointing = false;
            m_idle.notify_all();
        } else {
            m_db.close();
            return;  // stopped, and nothing waits
        }
    }
}

void SharedPreferences::Writer::connect()
{
    if (m_db.isOpen())
        return;
    m_db = sql::Database(m_file, sql::Database::Mode::ReadWrite);
    sqlite3_busy_handler(m_db.handle(), &waitBriefly<30000>, nullptr);
    m_db.exec("PRAGMA synchronous=FULL");
    sqlite3_wal_hook(m_db.handle(), &Writer::walCommitted, this);
    const auto last = m_db.scalar("SELECT max(generation) FROM long_texts");
    if (last && std::holds_alternative<std::int64_t>(*last))
        m_generation = std::max(m_generation, std::get<std::int64_t>(*last));
}

bool SharedPreferences::Writer::freeOrphanParts()
{
    try {
        connect();
        const std::string batch = "DELETE FROM long_texts WHERE rowid IN (" + std::string(kOrphanPartsSql)
            + " LIMIT " + std::to_string(kPartsFreedAtOnce) + ")";
        for (waitTurn(); m_db.execute(batch) > 0; waitTurn()) {
            const std::lock_guard lock(m_mutex);
            if (!m_jobs.empty() || m_stop)
                return false;
        }
    } catch (const sql::Error& e) {
        qDebug("settings store: parts not let go: %s", e.what());
    }
    return true;
}

SharedPreferences::Writer::Done SharedPreferences::Writer::write(const Job& job)
{
    try {
        connect();
        const std::int64_t generation = ++m_generation;
        sqlite3* db = m_db.handle();
        sqlite3_stmt* part = nullptr;
        const auto done = qScopeGuard([&] { sqlite3_finalize(part); });
        int rc = sqlite3_prepare_v2(
            db, "INSERT INTO long_texts(key, generation, part, value) VALUES(?1, ?2, ?3, ?4)", -1, &part, nullptr);
        for (qsizetype at = 0, n = 0; rc == SQLITE_OK && at < job.text.size(); at += kPartBytes, ++n) {
            waitTurn();
            sqlite3_reset(part);
            rc = sqlite3_bind_text(part, 1, job.name.data(), int(job.name.size()), SQLITE_STATIC);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(part, 2, generation);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(part, 3, n);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_blob(part, 4, job.text.constData() + at,
                                       int(std::min(kPartBytes, job.text.size() - at)), SQLITE_STATIC);
            if (rc == SQLITE_OK && (rc = sqlite3_step(part)) == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            raise(db, rc, "cannot write a value");
        waitTurn();
        m_db.execute(kUpsertSql, {job.name, std::int64_t(kPartedText), generation});
        return {job.id, job.key, {}};
    } catch (const sql::Error& e) {
        // The next one starts on a connection of its own; a damaged file's journal stays.
        keepWalOnClose(m_db);
        m_db.close();
        return {job.id, job.key, e};
    }
}

void SharedPreferences::Writer::checkpoint()
{
    try {
        connect();
        if (const int rc = sqlite3_wal_checkpoint_v2(m_db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            rc != SQLITE_OK && rc != SQLITE_BUSY)
            qDebug("settings store checkpoint: %s", sqlite3_errmsg(m_db.handle()));
    } catch (const sql::Error& e) {
        qDebug("settings store checkpoint: %s", e.what());
    }
}

}  // namespace nv
