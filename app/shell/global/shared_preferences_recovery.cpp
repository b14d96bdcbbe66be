#include "shell/global/shared_preferences_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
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
    QList<RecordRow> records;
    QList<Row> rows = rowsInMemory(recovery, records);
    return recover(reason, std::move(rows), std::move(records), std::move(recovery));
}

QList<SharedPreferences::Row> SharedPreferences::rowsInMemory(StoreRecovery& recovery, QList<RecordRow>& records) const
{
    QList<Row> rows;
    rows.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        // A list the writer thread had not yet written goes with its write.
        if (it->writing && it->storedKind != kListedText)
            continue;
        Row row{it.key(), it->storedKind, {}, it->digest};
        if (it->storedKind == kListedText) {
            row.value = std::int64_t(it->generation);
        } else if (it->stored) {
            row.value = *it->stored;
        } else if (it->large) {
            const std::optional<QByteArray> text = readLong(*it, it.key());
            if (!text) {
                ++recovery.lostKeys;
                recovery.complete = false;
                continue;
            }
            row.value = text->toStdString();
        } else {
            row.value = storedOf(it->value);
        }
        if (!it->unreadable)
            row.digest = digestOf(utf8(it.key()), row.kind, row.value);
        rows.append(std::move(row));
    }
    for (auto it = m_queues.cbegin(); it != m_queues.cend(); ++it)
        for (const Record& record : *it)
            records.append(RecordRow{record.seq, it.key(), record.id, record.stored, std::int64_t(record.digest)});
    return rows;
}

namespace {

void putBigEndian(QByteArray& out, qsizetype at, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[at + i] = char(value & 0xff);
}

// A copy of the file, with its journal, under a sound header for this page size: SQLite then
// reads past a damaged one. False when it cannot be made.
bool copyWithHeader(const QString& from, const QString& to, qint64 pageSize, bool withWal)
{
    removeWithSidecars(to);
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool wal = withWal && QFileInfo::exists(from + kSidecars[0]);
    if (wal && !QFile::copy(from + kSidecars[0], to + kSidecars[0]))
        return false;
    QFile file(to);
    if (!file.open(QIODevice::ReadWrite) || file.size() < pageSize)
        return false;
    QByteArray header(100, '\0');
    std::memcpy(header.data(), "SQLite format 3", 16);
    putBigEndian(header, 16, pageSize == 65536 ? 1 : quint32(pageSize), 2);
    header[18] = header[19] = char(wal ? 2 : 1);
    header[21] = 64;
    header[22] = 32;
    header[23] = 32;
    putBigEndian(header, 24, 1, 4);                                // change counter
    putBigEndian(header, 28, quint32(file.size() / pageSize), 4);  // pages
    putBigEndian(header, 40, 1, 4);                                // schema cookie
    putBigEndian(header, 44, 4, 4);                                // schema format
    putBigEndian(header, 56, 1, 4);                                // UTF-8
    putBigEndian(header, 92, 1, 4);                                // valid for the change counter
    putBigEndian(header, 96, SQLITE_VERSION_NUMBER, 4);
    return file.seek(0) && file.write(header) == header.size() && file.flush();
}

}  // namespace

QList<SharedPreferences::Row>
SharedPreferences::salvage(const QString& path, StoreRecovery& recovery, QList<RecordRow>& records)
{
    QList<Row> rows = salvageFile(path, recovery, records);
    if (!rows.isEmpty() || !records.isEmpty())
        return rows;
    // Nothing read: the header may be what is damaged. The store's own page size first.
    const QString copy = path + QStringLiteral(".salvaging");
    for (const bool withWal : {true, false})
        for (const qint64 pageSize :
             {qint64(65536),
              qint64(4096),
              qint64(32768),
              qint64(16384),
              qint64(8192),
              qint64(2048),
              qint64(1024),
              qint64(512)}) {
            StoreRecovery tried = recovery;
            QList<RecordRow> triedRecords;
            QList<Row> found;
            if (copyWithHeader(path, copy, pageSize, withWal))
                found = salvageFile(copy, tried, triedRecords);
            removeWithSidecars(copy);
            if (!found.isEmpty() || !triedRecords.isEmpty()) {
                recovery = tried;
                records = std::move(triedRecords);
                return found;
            }
        }
    return rows;
}

// Reads what it can of a damaged file, without writing to it: the queues through the
// key's index, then the table from both ends without the index, then row by row what the
// two ends did not reach, among them the rows that the index still names; the queues'
// records the same way.
QList<SharedPreferences::Row>
SharedPreferences::salvageFile(const QString& path, StoreRecovery& recovery, QList<RecordRow>& records)
{
    QMap<qint64, Row> byRowid;
    QHash<QString, qint64> named;  // key -> rowid, as the index has them
    const auto take = [&byRowid](const sql::Statement& st) {
        const sql::Value key = st.value(1);
        const sql::Value kind = st.value(2);
        const auto* kindCode = std::get_if<std::int64_t>(&kind);
        if (!std::holds_alternative<std::string>(key) || !kindCode || *kindCode < kText || *kindCode > kListedText)
            return;  // not a row of ours: a page that reads but holds rubbish
        const qint64 rowid = st.integer(0);
        if (!byRowid.contains(rowid))
            byRowid.insert(
                rowid,
                Row{fromUtf8(std::get<std::string>(key)),
                    static_cast<int>(*kindCode),
                    st.value(3),
                    st.columnCount() > 4 ? st.value(4) : sql::Value{}});
    };
    recovery.complete = false;
    try {
        sql::Database db(fileName(path), sql::Database::Mode::ReadOnly);
        keepWalOnClose(db);
        // A store an earlier version wrote has no checks.
        std::string columns = "SELECT rowid, key, kind, value, digest FROM preferences ";
        if (!attempt([&] { sql::Statement probe(db, columns + "LIMIT 0"); }))
            columns = "SELECT rowid, key, kind, value FROM preferences ";

        for (const QString& key : offlineQueueKeys())
            attempt([&] {
                sql::Statement st(db, columns + "WHERE key = ?1");
                st.bind(1, utf8(key));
                if (st.step())
                    take(st);
            });

        qint64 low = 0;              // rows up to here were read from the front
        std::optional<qint64> high;  // and from here on from the back
        recovery.complete = attempt([&] {
            sql::Statement st(db, columns + "NOT INDEXED ORDER BY rowid");
            while (st.step()) {
                low = st.integer(0);
                take(st);
            }
        });
        if (!recovery.complete) {
            attempt([&] {
                sql::Statement st(db, columns + "NOT INDEXED ORDER BY rowid DESC");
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
                sql::Statement st(db, columns + "WHERE rowid = ?1");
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
                it->digest = {};
                ++it;
            } else {
                named.insert(it->key, it.key());  // seen, and lost
                recovery.complete = false;
                it = byRowid.erase(it);
            }
        }

        // The records, by their sequence number.
        QMap<qint64, RecordRow> bySeq;
        const auto takeRecord = [&bySeq](const sql::Statement& st) {
            const sql::Value queue = st.value(1);
            const sql::Value id = st.value(2);
            if (!std::holds_alternative<std::string>(queue) || !std::holds_alternative<std::string>(id)
                || !isRecordQueue(fromUtf8(std::get<std::string>(queue))))
                return;
            const qint64 seq = st.integer(0);
            if (!bySeq.contains(seq))
                bySeq.insert(
                    seq,
                    RecordRow{
                        seq,
                        fromUtf8(std::get<std::string>(queue)),
                        fromUtf8(std::get<std::string>(id)),
                        st.value(3),
                        st.value(4)});
        };
        const std::string recordColumns = "SELECT seq, queue, record, value, digest FROM records ";
        qint64 lowSeq = 0;
        std::optional<qint64> highSeq;
        if (attempt([&] { sql::Statement probe(db, recordColumns + "LIMIT 0"); })) {
            recovery.recordsComplete = attempt([&] {
                sql::Statement st(db, recordColumns + "ORDER BY seq");
                while (st.step()) {
                    lowSeq = st.integer(0);
                    takeRecord(st);
                }
            });
            if (!recovery.recordsComplete) {
                attempt([&] {
                    sql::Statement st(db, recordColumns + "ORDER BY seq DESC");
                    while (st.step() && st.integer(0) > lowSeq) {
                        highSeq = st.integer(0);
                        takeRecord(st);
                    }
                });
                attempt([&] {
                    sql::Statement st(db, recordColumns + "WHERE seq = ?1");
                    const qint64 last = highSeq.value_or(lowSeq + kBlindProbes);
                    for (qint64 seq = lowSeq + 1; seq < last && seq - lowSeq < kMaxProbes; ++seq)
                        attempt([&] {
                            st.reset();
                            st.bind(1, std::int64_t(seq));
                            if (st.step())
                                takeRecord(st);
                        });
                });
            }
        }
        for (RecordRow& record : bySeq)
            records.append(std::move(record));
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

// Puts a fresh file holding these rows and records in the store's place and opens it; the
// damaged file (or whatever stands in its place) is kept aside.
bool SharedPreferences::recover(
    const QString& reason, QList<Row> rows, QList<RecordRow> records, StoreRecovery recovery)
{
    // What waits for the writer thread goes: the lists are fetched again.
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
        db.exec(kRecordsSchemaSql);
        sql::Statement insert(db, "INSERT OR IGNORE INTO preferences(key, kind, value, digest) VALUES(?1, ?2, ?3, ?4)");
        {
            // The queues are committed on their own first.
            sql::Transaction transaction(db);
            sql::Statement record(
                db,
                "INSERT OR IGNORE INTO records(seq, queue, record, value, digest) "
                "VALUES(?1, ?2, ?3, ?4, ?5)");
            for (const RecordRow& row : std::as_const(records)) {
                record.bind(1, std::int64_t(row.seq))
                    .bind(2, utf8(row.queue))
                    .bind(3, utf8(row.id))
                    .bind(4, row.value)
                    .bind(5, row.digest);
                record.step();
                record.reset();
            }
            for (auto row = rows.cbegin(); row != firstOther; ++row) {
                insert.bind(1, utf8(row->key))
                    .bind(2, std::int64_t(row->kind))
                    .bind(3, row->value)
                    .bind(4, row->digest);
                insert.step();
                insert.reset();
            }
            transaction.commit();
        }
        sql::Transaction transaction(db);
        for (auto row = firstOther; row != rows.cend(); ++row) {
            insert.bind(1, utf8(row->key)).bind(2, std::int64_t(row->kind)).bind(3, row->value).bind(4, row->digest);
            insert.step();
            insert.reset();
        }
        transaction.commit();
    } catch (const sql::Error& e) {
        removeWithSidecars(fresh);
        m_values.clear();
        m_queues.clear();
        return fail(QStringLiteral("%1 is damaged (%2) and a fresh store cannot be made").arg(m_path, reason), e);
    }

    const QString aside = asidePath(m_path);
    if (!moveWithSidecars(m_path, aside) || !QDir().rename(fresh, m_path)) {
        removeWithSidecars(fresh);
        m_values.clear();
        m_queues.clear();
        fail(QStringLiteral("%1 is damaged (%2) and cannot be moved aside").arg(m_path, reason));
        m_failure = Failure::Damaged;
        return false;
    }
    if (QFileInfo(aside).isFile())
        makePrivate(aside);
    recovery.damagedPath = aside;
    try {
        attach();
    } catch (const sql::Error& e) {
        detach();
        m_values.clear();
        m_queues.clear();
        return fail(QStringLiteral("the fresh settings store %1 cannot be opened").arg(m_path), e);
    }
    // What was carried and opens: the values (but those set aside), and the queues.
    recovery.keptKeys = static_cast<int>(m_values.size());
    // A queue is kept when what was carried opens.
    for (const QString& key : offlineQueueKeys()) {
        const bool setAside = std::any_of(
            m_setAside.cbegin(), m_setAside.cend(), [&key](const SetAsideValue& v) { return v.key == key; });
        bool kept = false;
        if (isRecordQueue(key)) {
            const int opened = int(this->records(key).size());
            recovery.keptRecords.insert(key, opened);
            kept = opened > 0;
        } else {
            const auto it = m_values.constFind(key);
            kept = it != m_values.constEnd() && !it->unreadable;
        }
        if (kept && isRecordQueue(key))
            ++recovery.keptKeys;
        if (kept && !setAside && !recovery.lostQueues.contains(key))
            recovery.keptQueues.append(key);
        if (setAside && !recovery.lostQueues.contains(key))
            recovery.lostQueues.append(key);
    }
    m_recovery = std::move(recovery);
    m_error.clear();
    m_failure = Failure::None;
    if (m_onRecovery)
        m_onRecovery(*m_recovery);
    return true;
}

void SharedPreferences::moveListsAside()
{
    const QString path = listsPath();
    m_lists.close();
    if (existsWithAnySidecar(path) && !moveWithSidecars(path, asidePath(path)))
        removeWithSidecars(path);
}

void SharedPreferences::recoverLists(const QString& reason)
{
    qWarning("settings store: the lists file is damaged and is started afresh: %s", qPrintable(reason));
    if (m_writer)
        m_writer->settleAll();
    m_writer.reset();
    moveListsAside();
    try {
        openLists();
        dropLostLists();
    } catch (const sql::Error& e) {
        qWarning("settings store: no fresh lists file: %s", e.what());
    }
    QStringList pending;
    for (auto it = m_values.begin(); it != m_values.end();)
        if (it->large && it->storedKind != kProtectedText)
            it = m_values.erase(it);
        else
            ++it;
    sqlite3_wal_hook(m_db.handle(), &Writer::walCommitted, &writer());
}

}  // namespace nv
