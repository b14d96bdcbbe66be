#pragma once

#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"

#include <QList>

#include <optional>
#include <utility>

namespace nv {

// Reads of a settings key for the start-up readers: a value of another kind than asked
// counts as missing (it was not written by the key's owner), so a damaged key falls back
// to its default rather than stopping the start.
inline std::optional<QString> storedText(const SharedPreferences& store, const QString& key)
{
    try {
        return store.getString(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

inline std::optional<QByteArray> storedUtf8(const SharedPreferences& store, const QString& key)
{
    try {
        return store.getUtf8(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

inline std::optional<double> storedDecimal(const SharedPreferences& store, const QString& key)
{
    try {
        return store.getDouble(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

inline std::optional<qint64> storedInteger(const SharedPreferences& store, const QString& key)
{
    try {
        return store.getInt(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

inline bool storedFlag(const SharedPreferences& store, const QString& key, bool fallback)
{
    try {
        return store.getBool(key).value_or(fallback);
    } catch (const PreferenceTypeError&) {
        return fallback;
    }
}

// Reads and writes of a key that holds what this device alone has (a queue, an outbox): a
// value that cannot be read is never taken for an absent one, so nothing writes over it.
// The text, "" when the key is absent; none, with the reason, when it holds another kind or
// cannot be opened.
inline std::optional<QString> keptText(const SharedPreferences& store, const QString& key, QString* problem)
{
    try {
        return store.getString(key).value_or(QString());
    } catch (const PreferenceTypeError& error) {
        if (problem)
            *problem = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

// Every entry in one transaction; false, with the store's reason, when none was written.
inline bool
keepAll(SharedPreferences& store, const QList<std::pair<QString, PreferenceValue>>& entries, QString* problem)
{
    if (store.setAll(entries))
        return true;
    if (problem)
        *problem = SharedPreferencesHelper::problemOf(store);
    return false;
}

// The changes in one transaction; false, with the store's reason, when none was made.
inline bool keepChange(SharedPreferences& store, const StoreChange& change, QString* problem)
{
    if (store.apply(change))
        return true;
    if (problem)
        *problem = SharedPreferencesHelper::problemOf(store);
    return false;
}

}  // namespace nv
