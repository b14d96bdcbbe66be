#pragma once

#include "shell/global/shared_preferences.h"

#include <optional>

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

}  // namespace nv
