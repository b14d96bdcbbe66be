// The settings store's working copy: its loading and checking, the queues' records, what is set
// aside, the texts of the lists file, and the changes made in one transaction.
#include "shell/global/shared_preferences_internal.h"

#include "platform/protect/data_protection.h"

#include <QDateTime>
#include <QSet>

#include <simdjson.h>

#include <algorithm>

namespace nv {

using namespace preferences_file;

namespace {

// A long text goes into the lists file in parts of this size.
constexpr qsizetype kMigratedPartBytes = 2 * 1024 * 1024;

// Parses without letting simdjson reallocate (the `false`), so the room that roomy() sees to must
// follow the text. `out` points into the parser's own document, so the parser has to outlive it
// and must not parse again meanwhile; the padded copy may go. A root that is valid JSON but no
// list, such as {"a":1}, gives false.
bool parsesAsList(simdjson::dom::parser& parser, const QByteArray& text, simdjson::dom::array& out)
{
    const QByteArray padded = roomy(text);
    simdjson::dom::element root;
    if (parser.parse(padded.constData(), size_t(padded.size()), false).get(root) != simdjson::SUCCESS)
        return false;
    return root.get_array().get(out) == simdjson::SUCCESS;
}

// The byte ranges of the elements of a JSON list known to be valid.
QList<std::pair<qsizetype, qsizetype>> elementRanges(const QByteArray& text)
{
    // One pass over the bytes, tracking the nesting depth and whether it stands inside a string,
    // so commas and brackets within an element do not end it. For `[{"id":"a,b"}, 7 ]` it gives
    // {1, 13} and {15, 16}: offsets into this very text, the end exclusive. It does no checking of
    // its own, hence the demand for valid input.
    QList<std::pair<qsizetype, qsizetype>> out;
    const char* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && s[i] != '[')
        ++i;
    ++i;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (;;) {
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n || s[i] == ']')
            return out;
        const qsizetype from = i;
        int depth = 0;
        bool inString = false;
        for (; i < n; ++i) {
            const char c = s[i];
            if (inString) {
                // Steps over the escaped character as well, so that the quote in \" does not end
                // the string.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                // At depth 0 a closing bracket is the list's own: the last element ends here, and
                // the outer loop returns on it.
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        qsizetype to = i;
        // A scalar runs up to the comma or bracket that follows it, so the blanks between them are
        // cut off here.
        while (to > from && isSpace(s[to - 1]))
            --to;
        out.append({from, to});
        if (i < n && s[i] == ',')
            ++i;
    }
}

// The inner text of a JSON list: what lies between its brackets.
QByteArrayView innerOf(const QByteArray& list)
{
    // The result is a view into `list`, so it holds just as long as that array does. "[ ]" and
    // anything shorter than two bytes give an empty view, which joined() uses to skip records with
    // nothing in them.
    QByteArrayView view = QByteArrayView(list).trimmed();
    if (view.size() < 2)
        return {};
    return view.sliced(1, view.size() - 2).trimmed();
}

// None means the text could not be sealed. The callers then give up the write rather than keep the
// text in the clear: migrateQueues() throws and apply() refuses the batch.
std::optional<QByteArray> sealed(const QByteArray& text)
{
    return protect::protect(text);
}

}  // namespace

namespace preferences_file {

// Stricter than splitRecords() on blank text: "" is no JSON list here, while splitRecords() takes
// it as a queue without records.
bool isJsonList(const QByteArray& text)
{
    simdjson::dom::parser parser;
    simdjson::dom::array list;
    return parsesAsList(parser, text, list);
}

// The ids come from the parser, but the records' bytes are cut from the text itself, so numbers,
// escapes and inner spacing stay as written. Elements whose ids run a, a, b, a become three
// records: [a,a], [b] and [a]; only neighbours are joined, which keeps the queue's order.
std::optional<QList<QueueRecord>> splitRecords(const QString& queue, const QByteArray& text)
{
    QList<QueueRecord> out;
    if (QByteArrayView(text).trimmed().isEmpty())
        return out;
    simdjson::dom::parser parser;
    simdjson::dom::array list;
    if (!parsesAsList(parser, text, list))
        return std::nullopt;
    const std::string field = utf8(SharedPreferences::recordIdField(queue));
    QStringList ids;
    for (const simdjson::dom::element element : list) {
        // An element that is no object, or whose id field is missing or not a string, gets the
        // empty id. Neighbours of that sort therefore end up in one record.
        std::string_view id;
        if (element[field].get_string().get(id) != simdjson::SUCCESS)
            id = {};
        ids.append(QString::fromUtf8(id.data(), qsizetype(id.size())));
    }
    // The ranges are taken over `text`, not over the parser's padded copy, because they are used
    // to slice `text` below. The two walks must agree on the number of elements, or ids would be
    // paired with the wrong bytes; a mismatch gives none.
    const QList<std::pair<qsizetype, qsizetype>> ranges = elementRanges(text);
    if (ranges.size() != ids.size())
        return std::nullopt;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const QByteArray element = text.sliced(ranges[i].first, ranges[i].second - ranges[i].first);
        if (out.isEmpty() || out.last().id != ids[i]) {
            out.append(QueueRecord{ids[i], "[" + element});
        } else {
            out.last().text += ',';
            out.last().text += element;
        }
    }
    for (QueueRecord& record : out)
        record.text += ']';
    return out;
}

}  // namespace preferences_file

// What could not be read when the store was opened: a value (seq 0) or a queue's record.
struct SharedPreferences::Unread {
    // For a queue's record this is the queue's name, and `record` below is the record's id; for a
    // value `record` stays empty.
    QString key;
    QString record;
    qint64 seq = 0;
    int kind = 0;
    sql::Value value;
    // As it stood in the row, possibly null. It goes into the set-aside file unchanged, along with
    // the value's bytes.
    sql::Value digest;
    bool damaged = false;  // its bytes fail their check, or are not what the kind holds
    bool checked = false;  // its bytes pass their check
};

namespace {

// A record's text in the clear, when its bytes pass their check, open and hold a JSON list.
std::optional<QByteArray> openRecord(
    const std::string& queue, const std::string& id, const sql::Value& value, const sql::Value& digest, bool& damaged,
    bool& checked)
{
    // The digest is compared before the seal is tried, which tells two failures apart: bytes that
    // changed since they were written (damaged), and intact bytes that will not open (checked, not
    // damaged). A row without an integer digest goes straight to the seal and leaves both false if
    // that fails. Text that opens but is no list counts as damaged even when the check passed.
    damaged = false;
    checked = false;
    if (const auto* written = std::get_if<std::int64_t>(&digest)) {
        if (*written != recordDigest(queue, id, value)) {
            damaged = true;
            return std::nullopt;
        }
        checked = true;
    }
    const std::optional<QByteArray> plain = protect::unprotect(QByteArray::fromStdString(sql::textOf(value)));
    if (!plain)
        return std::nullopt;
    if (!isJsonList(*plain)) {
        damaged = true;
        return std::nullopt;
    }
    return plain;
}

}  // namespace

// Refreshes first, so records that another connection added count too. A queue that holds nothing
// but unreadable records counts as empty, in line with firstRecord() and records().
bool SharedPreferences::hasRecords(const QString& queue) const
{
    refreshRecords();
    const auto it = m_queues.constFind(queue);
    return it != m_queues.constEnd()
        && std::any_of(it->cbegin(), it->cend(), [](const Record& r) { return !r.unreadable; });
}

// The lists are kept in the order of seq, so this is the oldest record that can be read;
// unreadable ones ahead of it are passed over and do not block the queue.
std::optional<QueueRecord> SharedPreferences::firstRecord(const QString& queue) const
{
    refreshRecords();
    for (const Record& record : m_queues.value(queue))
        if (!record.unreadable)
            return QueueRecord{record.id, record.text};
    return std::nullopt;
}

QList<QueueRecord> SharedPreferences::records(const QString& queue) const
{
    refreshRecords();
    QList<QueueRecord> out;
    for (const Record& record : m_queues.value(queue))
        if (!record.unreadable)
            out.append(QueueRecord{record.id, record.text});
    return out;
}

// Builds one JSON list by stripping each record's brackets and putting commas between what is
// left: `[1,2]` and `[3]` give `[1,2,3]`, and a queue with nothing readable gives `[]`. The
// reserved size is an upper bound (here 2 + 6 + 4 = 12 bytes) plus simdjson's padding, so the
// result can be parsed without another copy.
QByteArray SharedPreferences::joined(const QString& queue) const
{
    refreshRecords();
    const QList<Record> held = m_queues.value(queue);
    qsizetype size = 2;
    for (const Record& record : held)
        size += record.text.size() + 1;
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    out += '[';
    bool first = true;
    for (const Record& record : held) {
        if (record.unreadable)
            continue;
        const QByteArrayView inner = innerOf(record.text);
        if (inner.isEmpty())
            continue;
        if (!first)
            out += ',';
        out += inner;
        first = false;
    }
    out += ']';
    return out;
}

// The held records are cleared first, so that readRecords() finds none to reuse: each row is
// checked and opened anew, and what fails is reported in `unread`. Without that, a record already
// held as unreadable would be carried over unreported.
void SharedPreferences::loadRecords(QList<Unread>* unread) const
{
    m_queues.clear();
    readRecords(unread);
    m_seenVersion = fileVersion();
}

// The number is compared just for equality with m_seenVersion. It is -1 when the statement is not
// there or yields no row.
qint64 SharedPreferences::fileVersion() const
{
    if (!m_dataVersion)
        return -1;
    m_dataVersion->reset();
    const qint64 version = m_dataVersion->step() ? m_dataVersion->integer(0) : -1;
    // Not left open: a statement that has not been reset holds its read of the file.
    m_dataVersion->reset();
    return version;
}

// True when the queues were read again. The version is taken before the rows, so a commit that
// lands in between makes the next call read once more instead of being missed. On an error the
// working copy stays as it was and m_seenVersion is not moved, so the next call tries again.
bool SharedPreferences::refreshRecords() const
{
    if (!m_dataVersion || !isOpen())
        return false;
    try {
        const qint64 version = fileVersion();
        if (version == m_seenVersion)
            return false;
        // Another program changed the file: its records join ours, ours it removed go.
        readRecords(nullptr);
        m_seenVersion = version;
        return true;
    } catch (const sql::Error& e) {
        qWarning("settings store: the queues cannot be read again: %s", e.what());
        return false;
    }
}

void SharedPreferences::readRecords(QList<Unread>* unread) const
{
    // A record held already is taken as it is while its check is the same.
    QHash<qint64, const Record*> known;
    // These pointers lead into m_queues, so m_queues must not change until the swap at the end.
    // Building the new queues apart also means that an error halfway leaves the old ones whole.
    for (const QList<Record>& queue : std::as_const(m_queues))
        for (const Record& record : queue)
            known.insert(record.seq, &record);
    QHash<QString, QList<Record>> queues;
    auto& db = const_cast<sql::Database&>(m_db);
    sql::Statement rows(db, "SELECT seq, queue, record, digest FROM records ORDER BY seq");
    // The sealed bytes are fetched row by row, and just for records not yet held; the main query
    // leaves the value column out, so a refresh after a small change does not unseal the whole
    // queue again.
    sql::Statement one(db, "SELECT value FROM records WHERE seq = ?1");
    while (rows.step()) {
        const qint64 seq = rows.integer(0);
        const std::string queue = rows.text(1);
        const std::string id = rows.text(2);
        const sql::Value digest = rows.value(3);
        const auto* d = std::get_if<std::int64_t>(&digest);
        // The digest covers the queue, the id and the stored bytes, so the same seq with the same
        // digest stands for the same record. A row without an integer digest has nothing to
        // compare and is opened afresh on each read.
        if (const Record* held = known.value(seq); held && d && held->digest == *d) {
            queues[fromUtf8(queue)].append(*held);
            continue;
        }
        Record record;
        record.seq = seq;
        record.id = fromUtf8(id);
        record.digest = d ? *d : 0;
        one.reset();
        one.bind(1, std::int64_t(seq));
        if (one.step())
            record.stored = one.value(0);
        bool damaged = false;
        bool checked = false;
        if (std::optional<QByteArray> text = openRecord(queue, id, record.stored, digest, damaged, checked))
            record.text = std::move(*text);
        else
            record.unreadable = true;
        // An unreadable record stays in the queue, marked, whether or not it is reported. A
        // refresh passes no list, so there it is just kept and skipped by the readers.
        if (record.unreadable && unread)
            unread->append(Unread{fromUtf8(queue), record.id, seq, 0, record.stored, digest, damaged, checked});
        queues[fromUtf8(queue)].append(std::move(record));
    }
    m_queues = std::move(queues);
}

// With a key, just that key's entry is replaced and the queues are left alone; without one, all
// values and records are read again. The new values are gathered apart, so an error while reading
// the rows leaves m_values untouched.
void SharedPreferences::load(const std::optional<QString>& onlyKey, QList<Unread>* unread)
{
    QHash<QString, Entry> values;
    sql::Statement rows(
        m_db,
        onlyKey ? "SELECT key, kind, value, digest FROM preferences WHERE key = ?1"
                : "SELECT key, kind, value, digest FROM preferences");
    if (onlyKey)
        rows.bind(1, utf8(*onlyKey));
    while (rows.step()) {
        const QString key = fromUtf8(rows.text(0));
        // A queue's whole value an earlier version left that could not be taken into records.
        if (isRecordQueue(key))
            continue;
        const int kind = static_cast<int>(rows.integer(1));
        const sql::Value value = rows.value(2);
        const sql::Value digest = rows.value(3);
        bool damaged = false;
        Entry entry = decode(key, kind, value, digest, damaged);
        entry.digest = digest;
        // Keeps the counter at or above each generation in use. With a row at generation 7, the
        // next long text gets 8 or more and cannot be mistaken for one already there.
        if (entry.large && entry.storedKind == kListedText)
            m_generation = std::max(m_generation, entry.generation);
        if (entry.unreadable && unread)
            unread->append(Unread{
                key, {}, 0, kind, value, digest, damaged, std::holds_alternative<std::int64_t>(digest) && !damaged});
        values.insert(key, std::move(entry));
    }
    if (!onlyKey) {
        m_values = std::move(values);
        loadRecords(unread);
        return;
    }
    // Removed first, because the row may be gone from the file: `values` is then empty, and the
    // insert alone would leave the old entry standing.
    m_values.remove(*onlyKey);
    m_values.insert(values);
}

// Works in three stages whose order matters: copy into the set-aside file and commit, delete from
// the store and commit, then change the working copy. A kill between the two commits leaves the
// rows in both files, so they may be copied a second time, but they are not lost. Expects the
// values and queues to be loaded, since they decide the causes.
void SharedPreferences::setAsideUnread(QList<Unread> unread)
{
    if (unread.isEmpty())
        return;
    // A seal that fails where others under the same key open was damaged; one that fails with
    // its bytes as written, or with none opening, was made under another key.
    const bool keyWorks = std::any_of(
                              m_values.cbegin(),
                              m_values.cend(),
                              [](const Entry& e) { return e.storedKind == kProtectedText && !e.unreadable; })
        || std::any_of(m_queues.cbegin(), m_queues.cend(), [](const QList<Record>& q) {
                              return std::any_of(q.cbegin(), q.cend(), [](const Record& r) { return !r.unreadable; });
                          });
    // keyWorks matters just for rows without a digest. With one, the matter is settled: a failed
    // check means damaged, and a passed one with a seal that fails means sealed elsewhere. Without
    // one, the same failed seal is called damaged if something else opened, and sealed elsewhere
    // if nothing did.
    const auto causeOf = [keyWorks](const Unread& u) {
        if (u.damaged || (!u.checked && keyWorks))
            return SetAsideValue::Cause::Damaged;
        return SetAsideValue::Cause::SealedElsewhere;
    };
    try {
        const QString path = setAsidePath();
        makePrivate(path);
        sql::Database aside(fileName(path));
        // The copy has to be on the disk before the originals are deleted below, so the commit is
        // synced in full.
        aside.exec("PRAGMA synchronous=FULL");
        aside.exec("CREATE TABLE IF NOT EXISTS set_aside (at TEXT NOT NULL, key TEXT NOT NULL, record TEXT NOT NULL, "
                   "cause TEXT NOT NULL, kind INTEGER NOT NULL, value, digest INTEGER)");
        {
            sql::Transaction transaction(aside);
            sql::Statement insert(aside, "INSERT INTO set_aside VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            const std::string at = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            for (const Unread& u : std::as_const(unread)) {
                insert.reset();
                insert.bind(1, at)
                    .bind(2, utf8(u.key))
                    .bind(3, utf8(u.record))
                    .bind(4, causeOf(u) == SetAsideValue::Cause::Damaged ? "damaged" : "sealed elsewhere")
                    .bind(5, std::int64_t(u.kind))
                    .bind(6, u.value)
                    .bind(7, u.digest);
                insert.step();
            }
            transaction.commit();
        }
        sql::Transaction transaction(m_db);
        sql::Statement value(m_db, "DELETE FROM preferences WHERE key = ?1");
        sql::Statement record(m_db, "DELETE FROM records WHERE seq = ?1");
        for (const Unread& u : std::as_const(unread)) {
            // A seq of 0 marks a value in preferences. SQLite numbers the rows of records from 1,
            // so a real record does not collide with it. A queue's old whole value from
            // migrateQueues() also has seq 0 and is deleted by its key.
            sql::Statement& gone = u.seq ? record : value;
            gone.reset();
            if (u.seq)
                gone.bind(1, std::int64_t(u.seq));
            else
                gone.bind(1, utf8(u.key));
            gone.step();
        }
        transaction.commit();
    } catch (const sql::Error& e) {
        // Left where they are: unreadable, and gone round.
        qWarning("settings store: what cannot be read is not set aside: %s", e.what());
        return;
    }
    for (const Unread& u : std::as_const(unread)) {
        m_setAside.append(SetAsideValue{u.key, u.record, causeOf(u)});
        if (!u.seq)
            m_values.remove(u.key);
        else if (auto it = m_queues.find(u.key); it != m_queues.end())
            it->removeIf([&u](const Record& r) { return r.seq == u.seq; });
    }
    m_seenVersion = fileVersion();
}

// Gives rows written without a digest one computed from their bytes as they are now. It can
// therefore reveal later damage, but not damage that came before. The digests are collected first
// and written afterwards, so the scan does not run over rows being changed.
void SharedPreferences::addDigests()
{
    sql::Statement rows(m_db, "SELECT key, kind, value FROM preferences WHERE digest IS NULL");
    QList<std::tuple<std::string, std::int64_t>> checks;
    while (rows.step()) {
        const std::string key = rows.text(0);
        checks.append({key, digestOf(key, int(rows.integer(1)), rows.value(2))});
    }
    if (checks.isEmpty())
        return;
    sql::Transaction transaction(m_db);
    sql::Statement set(m_db, "UPDATE preferences SET digest = ?2 WHERE key = ?1");
    for (const auto& [key, digest] : std::as_const(checks)) {
        set.reset();
        set.bind(1, key).bind(2, digest);
        set.step();
        if (auto it = m_values.find(fromUtf8(key)); it != m_values.end())
            it->digest = digest;
    }
    transaction.commit();
}

// Turns each queue still kept as one value into sealed records. True when at least one record came
// from a value that lay unsealed in the file; a queue that was sealed already, or an empty list,
// does not count. It has to run before migrateLongTexts(), which drops the table a parted queue is
// read from.
bool SharedPreferences::migrateQueues(QList<Unread>& unread)
{
    bool clear = false;
    for (const QString& queue : offlineQueueKeys()) {
        if (!isRecordQueue(queue))
            continue;
        const std::string name = utf8(queue);
        const std::vector<sql::Row> found =
            m_db.query("SELECT kind, value, digest FROM preferences WHERE key = ?1", {name});
        if (found.empty())
            continue;
        // A kind that is not an integer becomes 0, matches none of the branches below and so ends
        // up as damaged, like any kind a queue cannot have.
        const int kind = int(std::get_if<std::int64_t>(&found[0][0]) ? std::get<std::int64_t>(found[0][0]) : 0);
        const sql::Value& value = found[0][1];
        const sql::Value& digest = found[0][2];
        const auto* written = std::get_if<std::int64_t>(&digest);
        bool damaged = written && *written != digestOf(name, kind, value);
        std::optional<QByteArray> text;
        if (!damaged && kind == kText)
            text = QByteArray::fromStdString(sql::textOf(value));
        else if (!damaged && kind == kPartedText)
            text = readLongText(m_db.handle(), name);
        else if (!damaged && kind == kProtectedText)
            text = protect::unprotect(QByteArray::fromStdString(sql::textOf(value)));
        else
            damaged = true;
        std::optional<QList<QueueRecord>> records;
        if (text) {
            records = splitRecords(queue, *text);
            damaged = damaged || !records;
        }
        if (!records) {
            // Reported with seq 0, so that setAsideUnread() takes the whole row out of
            // preferences. Nothing is written for this queue here, and the loop goes on with the
            // others.
            unread.append(Unread{queue, {}, 0, kind, value, digest, damaged, written && !damaged});
            continue;
        }
        // One transaction for each queue: the records come in and the old value goes together, so
        // a kill leaves the one form or the other, not both or neither.
        sql::Transaction transaction(m_db);
        sql::Statement insert(m_db, "INSERT INTO records(queue, record, value, digest) VALUES(?1, ?2, ?3, ?4)");
        for (const QueueRecord& record : std::as_const(*records)) {
            const std::optional<QByteArray> seal = sealed(record.text);
            // Thrown before the old value is deleted and before the commit, so the queue is not
            // given up for records that could not be sealed.
            if (!seal)
                throw sql::Error(SQLITE_AUTH, "the queue \"" + name + "\" cannot be sealed");
            const sql::Value stored = sql::Blob{seal->toStdString()};
            const std::string id = utf8(record.id);
            insert.reset();
            insert.bind(1, name).bind(2, id).bind(3, stored).bind(4, recordDigest(name, id, stored));
            insert.step();
        }
        m_db.execute("DELETE FROM preferences WHERE key = ?1", {name});
        transaction.commit();
        clear = clear || (kind != kProtectedText && !records->isEmpty());
    }
    return clear;
}

void SharedPreferences::openLists()
{
    const QString path = listsPath();
    // At most two rounds. Corruption in the first moves the file aside and starts an empty one;
    // corruption in the second, or any other error in either, goes to the caller. `db` is local to
    // the try block, so it is gone before the file is moved, and m_lists is set just when
    // everything has worked.
    for (int attempt = 0;; ++attempt) {
        try {
            makePrivate(path);
            sql::Database db(fileName(path));
            sqlite3_busy_handler(db.handle(), &waitBriefly<5000>, nullptr);
            {
                sql::Statement check(db, "PRAGMA quick_check");
                if (check.step() && check.text(0) != "ok")
                    throw sql::Error(SQLITE_CORRUPT, "the check of " + fileName(path) + " found: " + check.text(0));
            }
            // SQLite takes a new page size for a database that has no content yet, and not once it
            // is in WAL mode, so this is done for a file without tables and before the journal
            // mode is set.
            if (!db.scalar("SELECT 1 FROM sqlite_master"))
                db.exec("PRAGMA page_size=" + std::to_string(kPageSize));
            db.exec("PRAGMA journal_mode=WAL");
            db.exec("PRAGMA synchronous=FULL");
            db.exec(kPartsSchemaSql);
            db.exec(kListsSchemaSql);
            // Both tables are asked, since parts may lie there without a row naming them when a
            // write was cut short. Counting those too keeps their generation from being used
            // again, where new parts would clash with the old ones on the primary key. On empty
            // tables max() is null and the counter stays.
            const auto last = db.scalar(
                "SELECT max(generation) FROM (SELECT generation FROM lists UNION ALL SELECT generation FROM long_texts)");
            if (last && std::holds_alternative<std::int64_t>(*last))
                m_generation = std::max<qint64>(m_generation, std::get<std::int64_t>(*last));
            m_lists = std::move(db);
            return;
        } catch (const sql::Error& e) {
            if (!e.isCorruption() || attempt > 0)
                throw;
            qWarning("settings store: the lists file is damaged and is started afresh: %s", e.what());
            moveListsAside();
            m_listsLost = true;
        }
    }
}

// Removes each listed row, whatever the lists file holds, so it is meant for the case where that
// file was started afresh: the rows then name generations that are no longer there. It finds the
// keys in m_values, which must be loaded, and changes them after the commit.
void SharedPreferences::dropLostLists()
{
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it->storedKind == kListedText)
            keys.append(it.key());
    if (keys.isEmpty())
        return;
    sql::Transaction transaction(m_db);
    for (const QString& key : std::as_const(keys))
        m_db.execute("DELETE FROM preferences WHERE key = ?1", {utf8(key)});
    transaction.commit();
    for (const QString& key : std::as_const(keys))
        m_values.remove(key);
}

// The presence of the long_texts table in the store's own file is the mark that this is still to
// do; dropping it at the end ends it for good. After a kill on the way the next run goes on with
// the rest, because rows already moved have kind 7 and the query no longer finds them. m_lists
// must be open.
void SharedPreferences::migrateLongTexts()
{
    if (!m_db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'long_texts'"))
        return;
    // The cast to a blob makes length() count bytes instead of characters, so text outside ASCII
    // is measured as the file stores it. Kinds 6 and 1 are kPartedText and kText.
    const std::vector<sql::Row> found = m_db.query(
        "SELECT key FROM preferences WHERE kind = 6 OR (kind = 1 AND typeof(value) = 'text' AND "
        "length(CAST(value AS BLOB)) >= ?1)",
        {std::int64_t(kLongText)});
    for (const sql::Row& row : found) {
        const std::string name = sql::textOf(row[0]);
        const QString key = fromUtf8(name);
        if (isProtectedKey(key) || isRecordQueue(key))
            continue;
        const std::optional<QByteArray> text = readLongText(m_db.handle(), name);
        if (!text)
            continue;
        const std::int64_t generation = ++m_generation;
        {
            // The text is committed to the lists file before the store's row points at it.
            // Interrupted in between, the old value still holds; the copy in the lists file is
            // then a stray, and the next run writes the text again under a higher generation.
            sql::Transaction transaction(m_lists);
            sql::Statement part(m_lists, "INSERT INTO long_texts(key, generation, part, value) VALUES(?1, ?2, ?3, ?4)");
            std::int64_t parts = 0;
            // A text of 5 MiB gives parts 0, 1 and 2 of 2, 2 and 1 MiB, and `parts` ends at 3, the
            // number the row in lists records next to the total size and the check of the whole
            // text.
            for (qsizetype at = 0; at < text->size(); at += kMigratedPartBytes, ++parts) {
                const qsizetype length = std::min(kMigratedPartBytes, text->size() - at);
                part.reset();
                part.bind(1, name)
                    .bind(2, generation)
                    .bind(3, parts)
                    .bind(4, sql::Blob{std::string(text->constData() + at, size_t(length))});
                part.step();
            }
            m_lists.execute(
                "INSERT INTO lists(key, generation, parts, bytes, digest) VALUES(?1, ?2, ?3, ?4, ?5)",
                {name, generation, parts, std::int64_t(text->size()), textDigest(text->constData(), text->size())});
            transaction.commit();
        }
        // The store's row now holds just the generation, and its digest covers that number; the
        // text has its own digest in the lists file.
        const sql::Value mark = generation;
        sql::Transaction transaction(m_db);
        m_upsert.reset();
        m_upsert.bind(1, name)
            .bind(2, std::int64_t(kListedText))
            .bind(3, mark)
            .bind(4, digestOf(name, kListedText, mark));
        m_upsert.step();
        m_upsert.reset();
        m_db.execute("DELETE FROM long_texts WHERE key = ?1", {name});
        transaction.commit();
    }
    m_db.exec("DROP TABLE long_texts");
}

// Lets go of texts no row of the store refers to. It judges by m_values, so the values must be
// loaded first: a key missing there loses its texts in the lists file.
void SharedPreferences::forgetOrphanLists()
{
    if (!m_lists.isOpen())
        return;
    // UNION drops duplicates, so the count is the number of distinct generations of a key,
    // including those that have parts but no row naming them.
    const std::vector<sql::Row> held = m_lists.query(
        "SELECT key, count(*) FROM (SELECT key, generation FROM lists UNION SELECT key, generation FROM long_texts) "
        "GROUP BY key");
    for (const sql::Row& row : held) {
        const QString key = fromUtf8(sql::textOf(row[0]));
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd() || it->storedKind != kListedText) {
            forgetList(key);
            continue;
        }
        // The generation a read takes; every other one goes.
        const auto keep = m_lists.scalar(
            "SELECT generation FROM lists WHERE key = ?1 ORDER BY generation <= ?2 DESC, generation DESC LIMIT 1",
            {utf8(key), std::int64_t(it->generation)});
        const auto count = std::get_if<std::int64_t>(&row[1]);
        // Parts alone, with no generation written whole: no read can use them.
        if (!keep) {
            forgetList(key);
        } else if (count && *count > 1) {
            const qint64 kept = std::get<std::int64_t>(*keep);
            forgetList(key, 0, kept - 1);
            forgetList(key, kept + 1);
        }
    }
}

// Works in stages: earlier long texts are settled, each operation is checked and sealed into a
// Step, all steps go into one transaction, the working copy follows, and long texts are handed on
// last. A refusal while the steps are prepared rejects the whole batch before anything of it is
// written.
bool SharedPreferences::apply(const StoreChange& batch)
{
    if (!isOpen())
        return failClosed();
    using Kind = StoreChange::Op::Kind;
    // Takes in the writer's outcomes and settles the keys about to change, so that a long text
    // queued earlier does not land on top of what this batch writes.
    takeWritten();
    for (const StoreChange::Op& op : batch.m_ops)
        if (!isRecordQueue(op.key) && (op.kind == Kind::Set || op.kind == Kind::Remove))
            settle(op.key);

    struct Step {
        Kind kind = Kind::Set;
        QString key;
        std::string name;
        bool queue = false;
        Entry entry;
        sql::Value stored;
        QByteArray longText;  // a list written behind, once the rest has landed
        QList<Record> records;
        QString id;
    };
    // Fills in everything but seq, which the insert gives. The clear text is kept for the working
    // copy, and the sealed bytes with their digest are for the file.
    const auto sealRecord = [this](const QString& queue, const QueueRecord& in, Record& out) {
        if (!isJsonList(in.text))
            return fail(QStringLiteral("cannot write \"%1\": a record is not a JSON list").arg(queue));
        const std::optional<QByteArray> seal = sealed(in.text);
        if (!seal)
            return fail(QStringLiteral("cannot protect the value of \"%1\"").arg(queue));
        out.id = in.id;
        out.text = in.text;
        out.stored = sql::Blob{seal->toStdString()};
        out.digest = recordDigest(utf8(queue), utf8(in.id), out.stored);
        return true;
    };

    std::vector<Step> steps;
    steps.reserve(size_t(batch.m_ops.size()));
    for (const StoreChange::Op& op : batch.m_ops) {
        Step step;
        step.kind = op.kind;
        step.key = op.key;
        step.name = utf8(op.key);
        step.queue = isRecordQueue(op.key);
        step.id = op.record.id;
        if (step.queue) {
            // A value that is not a text, or is no JSON list, is refused. A blank text passes as a
            // list of no records, so setting it empties the queue.
            if (op.kind == Kind::Set) {
                const QString* text = std::get_if<QString>(&op.value);
                const std::optional<QList<QueueRecord>> records =
                    text ? splitRecords(op.key, text->toUtf8()) : std::nullopt;
                if (!records)
                    return fail(QStringLiteral("cannot write \"%1\": a queue holds a JSON list").arg(op.key));
                for (const QueueRecord& in : *records) {
                    Record record;
                    if (!sealRecord(op.key, in, record))
                        return false;
                    step.records.append(std::move(record));
                }
            } else if (op.kind == Kind::Append || op.kind == Kind::Put) {
                Record record;
                if (!sealRecord(op.key, op.record, record))
                    return false;
                step.records.append(std::move(record));
            }
        } else if (op.kind == Kind::Set) {
            if (!prepare(op.key, op.value, step.entry, step.stored))
                return false;
            // The step is marked as long by a non-null longText; the transaction passes over it,
            // and it goes to writeBehind() after the commit.
            if (const auto* text = std::get_if<std::string>(&step.stored); text && text->size() >= size_t(kLongText))
                step.longText = QByteArray::fromStdString(*text);
            step.entry.digest = digestOf(step.name, step.entry.storedKind, step.stored);
        } else if (op.kind != Kind::Remove) {
            return fail(QStringLiteral("\"%1\" is not a queue").arg(op.key));
        }
        // Holds for removal as well as for writing, and one such key refuses the whole batch.
        if (!step.queue && isKeptWhenUnreadable(op.key))
            if (const auto it = m_values.constFind(op.key); it != m_values.constEnd() && it->unreadable)
                return fail(QStringLiteral("the stored \"%1\" cannot be opened; it is kept as it is").arg(op.key));
        steps.push_back(std::move(step));
    }

    const QString doing = steps.size() == 1 && steps.front().kind == Kind::Remove
        ? QStringLiteral("cannot remove \"%1\"").arg(steps.front().key)
        : steps.size() == 1 ? QStringLiteral("cannot write \"%1\"").arg(steps.front().key)
        : std::all_of(steps.cbegin(), steps.cend(), [](const Step& s) { return s.kind == Kind::Remove; })
        ? QStringLiteral("cannot remove keys")
        : QStringLiteral("cannot write keys");
    // The steps work on copies (`touched`, `values`) that reach m_queues and m_values after the
    // commit, so an error on the way does not leave half of the batch in the working copy.
    const bool written = change(doing, [&] {
        sql::Transaction transaction(m_db);
        // Append and Put decide by the ids present, so records that another connection added have
        // to be known before the queues are copied.
        if (std::any_of(steps.cbegin(), steps.cend(), [](const Step& s) { return s.queue; }))
            refreshRecords();
        QHash<QString, QList<Record>> touched;
        // Copies a queue at its first use in the batch; later steps get the same copy and so see
        // what earlier ones did. The reference holds until another queue is added to `touched`, so
        // each step fetches its own.
        const auto queueOf = [&](const QString& key) -> QList<Record>& {
            auto it = touched.find(key);
            if (it == touched.end())
                it = touched.insert(key, m_queues.value(key));
            return *it;
        };
        QHash<QString, std::optional<Entry>> values;
        QStringList forgotten;
        sql::Statement insert(m_db, "INSERT INTO records(queue, record, value, digest) VALUES(?1, ?2, ?3, ?4)");
        sql::Statement rewrite(m_db, "UPDATE records SET value = ?2, digest = ?3 WHERE seq = ?1");
        sql::Statement gone(m_db, "DELETE FROM records WHERE seq = ?1");
        // The row's number is read right after the insert, before another one can replace it;
        // later rewrites and deletions find the record by it.
        const auto add = [&](const Step& step, QList<Record>& queue, Record record) {
            insert.reset();
            insert.bind(1, step.name).bind(2, utf8(record.id)).bind(3, record.stored).bind(4, record.digest);
            insert.step();
            record.seq = m_db.lastInsertRowId();
            queue.append(std::move(record));
        };
        // Unreadable records are spared in the file and in the copy alike, so replacing or
        // clearing a queue does not destroy what could not be opened. `which` is asked twice for a
        // record and must give the same answer both times.
        const auto removeWhere = [&](QList<Record>& queue, const std::function<bool(const Record&)>& which) {
            for (const Record& record : std::as_const(queue))
                if (!record.unreadable && which(record)) {
                    gone.reset();
                    gone.bind(1, std::int64_t(record.seq));
                    gone.step();
                }
            queue.removeIf([&](const Record& r) { return !r.unreadable && which(r); });
        };
        // Asks about the state before the batch: once a step has changed the key, it is in
        // `values` and the answer is false. A Remove followed by a short Set of the same key thus
        // lists it in `forgotten` once.
        const auto wasListed = [&](const QString& key) {
            if (values.contains(key))
                return false;
            const auto it = m_values.constFind(key);
            return it != m_values.constEnd() && it->storedKind == kListedText;
        };
        for (const Step& step : steps) {
            if (step.queue) {
                QList<Record>& queue = queueOf(step.key);
                switch (step.kind) {
                case Kind::Set:
                    removeWhere(queue, [](const Record&) { return true; });
                    for (const Record& record : step.records)
                        add(step, queue, record);
                    break;
                case Kind::Remove:
                    removeWhere(queue, [](const Record&) { return true; });
                    break;
                case Kind::Append:
                    // Unreadable records count here, unlike in Put and Drop: an id that is in the
                    // queue in any form is not appended again, and the step still succeeds.
                    if (std::none_of(queue.cbegin(), queue.cend(), [&](const Record& r) { return r.id == step.id; }))
                        add(step, queue, step.records.front());
                    break;
                // The first readable record of the id is rewritten in its row, which keeps its
                // place, and further ones are removed. With a, b, a at seqs 4, 5, 6, putting a
                // rewrites 4 and deletes 6, leaving a, b. When there is none to rewrite, the
                // record goes to the end.
                case Kind::Put: {
                    const auto first = std::find_if(
                        queue.begin(), queue.end(), [&](const Record& r) { return !r.unreadable && r.id == step.id; });
                    if (first == queue.end()) {
                        add(step, queue, step.records.front());
                        break;
                    }
                    const qint64 seq = first->seq;
                    rewrite.reset();
                    rewrite.bind(1, std::int64_t(seq))
                        .bind(2, step.records.front().stored)
                        .bind(3, step.records.front().digest);
                    rewrite.step();
                    Record record = step.records.front();
                    record.seq = seq;
                    *first = std::move(record);
                    removeWhere(queue, [&](const Record& r) { return r.id == step.id && r.seq != seq; });
                    break;
                }
                case Kind::Drop:
                    removeWhere(queue, [&](const Record& r) { return r.id == step.id; });
                    break;
                }
                continue;
            }
            if (step.kind == Kind::Remove) {
                if (wasListed(step.key))
                    forgotten.append(step.key);
                m_delete.reset();
                m_delete.bind(1, step.name);
                m_delete.step();
                values.insert(step.key, std::nullopt);
            } else if (step.longText.isNull()) {
                if (wasListed(step.key))
                    forgotten.append(step.key);
                m_upsert.reset();
                m_upsert.bind(1, step.name)
                    .bind(2, std::int64_t(step.entry.storedKind))
                    .bind(3, step.stored)
                    .bind(4, step.entry.digest);
                m_upsert.step();
                values.insert(step.key, step.entry);
            }
        }
        m_upsert.reset();
        m_delete.reset();
        transaction.commit();
        for (auto it = touched.begin(); it != touched.end(); ++it)
            m_queues.insert(it.key(), std::move(*it));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (*it)
                m_values.insert(it.key(), **it);
            else
                m_values.remove(it.key());
        }
        // After the commit, since until then the store's row still names these texts; letting them
        // go earlier would leave it pointing at nothing if the commit failed.
        for (const QString& key : std::as_const(forgotten))
            forgetList(key);
        m_seenVersion = fileVersion();
    });
    if (!written)
        return false;
    // False here means that a long text could not be handed on, while the rest of the batch is
    // committed already.
    for (const Step& step : steps)
        if (!step.longText.isNull() && !writeBehind(step.key, step.longText))
            return false;
    return true;
}

}  // namespace nv
