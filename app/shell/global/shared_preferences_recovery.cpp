#include "shell/global/shared_preferences_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

namespace nv {

using namespace preferences_file;

namespace {

// Rows probed one by one between the two ends a damaged table could be read from.
constexpr qint64 kMaxProbes = 100'000;
// ... and past the front when the back cannot be read at all.
constexpr qint64 kBlindProbes = 10'000;

constexpr QLatin1String kSidecars[] = {QLatin1String("-wal"), QLatin1String("-shm")};

void removeWithSidecars(const QString& path)
{
    for (const auto suffix : kSidecars)
        QFile::remove(path + suffix);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

bool existsWithAnySidecar(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo::exists(path + kSidecars[0]) || QFileInfo::exists(path + kSidecars[1]);
}

// A dated name beside the file that nothing holds yet.
QString asidePath(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; existsWithAnySidecar(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return aside;
}

// The -wal and -shm go first, so that no old journal is left to be replayed into the
// fresh file that takes the name.
bool moveWithSidecars(const QString& from, const QString& to)
{
    for (const auto suffix : kSidecars)
        if (QFileInfo::exists(from + suffix) && !QDir().rename(from + suffix, to + suffix))
            return false;
    return QDir().rename(from, to);
}

// Runs one read of a damaged file; false when SQLite gave up on it.
template <typename F>
bool attempt(F&& read)
{
    try {
        read();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

}  // namespace

void preferences_file::makePrivate(const QString& path)
{
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly, owner))
            return;  // SQLite's own open says why
    }
    // The umask may have taken bits away; it never adds any.
    QFile::setPermissions(path, owner);
    for (const auto suffix : kSidecars)
        if (QFileInfo::exists(path + suffix))
            QFile::setPermissions(path + suffix, owner);
}

bool SharedPreferences::recoverWhileOpen(const QString& reason)
{
    StoreRecovery recovery;
    recovery.whileOpen = true;
    recovery.complete = true;
    QList<Row> rows = rowsInMemory(recovery);
    return recover(reason, std::move(rows), std::move(recovery));
}

QList<SharedPreferences::Row> SharedPreferences::rowsInMemory(StoreRecovery& recovery) const
{
    QList<Row> rows;
    rows.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        Row row{it.key(), it->storedKind, {}};
        if (it->stored) {
            row.value = *it->stored;
        } else if (it->large) {
            const std::optional<QByteArray> text = readLong(*it, it.key());
            if (!text) {
                ++recovery.lostKeys;
                recovery.complete = false;
                continue;
            }
            row.value = text->toStdString();
        } else
            row.value = std::visit(
                [](const auto& v) -> sql::Value {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, QString>)
                        return utf8(v);
                    else if constexpr (std::is_same_v<T, bool>)
                        return std::int64_t(v ? 1 : 0);
                    else if constexpr (std::is_same_v<T, qint64>)
                        return std::int64_t(v);
                    else
                        return v;
                },
                it->value);
        rows.append(std::move(row));
    }
    return rows;
}

// Reads what it can of a damaged file, without writing to it: the queues through the
// key's index, then the table from both ends without the index, then row by row what the
// two ends did not reach, among them the rows that the index still names.
QList<SharedPreferences::Row> SharedPreferences::salvage(const QString& path, StoreRecovery& recovery)
{
    QMap<qint64, Row> byRowid;
    QHash<QString, qint64> named;  // key -> rowid, as the index has them
    const auto take = [&byRowid](const sql::Statement& st) {
        const sql::Value key = st.value(1);
        const sql::Value kind = st.value(2);
        const auto* kindCode = std::get_if<std::int64_t>(&kind);
        if (!std::holds_alternative<std::string>(key) || !kindCode || *kindCode < kText || *kindCode > kPartedText)
            return;  // not a row of ours: a page that reads but holds rubbish
        const qint64 rowid = st.integer(0);
        if (!byRowid.contains(rowid))
            byRowid.insert(rowid, Row{fromUtf8(std::get<std::string>(key)), static_cast<int>(*kindCode), st.value(3)});
    };
    constexpr std::string_view columns = "SELECT rowid, key, kind, value FROM preferences ";
    try {
        sql::Database db(fileName(path), sql::Database::Mode::ReadOnly);
        keepWalOnClose(db);

        for (const QString& key : offlineQueueKeys())
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "WHERE key = ?1");
                st.bind(1, utf8(key));
                if (st.step())
                    take(st);
            });

        qint64 low = 0;              // rows up to here were read from the front
        std::optional<qint64> high;  // and from here on from the back
        recovery.complete = attempt([&] {
            sql::Statement st(db, std::string(columns) + "NOT INDEXED ORDER BY rowid");
            while (st.step()) {
                low = st.integer(0);
                take(st);
            }
        });
        if (!recovery.complete) {
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "NOT INDEXED ORDER BY rowid DESC");
                while (st.step() && st.integer(0) > low) {
                    high = st.integer(0);
                    take(st);
                }
            });
            for (const char* order : {"", " DESC"})
                attempt([&] {
                    sql::Statement st(
                        db,
                        std::string("SELECT key, rowid FROM preferences INDEXED BY "
                                    "sqlite_autoindex_preferences_1 ORDER BY key")
                            + order);
                    while (st.step())
                        named.insert(fromUtf8(st.text(0)), st.integer(1));
                });
            QList<qint64> probes;
            const qint64 last = high.value_or(low + kBlindProbes);
            for (qint64 rowid = low + 1; rowid < last && probes.size() < kMaxProbes; ++rowid)
                probes.append(rowid);
            for (const qint64 rowid : std::as_const(named))
                if (rowid <= low || rowid >= last)
                    probes.append(rowid);
            attempt([&] {
                sql::Statement st(db, std::string(columns) + "WHERE rowid = ?1");
                for (const qint64 rowid : std::as_const(probes)) {
                    if (byRowid.contains(rowid))
                        continue;
                    attempt([&] {
                        st.reset();
                        st.bind(1, std::int64_t(rowid));
                        if (st.step())
                            take(st);
                    });
                }
            });
        }
        // A parted text goes into the fresh file as a plain one, when its parts read.
        for (auto it = byRowid.begin(); it != byRowid.end();) {
            const auto* generation = std::get_if<std::int64_t>(&it->value);
            std::optional<QByteArray> text;
            if (it->kind == kPartedText && generation)
                attempt([&] { text = readParts(db.handle(), utf8(it->key), *generation); });
            if (it->kind != kPartedText) {
                ++it;
            } else if (text) {
                it->kind = kText;
                it->value = text->toStdString();
                ++it;
            } else {
                named.insert(it->key, it.key());  // seen, and lost
                recovery.complete = false;
                it = byRowid.erase(it);
            }
        }
    } catch (const sql::Error&) {
        // Not even its first page reads: nothing to carry.
    }

    QList<Row> rows;
    QSet<QString> keys;
    for (Row& row : byRowid)
        if (!keys.contains(row.key)) {
            keys.insert(row.key);
            rows.append(std::move(row));
        }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (!keys.contains(it.key())) {
            ++recovery.lostKeys;
            if (queueRank(it.key()) != std::numeric_limits<int>::max())
                recovery.lostQueues.append(it.key());
        }
    std::sort(recovery.lostQueues.begin(), recovery.lostQueues.end(), [](const QString& a, const QString& b) {
        return queueRank(a) < queueRank(b);
    });
    return rows;
}

// Puts a fresh file holding these rows in the store's place and opens it; the damaged
// file (or whatever stands in its place) is kept aside.
bool SharedPreferences::recover(const QString& reason, QList<Row> rows, StoreRecovery recovery)
{
    // What waits for the writer thread is in the rows.
    if (m_writer)
        m_writer->settleAll();
    detach(true);
    recovery.reason = reason;
    std::stable_sort(
        rows.begin(), rows.end(), [](const Row& a, const Row& b) { return queueRank(a.key) < queueRank(b.key); });
    const auto firstOther = std::find_if(rows.cbegin(), rows.cend(), [](const Row& row) {
        return queueRank(row.key) == std::numeric_limits<int>::max();
    });

    const QString fresh = m_path + QStringLiteral(".recovering");
    removeWithSidecars(fresh);
    makePrivate(fresh);
    try {
        // A rollback journal, so that all is in the file itself when it takes the name;
        // attach() turns it to WAL there.
        sql::Database db(fileName(fresh));
        db.exec("PRAGMA page_size=" + std::to_string(kPageSize));
        db.exec("PRAGMA synchronous=FULL");
        db.exec(kSchemaSql);
        sql::Statement insert(db, "INSERT OR IGNORE INTO preferences(key, kind, value) VALUES(?1, ?2, ?3)");
        // The queues are committed on their own first.
        for (const auto& [from, to] : {std::pair(rows.cbegin(), firstOther), std::pair(firstOther, rows.cend())}) {
            sql::Transaction transaction(db);
            for (auto row = from; row != to; ++row) {
                insert.bind(1, utf8(row->key)).bind(2, std::int64_t(row->kind)).bind(3, row->value);
                insert.step();
                insert.reset();
            }
            transaction.commit();
        }
    } catch (const sql::Error& e) {
        removeWithSidecars(fresh);
        m_values.clear();
        return fail(QStringLiteral("%1 is damaged (%2) and a fresh store cannot be made").arg(m_path, reason), e);
    }

    const QString aside = asidePath(m_path);
    if (!moveWithSidecars(m_path, aside) || !QDir().rename(fresh, m_path)) {
        removeWithSidecars(fresh);
        m_values.clear();
        return fail(QStringLiteral("%1 is damaged (%2) and cannot be moved aside").arg(m_path, reason));
    }
    if (QFileInfo(aside).isFile())
        makePrivate(aside);
    recovery.damagedPath = aside;
    recovery.keptKeys = static_cast<int>(rows.size());
    for (auto row = rows.cbegin(); row != firstOther; ++row)
        recovery.keptQueues.append(row->key);
    try {
        attach();
    } catch (const sql::Error& e) {
        detach();
        m_values.clear();
        return fail(QStringLiteral("the fresh settings store %1 cannot be opened").arg(m_path), e);
    }
    m_recovery = std::move(recovery);
    m_error.clear();
    if (m_onRecovery)
        m_onRecovery(*m_recovery);
    return true;
}

}  // namespace nv
