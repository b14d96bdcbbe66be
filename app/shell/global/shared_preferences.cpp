#include "shell/global/shared_preferences.h"

#include "platform/protect/data_protection.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace nv {

namespace {

// Kinds as stored in the file. A protected text is a text whose value is sealed.
enum StoredKind : int { kText = 1, kFlag = 2, kInteger = 3, kDecimal = 4, kProtectedText = 5 };

const char* kindName(PreferenceKind kind)
{
    switch (kind) {
    case PreferenceKind::Text: return "text";
    case PreferenceKind::Flag: return "flag";
    case PreferenceKind::Integer: return "integer";
    case PreferenceKind::Decimal: return "decimal";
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

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QByteArray columnBytes(sqlite3_stmt* stmt, int column)
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return QByteArray(data, sqlite3_column_bytes(stmt, column));
}

// Resets a statement for its next use whatever the way out.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace

PreferenceTypeError::PreferenceTypeError(const QString& key, PreferenceKind stored, PreferenceKind asked)
    : std::runtime_error(QStringLiteral("settings key \"%1\" holds a %2, not a %3")
                             .arg(key, QLatin1String(kindName(stored)), QLatin1String(kindName(asked)))
                             .toStdString()),
      m_key(key), m_stored(stored), m_asked(asked)
{
}

SharedPreferences::~SharedPreferences() { close(); }

bool SharedPreferences::isProtectedKey(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("auth");
}

bool SharedPreferences::fail(const QString& what)
{
    m_error = what;
    if (m_db && sqlite3_errcode(m_db) != SQLITE_OK)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool SharedPreferences::exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SharedPreferences::open(const QString& filePath)
{
    close();
    m_path = filePath;
    m_error.clear();
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("%1 is not a file").arg(filePath));

    const auto abandon = [this](const QString& what) {
        if (!what.isEmpty())
            fail(what);
        const QString error = m_error;
        close();
        m_error = error;
        return false;
    };
    const QByteArray name = QFile::encodeName(filePath);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return abandon(QStringLiteral("cannot open %1").arg(filePath));
    sqlite3_busy_timeout(m_db, 5000);
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return abandon(QStringLiteral("%1 cannot be written").arg(filePath));
    // Each commit is synced, so a sale written just before a crash or a power cut stays.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")
        || !exec("CREATE TABLE IF NOT EXISTS preferences ("
                 "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"))
        return abandon(QStringLiteral("%1 is not a usable settings store").arg(filePath));
    if (sqlite3_prepare_v3(m_db,
                           "INSERT INTO preferences(key, kind, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr) != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "DELETE FROM preferences WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &m_delete, nullptr) != SQLITE_OK)
        return abandon(QStringLiteral("%1 is not a usable settings store").arg(filePath));
    if (!load())
        return abandon(QString());
    m_error.clear();
    return true;
}

bool SharedPreferences::load()
{
    m_values.clear();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, kind, value FROM preferences", -1, &stmt, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("%1 cannot be read").arg(m_path));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString key = columnText(stmt, 0);
        const int kind = sqlite3_column_int(stmt, 1);
        const int type = sqlite3_column_type(stmt, 2);
        Entry entry;
        switch (kind) {
        case kText:
            entry.value = columnText(stmt, 2);
            entry.unreadable = type == SQLITE_NULL;
            break;
        case kProtectedText:
            if (const auto plain = protect::unprotect(columnBytes(stmt, 2)))
                entry.value = QString::fromUtf8(*plain);
            else
                entry = {QString(), true};
            break;
        case kFlag:
            entry.value = sqlite3_column_int64(stmt, 2) != 0;
            entry.unreadable = type != SQLITE_INTEGER;
            break;
        case kInteger:
            entry.value = static_cast<qint64>(sqlite3_column_int64(stmt, 2));
            entry.unreadable = type != SQLITE_INTEGER;
            break;
        case kDecimal:
            // SQLite keeps a NaN as NULL.
            entry.value = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                              : sqlite3_column_double(stmt, 2);
            entry.unreadable = type != SQLITE_NULL && type != SQLITE_FLOAT && type != SQLITE_INTEGER;
            break;
        default:
            entry = {QString(), true};
            break;
        }
        m_values.insert(key, entry);
    }
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("%1 cannot be read").arg(m_path));
        sqlite3_finalize(stmt);
        m_values.clear();
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}

void SharedPreferences::close()
{
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = m_delete = nullptr;
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_values.clear();
}

const SharedPreferences::Value* SharedPreferences::find(const QString& key, PreferenceKind asked) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->unreadable)
        return nullptr;
    const PreferenceKind stored = kindOfValue(it->value);
    if (stored != asked)
        throw PreferenceTypeError(key, stored, asked);
    return &it->value;
}

template <typename T>
std::optional<T> SharedPreferences::get(const QString& key) const
{
    const Value* v = find(key, kindOfType<T>());
    return v ? std::optional<T>(std::get<T>(*v)) : std::nullopt;
}

std::optional<QString> SharedPreferences::getString(const QString& key) const { return get<QString>(key); }
std::optional<bool> SharedPreferences::getBool(const QString& key) const { return get<bool>(key); }
std::optional<qint64> SharedPreferences::getInt(const QString& key) const { return get<qint64>(key); }
std::optional<double> SharedPreferences::getDouble(const QString& key) const { return get<double>(key); }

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
    return it != m_values.constEnd() && !it->unreadable;
}

QStringList SharedPreferences::getKeys() const
{
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SharedPreferences::writeRow(const QString& key, const Value& value)
{
    const QByteArray keyUtf8 = key.toUtf8();
    QByteArray bytes;  // text and sealed values; must outlive the step
    StatementUse use{m_upsert};
    sqlite3_bind_text(m_upsert, 1, keyUtf8.constData(), static_cast<int>(keyUtf8.size()), SQLITE_STATIC);
    if (const auto* text = std::get_if<QString>(&value)) {
        bytes = text->toUtf8();
        if (isProtectedKey(key)) {
            auto sealed = protect::protect(bytes);
            if (!sealed)
                return fail(QStringLiteral("cannot protect the value of \"%1\"").arg(key));
            bytes = std::move(*sealed);
            sqlite3_bind_int(m_upsert, 2, kProtectedText);
            sqlite3_bind_blob64(m_upsert, 3, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int(m_upsert, 2, kText);
            sqlite3_bind_text64(m_upsert, 3, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                SQLITE_STATIC, SQLITE_UTF8);
        }
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        sqlite3_bind_int(m_upsert, 2, kFlag);
        sqlite3_bind_int(m_upsert, 3, *flag ? 1 : 0);
    } else if (const auto* integer = std::get_if<qint64>(&value)) {
        sqlite3_bind_int(m_upsert, 2, kInteger);
        sqlite3_bind_int64(m_upsert, 3, *integer);
    } else {
        sqlite3_bind_int(m_upsert, 2, kDecimal);
        sqlite3_bind_double(m_upsert, 3, std::get<double>(value));
    }
    if (sqlite3_step(m_upsert) != SQLITE_DONE)
        return fail(QStringLiteral("cannot write \"%1\"").arg(key));
    return true;
}

bool SharedPreferences::write(const QString& key, const Value& value)
{
    if (!m_db)
        return fail(QStringLiteral("the settings store is not open"));
    if (!writeRow(key, value))
        return false;
    m_values.insert(key, Entry{value, false});
    m_error.clear();
    return true;
}

bool SharedPreferences::setAll(const QList<std::pair<QString, PreferenceValue>>& entries)
{
    if (!m_db)
        return fail(QStringLiteral("the settings store is not open"));
    if (!exec("BEGIN IMMEDIATE"))
        return fail(QStringLiteral("cannot write keys"));
    for (const auto& [key, value] : entries) {
        if (!writeRow(key, value)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (!exec("COMMIT")) {
        fail(QStringLiteral("cannot write keys"));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    for (const auto& [key, value] : entries)
        m_values.insert(key, Entry{value, false});
    m_error.clear();
    return true;
}

bool SharedPreferences::setString(const QString& key, const QString& value) { return write(key, value); }
bool SharedPreferences::setBool(const QString& key, bool value) { return write(key, value); }
bool SharedPreferences::setInt(const QString& key, qint64 value) { return write(key, value); }
bool SharedPreferences::setDouble(const QString& key, double value) { return write(key, value); }

bool SharedPreferences::remove(const QString& key)
{
    return removeKeys({key});
}

bool SharedPreferences::removeKeys(const QStringList& keys)
{
    if (!m_db)
        return fail(QStringLiteral("the settings store is not open"));
    const bool several = keys.size() > 1;
    if (several && !exec("BEGIN IMMEDIATE"))
        return fail(QStringLiteral("cannot remove keys"));
    for (const QString& key : keys) {
        const QByteArray keyUtf8 = key.toUtf8();
        StatementUse use{m_delete};
        sqlite3_bind_text(m_delete, 1, keyUtf8.constData(), static_cast<int>(keyUtf8.size()), SQLITE_STATIC);
        if (sqlite3_step(m_delete) != SQLITE_DONE) {
            fail(QStringLiteral("cannot remove \"%1\"").arg(key));
            if (several)
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (several && !exec("COMMIT")) {
        fail(QStringLiteral("cannot remove keys"));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    for (const QString& key : keys)
        m_values.remove(key);
    m_error.clear();
    return true;
}

bool SharedPreferences::clear()
{
    if (!m_db)
        return fail(QStringLiteral("the settings store is not open"));
    if (!exec("DELETE FROM preferences"))
        return fail(QStringLiteral("cannot clear the settings store"));
    m_values.clear();
    m_error.clear();
    return true;
}

}  // namespace nv
