#include "shell/global/shared_preferences.h"

#include "platform/protect/data_protection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QScopeGuard>
#include <QSet>

#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>

namespace nv {

namespace {

// Kinds as stored in the file. A protected text is a text whose value is sealed. A parted text
// is a long text the writer thread wrote: its row holds a generation, and the text is in the
// rows of long_texts of that key and generation, in the order of their parts.
enum StoredKind : int { kText = 1, kFlag = 2, kInteger = 3, kDecimal = 4, kProtectedText = 5, kPartedText = 6 };

constexpr std::string_view kSchemaSql =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr std::string_view kUpsertSql = "INSERT INTO preferences(key, kind, value) VALUES(?1, ?2, ?3) "
                                        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr std::string_view kPartsSchemaSql =
    "CREATE TABLE IF NOT EXISTS long_texts (key TEXT NOT NULL, generation INTEGER NOT NULL, part INTEGER NOT NULL, "
    "value BLOB NOT NULL, PRIMARY KEY (key, generation, part))";
// Parts that no row names (a text replaced or removed, or one whose writing was cut short).
constexpr std::string_view kOrphanPartsSql =
    "SELECT l.rowid FROM long_texts l WHERE NOT EXISTS (SELECT 1 FROM preferences p WHERE p.key = l.key "
    "AND p.kind = 6 AND p.value = l.generation)";
// A long text goes into the file in parts of this size, each committed on its own, so the file's
// write lock, which the UI thread's own writes wait for, is never held for long.
constexpr qsizetype kPartBytes = 2 * 1024 * 1024;
// Parts let go in one commit.
constexpr int kPartsFreedAtOnce = 8;
// Reads every page and matches the key's index against the table: some 12 ms for a 32 MB
// store, no more than the quicker check that skips the matching.
constexpr std::string_view kCheckSql = "PRAGMA integrity_check";
// A large item list spans a sixteenth of the pages it would at SQLite's default of 4 KiB, so
// the check at open and every read of it make far fewer page visits.
constexpr std::int64_t kPageSize = 64 * 1024;
// Rows probed one by one between the two ends a damaged table could be read from.
constexpr qint64 kMaxProbes = 100'000;
// ... and past the front when the back cannot be read at all.
constexpr qint64 kBlindProbes = 10'000;
// Pages in the journal after a commit from which the writer thread copies them into the file
// (SQLite's own default).
constexpr int kCheckpointPages = 1000;

const char* kindName(PreferenceKind kind)
{
    switch (kind) {
    case PreferenceKind::Text:
        return "text";
    case PreferenceKind::Flag:
        return "flag";
    case PreferenceKind::Integer:
        return "integer";
    case PreferenceKind::Decimal:
        return "decimal";
    }
    return "?";
}

template <typename T>
constexpr PreferenceKind kindOfType()
{
    if constexpr (std::is_same_v<T, QString>)
        return PreferenceKind::Text;
    else if constexpr (std::is_same_v<T, bool>)
        return PreferenceKind::Flag;
    else if constexpr (std::is_same_v<T, qint64>)
        return PreferenceKind::Integer;
    else
        return PreferenceKind::Decimal;
}

PreferenceKind kindOfValue(const std::variant<QString, bool, qint64, double>& value)
{
    return std::visit([](const auto& v) { return kindOfType<std::decay_t<decltype(v)>>(); }, value);
}

int storedKindOf(PreferenceKind kind)
{
    switch (kind) {
    case PreferenceKind::Text:
        return kText;
    case PreferenceKind::Flag:
        return kFlag;
    case PreferenceKind::Integer:
        return kInteger;
    case PreferenceKind::Decimal:
        return kDecimal;
    }
    return kText;
}

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

constexpr QLatin1String kSidecars[] = {QLatin1String("-wal"), QLatin1String("-shm")};

// Creates the file readable by its owner only, or narrows an existing one. SQLite gives
// the -wal and -shm it creates the mode of the file.
void makePrivate(const QString& path)
{
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly, owner))
            return;  // SQLite's own open says why
    }
    // The umask may have taken bits away; it never adds any.
    QFile::setPermissions(path, owner);
    for (const auto suffix : kSidecars)
        if (QFileInfo::exists(path + suffix))
            QFile::setPermissions(path + suffix, owner);
}

void removeWithSidecars(const QString& path)
{
    for (const auto suffix : kSidecars)
        QFile::remove(path + suffix);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

bool existsWithAnySidecar(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo::exists(path + kSidecars[0]) || QFileInfo::exists(path + kSidecars[1]);
}

// A dated name beside the file that nothing holds yet.
QString asidePath(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; existsWithAnySidecar(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return aside;
}

// The -wal and -shm go first, so that no old journal is left to be replayed into the
// fresh file that takes the name.
bool moveWithSidecars(const QString& from, const QString& to)
{
    for (const auto suffix : kSidecars)
        if (QFileInfo::exists(from + suffix) && !QDir().rename(from + suffix, to + suffix))
            return false;
    return QDir().rename(from, to);
}

// Runs one read of a damaged file; false when SQLite gave up on it.
template <typename F>
bool attempt(F&& read)
{
    try {
        read();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

void keepWalOnClose(sql::Database& db)
{
    // Closing a damaged file must not checkpoint its journal into it.
    if (db.isOpen())
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

int queueRank(const QString& key)
{
    const qsizetype i = SharedPreferences::offlineQueueKeys().indexOf(key);
    return i < 0 ? std::numeric_limits<int>::max() : static_cast<int>(i);
}

bool isQueue(const QString& key)
{
    return queueRank(key) != std::numeric_limits<int>::max();
}

[[noreturn]] void raise(sqlite3* db, int rc, const char* doing)
{
    throw sql::Error(rc, std::string(doing) + ": " + sqlite3_errmsg(db));
}

// A copy with room after it for simdjson to parse in place.
QByteArray withRoom(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out.append(data, size);
    return out;
}

// The text itself when it has that room, else such a copy.
QByteArray roomy(const QByteArray& text)
{
    return text.capacity() - text.size() >= qsizetype(simdjson::SIMDJSON_PADDING)
        ? text
        : withRoom(text.constData(), text.size());
}

// Waits for another connection's commit in steps of a millisecond (SQLite's own wait sleeps
// up to 100 ms at a time), for up to about `limit` of them.
template <int limit>
int waitBriefly(void*, int tries)
{
    if (tries >= limit)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Reads the values of rows by rowid without going through a statement's copy of them.
class RowText {
public:
    explicit RowText(sqlite3* db, const char* table = "preferences")
        : m_db(db),
          m_table(table)
    {}
    ~RowText() { sqlite3_blob_close(m_blob); }
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    // The length in bytes, from the row's header alone.
    qint64 size(std::int64_t rowid)
    {
        seek(rowid);
        return sqlite3_blob_bytes(m_blob);
    }
    // The bytes, with room after them for simdjson to parse in place.
    QByteArray bytes(std::int64_t rowid)
    {
        const int size = static_cast<int>(this->size(rowid));
        QByteArray out;
        out.reserve(qsizetype(size) + qsizetype(simdjson::SIMDJSON_PADDING));
        out.resize(size);
        readInto(out.data(), size);
        return out;
    }
    // The `size` bytes of the row last sized, into `out`.
    void readInto(char* out, int size)
    {
        if (const int rc = sqlite3_blob_read(m_blob, out, size, 0); rc != SQLITE_OK)
            raise(m_db, rc, "cannot read a value");
    }

private:
    void seek(std::int64_t rowid)
    {
        const int rc = m_blob ? sqlite3_blob_reopen(m_blob, rowid)
                              : sqlite3_blob_open(m_db, "main", m_table, "value", rowid, 0, &m_blob);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            raise(m_db, rc, "cannot read a value");
        }
    }

    sqlite3* m_db;
    const char* m_table;
    sqlite3_blob* m_blob = nullptr;
};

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

// The parts of a parted text, whole, with room after it for simdjson; none when there are none.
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
    QByteArray out;
    out.reserve(qsizetype(size) + qsizetype(simdjson::SIMDJSON_PADDING));
    out.resize(qsizetype(size));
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

// The long text under the key as the file holds it, a plain or a parted one; none when the key
// is not there.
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

}  // namespace

// The store's writer thread: long texts, each in one synced commit through a connection of its
// own, in the order given; and the journal's checkpoints, of either connection's commits. Its
// outcomes go back to the UI thread, which takes them into the working copy (takeWritten()).
class SharedPreferences::Writer {
public:
    struct Done {
        quint64 id = 0;
        QString key;
        std::optional<sql::Error> error;
    };

    Writer(std::string file, SharedPreferences* store)
        : m_file(std::move(file)),
          m_store(store),
          m_receiver(std::make_unique<QObject>())
    {}
    // Once what is queued has been written.
    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Queues the text; a text of the key that waits still is dropped for it.
    quint64 add(const QString& key, const QByteArray& text)
    {
        const std::lock_guard lock(m_mutex);
        drop(key);
        m_jobs.push_back(Job{++m_last, key, utf8(key), text});
        start();
        m_wake.notify_all();
        return m_last;
    }
    // Drops what waits for the key and waits for its write under way, if any; true when there
    // was either.
    bool settle(const QString& key)
    {
        std::unique_lock lock(m_mutex);
        const bool dropped = drop(key);
        const bool running = m_running && *m_running == key;
        m_idle.wait(lock, [&] { return !m_running || *m_running != key; });
        return dropped || running;
    }
    // Drops everything that waits and waits for what is under way.
    void settleAll()
    {
        std::unique_lock lock(m_mutex);
        m_jobs.clear();
        m_idle.wait(lock, [&] { return !m_running && !m_checkpointing && !m_freeing; });
    }
    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] {
            return m_jobs.empty() && !m_running && !m_checkpointing && !m_checkpointAsked && !m_freeing && !m_freeAsked;
        });
    }
    // Parts that no row names may be in the file: they are let go of in the background.
    void freeParts()
    {
        const std::lock_guard lock(m_mutex);
        m_freeAsked = true;
        start();
        m_wake.notify_all();
    }
    bool writing() const
    {
        const std::lock_guard lock(m_mutex);
        return !m_jobs.empty() || m_running;
    }
    std::vector<Done> takeDone()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_done, {});
    }

    // A connection's commit left this many pages in the journal: a checkpoint for every
    // kCheckpointPages that came since the last one asked for (while commits follow each other,
    // the journal does not start again, and a checkpoint copies only what came since).
    static int walCommitted(void* writer, sqlite3*, const char*, int pages)
    {
        static_cast<Writer*>(writer)->committed(pages);
        return SQLITE_OK;
    }

private:
    struct Job {
        quint64 id;
        QString key;
        std::string name;
        QByteArray text;
    };

    void committed(int pages)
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
    bool drop(const QString& key)
    {
        const auto from = std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.key == key; });
        const bool any = from != m_jobs.end();
        m_jobs.erase(from, m_jobs.end());
        return any;
    }
    void start()
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }

    void run()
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

    void connect()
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

    // Lets go of the parts no row names, a few at a time; false when it stopped for work that
    // came meanwhile.
    bool freeOrphanParts()
    {
        try {
            connect();
            const std::string batch = "DELETE FROM long_texts WHERE rowid IN (" + std::string(kOrphanPartsSql)
                + " LIMIT " + std::to_string(kPartsFreedAtOnce) + ")";
            while (m_db.execute(batch) > 0) {
                const std::lock_guard lock(m_mutex);
                if (!m_jobs.empty() || m_stop)
                    return false;
            }
        } catch (const sql::Error& e) {
            qDebug("settings store: parts not let go: %s", e.what());
        }
        return true;
    }

    // The parts first, each in a commit of its own that no reader heeds, then the key's row
    // naming them, in one commit: a kill on the way leaves the old text or the new one.
    Done write(const Job& job)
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
            m_db.execute(kUpsertSql, {job.name, std::int64_t(kPartedText), generation});
            return {job.id, job.key, {}};
        } catch (const sql::Error& e) {
            // The next one starts on a connection of its own; a damaged file's journal stays.
            keepWalOnClose(m_db);
            m_db.close();
            return {job.id, job.key, e};
        }
    }

    void checkpoint()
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

    const std::string m_file;
    SharedPreferences* const m_store;
    // Lives on the UI thread: what is posted to it runs there, and goes with it.
    const std::unique_ptr<QObject> m_receiver;
    sql::Database m_db;  // the thread's own

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::optional<QString> m_running;
    bool m_checkpointAsked = false;
    int m_pagesAtCheckpoint = 0;
    bool m_freeAsked = false;
    bool m_freeing = false;
    std::int64_t m_generation = 0;  // the thread's own
    bool m_checkpointing = false;
    bool m_stop = false;
    quint64 m_last = 0;
    std::vector<Done> m_done;
    std::thread m_thread;
};

PreferenceTypeError::PreferenceTypeError(const QString& key, PreferenceKind stored, PreferenceKind asked)
    : std::runtime_error(QStringLiteral("settings key \"%1\" holds a %2, not a %3")
                             .arg(key, QLatin1String(kindName(stored)), QLatin1String(kindName(asked)))
                             .toStdString()),
      m_key(key),
      m_stored(stored),
      m_asked(asked)
{}

PreferenceTypeError::PreferenceTypeError(const QString& key, const QString& what)
    : std::runtime_error(what.toStdString()),
      m_key(key),
      m_stored(PreferenceKind::Text),
      m_asked(PreferenceKind::Text)
{}

PreferenceUnreadableError::PreferenceUnreadableError(const QString& key)
    : PreferenceTypeError(key, QStringLiteral("the sealed value of settings key \"%1\" cannot be opened").arg(key))
{}

SharedPreferences::SharedPreferences() = default;

SharedPreferences::~SharedPreferences()
{
    close();
}

bool SharedPreferences::isProtectedKey(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("auth") || key == QLatin1String("session_token")
        || offlineQueueKeys().contains(key);
}

bool SharedPreferences::isKeptWhenUnreadable(const QString& key)
{
    return offlineQueueKeys().contains(key) && key != QLatin1String("last_print");
}

const QStringList& SharedPreferences::offlineQueueKeys()
{
    static const QStringList keys{
        QStringLiteral("last_offline_sales"),
        QStringLiteral("sales_outbox"),
        QStringLiteral("last_estimate"),
        QStringLiteral("new_offline_inventory"),
        QStringLiteral("inventory_outbox"),
        QStringLiteral("purchase_outbox"),
        QStringLiteral("last_print")};
    return keys;
}

QStringList SharedPreferences::unreadableKeys() const
{
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it->unreadable && it->storedKind == kProtectedText)
            keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SharedPreferences::fail(const QString& what)
{
    m_error = what;
    return false;
}

bool SharedPreferences::fail(const QString& what, const sql::Error& error)
{
    return fail(what + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

bool SharedPreferences::open(const QString& filePath)
{
    close();
    m_path = filePath;
    m_error.clear();
    m_recovery.reset();
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    // The program's data folder: its user's alone.
    QFile::setPermissions(
        info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (info.exists() && !info.isFile()) {
        StoreRecovery recovery;
        recovery.complete = true;  // there was nothing to read
        return recover(QStringLiteral("%1 is not a file").arg(filePath), {}, std::move(recovery));
    }

    makePrivate(filePath);
    try {
        attach();
        m_error.clear();
        return true;
    } catch (const sql::Error& e) {
        detach(true);
        if (!e.isCorruption())
            return fail(QStringLiteral("%1 is not a usable settings store").arg(filePath), e);
        StoreRecovery recovery;
        QList<Row> rows = salvage(filePath, recovery);
        return recover(QString::fromUtf8(e.what()), std::move(rows), std::move(recovery));
    }
}

SharedPreferences::Writer& SharedPreferences::writer()
{
    if (!m_writer)
        m_writer = std::make_unique<Writer>(fileName(m_path), this);
    return *m_writer;
}

void SharedPreferences::attach()
{
    m_db = sql::Database(fileName(m_path));
    // The writer thread may hold the file's write lock for a long list's commit.
    sqlite3_busy_handler(m_db.handle(), &waitBriefly<5000>, nullptr);
    if (m_db.isReadOnly())
        throw sql::Error(SQLITE_READONLY, fileName(m_path) + " cannot be written");
    {
        sql::Statement check(m_db, kCheckSql);
        if (check.step() && check.text(0) != "ok")
            throw sql::Error(SQLITE_CORRUPT, "the check of " + fileName(m_path) + " found: " + check.text(0));
    }
    // A database of another kind is left as it is.
    const bool ours = m_db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'preferences'").has_value();
    if (ours)
        sql::Statement columns(m_db, "SELECT key, kind, value FROM preferences");
    usePageSize(ours);
    // Each commit is synced, so a sale written just before a crash or a power cut stays.
    m_db.exec("PRAGMA journal_mode=WAL");
    m_db.exec("PRAGMA synchronous=FULL");
    m_db.exec(kSchemaSql);
    m_db.exec(kPartsSchemaSql);
    m_upsert = sql::Statement(m_db, kUpsertSql, true);
    m_delete = sql::Statement(m_db, "DELETE FROM preferences WHERE key = ?1", true);
    load();
    sealClearSecrets();
    // The journal's pages are copied into the file by the writer thread, not after a commit here.
    sqlite3_wal_hook(m_db.handle(), &Writer::walCommitted, &writer());
    // Left by a write that was cut short, or by a text replaced just before the end.
    if (m_db.scalar(std::string(kOrphanPartsSql) + " LIMIT 1"))
        writer().freeParts();
}

// A fresh file takes the page size before anything is written; a store of ours written with
// smaller pages is rebuilt once (the page size of a WAL file cannot change).
void SharedPreferences::usePageSize(bool ours)
{
    const auto size = m_db.scalar("PRAGMA page_size");
    if (size && std::get<std::int64_t>(*size) >= kPageSize)
        return;
    const bool empty = !m_db.scalar("SELECT 1 FROM sqlite_master");
    if (!empty && !ours)
        return;
    try {
        if (!empty)
            m_db.exec("PRAGMA journal_mode=DELETE");
        m_db.exec("PRAGMA page_size=" + std::to_string(kPageSize));
        if (!empty)
            m_db.exec("VACUUM");
    } catch (const sql::Error& e) {
        // Another process holding the file, say: the store works as it is.
        qDebug("settings store kept at its page size: %s", e.what());
    }
}

// Secrets an earlier version kept in the clear are sealed, and the file is rebuilt so that no
// freed page and no journal frame still holds them.
void SharedPreferences::sealClearSecrets()
{
    QList<std::pair<QString, PreferenceValue>> clear;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (isProtectedKey(it.key()) && !it->unreadable && it->storedKind == kText) {
            if (!it->large) {
                clear.append({it.key(), it->value});
            } else if (const std::optional<QByteArray> text = readLong(*it, it.key())) {
                clear.append({it.key(), QString::fromUtf8(*text)});
            }
        }
    if (clear.isEmpty() || !setAll(clear))
        return;
    try {
        m_upsert = sql::Statement();
        m_delete = sql::Statement();
        m_db.exec("VACUUM");
        m_db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const sql::Error& e) {
        qDebug("settings store not rebuilt after sealing: %s", e.what());
    }
    m_upsert = sql::Statement(m_db, kUpsertSql, true);
    m_delete = sql::Statement(m_db, "DELETE FROM preferences WHERE key = ?1", true);
}

void SharedPreferences::load(const std::optional<QString>& onlyKey)
{
    QHash<QString, Entry> values;
    // typeof() alone does not read a value: long texts stay in the file.
    sql::Statement keys(m_db, onlyKey ? "SELECT rowid, key, kind, typeof(value) = 'text' FROM preferences WHERE key = ?1"
                                      : "SELECT rowid, key, kind, typeof(value) = 'text' FROM preferences");
    if (onlyKey)
        keys.bind(1, utf8(*onlyKey));
    sql::Statement one(m_db, "SELECT value FROM preferences WHERE rowid = ?1");
    RowText text(m_db.handle());
    while (keys.step()) {
        const std::int64_t rowid = keys.integer(0);
        const QString key = fromUtf8(keys.text(1));
        const int kind = static_cast<int>(keys.integer(2));
        if (kind == kText && keys.integer(3) != 0 && text.size(rowid) >= kLongText) {
            values.insert(
                key, Entry{QString(), kText, {}, false, true, isQueue(key) ? text.bytes(rowid) : QByteArray(), 0});
            continue;
        }
        if (kind == kPartedText) {
            values.insert(key, Entry{QString(), kText, {}, false, true, {}, 0});
            continue;
        }
        one.reset();
        one.bind(1, rowid);
        one.step();
        values.insert(key, decode(kind, one.value(0)));
    }
    if (!onlyKey) {
        m_values = std::move(values);
        return;
    }
    m_values.remove(*onlyKey);
    m_values.insert(values);
}

std::optional<QByteArray> SharedPreferences::readLong(const Entry& entry, const QString& key) const
{
    if (!entry.held.isNull())
        return roomy(entry.held);
    try {
        return readLongText(m_db.handle(), utf8(key));
    } catch (const sql::Error& e) {
        qWarning("The settings key \"%s\" cannot be read: %s", qPrintable(key), e.what());
        return std::nullopt;
    }
}

SharedPreferences::Entry SharedPreferences::decode(int kind, const sql::Value& value)
{
    Entry entry;
    entry.storedKind = kind;
    const auto* integer = std::get_if<std::int64_t>(&value);
    const bool isNull = std::holds_alternative<std::monostate>(value);
    switch (kind) {
    case kText:
        entry.value = fromUtf8(sql::textOf(value));
        entry.unreadable = isNull;
        break;
    case kProtectedText:
        if (auto plain = protect::unprotect(QByteArray::fromStdString(sql::textOf(value)))) {
            if (plain->size() >= kLongText) {
                entry.large = true;
                entry.held = roomy(*plain);
            } else {
                entry.value = QString::fromUtf8(*plain);
            }
        } else
            entry = {QString(), kind, {}, true, false, {}, 0};
        break;
    case kFlag:
        entry.value = integer && *integer != 0;
        entry.unreadable = !integer;
        break;
    case kInteger:
        entry.value = static_cast<qint64>(integer ? *integer : 0);
        entry.unreadable = !integer;
        break;
    case kDecimal:
        // SQLite keeps a NaN as NULL.
        if (const auto* real = std::get_if<double>(&value))
            entry.value = *real;
        else if (integer)
            entry.value = static_cast<double>(*integer);
        else
            entry.value = std::numeric_limits<double>::quiet_NaN();
        entry.unreadable = !isNull && !integer && !std::holds_alternative<double>(value);
        break;
    default:
        entry = {QString(), kind, {}, true, false, {}, 0};
        break;
    }
    if (kind == kProtectedText || entry.unreadable)
        entry.stored = value;
    return entry;
}

void SharedPreferences::detach(bool keepWal)
{
    // Its connection goes first: the last one to close checkpoints, which a damaged file's must not.
    m_writer.reset();
    m_upsert = sql::Statement();
    m_delete = sql::Statement();
    if (keepWal)
        keepWalOnClose(m_db);
    m_db.close();
}

void SharedPreferences::close()
{
    if (isOpen())
        flush();
    detach();
    m_values.clear();
}

void SharedPreferences::flush()
{
    if (m_writer)
        m_writer->waitIdle();
    takeWritten();
}

bool SharedPreferences::isWriting() const
{
    return m_writer && m_writer->writing();
}

void SharedPreferences::takeWritten()
{
    if (!m_writer)
        return;
    for (const Writer::Done& done : m_writer->takeDone()) {
        const auto it = m_values.find(done.key);
        // A later write or a removal of the key may have come since.
        const bool current = it != m_values.end() && it->writing == done.id;
        if (!done.error) {
            if (current) {
                it->held = QByteArray();
                it->writing = 0;
            }
            continue;
        }
        qWarning("The settings key \"%s\" was not written: %s", qPrintable(done.key), done.error->what());
        m_error = QStringLiteral("cannot write \"%1\": %2").arg(done.key, QString::fromUtf8(done.error->what()));
        if (!current)
            continue;
        if (done.error->isCorruption()) {
            // The fresh file takes the working copy, this text with it.
            recoverWhileOpen(QString::fromUtf8(done.error->what()));
            continue;
        }
        try {
            load(done.key);
        } catch (const sql::Error& e) {
            qWarning("The settings key \"%s\" cannot be read back: %s", qPrintable(done.key), e.what());
            it->held = QByteArray();
            it->writing = 0;
        }
    }
}

void SharedPreferences::settle(const QString& key)
{
    if (m_writer && m_writer->settle(key))
        takeWritten();
}

bool SharedPreferences::recoverWhileOpen(const QString& reason)
{
    StoreRecovery recovery;
    recovery.whileOpen = true;
    recovery.complete = true;
    QList<Row> rows = rowsInMemory(recovery);
    return recover(reason, std::move(rows), std::move(recovery));
}

QList<SharedPreferences::Row> SharedPreferences::rowsInMemory(StoreRecovery& recovery) const
{
    QList<Row> rows;
    rows.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        Row row{it.key(), it->storedKind, {}};
        if (it->stored) {
            row.value = *it->stored;
        } else if (it->large) {
            const std::optional<QByteArray> text = readLong(*it, it.key());
            if (!text) {
                ++recovery.lostKeys;
                recovery.complete = false;
                continue;
            }
            row.value = text->toStdString();
        } else
            row.value = std::visit(
                [](const auto& v) -> sql::Value {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, QString>)
                        return utf8(v);
                    else if constexpr (std::is_same_v<T, bool>)
                        return std::int64_t(v ? 1 : 0);
                    else if constexpr (std::is_same_v<T, qint64>)
                        return std::int64_t(v);
                    else
                        return v;
                },
                it->value);
        rows.append(std::move(row));
    }
    return rows;
}

// Reads what it can of a damaged file, without writing to it: the queues through the
// key's index, then the table from both ends without the index, then row by row what the
// two ends did not reach, among them the rows that the index still names.
QList<SharedPreferences::Row> SharedPreferences::salvage(const QString& path, StoreRecovery& recovery)
{
    QMap<qint64, Row> byRowid;
    QHash<QString, qint64> named;  // key -> rowid, as the index has them
    const auto take = [&byRowid](const sql::Statement& st) {
        const sql::Value key = st.value(1);
        const sql::Value kind = st.value(2);
        const auto* kindCode = std::get_if<std::int64_t>(&kind);
        if (!std::holds_alternative<std::string>(key) || !kindCode || *kindCode < kText || *kindCode > kPartedText)
            return;  // not a row of ours: a page that reads but holds rubbish
        const qint64 rowid = st.integer(0);
        if (!byRowid.contains(rowid))
            byRowid.insert(rowid, Row{fromUtf8(std::get<std::string>(key)), static_cast<int>(*kindCode), st.value(3)});
    };
    constexpr std::string_view columns = "SELECT rowid, key, kind, value FROM preferences ";
    try {
        sql::Database db(fileName(path), sql::Database::Mode::ReadOnly);
        keepWalOnClose(db);

        for (const QString& key : offlineQueueKeys())
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "WHERE key = ?1");
                st.bind(1, utf8(key));
                if (st.step())
                    take(st);
            });

        qint64 low = 0;              // rows up to here were read from the front
        std::optional<qint64> high;  // and from here on from the back
        recovery.complete = attempt([&] {
            sql::Statement st(db, std::string(columns) + "NOT INDEXED ORDER BY rowid");
            while (st.step()) {
                low = st.integer(0);
                take(st);
            }
        });
        if (!recovery.complete) {
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "NOT INDEXED ORDER BY rowid DESC");
                while (st.step() && st.integer(0) > low) {
                    high = st.integer(0);
                    take(st);
                }
            });
            for (const char* order : {"", " DESC"})
                attempt([&] {
                    sql::Statement st(
                        db,
                        std::string("SELECT key, rowid FROM preferences INDEXED BY "
                                    "sqlite_autoindex_preferences_1 ORDER BY key")
                            + order);
                    while (st.step())
                        named.insert(fromUtf8(st.text(0)), st.integer(1));
                });
            QList<qint64> probes;
            const qint64 last = high.value_or(low + kBlindProbes);
            for (qint64 rowid = low + 1; rowid < last && probes.size() < kMaxProbes; ++rowid)
                probes.append(rowid);
            for (const qint64 rowid : std::as_const(named))
                if (rowid <= low || rowid >= last)
                    probes.append(rowid);
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "WHERE rowid = ?1");
                for (const qint64 rowid : std::as_const(probes)) {
                    if (byRowid.contains(rowid))
                        continue;
                    attempt([&] {
                        st.reset();
                        st.bind(1, std::int64_t(rowid));
                        if (st.step())
                            take(st);
                    });
                }
            });
        }
        // A parted text goes into the fresh file as a plain one, when its parts read.
        for (auto it = byRowid.begin(); it != byRowid.end();) {
            const auto* generation = std::get_if<std::int64_t>(&it->value);
            std::optional<QByteArray> text;
            if (it->kind == kPartedText && generation)
                attempt([&] { text = readParts(db.handle(), utf8(it->key), *generation); });
            if (it->kind != kPartedText) {
                ++it;
            } else if (text) {
                it->kind = kText;
                it->value = text->toStdString();
                ++it;
            } else {
                named.insert(it->key, it.key());  // seen, and lost
                recovery.complete = false;
                it = byRowid.erase(it);
            }
        }
    } catch (const sql::Error&) {
        // Not even its first page reads: nothing to carry.
    }

    QList<Row> rows;
    QSet<QString> keys;
    for (Row& row : byRowid)
        if (!keys.contains(row.key)) {
            keys.insert(row.key);
            rows.append(std::move(row));
        }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (!keys.contains(it.key())) {
            ++recovery.lostKeys;
            if (queueRank(it.key()) != std::numeric_limits<int>::max())
                recovery.lostQueues.append(it.key());
        }
    std::sort(recovery.lostQueues.begin(), recovery.lostQueues.end(), [](const QString& a, const QString& b) {
        return queueRank(a) < queueRank(b);
    });
    return rows;
}

// Puts a fresh file holding these rows in the store's place and opens it; the damaged
// file (or whatever stands in its place) is kept aside.
bool SharedPreferences::recover(const QString& reason, QList<Row> rows, StoreRecovery recovery)
{
    // What waits for the writer thread is in the rows.
    if (m_writer)
        m_writer->settleAll();
    detach(true);
    recovery.reason = reason;
    std::stable_sort(
        rows.begin(), rows.end(), [](const Row& a, const Row& b) { return queueRank(a.key) < queueRank(b.key); });
    const auto firstOther = std::find_if(rows.cbegin(), rows.cend(), [](const Row& row) {
        return queueRank(row.key) == std::numeric_limits<int>::max();
    });

    const QString fresh = m_path + QStringLiteral(".recovering");
    removeWithSidecars(fresh);
    makePrivate(fresh);
    try {
        // A rollback journal, so that all is in the file itself when it takes the name;
        // attach() turns it to WAL there.
        sql::Database db(fileName(fresh));
        db.exec("PRAGMA page_size=" + std::to_string(kPageSize));
        db.exec("PRAGMA synchronous=FULL");
        db.exec(kSchemaSql);
        sql::Statement insert(db, "INSERT OR IGNORE INTO preferences(key, kind, value) VALUES(?1, ?2, ?3)");
        // The queues are committed on their own first.
        for (const auto& [from, to] : {std::pair(rows.cbegin(), firstOther), std::pair(firstOther, rows.cend())}) {
            sql::Transaction transaction(db);
            for (auto row = from; row != to; ++row) {
                insert.bind(1, utf8(row->key)).bind(2, std::int64_t(row->kind)).bind(3, row->value);
                insert.step();
                insert.reset();
            }
            transaction.commit();
        }
    } catch (const sql::Error& e) {
        removeWithSidecars(fresh);
        m_values.clear();
        return fail(QStringLiteral("%1 is damaged (%2) and a fresh store cannot be made").arg(m_path, reason), e);
    }

    const QString aside = asidePath(m_path);
    if (!moveWithSidecars(m_path, aside) || !QDir().rename(fresh, m_path)) {
        removeWithSidecars(fresh);
        m_values.clear();
        return fail(QStringLiteral("%1 is damaged (%2) and cannot be moved aside").arg(m_path, reason));
    }
    if (QFileInfo(aside).isFile())
        makePrivate(aside);
    recovery.damagedPath = aside;
    recovery.keptKeys = static_cast<int>(rows.size());
    for (auto row = rows.cbegin(); row != firstOther; ++row)
        recovery.keptQueues.append(row->key);
    try {
        attach();
    } catch (const sql::Error& e) {
        detach();
        m_values.clear();
        return fail(QStringLiteral("the fresh settings store %1 cannot be opened").arg(m_path), e);
    }
    m_recovery = std::move(recovery);
    m_error.clear();
    if (m_onRecovery)
        m_onRecovery(*m_recovery);
    return true;
}

// Runs a change of the file; when it meets a damaged file, the store is recovered from its
// working copy and the change made once more on the fresh file.
template <typename Op>
bool SharedPreferences::change(const QString& doing, Op op)
{
    if (!isOpen())
        return fail(QStringLiteral("the settings store is not open"));
    for (bool again = false;; again = true) {
        try {
            op();
            m_upsert.reset();
            m_delete.reset();
            m_error.clear();
            return true;
        } catch (const sql::Error& e) {
            m_upsert.reset();
            m_delete.reset();
            if (!e.isCorruption() || again)
                return fail(doing, e);
            if (!recoverWhileOpen(QString::fromUtf8(e.what())))
                return false;
        }
    }
}

const SharedPreferences::Entry* SharedPreferences::find(const QString& key, PreferenceKind asked) const
{
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && it->unreadable && it->storedKind == kProtectedText)
        throw PreferenceUnreadableError(key);
    if (it == m_values.constEnd() || it->unreadable)
        return nullptr;
    const PreferenceKind stored = kindOfValue(it->value);
    if (stored != asked)
        throw PreferenceTypeError(key, stored, asked);
    return &*it;
}

template <typename T>
std::optional<T> SharedPreferences::get(const QString& key) const
{
    const Entry* e = find(key, kindOfType<T>());
    return e ? std::optional<T>(std::get<T>(e->value)) : std::nullopt;
}

std::optional<QString> SharedPreferences::getString(const QString& key) const
{
    const Entry* e = find(key, PreferenceKind::Text);
    if (!e)
        return std::nullopt;
    if (!e->large)
        return std::get<QString>(e->value);
    const std::optional<QByteArray> text = readLong(*e, key);
    return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
}

std::optional<QByteArray> SharedPreferences::getUtf8(const QString& key) const
{
    const Entry* e = find(key, PreferenceKind::Text);
    if (!e)
        return std::nullopt;
    if (e->large)
        return readLong(*e, key);
    const QByteArray bytes = std::get<QString>(e->value).toUtf8();
    return withRoom(bytes.constData(), bytes.size());
}
std::function<std::optional<QByteArray>()> SharedPreferences::longTextReader(const QString& key) const
{
    const Entry* e = find(key, PreferenceKind::Text);
    if (!e || !e->large || (!e->held.isNull() && !e->writing))
        return {};
    if (e->writing)
        return [text = e->held]() -> std::optional<QByteArray> { return roomy(text); };
    return [file = fileName(m_path), name = utf8(key)]() -> std::optional<QByteArray> {
        try {
            sql::Database db(file, sql::Database::Mode::ReadOnly);
            return readLongText(db.handle(), name);
        } catch (const sql::Error& e) {
            qWarning("The settings key \"%s\" cannot be read: %s", name.c_str(), e.what());
            return std::nullopt;
        }
    };
}

std::optional<bool> SharedPreferences::getBool(const QString& key) const
{
    return get<bool>(key);
}
std::optional<qint64> SharedPreferences::getInt(const QString& key) const
{
    return get<qint64>(key);
}
std::optional<double> SharedPreferences::getDouble(const QString& key) const
{
    return get<double>(key);
}

std::optional<PreferenceKind> SharedPreferences::kindOf(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->unreadable)
        return std::nullopt;
    return kindOfValue(it->value);
}

bool SharedPreferences::containsKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.constEnd() && (!it->unreadable || it->storedKind == kProtectedText);
}

QStringList SharedPreferences::getKeys() const
{
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SharedPreferences::prepare(const QString& key, const Value& value, Entry& entry, sql::Value& stored)
{
    entry = Entry{value, storedKindOf(kindOfValue(value)), {}, false, false, {}, 0};
    if (const auto* text = std::get_if<QString>(&value)) {
        if (isProtectedKey(key)) {
            const QByteArray plain = text->toUtf8();
            const auto sealed = protect::protect(plain);
            if (!sealed)
                return fail(QStringLiteral("cannot protect the value of \"%1\"").arg(key));
            entry.storedKind = kProtectedText;
            entry.stored = sql::Blob{sealed->toStdString()};
            stored = *entry.stored;
            if (plain.size() >= kLongText) {
                entry.value = QString();
                entry.large = true;
                entry.held = roomy(plain);
            }
        } else {
            stored = utf8(*text);
            if (const auto& bytes = std::get<std::string>(stored); bytes.size() >= size_t(kLongText)) {
                entry.value = QString();
                entry.large = true;
                if (isQueue(key))
                    entry.held = withRoom(bytes.data(), qsizetype(bytes.size()));
            }
        }
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        stored = std::int64_t(*flag ? 1 : 0);
    } else if (const auto* integer = std::get_if<qint64>(&value)) {
        stored = std::int64_t(*integer);
    } else {
        stored = std::get<double>(value);
    }
    return true;
}

bool SharedPreferences::write(const QString& key, const Value& value)
{
    return setAll({{key, value}});
}

bool SharedPreferences::setAll(const QList<std::pair<QString, PreferenceValue>>& entries)
{
    return update(entries, {});
}

bool SharedPreferences::update(const QList<std::pair<QString, PreferenceValue>>& entries, const QStringList& removals)
{
    if (!isOpen())
        return fail(QStringLiteral("the settings store is not open"));
    struct Prepared {
        std::string key;
        Entry entry;
        sql::Value stored;
    };
    std::vector<Prepared> rows(static_cast<size_t>(entries.size()));
    takeWritten();
    for (const auto& [key, value] : entries)
        settle(key);
    for (const QString& key : removals)
        settle(key);
    for (const auto& [key, value] : entries) {
        const auto held = m_values.constFind(key);
        if (held != m_values.constEnd() && held->unreadable && held->storedKind == kProtectedText
            && isKeptWhenUnreadable(key))
            return fail(QStringLiteral("the stored \"%1\" cannot be opened; it is kept as it is").arg(key));
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        rows[static_cast<size_t>(i)].key = utf8(entries[i].first);
        if (!prepare(
                entries[i].first,
                entries[i].second,
                rows[static_cast<size_t>(i)].entry,
                rows[static_cast<size_t>(i)].stored))
            return false;
    }
    const QString doing = entries.isEmpty()         ? QStringLiteral("cannot remove keys")
        : entries.size() == 1 && removals.isEmpty() ? QStringLiteral("cannot write \"%1\"").arg(entries.front().first)
                                                    : QStringLiteral("cannot write keys");
    return change(doing, [&] {
        std::optional<sql::Transaction> transaction;
        if (rows.size() + static_cast<size_t>(removals.size()) > 1)
            transaction.emplace(m_db);
        for (const Prepared& row : rows) {
            m_upsert.reset();
            m_upsert.bind(1, row.key).bind(2, std::int64_t(row.entry.storedKind)).bind(3, row.stored);
            m_upsert.step();
        }
        m_upsert.reset();
        for (const QString& key : removals) {
            m_delete.reset();
            m_delete.bind(1, utf8(key));
            m_delete.step();
        }
        m_delete.reset();
        if (transaction)
            transaction->commit();
        // A long text that is not sealed may lie in parts, which go when it does.
        const auto isInParts = [](const Entry& e) { return e.large && e.storedKind == kText; };
        bool longGone = false;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            longGone = longGone || isInParts(m_values.value(entries[i].first));
            m_values.insert(entries[i].first, rows[static_cast<size_t>(i)].entry);
        }
        for (const QString& key : removals)
            longGone = isInParts(m_values.take(key)) || longGone;
        if (longGone)
            writer().freeParts();
    });
}

bool SharedPreferences::setString(const QString& key, const QString& value)
{
    return write(key, value);
}

bool SharedPreferences::setUtf8(const QString& key, const QByteArray& value)
{
    if (!simdjson::validate_utf8(value.constData(), static_cast<size_t>(value.size())))
        return fail(QStringLiteral("cannot write \"%1\": the value is not UTF-8 text").arg(key));
    if (isProtectedKey(key) && value.size() >= kLongText) {
        // A long queue is sealed from the bytes it came as, not from its text made again.
        const auto held = m_values.constFind(key);
        if (held != m_values.constEnd() && held->unreadable && held->storedKind == kProtectedText
            && isKeptWhenUnreadable(key))
            return fail(QStringLiteral("the stored \"%1\" cannot be opened; it is kept as it is").arg(key));
        const auto sealed = protect::protect(value);
        if (!sealed)
            return fail(QStringLiteral("cannot protect the value of \"%1\"").arg(key));
        const Entry entry{QString(), kProtectedText, sql::Blob{sealed->toStdString()}, false, true, roomy(value), 0};
        const std::string name = utf8(key);
        return change(QStringLiteral("cannot write \"%1\"").arg(key), [&] {
            m_upsert.reset();
            m_upsert.bind(1, name).bind(2, std::int64_t(kProtectedText)).bind(3, *entry.stored);
            m_upsert.step();
            m_upsert.reset();
            m_values.insert(key, entry);
        });
    }
    if (value.size() < kLongText || isProtectedKey(key))
        return write(key, QString::fromUtf8(value));
    return writeBehind(key, value);
}

bool SharedPreferences::writeBehind(const QString& key, const QByteArray& value)
{
    if (!isOpen())
        return fail(QStringLiteral("the settings store is not open"));
    takeWritten();
    const quint64 id = writer().add(key, value);
    m_values.insert(key, Entry{QString(), kText, {}, false, true, value, id});
    m_error.clear();
    return true;
}

bool SharedPreferences::setBool(const QString& key, bool value)
{
    return write(key, value);
}
bool SharedPreferences::setInt(const QString& key, qint64 value)
{
    return write(key, value);
}
bool SharedPreferences::setDouble(const QString& key, double value)
{
    return write(key, value);
}

bool SharedPreferences::remove(const QString& key)
{
    return removeKeys({key});
}

bool SharedPreferences::removeKeys(const QStringList& keys)
{
    return update({}, keys);
}

bool SharedPreferences::clear()
{
    if (m_writer) {
        m_writer->settleAll();
        takeWritten();
    }
    return change(QStringLiteral("cannot clear the settings store"), [&] {
        m_db.exec("DELETE FROM preferences");
        m_values.clear();
        writer().freeParts();
    });
}

}  // namespace nv
