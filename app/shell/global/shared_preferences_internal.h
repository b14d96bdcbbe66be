#pragma once

// What the settings store's files share: the file's layout, the reading of long texts, and
// the writer thread.

#include "shell/global/shared_preferences.h"

#include <sqlite3.h>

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
// A large item list spans a sixteenth of the pages it would at SQLite's default of 4 KiB, so
// the check at open and every read of it make far fewer page visits.
constexpr std::int64_t kPageSize = 64 * 1024;

std::string utf8(const QString& text);
QString fromUtf8(const std::string& text);
std::string fileName(const QString& path);
[[noreturn]] void raise(sqlite3* db, int rc, const char* doing);
void keepWalOnClose(sql::Database& db);
int queueRank(const QString& key);
bool isQueue(const QString& key);

// A copy with room after it for simdjson to parse in place.
QByteArray withRoom(const char* data, qsizetype size);
// The text itself when it has that room, else such a copy.
QByteArray roomy(const QByteArray& text);
// `size` bytes to be filled in, with that room after them.
QByteArray sizedWithRoom(qsizetype size);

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

// The parts of a parted text, whole, with room after it for simdjson; none when there are none.
std::optional<QByteArray> readParts(sqlite3* db, const std::string& key, std::int64_t generation);
// The long text under the key as the file holds it, a plain or a parted one; none when the key
// is not there.
std::optional<QByteArray> readLongText(sqlite3* db, const std::string& key);

}  // namespace nv::preferences_file

namespace nv {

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

    Writer(std::string file, SharedPreferences* store);
    // Once what is queued has been written.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Queues the text; a text of the key that waits still is dropped for it.
    quint64 add(const QString& key, const QByteArray& text);
    // Drops what waits for the key and waits for its write under way, if any; true when there
    // was either.
    bool settle(const QString& key);
    // Drops everything that waits and waits for what is under way.
    void settleAll();
    void waitIdle();
    // Nothing to write, check or let go of.
    bool idle() const;
    // Parts that no row names may be in the file: they are let go of in the background.
    void freeParts();
    bool writing() const;
    std::vector<Done> takeDone();

    // While a write of the UI thread's own is under way the writer thread starts no commit, so
    // that write waits at most for the one commit in progress, not for a whole long text.
    class HoldOff {
    public:
        explicit HoldOff(Writer* writer);
        ~HoldOff();
        HoldOff(const HoldOff&) = delete;
        HoldOff& operator=(const HoldOff&) = delete;

    private:
        Writer* const m_writer;
    };

    // A connection's commit left this many pages in the journal: a checkpoint for every
    // kCheckpointPages that came since the last one asked for (while commits follow each other,
    // the journal does not start again, and a checkpoint copies only what came since).
    static int walCommitted(void* writer, sqlite3*, const char*, int pages);

private:
    struct Job {
        quint64 id;
        QString key;
        std::string name;
        QByteArray text;
    };

    void committed(int pages);
    // On the writer thread, before each commit: waits while the UI thread writes.
    void waitTurn();
    // idle(), under the lock.
    bool quiet() const;
    bool drop(const QString& key);
    void start();
    void run();
    void connect();
    // Lets go of the parts no row names, a few at a time; false when it stopped for work that
    // came meanwhile.
    bool freeOrphanParts();
    // The parts first, each in a commit of its own that no reader heeds, then the key's row
    // naming them, in one commit: a kill on the way leaves the old text or the new one.
    Done write(const Job& job);
    void checkpoint();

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
    int m_heldOff = 0;
    std::condition_variable m_turn;
    quint64 m_last = 0;
    std::vector<Done> m_done;
    std::thread m_thread;
};

}  // namespace nv
