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

// Thrown by a read of a key whose sealed value cannot be opened (sealed for another user, or
// under a key that is gone): it is there, but cannot be read. A PreferenceTypeError, so every
// reader that stops on an unreadable value stops on this one too.
class PreferenceUnreadableError : public PreferenceTypeError {
public:
    explicit PreferenceUnreadableError(const QString& key);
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
    // The offline queues carried into the fresh file, and those seen but unreadable.
    QStringList keptQueues;
    QStringList lostQueues;
    // Found damaged while open (a write or removal met it), not when opening.
    bool whileOpen = false;
};

// The program's key-value settings store: a SQLite file (WAL journal) and a working copy
// in memory. Reads come from memory and never wait. Every write reaches the file, with
// its transaction committed and synced, before the call returns; a failed write returns
// false, sets errorString() and leaves the working copy as it was.
//
// Long texts (the item, customer and vendor lists) are not in the working copy: they are
// read from the file when asked for, as UTF-8 bytes by getUtf8(). The offline queues stay
// in memory whatever their length (as UTF-8), so a recovery never depends on reading them
// back from a damaged file.
//
// But for a queue, a long text given to setUtf8() is written by the store's writer thread,
// through a connection of its own, so that the UI thread never waits for it: in parts
// committed ahead, which no reader heeds, then the key takes them in one synced commit (the
// parts it let go are freed in the background). A kill meanwhile leaves the old text or the
// new one in the file, whole, and the UI thread's own writes never wait long for the lock. Until that
// commit the working copy holds the new text, so every read sees it; a later write or removal
// of the key, clear() and close() first let it land (or drop it when it has not begun and is
// replaced). flush() waits for every such write. One that fails leaves the key as the file
// has it (a warning says why); one that meets a damaged file recovers the store from the
// working copy, the new text with it. The writer thread also runs the journal's checkpoints,
// which copy the committed pages into the file.
//
// While the store is not open (never opened, or the file could not be opened) every read
// gives none and every write returns false.
//
// The values that hold a secret (the password, the access string, the session token, and the
// queues and the last sale, whose lines carry the access string) are kept sealed for the
// user on disk (nv::protect) and given back in the clear. A clear value stored by an earlier
// version is still read, and sealed when the store is opened (its old pages cleared). A
// sealed value that cannot be opened (another user's, or the user's key is gone) is
// unreadable, not absent: reads throw PreferenceUnreadableError, containsKey() and getKeys()
// still list it, unreadableKeys() names it, and a queue's is never written over (the write
// fails); it can still be removed.
//
// A damaged file (SQLite reports corruption when it is opened, checked, read or written,
// or a folder stands in its place) is moved aside with its -wal and -shm under a dated
// name, every key that can still be read (the offline queues first) is carried into a
// fresh file, and lastRecovery() tells what was kept. A write that met the damage is then
// made on the fresh file. The files are readable by their owner only.
//
// Used from the UI thread only (but for what longTextReader() hands out).
class SharedPreferences {
public:
    SharedPreferences();
    ~SharedPreferences();
    SharedPreferences(const SharedPreferences&) = delete;
    SharedPreferences& operator=(const SharedPreferences&) = delete;

    // Opens the store in this file, creating it and its folder when missing, checks it and
    // loads the working copy; a damaged file is recovered (above). False, with
    // errorString(), when the file cannot be opened, written or read (a folder that cannot
    // be written, a database that is not a store of ours).
    bool open(const QString& filePath);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& filePath() const { return m_path; }
    // The last failure; empty after an operation that succeeded.
    const QString& errorString() const { return m_error; }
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
    // Every stored key, sorted.
    QStringList getKeys() const;

    bool setString(const QString& key, const QString& value);
    // A text given as UTF-8, written as setString() writes it but for a long one (above),
    // which the writer thread commits; false when it is not UTF-8.
    bool setUtf8(const QString& key, const QByteArray& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    // Every value in one transaction, in this order: either all are written or none.
    bool setAll(const QList<std::pair<QString, PreferenceValue>>& entries);
    // Removing a missing key succeeds.
    bool remove(const QString& key);
    // All the keys in one transaction: either all go or none.
    bool removeKeys(const QStringList& keys);
    // The values written in their order, then the keys removed, all in one transaction:
    // either all of it lands or none.
    bool update(const QList<std::pair<QString, PreferenceValue>>& entries, const QStringList& removals);
    // Every key, the printer's too.
    bool clear();

    // The last recovery from a damaged file since open(); none when there was none.
    const std::optional<StoreRecovery>& lastRecovery() const { return m_recovery; }
    // Called after each recovery, once the fresh file is in place.
    void setRecoveryListener(std::function<void(const StoreRecovery&)> listener) { m_onRecovery = std::move(listener); }

    // Keys whose sealed values cannot be opened, sorted.
    QStringList unreadableKeys() const;

    // Keys whose values are kept protected on disk.
    static bool isProtectedKey(const QString& key);
    // Keys whose unreadable value no write replaces: the queues, whose sales and items are
    // on this device only.
    static bool isKeptWhenUnreadable(const QString& key);
    // The offline queues, in the order a recovery saves them.
    static const QStringList& offlineQueueKeys();
    // Texts of at least this many UTF-8 bytes are long (above).
    static constexpr qsizetype kLongText = 256 * 1024;

private:
    using Value = PreferenceValue;
    struct Entry {
        Value value;
        int storedKind = 0;
        // The value as on disk, for the rows that cannot be rebuilt from value (sealed
        // or unreadable ones).
        std::optional<sql::Value> stored;
        bool unreadable = false;  // could not be read as its kind (or unprotected)
        // A long text: value is empty, the text is in the file (and in held for a queue or a
        // sealed text, or while the writer thread writes it).
        bool large = false;
        QByteArray held;
        // The writer thread's write of held, while it has not been seen to end.
        quint64 writing = 0;
    };
    struct Row {
        QString key;
        int kind = 0;
        sql::Value value;
    };

    bool fail(const QString& what);
    bool fail(const QString& what, const sql::Error& error);
    void attach();
    void detach(bool keepWal = false);
    // The working copy from the file; with a key, that key's entry alone.
    void load(const std::optional<QString>& onlyKey = std::nullopt);
    void usePageSize(bool ours);
    void sealClearSecrets();
    static Entry decode(int kind, const sql::Value& value);
    QList<Row> rowsInMemory(StoreRecovery& recovery) const;
    std::optional<QByteArray> readLong(const Entry& entry, const QString& key) const;
    static QList<Row> salvage(const QString& path, StoreRecovery& recovery);
    bool recover(const QString& reason, QList<Row> rows, StoreRecovery recovery);
    template <typename Op>
    bool change(const QString& doing, Op op);
    bool write(const QString& key, const Value& value);
    bool prepare(const QString& key, const Value& value, Entry& entry, sql::Value& stored);
    const Entry* find(const QString& key, PreferenceKind asked) const;
    template <typename T>
    std::optional<T> get(const QString& key) const;

    class Writer;
    Writer& writer();
    bool writeBehind(const QString& key, const QByteArray& value);
    // What the writer thread has done, taken into the working copy.
    void takeWritten();
    // No write of the writer thread of this key waits or runs (those waiting are dropped).
    void settle(const QString& key);
    bool recoverWhileOpen(const QString& reason);

    sql::Database m_db;
    std::unique_ptr<Writer> m_writer;
    sql::Statement m_upsert;
    sql::Statement m_delete;
    QString m_path;
    QString m_error;
    QHash<QString, Entry> m_values;
    std::optional<StoreRecovery> m_recovery;
    std::function<void(const StoreRecovery&)> m_onRecovery;
};

}  // namespace nv
