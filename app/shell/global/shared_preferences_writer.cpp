/*
 * Stores long texts on a thread of its own and reads them back. add() and forget() queue jobs
 * under m_mutex, and run() takes them in order: a write commits the text's parts to long_texts and
 * last a row in lists with their size and digest, a forget deletes a range of generations.
 * Outcomes gather in m_done for takeDone(), and a queued call tells the store to fetch them. The
 * same thread checkpoints the store's journal once walCommitted() has seen it grow enough, but
 * only when no job waits. readListed() and readLongText() join the parts again inside one
 * snapshot.
 */
#include "shell/global/shared_preferences_internal.h"

#include <QObject>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

namespace nv {

using namespace preferences_file;

namespace {

// A long text goes into the lists file in parts of this size, each committed on its own, so a
// reader of the file never waits long for its lock.
constexpr qsizetype kPartBytes = 2 * 1024 * 1024;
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
        // A savepoint opens a transaction where there is none and nests in one already under way,
        // which a plain BEGIN would refuse.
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

// Leaves the blob on this row, so a readInto() that follows reads the row just measured.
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
    // Reopening moves the open handle to another row of the same table and column, which is
    // cheaper than opening a new one for each part.
    const int rc = m_blob ? sqlite3_blob_reopen(m_blob, rowid)
                          : sqlite3_blob_open(m_db, "main", m_table, "value", rowid, 0, &m_blob);
    // A handle whose reopening failed is of no further use; closing and clearing it makes the next
    // seek open a fresh one.
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        raise(m_db, rc, "cannot read a value");
    }
}

// Takes no snapshot itself: the caller must hold one, as both callers here do, because the parts
// are listed, measured and copied in separate steps. Gives none when the generation has no parts.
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
        // A row sets rc to SQLITE_ROW, so it is put back to SQLITE_OK to go round again.
        // SQLITE_DONE is thus the one good ending, and a failed prepare or bind also lands in the
        // check below.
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
    // The sizes are summed first so that the text is allocated once: parts of 2, 2 and 1 MiB give
    // one buffer of 5 MiB.
    QByteArray out = sizedWithRoom(qsizetype(size));
    qint64 at = 0;
    for (const std::int64_t rowid : rowids) {
        const int length = int(parts.size(rowid));
        // Keeps the copy inside the buffer, which was sized by the first pass.
        if (at + length > size)
            raise(db, SQLITE_CORRUPT, "the parts of a value changed while read");
        parts.readInto(out.data() + at, length);
        at += length;
    }
    return out;
}

std::optional<QByteArray> readLongText(sqlite3* db, const std::string& key)
{
    // Declared before the statement's guard, so the statement is finalized before the savepoint is
    // released.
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
    // For this kind the value column holds not the text but the generation under which its parts
    // are stored.
    if (sqlite3_column_int(st, 1) == kPartedText)
        return readParts(db, key, sqlite3_column_int64(st, 2));
    return RowText(db).bytes(sqlite3_column_int64(st, 0));
}

// Prefers the newest generation not above the one asked for, and failing that the newest of all.
// With 3, 5 and 8 stored, asking for 6 gives 5, and asking for 2 gives 8.
std::optional<QByteArray> readListed(sqlite3* db, const std::string& key, std::int64_t generation)
{
    const ReadSnapshot snapshot(db);
    sqlite3_stmt* st = nullptr;
    const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT generation, bytes, digest FROM lists WHERE key = ?1 "
        "ORDER BY generation <= ?2 DESC, generation DESC LIMIT 1",
        -1,
        &st,
        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(st, 2, generation);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        raise(db, rc, "cannot read a list");
    const std::int64_t found = sqlite3_column_int64(st, 0);
    const std::int64_t bytes = sqlite3_column_int64(st, 1);
    const std::int64_t digest = sqlite3_column_int64(st, 2);
    std::optional<QByteArray> text = readParts(db, key, found);
    // An empty text is written without parts, so a lists row with 0 bytes and no parts is a whole,
    // empty text and not a damaged one.
    if (!text && bytes == 0)
        text = withRoom("", 0);
    if (!text || text->size() != bytes || textDigest(text->constData(), text->size()) != digest)
        throw sql::Error(SQLITE_CORRUPT, "the list \"" + key + "\" is damaged");
    return text;
}

}  // namespace preferences_file

SharedPreferences::Writer::Writer(std::string listsFile, std::string storeFile, SharedPreferences* store)
    : m_file(std::move(listsFile)),
      m_storeFile(std::move(storeFile)),
      m_store(store),
      m_receiver(std::make_unique<QObject>())
{}

// run() looks at m_stop only after the queue and an asked checkpoint are done, so this waits until
// all queued jobs have run. m_receiver outlives the thread, and calls still queued to it are
// dropped with it.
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

// A newer text replaces one still waiting for the same key, but not one already being written. The
// number returned comes back in the Done of this job.
quint64 SharedPreferences::Writer::add(const QString& key, std::int64_t generation, const QByteArray& text)
{
    const std::lock_guard lock(m_mutex);
    drop(key);
    m_jobs.push_back(Job{Job::Kind::Write, ++m_last, key, utf8(key), generation, 0, text});
    start();
    m_wake.notify_all();
    return m_last;
}

// Both ends are included, and from above to is an empty range. The job runs after writes queued
// earlier, and drop() does not remove it.
void SharedPreferences::Writer::forget(const QString& key, std::int64_t from, std::int64_t to)
{
    if (from > to)
        return;
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(Job{Job::Kind::Forget, ++m_last, key, utf8(key), from, to, {}});
    start();
    m_wake.notify_all();
}

bool SharedPreferences::Writer::settle(const QString& key)
{
    std::unique_lock lock(m_mutex);
    const bool dropped = drop(key);
    // Noted before the wait, which ends only once this is no longer so. A forget under way for the
    // key counts too.
    const bool running = m_running && *m_running == key;
    m_idle.wait(lock, [&] { return !m_running || *m_running != key; });
    return dropped || running;
}

// Forgets stay in the queue and may run after this returns; the wait is only for the job or
// checkpoint under way.
void SharedPreferences::Writer::settleAll()
{
    std::unique_lock lock(m_mutex);
    m_jobs.erase(
        std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Job& job) { return job.kind == Job::Kind::Write; }),
        m_jobs.end());
    m_idle.wait(lock, [&] { return !m_running && !m_checkpointing; });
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

// The caller must hold m_mutex. A checkpoint asked for but not yet begun counts as work.
bool SharedPreferences::Writer::quiet() const
{
    return m_jobs.empty() && !m_running && !m_checkpointing && !m_checkpointAsked;
}

bool SharedPreferences::Writer::writing() const
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const Job& job) { return job.kind == Job::Kind::Write; })
        || m_running;
}

// Empties the list, so each outcome is handed out once however many calls were queued for it.
std::vector<SharedPreferences::Writer::Done> SharedPreferences::Writer::takeDone()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_done, {});
}

// A result other than SQLITE_OK would be passed on as an error of the statement that committed.
int SharedPreferences::Writer::walCommitted(void* writer, sqlite3*, const char*, int pages)
{
    static_cast<Writer*>(writer)->committed(pages);
    return SQLITE_OK;
}

// Counts growth since the last request: with the mark at 1000, a journal of 1999 pages asks for
// nothing and one of 2000 asks again. It takes m_mutex, so no commit that leads here may be made
// while holding it.
void SharedPreferences::Writer::committed(int pages)
{
    const std::lock_guard lock(m_mutex);
    if (pages < m_pagesAtCheckpoint)
        m_pagesAtCheckpoint = 0;  // the journal started again
    if (pages - m_pagesAtCheckpoint < kCheckpointPages)
        return;
    // Moved when asking, not when the copying is done, so commits made meanwhile don't each ask
    // again.
    m_pagesAtCheckpoint = pages;
    m_checkpointAsked = true;
    start();
    m_wake.notify_all();
}

bool SharedPreferences::Writer::drop(const QString& key)
{
    const auto from = std::remove_if(
        m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.kind == Job::Kind::Write && job.key == key; });
    const bool any = from != m_jobs.end();
    m_jobs.erase(from, m_jobs.end());
    return any;
}

// Called with m_mutex held, so two callers can't both start the thread. It begins with the first
// request, not with the constructor.
void SharedPreferences::Writer::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void SharedPreferences::Writer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty() || m_checkpointAsked; });
        if (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set before unlocking, so a waiter never sees the job as neither queued nor running.
            m_running = job.key;
            lock.unlock();
            std::optional<Done> done;
            if (job.kind == Job::Kind::Write)
                done = write(job);
            else
                letGo(job);
            // Drops this share of the text while unlocked, so that freeing a long one keeps no
            // caller waiting.
            job.text = QByteArray();
            lock.lock();
            m_running.reset();
            if (done)
                m_done.push_back(std::move(*done));
            m_idle.notify_all();
            // Queued, so takeWritten() runs in the receiver's thread, from its event loop, and not
            // here under the lock.
            if (done)
                QMetaObject::invokeMethod(
                    m_receiver.get(), [store = m_store] { store->takeWritten(); }, Qt::QueuedConnection);
        } else if (m_checkpointAsked) {
            // Cleared before the work, so a commit during the checkpoint can ask for another.
            m_checkpointAsked = false;
            m_checkpointing = true;
            lock.unlock();
            checkpoint();
            lock.lock();
            m_checkpointing = false;
            m_idle.notify_all();
        } else {
            m_db.close();
            m_storeDb.close();
            return;  // stopped, and nothing waits
        }
    }
}

// Does nothing while the connection is open; after a failed job has closed it, the next job opens
// a new one here.
void SharedPreferences::Writer::connect()
{
    if (m_db.isOpen())
        return;
    m_db = sql::Database(m_file, sql::Database::Mode::ReadWrite);
    sqlite3_busy_handler(m_db.handle(), &waitBriefly<30000>, nullptr);
    m_db.exec("PRAGMA synchronous=FULL");
}

namespace {

// If work throws, the commit is not reached.
void inOneCommit(sql::Database& db, const std::function<void()>& work)
{
    sql::Transaction transaction(db);
    work();
    transaction.commit();
}

}  // namespace

// The lists row comes last, so a reader going by lists finds a generation only when all its parts
// are in. Errors are returned in the Done, not thrown.
SharedPreferences::Writer::Done SharedPreferences::Writer::write(const Job& job)
{
    try {
        connect();
        // Declared inside the try, so it is destroyed before the handler closes its connection.
        sql::Statement part(m_db, "INSERT INTO long_texts(key, generation, part, value) VALUES(?1, ?2, ?3, ?4)");
        qsizetype parts = 0;
        // A text of 5 MiB gives parts 0, 1 and 2, starting at 0, 2 and 4 MiB, the last 1 MiB long.
        // An empty text skips the loop.
        for (qsizetype at = 0; at < job.text.size(); at += kPartBytes, ++parts) {
            const qsizetype length = std::min(kPartBytes, job.text.size() - at);
            inOneCommit(m_db, [&] {
                part.reset();
                part.bind(1, job.name)
                    .bind(2, job.generation)
                    .bind(3, std::int64_t(parts))
                    .bind(4, sql::Blob{std::string(job.text.constData() + at, size_t(length))});
                part.step();
            });
        }
        const std::int64_t digest = textDigest(job.text.constData(), job.text.size());
        inOneCommit(m_db, [&] {
            m_db.execute(
                "INSERT OR REPLACE INTO lists(key, generation, parts, bytes, digest) VALUES(?1, ?2, ?3, ?4, ?5)",
                {job.name, job.generation, std::int64_t(parts), std::int64_t(job.text.size()), digest});
        });
        return {job.id, job.key, {}};
    } catch (const sql::Error& e) {
        // The next one starts on a connection of its own; a damaged file's journal stays.
        keepWalOnClose(m_db);
        m_db.close();
        return {job.id, job.key, e};
    }
}

void SharedPreferences::Writer::letGo(const Job& job)
{
    try {
        connect();
        // Both deletes share a commit, so no reader finds a lists row whose parts are already
        // gone. A failure is only logged and the job is not queued again.
        inOneCommit(m_db, [&] {
            const std::vector<sql::Value> values{job.name, job.generation, job.last};
            m_db.execute("DELETE FROM lists WHERE key = ?1 AND generation BETWEEN ?2 AND ?3", values);
            m_db.execute("DELETE FROM long_texts WHERE key = ?1 AND generation BETWEEN ?2 AND ?3", values);
        });
    } catch (const sql::Error& e) {
        keepWalOnClose(m_db);
        m_db.close();
        qDebug("settings store: a list not let go: %s", e.what());
    }
}

void SharedPreferences::Writer::checkpoint()
{
    try {
        if (!m_storeDb.isOpen())
            m_storeDb = sql::Database(m_storeFile, sql::Database::Mode::ReadWrite);
        // A passive checkpoint copies what it can without waiting for readers or writers, so
        // SQLITE_BUSY is no error here: the remaining pages are left for a later one.
        if (const int rc =
                sqlite3_wal_checkpoint_v2(m_storeDb.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            rc != SQLITE_OK && rc != SQLITE_BUSY)
            qDebug("settings store checkpoint: %s", sqlite3_errmsg(m_storeDb.handle()));
    } catch (const sql::Error& e) {
        qDebug("settings store checkpoint: %s", e.what());
    }
}

}  // namespace nv
