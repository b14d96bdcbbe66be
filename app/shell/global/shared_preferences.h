#pragma once

#include "platform/sqlite/sqlite_db.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>
#include <variant>

namespace nv {

// The kind of value a settings key holds.
enum class PreferenceKind { Text, Flag, Integer, Decimal };

// A value of any kind, for SharedPreferences::setAll().
using PreferenceValue = std::variant<QString, bool, qint64, double>;

// Thrown by a typed read of a key that holds a value of another kind: the caller asked
// for the wrong kind, or the stored value is not what the caller wrote.
class PreferenceTypeError : public std::runtime_error {
public:
    PreferenceTypeError(const QString& key, PreferenceKind stored, PreferenceKind asked);
    PreferenceTypeError(const QString& key, const QString& what);
    const QString& key() const { return m_key; }
    PreferenceKind stored() const { return m_stored; }
    PreferenceKind asked() const { return m_asked; }

private:
    QString m_key;
    PreferenceKind m_stored;
    PreferenceKind m_asked;
};

// Thrown by a read of a key whose value is there but cannot be read, and could not be set
// aside either (the disk is full, say). A PreferenceTypeError, so every reader that stops on an
// unreadable value stops on this one too.
class PreferenceUnreadableError : public PreferenceTypeError {
public:
    explicit PreferenceUnreadableError(const QString& key);
};

// One record of an offline queue: the lines of one sale, estimate or purchase, or one item
// added offline, as a JSON list. Each record is sealed and checked on its own.
struct QueueRecord {
    QString id;       // the sale's, estimate's, purchase's or product's id
    QByteArray text;  // a JSON array
};

// A value or queue record that could not be read when the store was opened: moved, as it
// was stored, into the set-aside file beside the store.
struct SetAsideValue {
    enum class Cause {
        Damaged,          // its bytes changed since they were written
        SealedElsewhere,  // sealed for another user of the computer, or under a key that is gone
    };
    QString key;
    QString record;  // the record's id; empty for a whole value
    Cause cause = Cause::Damaged;
};

// What a recovery from a damaged file kept.
struct StoreRecovery {
    QString reason;       // what was wrong, in SQLite's words
    QString damagedPath;  // where the damaged file (or folder) now is
    int keptKeys = 0;
    // Keys whose name could still be read but not their value.
    int lostKeys = 0;
    // Every row of the damaged file was read (no page failed).
    bool complete = false;
    // Every queue record of the damaged file was read.
    bool recordsComplete = true;
    // The queues whose records all open in the fresh file (each with some), and those of which
    // something was seen that cannot be read or opened.
    QStringList keptQueues;
    QStringList lostQueues;
    // Records of each queue that open in the fresh file.
    QHash<QString, int> keptRecords;
    // Found damaged while open (a write or removal met it), not when opening.
    bool whileOpen = false;
};

// Changes of the settings store made in one transaction (SharedPreferences::apply): either all
// of them land or none.
class StoreChange {
public:
    StoreChange& set(const QString& key, PreferenceValue value);
    StoreChange& set(const QList<std::pair<QString, PreferenceValue>>& entries);
    // Removing a missing key changes nothing; removing a queue's key empties the queue.
    StoreChange& remove(const QString& key);
    StoreChange& remove(const QStringList& keys);
    // At the end of the queue, unless a record of the same id waits there already.
    StoreChange& append(const QString& queue, QueueRecord record);
    // In place of the queued records of its id (the first keeps its place), or at the end.
    StoreChange& put(const QString& queue, QueueRecord record);
    // The queued records of this id go.
    StoreChange& drop(const QString& queue, const QString& id);
    bool isEmpty() const { return m_ops.isEmpty(); }

private:
    friend class SharedPreferences;
    struct Op {
        enum class Kind { Set, Remove, Append, Put, Drop } kind = Kind::Set;
        QString key;
        PreferenceValue value;
        QueueRecord record;
    };
    QList<Op> m_ops;
};

// The program's key-value settings store: a SQLite file (WAL journal) and a working copy
// in memory. Reads come from memory and never wait. Every write reaches the file, with
// its transaction committed and synced, before the call returns; a failed write returns
// false, sets errorString() and failure(), and leaves the working copy as it was.
//
// Every stored value and queue record carries a check of its bytes as written: one whose
// bytes changed is damaged, and is never used.
//
// The offline queues ("last_offline_sales", "last_estimate", "new_offline_inventory",
// "purchase_outbox") keep each record apart, sealed on its own: a damaged record costs that
// record alone. Read under the queue's key, a queue is the JSON list of the lines of all its
// records in their order; records() gives them one by one. Appends, puts and drops of records
// read the stored queue inside their own transaction, so two programs on one store (when the
// single-instance lock was taken away) never lose each other's records. A store written before
// records were kept apart has each whole-list value taken into records when it is opened.
//
// Long texts (the item, customer and vendor lists) are kept in a file of their own beside the
// store (<name>.lists.sqlite): the key's row in the store names the text, and the store's writer
// thread writes it there, in parts, through a connection of its own, so that no write of the
// store (a sale's) ever waits for a list's commit. Until the writer has written it the working
// copy holds the new text, so every read sees it; a later write or removal of the key, clear()
// and close() first let it land (or drop it when it has not begun and is replaced). flush()
// waits for every such write. One that fails leaves the key's earlier text (a warning says
// why). A program killed meanwhile finds the old list or the new one whole. The writer thread
// also runs the store's journal checkpoints, which copy the committed pages into the file.
//
// While the store is not open (never opened, or the file could not be opened) every read
// gives none and every write returns false.
//
// The values that hold a secret (the password, the access string, the session token, the
// queues' records, the outboxes and the last sale, whose lines carry the access string) are
// kept sealed for the user on disk (nv::protect) and given back in the clear. A clear value
// stored by an earlier version is still read, and sealed when the store is opened (its old
// pages cleared).
//
// A value or record that cannot be read when the store is opened (damaged, or sealed for
// another user or under a key that is gone) is moved as it is into the set-aside file beside the
// store (<name>.set-aside.sqlite), named in setAside(), and the store goes on without it: a
// fresh value may take its key, and the queue takes new records. When even that cannot be
// written it stays where it is, unreadable: reads of a value throw PreferenceUnreadableError,
// a queue goes on without the record, and unreadableKeys() names them.
//
// A damaged file (SQLite reports corruption when it is opened, checked, read or written,
// or a folder stands in its place) is moved aside with its -wal and -shm under a dated
// name, every value and record that can still be read (the offline queues first; a damaged
// header is rebuilt to read past it) is carried into a fresh file, and lastRecovery() tells
// what was kept. A write that met the damage is then made on the fresh file. A damaged lists
// file is set aside and started afresh: the lists are cached copies, fetched again. The files
// are readable by their owner only.
//
// Used from the UI thread only (but for what longTextReader() hands out).
class SharedPreferences {
public:
    // What the last failed operation met.
    enum class Failure {
        None,
        DiskFull,  // no room left on the disk
        ReadOnly,  // the file or its folder cannot be written
        Damaged,   // the file is damaged and could not be recovered
        Other,     // anything else; errorString() says what
    };

    SharedPreferences();
    ~SharedPreferences();
    SharedPreferences(const SharedPreferences&) = delete;
    SharedPreferences& operator=(const SharedPreferences&) = delete;

    // Opens the store in this file, creating it and its folder when missing, checks it and
    // loads the working copy; a damaged file is recovered (above). False, with
    // errorString() and failure(), when the file cannot be opened, written or read (a folder
    // that cannot be written, a full disk, a database that is not a store of ours).
    bool open(const QString& filePath);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& filePath() const { return m_path; }
    // The last failure; empty after an operation that succeeded.
    const QString& errorString() const { return m_error; }
    Failure failure() const { return m_failure; }
    // Until every long text handed to the writer thread is in the file (or has failed).
    void flush();
    // A long text is waiting for the writer thread or being written by it.
    bool isWriting() const;
    // The writer thread has nothing left to do: flush() would return at once.
    bool isIdle() const;

    // None when the key is missing; PreferenceTypeError when it holds another kind.
    std::optional<QString> getString(const QString& key) const;
    // A text as UTF-8, with room after it for a JSON parser to read it in place; none, as
    // getString(), also when a long text cannot be read back from the file.
    std::optional<QByteArray> getUtf8(const QString& key) const;
    // For a long text, something that reads it (through a connection of its own while it is
    // in the file alone) on whatever thread calls it, so a long list is not read or copied on
    // the UI thread; it gives none when the text cannot be read. Null when the key holds no
    // long text, or an offline queue: getUtf8() then serves at once.
    std::function<std::optional<QByteArray>()> longTextReader(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<PreferenceKind> kindOf(const QString& key) const;
    bool containsKey(const QString& key) const;
    // Every stored key, sorted (a queue's while it holds records).
    QStringList getKeys() const;

    // The readable records of a queue, in their order.
    QList<QueueRecord> records(const QString& queue) const;
    bool hasRecords(const QString& queue) const;
    // The oldest readable record of a queue.
    std::optional<QueueRecord> firstRecord(const QString& queue) const;

    bool setString(const QString& key, const QString& value);
    // A text given as UTF-8, written as setString() writes it; false when it is not UTF-8. A
    // long one (above) is committed by the writer thread, whichever call writes it.
    bool setUtf8(const QString& key, const QByteArray& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    // Every value in one transaction, in this order: either all are written or none. A
    // queue's key takes a JSON list (or "" for none) in place of all its readable records.
    bool setAll(const QList<std::pair<QString, PreferenceValue>>& entries);
    // Removing a missing key succeeds.
    bool remove(const QString& key);
    // All the keys in one transaction: either all go or none.
    bool removeKeys(const QStringList& keys);
    // The values written in their order, then the keys removed, all in one transaction:
    // either all of it lands or none.
    bool update(const QList<std::pair<QString, PreferenceValue>>& entries, const QStringList& removals);
    // The changes in their order, in one transaction.
    bool apply(const StoreChange& change);
    // Every key, the printer's too, and every readable queue record.
    bool clear();

    // The last recovery from a damaged file since open(); none when there was none.
    const std::optional<StoreRecovery>& lastRecovery() const { return m_recovery; }
    // Called after each recovery, once the fresh file is in place.
    void setRecoveryListener(std::function<void(const StoreRecovery&)> listener) { m_onRecovery = std::move(listener); }
    // The cached lists' file was found damaged when the store opened, and started afresh.
    bool listsWereLost() const { return m_listsLost; }

    // What was set aside since open(), and where.
    const QList<SetAsideValue>& setAside() const { return m_setAside; }
    QString setAsidePath() const;
    QString listsPath() const;
    // Keys whose values cannot be read and could not be set aside, sorted; a queue's when one
    // of its records is such.
    QStringList unreadableKeys() const;

    // Keys whose values are kept protected on disk.
    static bool isProtectedKey(const QString& key);
    // The queues whose records are kept apart.
    static bool isRecordQueue(const QString& key);
    // The keys that hold what this device alone has (the queues, the outboxes, the last
    // sale), in the order a recovery saves them.
    static const QStringList& offlineQueueKeys();
    // An outbox that cannot be read is never written over nor removed: it holds what this
    // device alone has (a queue's unreadable records stay whatever is written).
    static bool isKeptWhenUnreadable(const QString& key);
    // The member of a queue's lines that names their record.
    static QString recordIdField(const QString& queue);
    // Texts of at least this many UTF-8 bytes are long (above).
    static constexpr qsizetype kLongText = 256 * 1024;

private:
    using Value = PreferenceValue;
    struct Entry {
        Value value;
        int storedKind = 0;
        // The value as on disk, for the rows that cannot be rebuilt from value (sealed
        // or unreadable ones, and a list's mark).
        std::optional<sql::Value> stored;
        bool unreadable = false;  // could not be read as its kind (or unprotected)
        // A long text: value is empty, the text is in the lists file (and in held while the
        // writer thread writes it).
        bool large = false;
        QByteArray held;
        // The writer thread's write of held, while it has not been seen to end.
        quint64 writing = 0;
        // A long text's generation in the lists file.
        qint64 generation = 0;
        // The check of the value as stored (none for a row an earlier version wrote).
        sql::Value digest;
    };
    struct Record {
        qint64 seq = 0;
        QString id;
        QByteArray text;  // in the clear
        sql::Value stored;
        qint64 digest = 0;
        bool unreadable = false;
    };
    struct Row {
        QString key;
        int kind = 0;
        sql::Value value;
        sql::Value digest;
    };
    struct RecordRow {
        qint64 seq = 0;
        QString queue;
        QString id;
        sql::Value value;
        sql::Value digest;
    };
    struct Unread;

    bool openFile(const QString& filePath);
    bool fail(const QString& what);
    bool failClosed();
    bool fail(const QString& what, const sql::Error& error);
    void attach();
    void detach(bool keepWal = false);
    void openLists();
    void migrateLongTexts();
    // True when a queue was kept in the clear.
    bool migrateQueues(QList<Unread>& unread);
    void addDigests();
    void dropLostLists();
    // The working copy from the file; with a key, that key's entry alone.
    void load(const std::optional<QString>& onlyKey = std::nullopt, QList<Unread>* unread = nullptr);
    void loadRecords(QList<Unread>* unread) const;
    void forgetOrphanLists();
    bool refreshRecords() const;
    // The queues' records from the file; those held already and unchanged are kept.
    void readRecords(QList<Unread>* unread) const;
    // The file's change count of other connections' commits (PRAGMA data_version).
    qint64 fileVersion() const;
    void setAsideUnread(QList<Unread> unread);
    void usePageSize(bool ours);
    void sealClearSecrets(bool rebuild);
    Entry decode(const QString& key, int kind, const sql::Value& value, const sql::Value& digest, bool& damaged) const;
    std::optional<QByteArray> readLong(const Entry& entry, const QString& key) const;
    std::optional<QByteArray> readList(const QString& key, qint64 generation) const;
    QList<Row> rowsInMemory(StoreRecovery& recovery, QList<RecordRow>& records) const;
    static QList<Row> salvage(const QString& path, StoreRecovery& recovery, QList<RecordRow>& records);
    static QList<Row> salvageFile(const QString& path, StoreRecovery& recovery, QList<RecordRow>& records);
    bool recover(const QString& reason, QList<Row> rows, QList<RecordRow> records, StoreRecovery recovery);
    // The lists file (and its journal) moved aside under a dated name.
    void moveListsAside();
    // A lists file found damaged while open: set aside, and started afresh without the lists.
    void recoverLists(const QString& reason);
    template <typename Op>
    bool change(const QString& doing, Op op);
    bool write(const QString& key, const Value& value);
    bool prepare(const QString& key, const Value& value, Entry& entry, sql::Value& stored);
    const Entry* find(const QString& key, PreferenceKind asked) const;
    template <typename T>
    std::optional<T> get(const QString& key) const;
    QByteArray joined(const QString& queue) const;

    class Writer;
    Writer& writer();
    bool writeBehind(const QString& key, const QByteArray& value);
    // What the writer thread has done, taken into the working copy.
    void takeWritten();
    // No write of the writer thread of this key waits or runs (those waiting are dropped).
    void settle(const QString& key);
    // The lists file lets go of the key's texts of these generations (by default, every one
    // made so far).
    void forgetList(const QString& key, qint64 from = 0, std::optional<qint64> to = std::nullopt);
    bool recoverWhileOpen(const QString& reason);

    sql::Database m_db;
    sql::Database m_lists;  // read connection of the lists file
    std::unique_ptr<Writer> m_writer;
    sql::Statement m_upsert;
    sql::Statement m_delete;
    QString m_path;
    QString m_error;
    Failure m_failure = Failure::None;
    // Why the last open() failed.
    QString m_openError;
    Failure m_openFailure = Failure::None;
    QHash<QString, Entry> m_values;
    mutable QHash<QString, QList<Record>> m_queues;
    mutable std::optional<sql::Statement> m_dataVersion;
    mutable qint64 m_seenVersion = -1;
    qint64 m_generation = 0;
    QList<SetAsideValue> m_setAside;
    bool m_listsLost = false;
    std::optional<StoreRecovery> m_recovery;
    std::function<void(const StoreRecovery&)> m_onRecovery;
};

}  // namespace nv
