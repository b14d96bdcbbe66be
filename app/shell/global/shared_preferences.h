#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <stdexcept>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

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
    const QString& key() const { return m_key; }
    PreferenceKind stored() const { return m_stored; }
    PreferenceKind asked() const { return m_asked; }

private:
    QString m_key;
    PreferenceKind m_stored;
    PreferenceKind m_asked;
};

// The program's key-value settings store: a SQLite file (WAL journal) and a working copy
// in memory. Reads come from memory and never wait. Every write reaches the file, with
// its transaction committed and synced, before the call returns; a failed write returns
// false, sets errorString() and leaves the working copy as it was.
//
// While the store is not open (never opened, or the file could not be opened) every read
// gives none and every write returns false.
//
// The values of "password" and "auth" are kept protected for the user on disk
// (nv::protect) and given back in the clear; a clear value stored by an earlier version is
// still read. A protected value that cannot be unprotected (another user's, or the user's
// key is gone) reads as none but stays listed in getKeys(), so it can still be removed.
//
// Used from the UI thread only.
class SharedPreferences {
public:
    SharedPreferences() = default;
    ~SharedPreferences();
    SharedPreferences(const SharedPreferences&) = delete;
    SharedPreferences& operator=(const SharedPreferences&) = delete;

    // Opens the store in this file, creating it and its folder when missing, and loads the
    // working copy. False, with errorString(), when the file cannot be opened, written or
    // read (a folder that cannot be written, a file that is not a store of ours).
    bool open(const QString& filePath);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& filePath() const { return m_path; }
    // The last failure; empty after an operation that succeeded.
    const QString& errorString() const { return m_error; }

    // None when the key is missing; PreferenceTypeError when it holds another kind.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<PreferenceKind> kindOf(const QString& key) const;
    bool containsKey(const QString& key) const;
    // Every stored key, sorted.
    QStringList getKeys() const;

    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    // Every value in one transaction, in this order: either all are written or none.
    bool setAll(const QList<std::pair<QString, PreferenceValue>>& entries);
    // Removing a missing key succeeds.
    bool remove(const QString& key);
    // All the keys in one transaction: either all go or none.
    bool removeKeys(const QStringList& keys);
    // Every key, the printer's too.
    bool clear();

    // Keys whose values are kept protected on disk.
    static bool isProtectedKey(const QString& key);

private:
    using Value = PreferenceValue;
    struct Entry {
        Value value;
        bool unreadable = false;  // a protected value that could not be unprotected
    };

    bool fail(const QString& what);
    bool exec(const char* sql);
    bool load();
    bool write(const QString& key, const Value& value);
    bool writeRow(const QString& key, const Value& value);
    const Value* find(const QString& key, PreferenceKind asked) const;
    template <typename T>
    std::optional<T> get(const QString& key) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    QString m_path;
    QString m_error;
    QHash<QString, Entry> m_values;
};

}  // namespace nv
