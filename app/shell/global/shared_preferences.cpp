/*
 * Keeps typed settings in an SQLite file with a copy in memory, so most reads are answered from
 * m_values and m_queues. Small values and sealed secrets are written at once through a
 * StoreChange, while a long plain text is handed to a writer thread and goes to a second file, the
 * lists file. Its key is pointed at the new text by takeWritten() once that text is whole. Rows
 * carry a digest, and a damaged file leads to salvage and a fresh store, on opening as well as
 * during a change. open() comes before any write, and flush() or close() before a long text can be
 * counted on to be in the file.
 */
#include "shell/global/shared_preferences_internal.h"

#include "platform/protect/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <simdjson.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace nv {

using namespace preferences_file;

namespace {

// Reads every page and matches the key's index against the table.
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

// Types other than the first three fall to Decimal, so a new alternative in PreferenceValue needs
// its own branch here.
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

// Gives the plain kinds only. Sealed text gets its kind in prepare(), and text in the lists file
// gets its kind in takeWritten().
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

// Corruption is asked first because it is the one failure that callers answer with a recovery
// instead of a report.
SharedPreferences::Failure failureOf(const sql::Error& error)
{
    if (error.isCorruption())
        return SharedPreferences::Failure::Damaged;
    if (error.isDiskFull())
        return SharedPreferences::Failure::DiskFull;
    if (error.isReadOnly())
        return SharedPreferences::Failure::ReadOnly;
    return SharedPreferences::Failure::Other;
}

// Does not convert: a text "5" or a real 5.0 gives nothing, as does NULL.
std::optional<qint64> integerOf(const sql::Value& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    return std::nullopt;
}

}  // namespace

namespace preferences_file {

// The result must be what SQLite gives back on reading, because digests are made over it. A NaN
// digested as a number would come back as NULL, and the row would look damaged.
sql::Value storedOf(const PreferenceValue& value)
{
    return std::visit(
        [](const auto& v) -> sql::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return utf8(v);
            else if constexpr (std::is_same_v<T, bool>)
                return std::int64_t(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, qint64>)
                return std::int64_t(v);
            else if (std::isnan(v))
                return std::monostate{};  // as SQLite keeps it
            else
                return v;
        },
        value);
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

void keepWalOnClose(sql::Database& db)
{
    // Closing a damaged file must not checkpoint its journal into it.
    if (db.isOpen())
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// The place in offlineQueueKeys(), so "sales_outbox" gives 1. Other keys give the largest int and
// sort behind the queues.
int queueRank(const QString& key)
{
    const qsizetype i = SharedPreferences::offlineQueueKeys().indexOf(key);
    return i < 0 ? std::numeric_limits<int>::max() : static_cast<int>(i);
}

bool isQueue(const QString& key)
{
    return queueRank(key) != std::numeric_limits<int>::max();
}

// Reads the message from the connection, so it has to run before another call on that connection
// replaces it.
[[noreturn]] void raise(sqlite3* db, int rc, const char* doing)
{
    throw sql::Error(rc, std::string(doing) + ": " + sqlite3_errmsg(db), sqlite3_system_errno(db));
}

// The spare bytes lie beyond size(): simdjson may read past the end of a text while parsing, and
// this room lets it do so without a copy of its own.
QByteArray withRoom(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out.append(data, size);
    return out;
}

// Shares the given bytes when they already have the room and copies them otherwise, so calling it
// twice costs one copy at most.
QByteArray roomy(const QByteArray& text)
{
    return text.capacity() - text.size() >= qsizetype(simdjson::SIMDJSON_PADDING)
        ? text
        : withRoom(text.constData(), text.size());
}

// The bytes are not initialised, so the caller must fill all of them. Reserving first keeps the
// resize from allocating a block without the spare room.
QByteArray sizedWithRoom(qsizetype size)
{
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out.resize(size);
    return out;
}

// A CRC-32 in 64 bits, so the result is never negative; an empty text gives 0. A text of 2.5 GiB
// is taken in three steps of 1, 1 and 0.5 GiB, each going on from the sum before.
std::int64_t textDigest(const char* data, qsizetype size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    for (qsizetype at = 0; at < size;) {
        const qsizetype step = std::min<qsizetype>(size - at, 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data + at), uInt(step));
        at += step;
    }
    return std::int64_t(crc);
}

namespace {

// The size must fit a uInt, and the pointer must not be null: zlib answers a null pointer with its
// starting value, which would lose the sum so far. An empty std::string still has a pointer and
// leaves the sum unchanged.
uLong crcOf(uLong crc, std::string_view bytes)
{
    return crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
}

uLong crcOfValue(uLong crc, const sql::Value& value)
{
    // The alternative's place in sql::Value goes in first, so the integer 1 and the text "1"
    // differ. That makes the order of the alternatives part of the stored digests: changing it
    // would make written rows look damaged.
    const char tag = static_cast<char>(value.index());
    crc = crcOf(crc, std::string_view(&tag, 1));
    if (std::holds_alternative<std::monostate>(value))
        return crc;
    const std::string bytes = sql::textOf(value);
    for (size_t at = 0; at < bytes.size();) {
        const size_t step = std::min<size_t>(bytes.size() - at, size_t(1) << 30);
        crc = crcOf(crc, std::string_view(bytes.data() + at, step));
        at += step;
    }
    return crc;
}

}  // namespace

// Covers the key and the kind as well as the value, so a value that turns up under another key or
// kind is noticed. The layout is key, zero byte, kind byte, value, and must stay so for digests
// already in the file to match.
std::int64_t digestOf(const std::string& key, int kind, const sql::Value& value)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crcOf(crc, key);
    const char head[2] = {'\0', static_cast<char>(kind)};
    crc = crcOf(crc, std::string_view(head, 2));
    return std::int64_t(crcOfValue(crc, value));
}

std::int64_t recordDigest(const std::string& queue, const std::string& id, const sql::Value& value)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crcOf(crc, queue);
    // The zero byte parts the fields: without it queue "ab" with id "c" would sum like queue "a"
    // with id "bc". The length is given because a view made from the literal alone would stop at
    // the zero and be empty.
    crc = crcOf(crc, std::string_view("\0", 1));
    crc = crcOf(crc, id);
    crc = crcOf(crc, std::string_view("\0", 1));
    return std::int64_t(crcOfValue(crc, value));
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

// For errors that are not about two differing kinds: both kinds are set to Text here and tell the
// catcher nothing.
PreferenceTypeError::PreferenceTypeError(const QString& key, const QString& what)
    : std::runtime_error(what.toStdString()),
      m_key(key),
      m_stored(PreferenceKind::Text),
      m_asked(PreferenceKind::Text)
{}

// Derives from the type error, so a handler for PreferenceTypeError catches this one too unless it
// is named first.
PreferenceUnreadableError::PreferenceUnreadableError(const QString& key)
    : PreferenceTypeError(key, QStringLiteral("the value of settings key \"%1\" cannot be read").arg(key))
{}

// These calls note steps in the order they are made and touch no file; the store writes them when
// the change is given to apply(). Returning the object lets calls be chained.
StoreChange& StoreChange::set(const QString& key, PreferenceValue value)
{
    m_ops.append(Op{Op::Kind::Set, key, std::move(value), {}});
    return *this;
}

StoreChange& StoreChange::set(const QList<std::pair<QString, PreferenceValue>>& entries)
{
    for (const auto& [key, value] : entries)
        set(key, value);
    return *this;
}

StoreChange& StoreChange::remove(const QString& key)
{
    m_ops.append(Op{Op::Kind::Remove, key, {}, {}});
    return *this;
}

StoreChange& StoreChange::remove(const QStringList& keys)
{
    for (const QString& key : keys)
        remove(key);
    return *this;
}

StoreChange& StoreChange::append(const QString& queue, QueueRecord record)
{
    m_ops.append(Op{Op::Kind::Append, queue, {}, std::move(record)});
    return *this;
}

StoreChange& StoreChange::put(const QString& queue, QueueRecord record)
{
    m_ops.append(Op{Op::Kind::Put, queue, {}, std::move(record)});
    return *this;
}

// The record carries the id alone, with an empty value.
StoreChange& StoreChange::drop(const QString& queue, const QString& id)
{
    m_ops.append(Op{Op::Kind::Drop, queue, {}, QueueRecord{id, {}}});
    return *this;
}

SharedPreferences::SharedPreferences() = default;

// May wait: closing an open store lets the writer finish the texts it still holds.
SharedPreferences::~SharedPreferences()
{
    close();
}

// Text under these keys is sealed by prepare() before it is stored and is kept out of the lists
// file. A key added here is sealed at the next open if its text is still in the clear, small and
// readable.
bool SharedPreferences::isProtectedKey(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("auth") || key == QLatin1String("session_token")
        || offlineQueueKeys().contains(key);
}

bool SharedPreferences::isRecordQueue(const QString& key)
{
    return !recordIdField(key).isEmpty();
}

// Of the seven queue keys this leaves "sales_outbox" and "inventory_outbox": four are kept as
// records, and "last_print" is excepted by name.
bool SharedPreferences::isKeptWhenUnreadable(const QString& key)
{
    return offlineQueueKeys().contains(key) && key != QLatin1String("last_print") && !isRecordQueue(key);
}

// An empty answer means the key is not kept as records, and isRecordQueue() rests on that. Naming
// a queue here moves its reads from m_values to m_queues; it must stand in offlineQueueKeys() too,
// or isProtectedKey() does not know it.
QString SharedPreferences::recordIdField(const QString& queue)
{
    if (queue == QLatin1String("last_offline_sales") || queue == QLatin1String("last_estimate"))
        return QStringLiteral("sales_id");
    if (queue == QLatin1String("new_offline_inventory"))
        return QStringLiteral("product_id");
    if (queue == QLatin1String("purchase_outbox"))
        return QStringLiteral("purchase_id");
    return {};
}

// The order counts, since queueRank() gives a key's place in this list.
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

// "settings.sqlite" gives "settings.set-aside.sqlite"; 7 is the length of ".sqlite". A path with
// another ending is kept whole and extended.
QString SharedPreferences::setAsidePath() const
{
    QString base = m_path;
    if (base.endsWith(QLatin1String(".sqlite")))
        base.chop(7);
    return base + QStringLiteral(".set-aside.sqlite");
}

QString SharedPreferences::listsPath() const
{
    QString base = m_path;
    if (base.endsWith(QLatin1String(".sqlite")))
        base.chop(7);
    return base + QStringLiteral(".lists.sqlite");
}

// A queue is named as soon as one of its records is unreadable, even when the others can be read.
QStringList SharedPreferences::unreadableKeys() const
{
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it->unreadable)
            keys.append(it.key());
    for (auto it = m_queues.cbegin(); it != m_queues.cend(); ++it)
        if (std::any_of(it->cbegin(), it->cend(), [](const Record& r) { return r.unreadable; })
            && !keys.contains(it.key()))
            keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SharedPreferences::fail(const QString& what)
{
    m_error = what;
    m_failure = Failure::Other;
    return false;
}

// Repeats why open() failed, so a write to a store that could not open for a full disk reports the
// full disk. A store that was not opened at all gives Other.
bool SharedPreferences::failClosed()
{
    // What kept it from opening is what keeps it from writing.
    m_error = m_openError.isEmpty() ? QStringLiteral("the settings store is not open")
                                    : QStringLiteral("the settings store is not open: ") + m_openError;
    m_failure = m_openFailure == Failure::None ? Failure::Other : m_openFailure;
    return false;
}

bool SharedPreferences::fail(const QString& what, const sql::Error& error)
{
    m_error = what + QStringLiteral(": ") + QString::fromUtf8(error.what());
    m_failure = failureOf(error);
    return false;
}

// The reason is kept apart from m_error, which later calls overwrite, so that failClosed() can
// still give it.
bool SharedPreferences::open(const QString& filePath)
{
    const bool opened = openFile(filePath);
    m_openError = opened ? QString() : m_error;
    m_openFailure = opened ? Failure::None : m_failure;
    return opened;
}

// Starts from a closed store with the earlier file's results forgotten. Damage found by attach()
// leads to salvage and a fresh file; other errors, such as a lock or a full disk, leave the file
// in place and fail.
bool SharedPreferences::openFile(const QString& filePath)
{
    close();
    m_path = filePath;
    m_error.clear();
    m_failure = Failure::None;
    m_recovery.reset();
    m_setAside.clear();
    m_listsLost = false;
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
        // After fail(), which sets Other.
        m_failure = Failure::ReadOnly;
        return false;
    }
    // The program's data folder: its user's alone.
    QFile::setPermissions(
        info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (info.exists() && !info.isFile()) {
        StoreRecovery recovery;
        recovery.complete = true;  // there was nothing to read
        return recover(QStringLiteral("%1 is not a file").arg(filePath), {}, {}, std::move(recovery));
    }

    makePrivate(filePath);
    try {
        attach();
        // A step of attach() may have failed and left its message without stopping the opening, as
        // a failed write while sealing does.
        m_error.clear();
        m_failure = Failure::None;
        return true;
    } catch (const sql::Error& e) {
        // Before salvage() reads the file, and with its journal kept, so that closing does not
        // copy journal pages into the damaged file.
        detach(true);
        if (!e.isCorruption())
            return fail(QStringLiteral("%1 is not a usable settings store").arg(filePath), e);
        StoreRecovery recovery;
        QList<RecordRow> records;
        QList<Row> rows = salvage(filePath, recovery, records);
        return recover(QString::fromUtf8(e.what()), std::move(rows), std::move(records), std::move(recovery));
    }
}

SharedPreferences::Writer& SharedPreferences::writer()
{
    if (!m_writer)
        m_writer = std::make_unique<Writer>(fileName(listsPath()), fileName(m_path), this);
    return *m_writer;
}

// The order matters: checks that may refuse the file come before anything is written, the page
// size before WAL mode, the tables before the statements that use them, and moving older data
// before load(). An error thrown here reaches openFile(), which detaches.
void SharedPreferences::attach()
{
    m_db = sql::Database(fileName(m_path));
    // Another program on the same store (the lock file taken away) may hold the lock a moment.
    sqlite3_busy_handler(m_db.handle(), &waitBriefly<5000>, nullptr);
    // SQLite can open a file it may not write without an error, so this is asked now and not left
    // to the first write.
    if (m_db.isReadOnly())
        throw sql::Error(SQLITE_READONLY, fileName(m_path) + " cannot be written");
    {
        sql::Statement check(m_db, kCheckSql);
        // The check gives one row "ok" for a sound file and otherwise a row for each finding. The
        // first finding is raised as corruption, which sends openFile() to salvage().
        if (check.step() && check.text(0) != "ok")
            throw sql::Error(SQLITE_CORRUPT, "the check of " + fileName(m_path) + " found: " + check.text(0));
    }
    // A database of another kind is left as it is.
    const bool ours = m_db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'preferences'").has_value();
    // Prepared but not run: a table of this name without these columns makes the preparing fail,
    // before any change to the file.
    if (ours)
        sql::Statement columns(m_db, "SELECT key, kind, value FROM preferences");
    usePageSize(ours);
    // Each commit is synced, so a sale written just before a crash or a power cut stays.
    m_db.exec("PRAGMA journal_mode=WAL");
    m_db.exec("PRAGMA synchronous=FULL");
    m_db.exec(kSchemaSql);
    // A store without the column gets it here. Its rows then have a NULL digest, which decode()
    // takes as not checked.
    if (!m_db.scalar("SELECT 1 FROM pragma_table_info('preferences') WHERE name = 'digest'"))
        m_db.exec("ALTER TABLE preferences ADD COLUMN digest INTEGER");
    m_db.exec(kRecordsSchemaSql);
    m_upsert = sql::Statement(m_db, kUpsertSql, true);
    m_delete = sql::Statement(m_db, "DELETE FROM preferences WHERE key = ?1", true);
    m_dataVersion.emplace(m_db, "PRAGMA data_version", true);
    openLists();
    // The queues first: an earlier version may have kept one in parts of the old long texts.
    QList<Unread> unread;
    const bool clearQueues = migrateQueues(unread);
    migrateLongTexts();
    load(std::nullopt, &unread);
    setAsideUnread(std::move(unread));
    if (m_listsLost)
        dropLostLists();
    addDigests();
    sealClearSecrets(clearQueues);
    forgetOrphanLists();
    // The journal's pages are copied into the file by the writer thread, not after a commit here.
    sqlite3_wal_hook(m_db.handle(), &Writer::walCommitted, &writer());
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
        // In WAL mode the VACUUM would keep the old page size. attach() turns WAL on again
        // afterwards.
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
void SharedPreferences::sealClearSecrets(bool rebuild)
{
    QList<std::pair<QString, PreferenceValue>> clear;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (isProtectedKey(it.key()) && !it->unreadable && it->storedKind == kText && !it->large)
            clear.append({it.key(), it->value});
    // Written through the usual path, where prepare() seals them. If that fails they stay as they
    // are and are found again at the next open.
    if (!clear.isEmpty() && !setAll(clear))
        return;
    // Rebuilding copies the whole file, so it is done only when something was sealed or the caller
    // asks for it.
    if (clear.isEmpty() && !rebuild)
        return;
    try {
        // VACUUM fails while a statement of the connection is still running, so the kept ones are
        // let go and prepared anew below, whether or not it worked.
        m_upsert = sql::Statement();
        m_delete = sql::Statement();
        m_dataVersion.reset();
        m_db.exec("VACUUM");
        // In WAL mode the rebuilt pages go to the journal first, so the old pages stay in the file
        // until this copies them over and cuts the journal to nothing.
        m_db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const sql::Error& e) {
        qDebug("settings store not rebuilt after sealing: %s", e.what());
    }
    m_upsert = sql::Statement(m_db, kUpsertSql, true);
    m_delete = sql::Statement(m_db, "DELETE FROM preferences WHERE key = ?1", true);
    m_dataVersion.emplace(m_db, "PRAGMA data_version", true);
}

std::optional<QByteArray> SharedPreferences::readList(const QString& key, qint64 generation) const
{
    try {
        if (!m_lists.isOpen())
            return std::nullopt;
        return readListed(m_lists.handle(), utf8(key), generation);
    } catch (const sql::Error& e) {
        qWarning("The settings key \"%s\" cannot be read: %s", qPrintable(key), e.what());
        return std::nullopt;
    }
}

// Asks the nearest place first: bytes held in memory (a text still being written, or a long
// secret), then the lists file, then a long text in the main file. A read error gives no value,
// just as a missing text does.
std::optional<QByteArray> SharedPreferences::readLong(const Entry& entry, const QString& key) const
{
    if (!entry.held.isNull())
        return roomy(entry.held);
    if (entry.storedKind == kListedText)
        return readList(key, entry.generation);
    try {
        return readLongText(m_db.handle(), utf8(key));
    } catch (const sql::Error& e) {
        qWarning("The settings key \"%s\" cannot be read: %s", qPrintable(key), e.what());
        return std::nullopt;
    }
}

// Does not throw for a bad value but returns an unreadable entry. damaged tells the caller that
// the row itself is bad; a secret that cannot be unsealed is unreadable without being damaged.
SharedPreferences::Entry SharedPreferences::decode(
    const QString& key, int kind, const sql::Value& value, const sql::Value& digest, bool& damaged) const
{
    Entry entry;
    entry.storedKind = kind;
    damaged = false;
    const auto written = integerOf(digest);
    // A mismatch ends the decoding: the value is kept raw in stored and not interpreted.
    if (written && *written != digestOf(utf8(key), kind, value)) {
        damaged = true;
        entry.unreadable = true;
        entry.stored = value;
        return entry;
    }
    const auto* integer = std::get_if<std::int64_t>(&value);
    const bool isNull = std::holds_alternative<std::monostate>(value);
    switch (kind) {
    case kText:
        entry.value = fromUtf8(sql::textOf(value));
        entry.unreadable = isNull;
        break;
    case kProtectedText:
        if (auto plain = protect::unprotect(QByteArray::fromStdString(sql::textOf(value)))) {
            // The limit is counted in UTF-8 bytes, as in prepare(), so an entry has the same shape
            // after a write as after a load. Long text stays as bytes and value stays an empty
            // QString.
            if (plain->size() >= kLongText) {
                entry.large = true;
                entry.held = roomy(*plain);
            } else {
                entry.value = QString::fromUtf8(*plain);
            }
        } else {
            entry.value = QString();
            entry.unreadable = true;
        }
        break;
    // The row holds the generation number of the text, not the text; readList() fetches that when
    // it is asked for.
    case kListedText:
        entry.value = QString();
        entry.large = true;
        entry.generation = integer ? *integer : 0;
        entry.unreadable = !integer;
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
        // NULL is a NaN and an integer is a whole number, so both are good; a text or a blob is
        // not.
        entry.unreadable = !isNull && !integer && !std::holds_alternative<double>(value);
        break;
    // A kind this code does not know. The raw value is kept below.
    default:
        entry.value = QString();
        entry.unreadable = true;
        break;
    }
    if (entry.unreadable && kind != kProtectedText)
        damaged = true;
    if (kind == kProtectedText || kind == kListedText || entry.unreadable)
        entry.stored = value;
    return entry;
}

void SharedPreferences::detach(bool keepWal)
{
    // Its connection goes first: the last one to close checkpoints, which a damaged file's must not.
    m_writer.reset();
    // Statements go before the connection they belong to, since SQLite does not fully close a
    // connection that still has some.
    m_upsert = sql::Statement();
    m_delete = sql::Statement();
    m_dataVersion.reset();
    m_lists.close();
    if (keepWal)
        keepWalOnClose(m_db);
    m_db.close();
}

// Works on a store that was never opened too, which openFile() and the destructor rely on.
void SharedPreferences::close()
{
    if (isOpen())
        flush();
    detach();
    m_values.clear();
    m_queues.clear();
    m_seenVersion = -1;
}

// Waits on the calling thread. A finished text still needs takeWritten() to name it in the main
// file, so waiting for the writer alone would not be enough.
void SharedPreferences::flush()
{
    // What it has written may give it more to do: the texts they replaced are let go.
    while (m_writer) {
        m_writer->waitIdle();
        takeWritten();
        if (m_writer->idle())
            break;
    }
}

bool SharedPreferences::isWriting() const
{
    return m_writer && m_writer->writing();
}

bool SharedPreferences::isIdle() const
{
    return !m_writer || m_writer->idle();
}

// The second half of writeBehind(): points each key at its finished text, or puts back what the
// file has when the writing failed. The main row changes only after the text is whole, so a crash
// in between leaves the key naming its earlier text.
void SharedPreferences::takeWritten()
{
    if (!m_writer)
        return;
    for (const Writer::Done& done : m_writer->takeDone()) {
        // Looks the key up afresh at each call, because change() can recover the store and rebuild
        // m_values in the meantime.
        const auto isCurrent = [&] {
            const auto it = m_values.constFind(done.key);
            // A later write or a removal of the key may have come since.
            return it != m_values.constEnd() && it->writing == done.id;
        };
        if (!isCurrent())
            continue;
        if (!done.error) {
            // The text is whole in the lists file: the key names it now.
            const sql::Value mark = std::int64_t(m_values.value(done.key).generation);
            const std::string name = utf8(done.key);
            const std::int64_t digest = digestOf(name, kListedText, mark);
            const bool named = change(QStringLiteral("cannot write \"%1\"").arg(done.key), [&] {
                m_upsert.reset();
                m_upsert.bind(1, name).bind(2, std::int64_t(kListedText)).bind(3, mark).bind(4, digest);
                m_upsert.step();
            });
            if (named && isCurrent()) {
                Entry& entry = m_values[done.key];
                entry.held = QByteArray();
                entry.writing = 0;
                entry.stored = mark;
                entry.storedKind = kListedText;
                // Generations grow, so for generation 7 the texts 0 to 6 are let go.
                entry.digest = digest;
                // The texts it replaced.
                forgetList(done.key, 0, entry.generation - 1);
                continue;
            }
            qWarning("The settings key \"%s\" was not written: %s", qPrintable(done.key), qPrintable(m_error));
        } else {
            qWarning("The settings key \"%s\" was not written: %s", qPrintable(done.key), done.error->what());
            m_error = QStringLiteral("cannot write \"%1\": %2").arg(done.key, QString::fromUtf8(done.error->what()));
            m_failure = failureOf(*done.error);
            if (done.error->isCorruption()) {
                recoverLists(QString::fromUtf8(done.error->what()));
                // The damage concerns the lists file as a whole, so recoverLists() deals with it
                // in place of reading this one key back.
                continue;
            }
        }
        if (!isCurrent())
            continue;
        // The key as the file has it; the text not named goes.
        const qint64 unnamed = m_values.value(done.key).generation;
        try {
            // Dropping the entry and loading the row again brings back the earlier value, or no
            // key when the file has none.
            m_values.remove(done.key);
            load(done.key);
        } catch (const sql::Error& e) {
            qWarning("The settings key \"%s\" cannot be read back: %s", qPrintable(done.key), e.what());
        }
        forgetList(done.key, unnamed, unnamed);
    }
}

void SharedPreferences::settle(const QString& key)
{
    if (m_writer && m_writer->settle(key))
        takeWritten();
}

// Without an upper end it reaches m_generation, the highest number given out so far, and so takes
// in the key's later texts as well.
void SharedPreferences::forgetList(const QString& key, qint64 from, std::optional<qint64> to)
{
    writer().forget(key, from, to.value_or(m_generation));
}

// Runs a change of the file; when it meets a damaged file, the store is recovered from its
// working copy and the change made once more on the fresh file.
template <typename Op>
bool SharedPreferences::change(const QString& doing, Op op)
{
    if (!isOpen())
        return failClosed();
    // op can run twice, so it must bind its values anew and use up nothing it captured. It should
    // change the copy in memory only after its commit, or a failed run would leave memory and file
    // apart.
    for (bool again = false;; again = true) {
        try {
            op();
            // Also done on failure: a statement left in the middle would keep its lock and stand
            // in the way of a later bind.
            m_upsert.reset();
            m_delete.reset();
            m_error.clear();
            m_failure = Failure::None;
            return true;
        } catch (const sql::Error& e) {
            m_upsert.reset();
            m_delete.reset();
            // A second finding of damage, on the fresh file, is reported instead of recovered,
            // which ends the loop.
            if (!e.isCorruption() || again)
                return fail(doing, e);
            if (!recoverWhileOpen(QString::fromUtf8(e.what())))
                return false;
        }
    }
}

// A secret that cannot be unsealed throws, so it is not mistaken for one that was never set. Other
// unreadable values count as missing. The pointer leads into m_values and holds until that next
// changes.
const SharedPreferences::Entry* SharedPreferences::find(const QString& key, PreferenceKind asked) const
{
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && it->unreadable && it->storedKind == kProtectedText)
        throw PreferenceUnreadableError(key);
    if (it == m_values.constEnd() || it->unreadable)
        return nullptr;
    // A long text has an empty QString as its value, so it counts as Text here without being read.
    const PreferenceKind stored = kindOfValue(it->value);
    if (stored != asked)
        throw PreferenceTypeError(key, stored, asked);
    return &*it;
}

template <typename T>
std::optional<T> SharedPreferences::get(const QString& key) const
{
    // A record queue reads as text, so asking for another type throws once it has records and
    // gives nothing while it has none.
    if (isRecordQueue(key)) {
        if (!hasRecords(key))
            return std::nullopt;
        throw PreferenceTypeError(key, PreferenceKind::Text, kindOfType<T>());
    }
    const Entry* e = find(key, kindOfType<T>());
    return e ? std::optional<T>(std::get<T>(e->value)) : std::nullopt;
}

std::optional<QString> SharedPreferences::getString(const QString& key) const
{
    if (isRecordQueue(key)) {
        if (!hasRecords(key))
            return std::nullopt;
        return QString::fromUtf8(joined(key));
    }
    const Entry* e = find(key, PreferenceKind::Text);
    if (!e)
        return std::nullopt;
    if (!e->large)
        return std::get<QString>(e->value);
    const std::optional<QByteArray> text = readLong(*e, key);
    return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
}

// Gives the bytes with spare room for simdjson. A long text stays in UTF-8 throughout, whereas
// getString() has to convert it.
std::optional<QByteArray> SharedPreferences::getUtf8(const QString& key) const
{
    if (isRecordQueue(key)) {
        if (!hasRecords(key))
            return std::nullopt;
        return joined(key);
    }
    const Entry* e = find(key, PreferenceKind::Text);
    if (!e)
        return std::nullopt;
    if (e->large)
        return readLong(*e, key);
    const QByteArray bytes = std::get<QString>(e->value).toUtf8();
    return withRoom(bytes.constData(), bytes.size());
}

// The returned function can run on another thread: it captures copies and not the store, and opens
// its own connection to the lists file. An empty function means there is nothing to read that way,
// and the caller uses getUtf8().
std::function<std::optional<QByteArray>()> SharedPreferences::longTextReader(const QString& key) const
{
    if (isRecordQueue(key))
        return {};
    const Entry* e = find(key, PreferenceKind::Text);
    // Bytes held with no writing under way are a long secret, already in memory.
    if (!e || !e->large || (!e->held.isNull() && !e->writing))
        return {};
    if (e->writing)
        return [text = e->held]() -> std::optional<QByteArray> { return roomy(text); };
    if (e->storedKind != kListedText)
        return {};
    return [file = fileName(listsPath()), name = utf8(key), generation = e->generation]() -> std::optional<QByteArray> {
        try {
            sql::Database db(file, sql::Database::Mode::ReadOnly);
            return readListed(db.handle(), name, generation);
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
// Numbers are not converted: a key stored with setInt() throws here.
std::optional<double> SharedPreferences::getDouble(const QString& key) const
{
    return get<double>(key);
}

std::optional<PreferenceKind> SharedPreferences::kindOf(const QString& key) const
{
    if (isRecordQueue(key))
        return hasRecords(key) ? std::optional<PreferenceKind>(PreferenceKind::Text) : std::nullopt;
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->unreadable)
        return std::nullopt;
    return kindOfValue(it->value);
}

// A secret that cannot be unsealed still counts as present, while kindOf() gives nothing for it
// and the getters throw.
bool SharedPreferences::containsKey(const QString& key) const
{
    if (isRecordQueue(key))
        return hasRecords(key);
    const auto it = m_values.constFind(key);
    return it != m_values.constEnd() && (!it->unreadable || it->storedKind == kProtectedText);
}

QStringList SharedPreferences::getKeys() const
{
    QStringList keys = m_values.keys();
    // Brings m_queues up to date before it is searched. A queue is listed only when at least one
    // record can be read.
    refreshRecords();
    for (auto it = m_queues.cbegin(); it != m_queues.cend(); ++it)
        if (std::any_of(it->cbegin(), it->cend(), [](const Record& r) { return !r.unreadable; }))
            keys.append(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Builds the entry for memory and the value for the file side by side, changing neither m_values
// nor the file, so a failure here leaves both as they were.
bool SharedPreferences::prepare(const QString& key, const Value& value, Entry& entry, sql::Value& stored)
{
    entry = Entry();
    entry.value = value;
    entry.storedKind = storedKindOf(kindOfValue(value));
    if (const auto* text = std::get_if<QString>(&value)) {
        if (isProtectedKey(key)) {
            const QByteArray plain = text->toUtf8();
            const auto sealed = protect::protect(plain);
            // No sealing, no write: the text is not stored in the clear instead.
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
        }
    } else {
        stored = storedOf(value);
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

// Removals are noted after the entries, so a key in both lists has its removal last.
bool SharedPreferences::update(const QList<std::pair<QString, PreferenceValue>>& entries, const QStringList& removals)
{
    return apply(StoreChange().set(entries).remove(removals));
}

bool SharedPreferences::setString(const QString& key, const QString& value)
{
    return write(key, value);
}

bool SharedPreferences::setUtf8(const QString& key, const QByteArray& value)
{
    if (!simdjson::validate_utf8(value.constData(), static_cast<size_t>(value.size())))
        return fail(QStringLiteral("cannot write \"%1\": the value is not UTF-8 text").arg(key));
    // Short texts and secrets take the direct path. A long secret must too, because writeBehind()
    // hands the bytes to the writer unsealed.
    if (value.size() < kLongText || isProtectedKey(key))
        return write(key, QString::fromUtf8(value));
    return writeBehind(key, value);
}

// True means the text is accepted, not that it is in the file. Reads are served from held until
// takeWritten() names the text; if the writing fails, the key goes back to what the file has.
bool SharedPreferences::writeBehind(const QString& key, const QByteArray& value)
{
    if (!isOpen())
        return failClosed();
    // Results already waiting are taken first, while their entries still carry the matching id.
    takeWritten();
    Entry entry;
    if (const auto held = m_values.constFind(key); held != m_values.constEnd())
        entry = *held;  // what the file has, until the text is written
    else
        entry.storedKind = 0;
    entry.value = QString();
    entry.unreadable = false;
    entry.large = true;
    entry.held = value;
    // A new number keeps the old text intact beside the new one: with 4 named in the file and 5
    // handed out, the row says 4 until text 5 is whole.
    entry.generation = ++m_generation;
    entry.writing = writer().add(key, entry.generation, value);
    m_values.insert(key, entry);
    m_error.clear();
    m_failure = Failure::None;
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
        // Done first, so that no text still on its way is named by its key after the clearing.
        m_writer->settleAll();
        takeWritten();
    }
    QStringList lists;
    // Gathered before m_values is emptied. Long secrets are left out because their text lies in
    // the main file.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it->large && !isProtectedKey(it.key()))
            lists.append(it.key());
    return change(QStringLiteral("cannot clear the settings store"), [&] {
        refreshRecords();
        sql::Transaction transaction(m_db);
        m_db.exec("DELETE FROM preferences");
        // Records go one by one, by seq, so that the unreadable ones stay in the file as they stay
        // in m_queues below.
        sql::Statement gone(m_db, "DELETE FROM records WHERE seq = ?1");
        for (const QList<Record>& queue : std::as_const(m_queues))
            for (const Record& record : queue)
                if (!record.unreadable) {
                    gone.reset();
                    gone.bind(1, std::int64_t(record.seq));
                    gone.step();
                }
        // Memory is changed after this, so a failed commit leaves it matching the file. The long
        // texts go last, when no row names them any more.
        transaction.commit();
        m_values.clear();
        for (QList<Record>& queue : m_queues)
            queue.removeIf([](const Record& r) { return !r.unreadable; });
        for (const QString& key : std::as_const(lists))
            forgetList(key);
    });
}

}  // namespace nv
