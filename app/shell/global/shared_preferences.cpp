#include "shell/global/shared_preferences_internal.h"

#include "platform/protect/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace nv {

using namespace preferences_file;

namespace {

// Reads every page and matches the key's index against the table: some 12 ms for a 32 MB
// store, no more than the quicker check that skips the matching.
constexpr std::string_view kCheckSql = "PRAGMA integrity_check";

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

}  // namespace

namespace preferences_file {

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

QByteArray withRoom(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out.append(data, size);
    return out;
}

QByteArray roomy(const QByteArray& text)
{
    return text.capacity() - text.size() >= qsizetype(simdjson::SIMDJSON_PADDING)
        ? text
        : withRoom(text.constData(), text.size());
}

QByteArray sizedWithRoom(qsizetype size)
{
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out.resize(size);
    return out;
}

}  // namespace preferences_file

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

bool SharedPreferences::isIdle() const
{
    return !m_writer || m_writer->idle();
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

// Runs a change of the file; when it meets a damaged file, the store is recovered from its
// working copy and the change made once more on the fresh file.
template <typename Op>
bool SharedPreferences::change(const QString& doing, Op op)
{
    if (!isOpen())
        return fail(QStringLiteral("the settings store is not open"));
    for (bool again = false;; again = true) {
        try {
            {
                const Writer::HoldOff first(m_writer.get());
                op();
            }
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
