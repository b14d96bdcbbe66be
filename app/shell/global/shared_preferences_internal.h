#pragma once

// What the settings store's files share: the files' layout, the checks of their values, the
// reading of long texts, and the writer thread.

#include "shell/global/shared_preferences.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QObject;

namespace nv::preferences_file {

// Kinds as stored in the file. A protected text is a text whose value is sealed. A parted text
// is a long text an earlier version kept in parts in the store's own file. A listed text is a
// long text in the lists file: its row holds the generation of the text there.
enum StoredKind : int {
    kText = 1,
    kFlag = 2,
    kInteger = 3,
    kDecimal = 4,
    kProtectedText = 5,
    kPartedText = 6,
    kListedText = 7
};

constexpr std::string_view kSchemaSql = "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, "
                                        "kind INTEGER NOT NULL, value, digest INTEGER)";
constexpr std::string_view kUpsertSql =
    "INSERT INTO preferences(key, kind, value, digest) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value, digest = excluded.digest";
// The queues' records, in their order.
constexpr std::string_view kRecordsSchemaSql =
    "CREATE TABLE IF NOT EXISTS records (seq INTEGER PRIMARY KEY, "
    "queue TEXT NOT NULL, record TEXT NOT NULL, value NOT NULL, digest INTEGER)";
// An earlier version's parts of long texts in the store's own file.
constexpr std::string_view kPartsSchemaSql =
    "CREATE TABLE IF NOT EXISTS long_texts (key TEXT NOT NULL, generation INTEGER NOT NULL, part INTEGER NOT NULL, "
    "value BLOB NOT NULL, PRIMARY KEY (key, generation, part))";
// The lists file: the parts of each text, and a row for each text written whole.
constexpr std::string_view kListsSchemaSql =
    "CREATE TABLE IF NOT EXISTS lists (key TEXT NOT NULL, generation INTEGER NOT NULL, parts INTEGER NOT NULL, "
    "bytes INTEGER NOT NULL, digest INTEGER NOT NULL, PRIMARY KEY (key, generation))";
// A large item list spans a sixteenth of the pages it would at SQLite's default of 4 KiB, so
// the check at open and every read of it make far fewer page visits.
constexpr std::int64_t kPageSize = 64 * 1024;

std::string utf8(const QString& text);
// A value as the file keeps it.
sql::Value storedOf(const PreferenceValue& value);
QString fromUtf8(const std::string& text);
std::string fileName(const QString& path);
[[noreturn]] void raise(sqlite3* db, int rc, const char* doing);
void keepWalOnClose(sql::Database& db);
int queueRank(const QString& key);
bool isQueue(const QString& key);

// The check of a stored value: a CRC-32 of its key, kind and bytes as written.
std::int64_t digestOf(const std::string& key, int kind, const sql::Value& value);
// The check of a queue's record.
std::int64_t recordDigest(const std::string& queue, const std::string& id, const sql::Value& value);
// The CRC-32 of a text.
std::int64_t textDigest(const char* data, qsizetype size);

// A copy with room after it for simdjson to parse in place.
QByteArray withRoom(const char* data, qsizetype size);
// The text itself when it has that room, else such a copy.
QByteArray roomy(const QByteArray& text);
// `size` bytes to be filled in, with that room after them.
QByteArray sizedWithRoom(qsizetype size);

// A queue's JSON list cut into its records: the consecutive elements of one id are one
// record. None when the text is not a JSON list; "" gives none of them.
std::optional<QList<QueueRecord>> splitRecords(const QString& queue, const QByteArray& text);
// Whether the text is a JSON list.
bool isJsonList(const QByteArray& text);

// Creates the file readable by its owner only, or narrows an existing one. SQLite gives
// the -wal and -shm it creates the mode of the file.
void makePrivate(const QString& path);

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
    ~RowText();
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    // The length in bytes, from the row's header alone.
    qint64 size(std::int64_t rowid);
    // The bytes, with room after them for simdjson to parse in place.
    QByteArray bytes(std::int64_t rowid);
    // The `size` bytes of the row last sized, into `out`.
    void readInto(char* out, int size);

private:
    void seek(std::int64_t rowid);

    sqlite3* m_db;
    const char* m_table;
    sqlite3_blob* m_blob = nullptr;
};

// The parts of a text in long_texts, whole, with room after it for simdjson; none when there
// are none.
std::optional<QByteArray> readParts(sqlite3* db, const std::string& key, std::int64_t generation);
// The long text under the key as an earlier version kept it in the store's own file, a plain
// or a parted one; none when the key is not there.
std::optional<QByteArray> readLongText(sqlite3* db, const std::string& key);
// The key's text in the lists file: the newest generation written whole up to `generation`,
// else the newest one written whole; none when there is none. Throws a corruption when its
// bytes fail their check.
std::optional<QByteArray> readListed(sqlite3* db, const std::string& key, std::int64_t generation);

}  // namespace nv::preferences_file

namespace nv {

// The store's writer thread: long texts into the lists file, each in parts and then one
// commit naming them, through a connection of its own, in the order given; the texts let go;
// and the store's journal checkpoints. It never writes the store's own file, so no write of the
// store waits for it. Its outcomes go back to the UI thread, which takes them into the working
// copy (takeWritten()).
class SharedPreferences::Writer {
public:
    struct Done {
        quint64 id = 0;
        QString key;
        std::optional<sql::Error> error;
    };

    Writer(std::string listsFile, std::string storeFile, SharedPreferences* store);
    // Once what is queued has been written.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Queues the text under its generation; a text of the key that waits still is dropped for it.
    quint64 add(const QString& key, std::int64_t generation, const QByteArray& text);
    // Queues the letting go of the key's texts in the lists file of the generations from `from`
    // to `to`.
    void forget(const QString& key, std::int64_t from, std::int64_t to);
    // Drops the texts that wait for the key and waits for its write under way, if any; true
    // when there was either.
    bool settle(const QString& key);
    // Drops every text that waits and waits for what is under way.
    void settleAll();
    void waitIdle();
    // Nothing to write, check or let go of.
    bool idle() const;
    bool writing() const;
    std::vector<Done> takeDone();

    // A connection's commit left this many pages in the store's journal: a checkpoint for every
    // kCheckpointPages that came since the last one asked for (while commits follow each other,
    // the journal does not start again, and a checkpoint copies only what came since).
    static int walCommitted(void* writer, sqlite3*, const char*, int pages);

private:
    struct Job {
        enum class Kind { Write, Forget } kind = Kind::Write;
        quint64 id = 0;
        QString key;
        std::string name;
        std::int64_t generation = 0;  // Forget: the generations from `generation` to `last`
        std::int64_t last = 0;
        QByteArray text;
    };

    void committed(int pages);
    // idle(), under the lock.
    bool quiet() const;
    bool drop(const QString& key);
    void start();
    void run();
    void connect();
    // The parts first, each in a commit of its own that no reader heeds, then the row naming
    // them, in one commit: a kill on the way leaves the old text or the new one.
    Done write(const Job& job);
    void letGo(const Job& job);
    void checkpoint();

    const std::string m_file;
    const std::string m_storeFile;
    SharedPreferences* const m_store;
    // Lives on the UI thread: what is posted to it runs there, and goes with it.
    const std::unique_ptr<QObject> m_receiver;
    sql::Database m_db;       // the thread's own, of the lists file
    sql::Database m_storeDb;  // the thread's own, of the store's file, for checkpoints

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::optional<QString> m_running;
    bool m_checkpointAsked = false;
    int m_pagesAtCheckpoint = 0;
    bool m_checkpointing = false;
    bool m_stop = false;
    quint64 m_last = 0;
    std::vector<Done> m_done;
    std::thread m_thread;
};

}  // namespace nv
