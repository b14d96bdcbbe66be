/*
 * Exercises the preference store against real SQLite files: typed values, long texts handed to a
 * writer thread, offline queues kept record by record, sealed secrets, and refused or damaged
 * data. Most tests write, close and open again, so that what the file holds is checked apart from
 * what the store remembers. For the kill tests the program starts itself as a child, which main()
 * sends into a writer function; the parent kills it and opens the file it left. init() gives each
 * run an empty folder and puts back the key file path, which is shared by the process and changed
 * by several tests.
 */
#include "platform/protect/data_protection.h"
#include "platform/sqlite/sqlite_db.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/disk_faults.h"
#include "support/store_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using nv::PreferenceKind;
using nv::PreferenceTypeError;
using nv::SharedPreferences;

// Makes the enum known to Qt's meta-type system, through which the test data columns hold it.
Q_DECLARE_METATYPE(PreferenceKind)

namespace {

// ASCII with an Arabic ending, so characters and bytes differ: 300,006 characters become 300,011
// bytes of UTF-8. Code that mixes up the two lengths would cut off the end.
const QString kBigText = QString(300'000, QLatin1Char('x')) + QStringLiteral(" نهاية");

// An offline queue long enough to be a long text: two sales of many lines each.
const QString& bigQueue()
{
    static const QString queue = [] {
        QStringList lines;
        for (int i = 0; i < 4000; ++i)
            lines << QStringLiteral(R"({"sales_id":"S%1","item":"صابون %2","unit_price":"12.50"})")
                         .arg(i < 2000 ? 1 : 2)
                         .arg(i);
        return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
    }();
    return queue;
}

const QString kSales = QStringLiteral("last_offline_sales");

// Child mode: write a few values, say so, and wait to be killed.
int writeThenWait(const QString& file, const QString& keyFile)
{
    // The child is a process of its own and has to be given the parent's key file. Under another
    // key the parent could not open the values sealed here.
    nv::protect::setKeyFilePath(keyFile);
    SharedPreferences store;
    if (!store.open(file))
        return 2;
    // Neither flush() nor close() follows, so whatever the parent finds was stored by the time the
    // setters returned.
    const bool ok = store.setString(QStringLiteral("last_offline_sales"), bigQueue())
        && store.setInt(QStringLiteral("token_number"), 42) && store.setBool(QStringLiteral("auto_print"), false)
        && store.setDouble(QStringLiteral("maximum_points"), 12.5)
        && store.setString(QStringLiteral("password"), QStringLiteral("pw-after-kill"));
    if (!ok)
        return 3;
    std::fputs("written\n", stdout);
    // Standard output is a pipe here and therefore buffered. Without the flush the parent would
    // not see the line and would run into its timeout.
    std::fflush(stdout);
    // pause() returns after a handled signal, hence the loop. The store stays open until the
    // process is killed, so its destructor gets no chance to finish anything.
    for (;;)
        ::pause();
}

// A long item list of about `megabytes` MB whose every record names `mark`.
QByteArray longList(char mark, int megabytes)
{
    // Keeps each list once it is made, because several tests and data rows ask for the same mark
    // and size.
    static QHash<QPair<char, int>, QByteArray> made;
    // The reference points into the hash and stays valid because nothing else is inserted before
    // the return. A new entry starts out empty, which the next check takes as not made yet.
    QByteArray& out = made[{mark, megabytes}];
    if (!out.isEmpty())
        return out;
    out = "[";
    // The loop stops at the first record that reaches or passes the size, so the spare 64 bytes
    // leave room for the overshoot.
    out.reserve(megabytes * (1 << 20) + 64);
    for (int i = 0; out.size() < megabytes * (1 << 20); ++i)
        out.append(R"({"item":"صابون )")
            .append(mark)
            .append(' ')
            .append(QByteArray::number(i))
            .append(R"(","barcode":"890)")
            .append(QByteArray::number(i))
            .append(R"("},)");
    // Each record ends in a comma, so the last comma becomes the closing bracket and the text is a
    // valid JSON list.
    out.back() = ']';
    return out;
}

const QString kListKey = QStringLiteral("inventory");
// Used by the child and by the parent, which builds the same list to compare with. Two different
// sizes would make a complete write look wrong.
constexpr int kKilledListMb = 8;

// Child mode: hand a long list to the writer thread, say so, wait for it and say so, then
// wait to be killed.
int writeBehindThenWait(const QString& file, const QString& keyFile)
{
    nv::protect::setKeyFilePath(keyFile);
    // Built before "writing" is sent, so the time to make the list does not count in the span the
    // parent measures.
    const QByteArray list = longList('N', kKilledListMb);
    SharedPreferences store;
    if (!store.open(file))
        return 2;
    // The parent starts its clock on this line, so it is sent after the store is open and right
    // before the list is handed over.
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    if (!store.setUtf8(kListKey, list))
        return 3;
    // setUtf8() can return while the writer thread is still at work. Only after flush() may the
    // child claim that the list is written.
    store.flush();
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// A file that is missing or cannot be opened gives empty bytes, so callers can add the "-wal" file
// without asking whether it exists.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes rows the way an earlier version of the program kept them: clear texts.
void writeLegacyRows(const QString& file, const QList<QPair<QString, QString>>& rows)
{
    // Talks to SQLite directly, because the store would seal the protected keys and create its
    // newer tables.
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK);
    QVERIFY(
        sqlite3_exec(
            db,
            "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
            nullptr,
            nullptr,
            nullptr)
        == SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The fixed 1 files each row under the kind that the store reads as text.
    QVERIFY(sqlite3_prepare_v2(db, "INSERT INTO preferences VALUES(?1, 1, ?2)", -1, &stmt, nullptr) == SQLITE_OK);
    for (const auto& [key, value] : rows) {
        const QByteArray k = key.toUtf8(), v = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the byte arrays may go at the end of
        // each round. The length of -1 means up to the terminating zero byte.
        sqlite3_bind_text(stmt, 1, k.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, v.constData(), -1, SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(stmt);
    }
    // The statement has to go first: sqlite3_close() refuses to close a connection that still has
    // one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Picks the setter by kind and converts the variant to suit it. A variant of 1 is therefore
// written as "1", true, 1 or 1.0, which lets one value serve every kind.
bool write(SharedPreferences& store, const QString& key, PreferenceKind kind, const QVariant& value)
{
    switch (kind) {
    case PreferenceKind::Text:
        return store.setString(key, value.toString());
    case PreferenceKind::Flag:
        return store.setBool(key, value.toBool());
    case PreferenceKind::Integer:
        return store.setInt(key, value.toLongLong());
    case PreferenceKind::Decimal:
        return store.setDouble(key, value.toDouble());
    }
    return false;
}

// The value under the key read as the given kind, as a variant; invalid when missing.
QVariant read(const SharedPreferences& store, const QString& key, PreferenceKind kind)
{
    switch (kind) {
    case PreferenceKind::Text: {
        // The optional is kept apart from its content: an empty text or a false flag still gives a
        // valid variant, and only a missing key gives an invalid one. A value of another kind
        // makes the getter throw, and the exception passes through to the caller.
        const auto v = store.getString(key);
        return v ? QVariant(*v) : QVariant();
    }
    case PreferenceKind::Flag: {
        const auto v = store.getBool(key);
        return v ? QVariant(*v) : QVariant();
    }
    case PreferenceKind::Integer: {
        const auto v = store.getInt(key);
        return v ? QVariant(*v) : QVariant();
    }
    case PreferenceKind::Decimal: {
        const auto v = store.getDouble(key);
        return v ? QVariant(*v) : QVariant();
    }
    }
    return {};
}

// Plain equality does not suit doubles here. NaN is unequal to itself, so two NaNs are accepted as
// a match, while 0.0 equals -0.0, so the sign is compared too. Other types use the comparison of
// QVariant.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    return a == b;
}

}  // namespace

class TestSharedPreferences : public QObject {
    Q_OBJECT
private:
    // One folder for the whole run. It also holds key files and blocking files of single tests, so
    // those need names that do not clash.
    QTemporaryDir m_dir;
    QString m_file;

    // The usual key file, kept outside the folder that init() removes, so it is still there for
    // the next test.
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key/protect.key")); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The folder is named after the test function, which its data rows share. That is why the
        // next step removes it: each row has to begin without the files of the row before.
        m_file = m_dir.filePath(QStringLiteral("%1/settings.sqlite").arg(QTest::currentTestFunction()));
        QDir(QFileInfo(m_file).absolutePath()).removeRecursively();
        // Undoes the change of tests that point to another key file or to one that cannot be
        // created.
        nv::protect::setKeyFilePath(keyFile());
    }

    void typedRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<PreferenceKind>("kind");
        QTest::addColumn<QVariant>("value");
        const auto text = PreferenceKind::Text, flag = PreferenceKind::Flag, integer = PreferenceKind::Integer,
                   decimal = PreferenceKind::Decimal;
        // A null QString goes in and an empty text may come back; Qt treats the two as equal.
        QTest::newRow("empty text") << "footer_text1" << text << QVariant(QString());
        QTest::newRow("arabic text") << "business_name" << text << QVariant(QStringLiteral("متجر النور"));
        // SQL in the key and in the value has to come back as plain text, which shows that neither
        // is taken as part of a statement.
        QTest::newRow("text that looks like SQL")
            << "x'); DROP TABLE preferences; --" << text << QVariant(QStringLiteral("'; DELETE FROM preferences; --"));
        QTest::newRow("large JSON text") << "inventory" << text << QVariant(kBigText);
        QTest::newRow("protected password") << "password" << text << QVariant(QStringLiteral("pässwörd"));
        QTest::newRow("protected auth") << "auth" << text << QVariant(QStringLiteral("abc.def"));
        QTest::newRow("flag true") << "auto_print" << flag << QVariant(true);
        QTest::newRow("flag false") << "smart_checkout" << flag << QVariant(false);
        QTest::newRow("integer zero") << "token_number" << integer << QVariant(qint64(0));
        QTest::newRow("integer negative") << "n" << integer << QVariant(qint64(-1));
        // The two ends of the 64-bit range, where a detour through a double or a 32-bit integer
        // would change the value.
        QTest::newRow("integer max") << "n" << integer << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("integer min") << "n" << integer << QVariant(std::numeric_limits<qint64>::min());
        // 0xFF424242 is 4,282,532,418, above the 32-bit signed maximum of 2,147,483,647, so a
        // narrower integer would make it negative.
        QTest::newRow("colour") << "print_pdf_title_color" << integer << QVariant(qint64(0xFF424242));
        // The sum is 0.30000000000000004 and not 0.3, so storing it with too few digits would
        // show.
        QTest::newRow("decimal sum") << "d" << decimal << QVariant(0.1 + 0.2);
        QTest::newRow("decimal tiny") << "d" << decimal << QVariant(1e-7);
        QTest::newRow("decimal negative zero") << "d" << decimal << QVariant(-0.0);
        QTest::newRow("decimal infinity") << "d" << decimal << QVariant(std::numeric_limits<double>::infinity());
        // SQLite turns a bound NaN into NULL, so the store needs a form of its own to give NaN
        // back.
        QTest::newRow("decimal NaN") << "d" << decimal << QVariant(std::numeric_limits<double>::quiet_NaN());
    }
    void typedRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(PreferenceKind, kind);
        QFETCH(QVariant, value);
        {
            // The block ends the life of this store before the file is opened again, so the second
            // round of checks reads what was saved.
            SharedPreferences store;
            QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
            QVERIFY(write(store, key, kind, value));
            QVERIFY(sameValue(read(store, key, kind), value));
            QCOMPARE(store.kindOf(key), std::optional<PreferenceKind>(kind));
        }
        SharedPreferences reopened;
        QVERIFY(reopened.open(m_file));
        QVERIFY(sameValue(read(reopened, key, kind), value));
        // Exactly one key may be listed, so helper rows of the store must not appear among the
        // keys.
        QCOMPARE(reopened.getKeys(), QStringList{key});
    }

    void readOfAnotherKindFails_data()
    {
        QTest::addColumn<PreferenceKind>("written");
        QTest::addColumn<PreferenceKind>("asked");
        const PreferenceKind kinds[] = {
            PreferenceKind::Text, PreferenceKind::Flag, PreferenceKind::Integer, PreferenceKind::Decimal};
        const char* names[] = {"text", "flag", "integer", "decimal"};
        // All pairs of the four kinds except equal ones: 4 times 4 less 4 gives 12 rows.
        for (int w = 0; w < 4; ++w)
            for (int a = 0; a < 4; ++a)
                if (w != a)
                    QTest::addRow("%s read as %s", names[w], names[a]) << kinds[w] << kinds[a];
    }
    void readOfAnotherKindFails()
    {
        QFETCH(PreferenceKind, written);
        QFETCH(PreferenceKind, asked);
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        // The variant 1 converts to each of the four kinds, so one line can write any of them.
        QVERIFY(write(store, QStringLiteral("k"), written, QVariant(1)));
        try {
            // The result is of no interest, since the getter has to throw. The exception then has
            // to name the key, the stored kind and the kind asked for.
            read(store, QStringLiteral("k"), asked);
            QFAIL("the read did not fail");
        } catch (const PreferenceTypeError& e) {
            QCOMPARE(e.key(), QStringLiteral("k"));
            QCOMPARE(e.stored(), written);
            QCOMPARE(e.asked(), asked);
        }
        // A missing key is no fault of any kind.
        QVERIFY(!read(store, QStringLiteral("missing"), asked).isValid());
    }

    // Long texts as UTF-8 bytes, each written one way and read both ways, before and after a
    // reopen; a short text among them, and one rewritten from long to short and back.
    void textsAsUtf8_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray longList = kBigText.toUtf8();
        QTest::newRow("long cached list") << "inventory" << longList;
        QTest::newRow("short text") << "business_name" << QStringLiteral("متجر النور").toUtf8();
        // The two Arabic letters take two bytes each, so the total is exactly kLongText bytes
        // although the text has two characters fewer. Together with the next row this tests both
        // sides of the limit.
        QTest::newRow("just long, ending in Arabic")
            << "customers" << (QByteArray(SharedPreferences::kLongText - 4, 'x') + QStringLiteral("نه").toUtf8());
        QTest::newRow("one byte short of long") << "vendors" << QByteArray(SharedPreferences::kLongText - 1, 'y');
    }
    void textsAsUtf8()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, bytes);
        const QString text = QString::fromUtf8(bytes);
        // Used on the open store and again after a reopen. A failed check returns only from the
        // lambda, so the callers ask currentTestFailed() before they go on.
        const auto check = [&](const SharedPreferences& store) {
            const std::optional<QByteArray> read = store.getUtf8(key);
            QVERIFY(read);
            QCOMPARE(*read, bytes);
            // Room for the JSON parser to read it where it is.
            QVERIFY(read->capacity() - read->size() >= 64);
            QCOMPARE(store.getString(key), std::optional<QString>(text));
            QCOMPARE(store.kindOf(key), std::optional<PreferenceKind>(PreferenceKind::Text));
            QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.getInt(key));
            // The other direction: the key holds an integer, so asking for it as bytes is an error
            // of kind, not a missing value.
            QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.getUtf8(QStringLiteral("token_number")));
        };
        // Each way of writing gets a file of its own, so the second round does not find what the
        // first one stored.
        for (const bool asBytes : {true, false}) {
            const QString file = m_file + (asBytes ? QStringLiteral(".bytes") : QStringLiteral(".text"));
            {
                SharedPreferences store;
                QVERIFY(store.open(file));
                QVERIFY(store.setInt(QStringLiteral("token_number"), 7));
                QVERIFY(asBytes ? store.setUtf8(key, bytes) : store.setString(key, text));
                check(store);
                if (QTest::currentTestFailed())
                    return;
                // The text goes from its first form to a short one and back, so leftovers of
                // either form would spoil the reads after the reopen.
                QVERIFY(store.setString(key, QStringLiteral("[]")));
                QCOMPARE(store.getUtf8(key), std::optional<QByteArray>("[]"));
                QVERIFY(store.setUtf8(key, bytes));
            }
            SharedPreferences reopened;
            QVERIFY(reopened.open(file));
            check(reopened);
            if (QTest::currentTestFailed())
                return;
            // token_number sorts after "inventory" but before "vendors", so the expected order
            // depends on the row and is sorted here.
            QStringList keys{key, QStringLiteral("token_number")};
            keys.sort();
            QCOMPARE(reopened.getKeys(), keys);
            QVERIFY(reopened.remove(key));
            // After the removal both getters have to report nothing, whichever of them matches the
            // way the text was written.
            QVERIFY(!reopened.getUtf8(key));
            QVERIFY(!reopened.getString(key));
        }
    }

    // Bytes that are not UTF-8 are refused, short or long, and what was stored stays.
    void bytesThatAreNotUtf8AreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The byte 0xff does not occur anywhere in valid UTF-8.
        QTest::newRow("short") << QByteArray("[\"\xff\"]");
        // 0xd9 opens a two-byte character whose second byte is missing, so the error shows only at
        // the very end of the long text.
        QTest::newRow("long, broken at the end") << (kBigText.toUtf8() + "\xd9");
        // These three bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not
        // allow even though the byte pattern looks regular.
        QTest::newRow("long, a surrogate inside") << (kBigText.toUtf8() + "\xed\xa0\x80]");
    }
    void bytesThatAreNotUtf8AreRefused()
    {
        QFETCH(QByteArray, bytes);
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setUtf8(QStringLiteral("inventory"), "[1]"));
        // The refusal has to come from the call itself, for long texts too, although their writing
        // is left to the writer thread.
        QVERIFY(!store.setUtf8(QStringLiteral("inventory"), bytes));
        QVERIFY(store.errorString().contains(QStringLiteral("UTF-8")));
        QCOMPARE(store.getUtf8(QStringLiteral("inventory")), std::optional<QByteArray>("[1]"));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(QStringLiteral("inventory")), std::optional<QString>(QStringLiteral("[1]")));
    }

    void rewriteUnderAnotherKindReplaces()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        // The digits are the same under both kinds, so only the stored kind can tell whether the
        // second write replaced the first.
        QVERIFY(store.setString(QStringLiteral("token_number"), QStringLiteral("3")));
        QVERIFY(store.setInt(QStringLiteral("token_number"), 3));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getInt(QStringLiteral("token_number")), std::optional<qint64>(3));
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.getString(QStringLiteral("token_number")));
    }

    void removeAndClear()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        // Stored out of order on purpose, because getKeys() has to return the keys sorted.
        for (const char* key : {"b", "printer_name", "a", "c"})
            QVERIFY(store.setString(QString::fromLatin1(key), QStringLiteral("v")));
        QCOMPARE(store.getKeys(), (QStringList{"a", "b", "c", "printer_name"}));
        QVERIFY(store.remove(QStringLiteral("b")));
        // Removing a key that is not there counts as success, so callers need not look first.
        QVERIFY(store.remove(QStringLiteral("never-there")));
        QVERIFY(store.removeKeys({QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(store.getKeys(), QStringList{QStringLiteral("printer_name")});
        QVERIFY(store.clear());
        QVERIFY(store.getKeys().isEmpty());
        store.close();
        QVERIFY(store.open(m_file));
        QVERIFY(store.getKeys().isEmpty());
    }

    // A process killed right after its writes returned has lost none of them.
    void killedWriterLosesNothing()
    {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--write-then-wait"), m_file, keyFile()});
        child.start();
        QVERIFY(child.waitForStarted());
        // Waiting for the child's line makes sure the kill comes after its setters returned and
        // not somewhere among them.
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("written"));
        // SIGKILL cannot be caught, so the child runs no destructor and no closing step.
        QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGKILL) == 0);
        QVERIFY(child.waitForFinished(10000));
        // CrashExit means that the signal ended the child. A normal exit would mean that it gave
        // up early with code 2 or 3.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        SharedPreferences store;
        QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
        QCOMPARE(store.getString(QStringLiteral("last_offline_sales")), std::optional<QString>(bigQueue()));
        // The queue has 4000 lines but only the ids S1 and S2, hence two records.
        QCOMPARE(store.records(kSales).size(), qsizetype(2));
        QCOMPARE(store.getInt(QStringLiteral("token_number")), std::optional<qint64>(42));
        QCOMPARE(store.getBool(QStringLiteral("auto_print")), std::optional<bool>(false));
        QCOMPARE(store.getDouble(QStringLiteral("maximum_points")), std::optional<double>(12.5));
        QCOMPARE(store.getString(QStringLiteral("password")), std::optional<QString>(QStringLiteral("pw-after-kill")));
    }

    // A long list goes to the writer thread: reads see it at once, and a later write,
    // removal or clear of the key is never overtaken by it (the customer list's write keeps
    // the thread busy, so the item list waits behind it).
    void longTextIsWrittenBehind_data()
    {
        // Each row is a small script run in order by longTextIsWrittenBehind(). "busy" stores a 16
        // MB list under another key to occupy the writer thread, and "flush" waits until that
        // thread is done.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("expected");  // null: the key is gone
        const QByteArray a = longList('A', 1), b = longList('B', 1);
        QTest::newRow("alone") << QStringList{"A"} << a;
        QTest::newRow("replaced while waiting") << QStringList{"busy", "A", "B"} << b;
        QTest::newRow("removed while waiting") << QStringList{"busy", "A", "remove"} << QByteArray();
        QTest::newRow("a short text while waiting") << QStringList{"busy", "A", "short"} << QByteArray("[]");
        QTest::newRow("written as text while waiting") << QStringList{"busy", "A", "text"} << b;
        QTest::newRow("cleared while waiting") << QStringList{"busy", "A", "clear"} << QByteArray();
        QTest::newRow("removed, then long again") << QStringList{"A", "remove", "B"} << b;
        QTest::newRow("long over a short one") << QStringList{"short", "busy", "A"} << a;
        QTest::newRow("replaced once written") << QStringList{"A", "flush", "B"} << b;
        QTest::newRow("removed once written") << QStringList{"A", "flush", "remove"} << QByteArray();
        QTest::newRow("cleared once written") << QStringList{"A", "flush", "clear"} << QByteArray();
    }
    void longTextIsWrittenBehind()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, expected);
        const QByteArray busy = longList('C', 16);
        const QByteArray a = longList('A', 1), b = longList('B', 1);
        const QString customers = QStringLiteral("customers");
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        // A short value beside the lists, to show that the steps leave other keys alone until a
        // clear removes it.
        QVERIFY(store.setInt(QStringLiteral("token_number"), 7));
        // After a clear the customer list and token_number are gone too, so the checks below have
        // to expect that.
        bool cleared = false;
        for (const QString& step : steps) {
            if (step == QLatin1String("busy"))
                QVERIFY(store.setUtf8(customers, busy));
            else if (step == QLatin1String("A") || step == QLatin1String("B"))
                QVERIFY(store.setUtf8(kListKey, step == QLatin1String("A") ? a : b));
            else if (step == QLatin1String("text"))
                QVERIFY(store.setString(kListKey, QString::fromUtf8(b)));
            else if (step == QLatin1String("short"))
                QVERIFY(store.setUtf8(kListKey, "[]"));
            else if (step == QLatin1String("remove"))
                QVERIFY(store.remove(kListKey));
            else if (step == QLatin1String("clear"))
                QVERIFY((cleared = store.clear()));
            else if (step == QLatin1String("flush"))
                store.flush();
        }
        const auto check = [&](const SharedPreferences& s) {
            // A missing key and an empty text look the same in this comparison. The containsKey()
            // check after it tells them apart, using null bytes in the data row for a key that is
            // gone.
            QCOMPARE(s.getUtf8(kListKey).value_or(QByteArray()), expected);
            QCOMPARE(s.containsKey(kListKey), !expected.isNull());
            // A reader is not given in every state, so it is tested only when there is one. It
            // then has to return the same text as a direct read.
            if (const auto reader = s.longTextReader(kListKey))
                QCOMPARE(reader().value_or(QByteArray()), expected);
            if (steps.contains(QStringLiteral("busy")) && !cleared)
                QCOMPARE(s.getUtf8(customers).value_or(QByteArray()).size(), busy.size());
            QCOMPARE(s.getInt(QStringLiteral("token_number")), cleared ? std::nullopt : std::optional<qint64>(7));
        };
        check(store);  // at once, whatever the writer thread has done
        if (QTest::currentTestFailed())
            return;
        store.flush();
        QVERIFY(store.isIdle());
        // The check after the reopen may use only what is in the file, so nothing may remain in
        // the writer's hands when the store closes.
        store.close();
        QVERIFY(!store.isWriting());
        {
            // No text left behind in the lists file: only the lists the keys hold now.
            const bool listWritten = steps.last() == QLatin1String("A") || steps.last() == QLatin1String("B")
                || steps.last() == QLatin1String("text");
            // The customer list stays in the lists file unless a clear took it away.
            const bool busyKept = steps.contains(QStringLiteral("busy")) && !cleared;
            nv::sql::Database raw(
                QFile::encodeName(store.listsPath()).toStdString(), nv::sql::Database::Mode::ReadOnly);
            // sum() over no rows gives NULL, which is not an integer, so coalesce() makes it 0.
            // For the steps busy, A, B the total has to be the size of B plus the 16 MB list;
            // bytes left over from A would raise it.
            QCOMPARE(
                std::get<std::int64_t>(*raw.scalar("SELECT coalesce(sum(length(value)), 0) FROM long_texts")),
                std::int64_t((listWritten ? expected.size() : 0) + (busyKept ? busy.size() : 0)));
        }
        QVERIFY(store.open(m_file));
        check(store);
    }

    // A write of the writer thread that the file refuses leaves the key as the file has it.
    void refusedWriteBehindLeavesWhatTheFileHas_data()
    {
        QTest::addColumn<QByteArray>("before");  // null: none
        QTest::newRow("a long list before") << longList('A', 1);
        QTest::newRow("a short one before") << QByteArray("[]");
        QTest::newRow("none before") << QByteArray();
    }
    void refusedWriteBehindLeavesWhatTheFileHas()
    {
        QFETCH(QByteArray, before);
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        if (!before.isNull())
            QVERIFY(store.setUtf8(kListKey, before));
        // The earlier value has to be in the file before the triggers are added, or they would
        // refuse that one as well.
        store.flush();
        // A second connection adds the triggers to the database itself, so they also act on the
        // connection of the open store.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        // Covers both a new row and a changed one, as the data rows begin with and without an
        // earlier value. Only the inventory key is refused, so token_number can still be written
        // below.
        for (const char* on : {"INSERT", "UPDATE"})
            QCOMPARE(
                sqlite3_exec(
                    db,
                    QByteArray("CREATE TRIGGER refuse_") + on + " BEFORE " + on
                        + " ON preferences WHEN NEW.key = 'inventory' BEGIN SELECT RAISE(ABORT, "
                          "'refused'); END",
                    nullptr,
                    nullptr,
                    nullptr),
                SQLITE_OK);
        sqlite3_close(db);
        // Registered before the write, because the warning may come from the writer thread at any
        // moment after it. The test also fails if the warning does not appear.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("\"inventory\" was not written.*refused")));
        // Still returns true: the text is only accepted here, and the refusal happens later on the
        // writer thread.
        QVERIFY(store.setUtf8(kListKey, longList('B', 1)));
        store.flush();
        // The store had already shown the new list to readers, so after the refusal it has to fall
        // back to what the file holds.
        QCOMPARE(store.getUtf8(kListKey).value_or(QByteArray()), before);
        QCOMPARE(store.containsKey(kListKey), !before.isNull());
        QVERIFY(store.setInt(QStringLiteral("token_number"), 3));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getUtf8(kListKey).value_or(QByteArray()), before);
    }

    // A process killed at some point of the writer thread's write of a long list: the old list
    // or the new one is in the file, whole; the new one once the write was said to be done.
    // The points are eighths of how long a first child took from handing the list over to
    // hearing it was written, past the end too (the journal's checkpoint).
    void killDuringWriteBehindLeavesOneListWhole_data()
    {
        QTest::addColumn<int>("eighths");  // -1: once it said it was written
        // Starts right at the handover and ends at 9/8, a little past the measured time.
        for (int n = 0; n <= 9; ++n)
            QTest::addRow("at %d/8 of the write", n) << n;
        QTest::newRow("once written") << -1;
    }
    void killDuringWriteBehindLeavesOneListWhole()
    {
        QFETCH(int, eighths);
        const QByteArray old = longList('O', kKilledListMb);
        const QByteArray fresh = longList('N', kKilledListMb);
        // Measured by the first row that runs and kept for the later ones; -1 means not measured
        // yet.
        static qint64 writeNs = -1;
        // The first row goes through both rounds, measuring and then killing at its own point.
        // Later rows skip the measuring.
        for (const bool measuring : {true, false}) {
            if (measuring && writeNs >= 0)
                continue;
            {
                SharedPreferences store;
                QVERIFY(store.open(m_file));
                // In the second round of the first row the file already holds the new list, so the
                // old one is put back. The block then closes the store before the child opens the
                // same file.
                QVERIFY(store.setUtf8(kListKey, old));
                QVERIFY(store.setInt(QStringLiteral("token_number"), 42));
            }
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--write-behind-then-wait"), m_file, keyFile()});
            child.start();
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(30000));
            // Reads only this one line, so that a "written" that has already arrived stays in the
            // buffer for the checks below.
            QCOMPARE(child.readLine().trimmed(), QByteArray("writing"));
            QElapsedTimer clock;
            clock.start();
            if (measuring || eighths < 0) {
                // "written" may have come together with "writing"; waiting for more output would
                // then end in a timeout.
                QVERIFY(child.canReadLine() || child.waitForReadyRead(30000));
                QCOMPARE(child.readLine().trimmed(), QByteArray("written"));
                if (measuring)
                    writeNs = clock.nsecsElapsed();
            } else {
                // With a measured time of 400 ms and 3 eighths the kill comes after 150 ms. The
                // short sleeps keep the wait close to that point without keeping a processor busy.
                while (clock.nsecsElapsed() < writeNs * eighths / 8)
                    QThread::usleep(200);
            }
            QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGKILL) == 0);
            QVERIFY(child.waitForFinished(10000));
            // The child may have finished just before the kill. If its "written" got out, the old
            // list is no longer an accepted result.
            const bool written = measuring || eighths < 0 || child.readAllStandardOutput().contains("written");

            SharedPreferences store;
            QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
            // A write cut short is an ordinary state for the journal, so opening must not treat
            // the file as damaged.
            QVERIFY(!store.lastRecovery());
            const QByteArray now = store.getUtf8(kListKey).value_or(QByteArray());
            if (written)
                QVERIFY(now == fresh);
            else
                QVERIFY2(now == old || now == fresh, qPrintable(QStringLiteral("%1 bytes").arg(now.size())));
            // This small value was stored before the child began and must survive the kill at
            // every point.
            QCOMPARE(store.getInt(QStringLiteral("token_number")), std::optional<qint64>(42));
        }
    }

    void protectedValuesNeverReachTheDiskInClear()
    {
        // Distinctive strings, so that finding one in the raw bytes cannot be chance.
        const QString password = QStringLiteral("Unique-Password-7731");
        const QString auth = QStringLiteral("Unique-Access-String-5529");
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        const QString token = QStringLiteral("Unique-Session-Token-6610");
        // The queues and the last sale carry the access string in every line.
        const QString queue = QStringLiteral(R"([{"auth":"%1","sales_id":"S1"}])").arg(auth);
        QVERIFY(store.setString(QStringLiteral("password"), password));
        QVERIFY(store.setString(QStringLiteral("auth"), auth));
        QVERIFY(store.setString(QStringLiteral("session_token"), token));
        for (const QString& key : SharedPreferences::offlineQueueKeys())
            QVERIFY(store.setString(key, queue));
        QVERIFY(store.setString(QStringLiteral("username"), QStringLiteral("Unique-User-1188")));
        // Recent writes can still be in the journal file, so the search has to include it. If it
        // did not exist, the search below could miss them.
        QVERIFY(QFile::exists(m_file + QStringLiteral("-wal")));
        const QByteArray onDisk = fileBytes(m_file) + fileBytes(m_file + QStringLiteral("-wal"));
        QVERIFY(onDisk.contains("Unique-User-1188"));  // the clear values are where we look
        QVERIFY(!onDisk.contains(password.toUtf8()));
        QVERIFY(!onDisk.contains(auth.toUtf8()));
        QVERIFY(!onDisk.contains(token.toUtf8()));
        // The values still read back in full, so they are absent from the files because they are
        // sealed and not because they were lost.
        QCOMPARE(store.getString(QStringLiteral("last_offline_sales")), std::optional<QString>(queue));
        QCOMPARE(store.getString(QStringLiteral("password")), std::optional<QString>(password));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(QStringLiteral("auth")), std::optional<QString>(auth));
    }

    // A queue long enough to be kept in the file alone is sealed whole as well.
    void clearValueOfAnEarlierVersionIsRead_data()
    {
        QTest::addColumn<QString>("queue");
        const QString sale = QStringLiteral(R"({"auth":"old-clear-auth","sales_id":"S1"})");
        QTest::newRow("short queue") << QStringLiteral("[%1]").arg(sale);
        // Dividing the limit by the size of one sale and adding one gives enough copies to pass
        // kLongText, even before the commas and brackets.
        QStringList sales(int(SharedPreferences::kLongText / sale.size()) + 1, sale);
        QTest::newRow("long queue") << QStringLiteral("[%1]").arg(sales.join(QLatin1Char(',')));
    }
    void clearValueOfAnEarlierVersionIsRead()
    {
        QFETCH(QString, queue);
        // SQLite creates a missing database file but not its folder, and init() has just removed
        // that.
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        writeLegacyRows(
            m_file,
            {{QStringLiteral("password"), QStringLiteral("old-clear-pw")},
             {QStringLiteral("auth"), QStringLiteral("old-clear-auth")},
             {QStringLiteral("last_offline_sales"), queue},
             {QStringLiteral("username"), QStringLiteral("old-user")}});
        SharedPreferences store;
        QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
        QCOMPARE(store.getString(QStringLiteral("password")), std::optional<QString>(QStringLiteral("old-clear-pw")));
        QCOMPARE(store.getString(QStringLiteral("auth")), std::optional<QString>(QStringLiteral("old-clear-auth")));
        QCOMPARE(store.getString(QStringLiteral("last_offline_sales")), std::optional<QString>(queue));
        // Sealed when opened, with no page or journal frame left that holds them in the clear.
        const QByteArray onDisk = fileBytes(m_file) + fileBytes(m_file + QStringLiteral("-wal"));
        // The user name is not protected and stays readable, which shows that the search looks at
        // the right bytes.
        QVERIFY(onDisk.contains("old-user"));
        // The password and the access string share this beginning, so one search covers both,
        // including the copies inside the queue.
        QVERIFY(!onDisk.contains("old-clear"));
        QVERIFY(store.setString(QStringLiteral("password"), QStringLiteral("new-pw-9942")));
        store.close();
        QVERIFY(!(fileBytes(m_file) + fileBytes(m_file + QStringLiteral("-wal"))).contains("new-pw-9942"));
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(QStringLiteral("last_offline_sales")), std::optional<QString>(queue));
    }

    // A store written with SQLite's small default pages is rebuilt once with large ones and
    // keeps every value, the long item list among them.
    void storeOfSmallPagesIsRebuiltWithLargeOnes()
    {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        // Each repeated item takes 39 bytes, so the list comes to about 780,000 bytes and spreads
        // over many of the small pages.
        const QString list = QStringLiteral("[")
            + QStringLiteral(R"({"item_name":"تفاح","barcode":"1"},)").repeated(20000)
            + QStringLiteral(R"({"item_name":"end"}])");
        writeLegacyRows(
            m_file, {{QStringLiteral("inventory"), list}, {QStringLiteral("username"), QStringLiteral("u1")}});
        // Opens its own read-only connection each time, so it reads the page size from the file
        // and cannot change it.
        const auto pageSize = [&] {
            nv::sql::Database db(QFile::encodeName(m_file).toStdString(), nv::sql::Database::Mode::ReadOnly);
            return std::get<std::int64_t>(*db.scalar("PRAGMA page_size"));
        };
        // Confirms the starting point: without a file of small pages the rest would prove nothing.
        QCOMPARE(pageSize(), std::int64_t(4096));
        // The first round finds small pages and rebuilds the file; the second finds it already
        // rebuilt and has to leave the values and the page size as they are.
        for (int open = 0; open < 2; ++open) {
            SharedPreferences store;
            QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
            QCOMPARE(store.getUtf8(QStringLiteral("inventory")).value_or(QByteArray()), list.toUtf8());
            QCOMPARE(store.getString(QStringLiteral("username")), std::optional<QString>(QStringLiteral("u1")));
            store.close();
            QCOMPARE(pageSize(), std::int64_t(65536));
        }
    }

    // A value or record sealed under another key (another user's, or a key that is gone) is set
    // aside when the store opens: the key is free again, a queue takes new records, and the
    // set-aside file holds it as it was. When even that file cannot be written, it stays,
    // unreadable: an outbox is never written over, a queue goes on without it.
    void valueOfAnotherKeyIsSetAside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asideBlocked");
        // The five keys are run with the set-aside file free and blocked, which makes ten rows.
        for (const bool blocked : {false, true}) {
            const char* how = blocked ? ", the set-aside file blocked" : "";
            QTest::addRow("the password%s", how) << "password" << blocked;
            QTest::addRow("the last receipt%s", how) << "last_print" << blocked;
            QTest::addRow("the offline sales%s", how) << "last_offline_sales" << blocked;
            QTest::addRow("the sale being saved%s", how) << "sales_outbox" << blocked;
            QTest::addRow("the new items%s", how) << "new_offline_inventory" << blocked;
        }
    }
    void valueOfAnotherKeyIsSetAside()
    {
        QFETCH(QString, key);
        QFETCH(bool, asideBlocked);
        const bool queue = SharedPreferences::isRecordQueue(key);
        // Queues name their records by a field that depends on the key. The other keys take the
        // text as one value, so the field matters only for building the sample.
        const QString field = queue ? SharedPreferences::recordIdField(key) : QStringLiteral("sales_id");
        const QString sealed = QStringLiteral(R"([{"%1":"OLD"}])").arg(field);
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setString(key, sealed));
        QVERIFY(store.setString(QStringLiteral("username"), QStringLiteral("u")));
        store.close();
        // A folder in the place of the set-aside file keeps SQLite from creating the file there.
        if (asideBlocked)
            QVERIFY(QDir().mkpath(store.setAsidePath()));
        // From here on protection uses another key file, so the value sealed above can no longer
        // be opened. The plain user name does not depend on it.
        nv::protect::setKeyFilePath(m_dir.filePath(QStringLiteral("other-user/protect.key")));
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(QStringLiteral("username")), std::optional<QString>(QStringLiteral("u")));
        const QString fresh = QStringLiteral(R"([{"%1":"NEW"}])").arg(field);
        if (!asideBlocked) {
            QCOMPARE(store.setAside().size(), qsizetype(1));
            QCOMPARE(store.setAside().first().key, key);
            // For a queue the entry names the single record it came from. A value that is not a
            // queue has no record, so the name is empty.
            QCOMPARE(store.setAside().first().record, queue ? QStringLiteral("OLD") : QString());
            QCOMPARE(store.setAside().first().cause, nv::SetAsideValue::Cause::SealedElsewhere);
            QVERIFY(store.unreadableKeys().isEmpty());
            QVERIFY(!store.containsKey(key));
            QVERIFY(store.setString(key, fresh));
            // Reads the file directly, to show that the entry is really on disk and not only
            // reported by the store.
            nv::sql::Database aside(
                QFile::encodeName(store.setAsidePath()).toStdString(), nv::sql::Database::Mode::ReadOnly);
            const auto rows = aside.query("SELECT key, record, cause FROM set_aside");
            QCOMPARE(rows.size(), size_t(1));
            QCOMPARE(nv::sql::textOf(rows[0][0]), key.toStdString());
            QCOMPARE(nv::sql::textOf(rows[0][2]), std::string("sealed elsewhere"));
        } else {
            QVERIFY(store.setAside().isEmpty());
            QCOMPARE(store.unreadableKeys(), QStringList{key});
            if (queue) {
                QVERIFY(!store.containsKey(key));  // nothing of it that can be read
                // The new record is added beside the unreadable one, which stays in the file.
                QVERIFY(store.apply(nv::StoreChange().append(key, {QStringLiteral("NEW"), fresh.toUtf8()})));
            } else {
                QVERIFY_THROWS_EXCEPTION(nv::PreferenceUnreadableError, store.getString(key));
                // Some values must not be lost even when they cannot be read. For those every
                // write and removal is refused; the others may be replaced.
                const bool kept = SharedPreferences::isKeptWhenUnreadable(key);
                QCOMPARE(store.setString(key, fresh), !kept);
                if (kept) {
                    QVERIFY(store.errorString().contains(key));
                    // One refused key refuses the whole batch, so the user name stays "u" although
                    // it could have been written alone.
                    QVERIFY(!store.setAll({{QStringLiteral("username"), QStringLiteral("v")}, {key, fresh}}));
                    QCOMPARE(store.getString(QStringLiteral("username")), std::optional<QString>(QStringLiteral("u")));
                    // The block covers the unreadable key only; other keys can still be changed.
                    QVERIFY(store.remove(QStringLiteral("username")));
                    QVERIFY(!store.remove(key));
                    // A kept key never took the new value, so the checks below do not apply to it.
                    return;
                }
            }
        }
        QCOMPARE(store.getString(key), std::optional<QString>(fresh));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(key), std::optional<QString>(fresh));
        // An unreadable queue record is still reported after the reopen, since nothing could move
        // it away. A single value that was written over is no longer unreadable.
        QCOMPARE(store.unreadableKeys(), asideBlocked && queue ? QStringList{key} : QStringList());
    }

    // Bytes changed on disk behind the store's back, the file still sound: the check of each
    // value and record finds them. The damaged one is set aside as damaged, everything else
    // stays, and the queue takes new records.
    void changedBytesAreFoundAndSetAside_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a byte of one queued sale") << "record";
        QTest::newRow("a byte of a plain value") << "business_id";
        QTest::newRow("a byte of the last receipt") << "last_print";
        QTest::newRow("a byte of a whole queue an earlier version sealed") << "legacy queue";
    }
    void changedBytesAreFoundAndSetAside()
    {
        QFETCH(QString, where);
        const QString sales =
            QStringLiteral(R"([{"sales_id":"A","n":1},{"sales_id":"B","n":2},{"sales_id":"C","n":3}])");
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setAll(
            {{QStringLiteral("business_id"), QStringLiteral("0006123a4b5c6d7e")},
             {QStringLiteral("password"), QStringLiteral("pw")},
             {QStringLiteral("last_print"), QStringLiteral(R"([{"sales_id":"C"}])")},
             {kSales, sales}}));
        // The store is closed before the bytes are changed, so it cannot still hold the sound
        // values when it opens again.
        store.close();
        {
            nv::sql::Database db(QFile::encodeName(m_file).toStdString());
            if (where == QLatin1String("legacy queue")) {
                // As an earlier version kept it: one sealed value for the whole queue, no check.
                const auto seal = nv::protect::protect(sales.toUtf8());
                // Sealed with the key that is in use, so the changed byte is the only reason why
                // it cannot be opened.
                QVERIFY(seal);
                QByteArray bytes = *seal;
                // Flips one bit of the middle byte. The length stays the same and SQLite sees an
                // ordinary value.
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                // The queue may exist only as the one whole value, as an earlier version had it,
                // so the separate records have to go.
                db.exec("DELETE FROM records");
                db.execute(
                    "INSERT INTO preferences(key, kind, value) VALUES('last_offline_sales', 5, ?1)",
                    {nv::sql::Blob{bytes.toStdString()}});
            } else if (where == QLatin1String("record")) {
                // B is the middle one of three records, so the test also shows that its neighbours
                // keep their order.
                nv::test::flipAByte(db, "records", "record", "B");
            } else {
                nv::test::flipAByte(db, "preferences", "key", where.toStdString());
            }
        }
        QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
        // The database itself is sound, so the damage has to be handled value by value and not by
        // a recovery of the whole file.
        QVERIFY(!store.lastRecovery());
        QCOMPARE(store.setAside().size(), qsizetype(1));
        const nv::SetAsideValue aside = store.setAside().first();
        QCOMPARE(aside.cause, nv::SetAsideValue::Cause::Damaged);
        QCOMPARE(store.getString(QStringLiteral("password")), std::optional<QString>(QStringLiteral("pw")));
        // The ids that can still be read, in queue order, for the comparisons of each case below.
        QStringList ids;
        for (const nv::QueueRecord& record : store.records(kSales))
            ids << record.id;
        if (where == QLatin1String("record")) {
            QCOMPARE(aside.key, kSales);
            QCOMPARE(aside.record, QStringLiteral("B"));
            QCOMPARE(ids, (QStringList{"A", "C"}));
        } else if (where == QLatin1String("legacy queue")) {
            QCOMPARE(aside.key, kSales);
            // The old form has one seal for the whole queue, so one changed byte costs every
            // record in it.
            QVERIFY(ids.isEmpty());
        } else {
            QCOMPARE(aside.key, where);
            QVERIFY(!store.containsKey(where));  // never used: asked for again
            QCOMPARE(ids, (QStringList{"A", "B", "C"}));
        }
        QVERIFY(store.apply(nv::StoreChange().append(kSales, {QStringLiteral("D"), R"([{"sales_id":"D"}])"})));
        QCOMPARE(store.records(kSales).last().id, QStringLiteral("D"));
        // The text shown to the user has to give the right cause: damage, not a value sealed for
        // someone else.
        const QString told = nv::SharedPreferencesHelper::setAsideText(store.setAside(), store.setAsidePath());
        QVERIFY2(
            told.contains(QStringLiteral("was damaged")) && !told.contains(QStringLiteral("another user")),
            qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("settings.set-aside.sqlite")), qPrintable(told));
        store.close();
        QVERIFY(store.open(m_file));
        // The list names only what the latest opening moved. The second opening finds nothing left
        // to set aside.
        QVERIFY(store.setAside().isEmpty());
    }

    // The queues' records one by one: the whole queue reads as one list in the order of its
    // records, a record is appended once, put in place, dropped alone; a write of the queue's key
    // replaces the readable records.
    void queueKeepsEachRecordApart()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setString(
            kSales, QStringLiteral(R"([{"sales_id":"A","l":1},{"sales_id":"A","l":2},{"sales_id":"B"}])")));
        // The first two lines share the id A and form one record, so three lines give two records.
        QCOMPARE(store.records(kSales).size(), qsizetype(2));
        QCOMPARE(store.records(kSales).first().text, QByteArray(R"([{"sales_id":"A","l":1},{"sales_id":"A","l":2}])"));
        // A is already there, so appending it changes nothing and is still a success. C goes to
        // the end, and put() replaces B where it stands. The token number is saved in the same
        // commit, so a number and its sale cannot part.
        QVERIFY(store.apply(nv::StoreChange()
                                .append(kSales, {QStringLiteral("A"), R"([{"sales_id":"A","again":1}])"})
                                .append(kSales, {QStringLiteral("C"), R"([{"sales_id":"C"}])"})
                                .put(kSales, {QStringLiteral("B"), R"([{"sales_id":"B","n":"00042"}])"})
                                .set(QStringLiteral("token_number"), qint64(103))));
        const QByteArray joined =
            R"([{"sales_id":"A","l":1},{"sales_id":"A","l":2},{"sales_id":"B","n":"00042"},{"sales_id":"C"}])";
        QCOMPARE(store.getUtf8(kSales).value_or(QByteArray()), joined);
        // The second step has a text that is not a list, so the whole batch is refused and the
        // drop of A before it does not happen either.
        QVERIFY(!store.apply(
            nv::StoreChange().drop(kSales, QStringLiteral("A")).append(kSales, {QStringLiteral("X"), "not a list"})));
        QCOMPARE(store.getUtf8(kSales).value_or(QByteArray()), joined);  // none of the batch
        // A queue key accepts only what can be split into records, so free text and an integer are
        // both turned down.
        QVERIFY(!store.setString(kSales, QStringLiteral("not a list")));
        QVERIFY(!store.setInt(kSales, 1));
        QVERIFY(store.apply(nv::StoreChange().drop(kSales, QStringLiteral("A"))));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(
            store.getUtf8(kSales).value_or(QByteArray()),
            QByteArray(R"([{"sales_id":"B","n":"00042"},{"sales_id":"C"}])"));
        QCOMPARE(store.getInt(QStringLiteral("token_number")), std::optional<qint64>(103));
        QVERIFY(store.remove(kSales));
        // With no record left the queue counts as missing, and its key is not listed.
        QVERIFY(!store.containsKey(kSales));
        QVERIFY(store.getKeys() == QStringList{QStringLiteral("token_number")});
    }

    // Two programs on one store (the lock file taken away): each append reads the stored queue
    // inside its own commit, so neither loses the other's sale, nor a drop the other's new one.
    void twoStoresOnOneFileLoseNoRecord()
    {
        // The queue goes through these states: A; A and B; unchanged, since B is already there; B
        // after the drop; B and C.
        SharedPreferences first;
        SharedPreferences second;
        QVERIFY(first.open(m_file));
        QVERIFY(second.open(m_file));
        QVERIFY(first.apply(nv::StoreChange().append(kSales, {QStringLiteral("A"), R"([{"sales_id":"A"}])"})));
        QVERIFY(second.apply(nv::StoreChange().append(kSales, {QStringLiteral("B"), R"([{"sales_id":"B"}])"})));
        // The first store did not write B itself. It has to find it in the file and leave it
        // alone, so the field "twice" must not appear in the result.
        QVERIFY(
            first.apply(nv::StoreChange().append(kSales, {QStringLiteral("B"), R"([{"sales_id":"B","twice":1}])"})));
        QVERIFY(first.apply(nv::StoreChange().drop(kSales, QStringLiteral("A"))));
        QVERIFY(second.apply(nv::StoreChange().append(kSales, {QStringLiteral("C"), R"([{"sales_id":"C"}])"})));
        const QByteArray both = R"([{"sales_id":"B"},{"sales_id":"C"}])";
        // Both stores have to give the same list, although each of them made only some of the
        // changes.
        QCOMPARE(first.getUtf8(kSales).value_or(QByteArray()), both);
        QCOMPARE(second.getUtf8(kSales).value_or(QByteArray()), both);
        first.close();
        second.close();
        QVERIFY(first.open(m_file));
        QCOMPARE(first.getUtf8(kSales).value_or(QByteArray()), both);
    }

    // A full disk: each write is refused and says so, what was there stays, and once there is
    // room again the next write lands.
    void fullDiskRefusesWritesAndSaysSo()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setString(kSales, QStringLiteral(R"([{"sales_id":"A"}])")));
        // Started only after the first sale is stored, so there is something that must survive.
        nv::test::DiskFaults::fillDisk(QFileInfo(m_file).absolutePath());
        // A failed check leaves the function early. The guard ends the simulated fault even then,
        // or the following tests would find a full disk.
        const auto fill = qScopeGuard([] { nv::test::DiskFaults::clear(); });
        const QString more = QStringLiteral("x").repeated(100000);
        bool refused = false;
        // Some writes may still succeed before the disk counts as full. The loop stops at the
        // first refusal, or after 50 sales of about 100 kB each, which is some 5 MB.
        for (int i = 0; i < 50 && !refused; ++i)
            refused =
                !store.apply(nv::StoreChange()
                                 .append(
                                     kSales,
                                     {QStringLiteral("S%1").arg(i),
                                      QStringLiteral(R"([{"sales_id":"S%1","pad":"%2"}])").arg(i).arg(more).toUtf8()})
                                 .set(QStringLiteral("token_number"), qint64(i)));
        QVERIFY(refused);
        QCOMPARE(store.failure(), SharedPreferences::Failure::DiskFull);
        // The message for the user has to name the full disk, not just a failed write.
        QVERIFY2(
            nv::SharedPreferencesHelper::problemOf(store).contains(QStringLiteral("the disk is full")),
            qPrintable(nv::SharedPreferencesHelper::problemOf(store)));
        // Counted after the refusal, so it covers A and the sales that were accepted. If the
        // fourth sale was the refused one, this is 4, and the count after Z and a reopen has to be
        // 5.
        const qsizetype held = store.records(kSales).size();
        nv::test::DiskFaults::clear();
        QVERIFY2(
            store.apply(nv::StoreChange().append(kSales, {QStringLiteral("Z"), R"([{"sales_id":"Z"}])"})),
            qPrintable(store.errorString()));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.records(kSales).size(), held + 1);
        QCOMPARE(store.records(kSales).first().id, QStringLiteral("A"));
    }

    // Without a key the secret is refused, not written in the clear.
    void secretIsRefusedWhenItCannotBeProtected()
    {
        // A plain file stands where the folder of the key file should be, so no key can be created
        // below it.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        nv::protect::setKeyFilePath(m_dir.filePath(QStringLiteral("blocker/protect.key")));
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(!store.setString(QStringLiteral("password"), QStringLiteral("Refused-Secret-3318")));
        QVERIFY(store.errorString().contains(QStringLiteral("password")));
        // Only protected values depend on the key; the store still takes the others.
        QVERIFY(store.setString(QStringLiteral("username"), QStringLiteral("u")));
        // Searches the database and its journal, because a refused secret must not have touched
        // either of them.
        QVERIFY(!(fileBytes(m_file) + fileBytes(m_file + QStringLiteral("-wal"))).contains("Refused-Secret-3318"));
    }

    // A batch whose protected value cannot be protected leaves the earlier values as they were.
    void setAllWritesAllOrNone()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setAll(
            {{QStringLiteral("caption"), QStringLiteral("First")},
             {QStringLiteral("auth"), QStringLiteral("access-1")},
             {QStringLiteral("auto_print"), false}}));
        QFile blocker(m_dir.filePath(QStringLiteral("blocker2")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        nv::protect::setKeyFilePath(m_dir.filePath(QStringLiteral("blocker2/protect.key")));
        // The caption needs no protection and could be written alone. It has to stay "First"
        // because the access string in the same batch cannot be sealed.
        QVERIFY(!store.setAll(
            {{QStringLiteral("caption"), QStringLiteral("Second")},
             {QStringLiteral("auth"), QStringLiteral("access-2")}}));
        QVERIFY(store.errorString().contains(QStringLiteral("auth")));
        QCOMPARE(store.getString(QStringLiteral("caption")), std::optional<QString>(QStringLiteral("First")));
        // Put back before the reopen, because "access-1" was sealed under this key and opens only
        // with it.
        nv::protect::setKeyFilePath(keyFile());
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getString(QStringLiteral("caption")), std::optional<QString>(QStringLiteral("First")));
        QCOMPARE(store.getString(QStringLiteral("auth")), std::optional<QString>(QStringLiteral("access-1")));
        QCOMPARE(store.getBool(QStringLiteral("auto_print")), std::optional<bool>(false));
    }

    // Writes and removals land together, or, when the file refuses one removal, not at all.
    void updateWritesAndRemovesAtOnce()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setAll(
            {{QStringLiteral("a"), QStringLiteral("1")},
             {QStringLiteral("b"), qint64(2)},
             {QStringLiteral("c"), true}}));
        // Changes a, adds d and removes b. The key "missing" does not exist, which must not make
        // the update fail.
        QVERIFY(store.update(
            {{QStringLiteral("a"), QStringLiteral("2")}, {QStringLiteral("d"), 4.5}},
            {QStringLiteral("b"), QStringLiteral("missing")}));
        QCOMPARE(store.getKeys(), (QStringList{"a", "c", "d"}));

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        // Only the removal of c is refused. The update below also writes a and e and removes d, so
        // each of those has to be undone.
        QCOMPARE(
            sqlite3_exec(
                db,
                "CREATE TRIGGER refuse BEFORE DELETE ON preferences WHEN OLD.key = 'c' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                nullptr,
                nullptr,
                nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(!store.update(
            {{QStringLiteral("a"), QStringLiteral("3")}, {QStringLiteral("e"), QStringLiteral("5")}},
            {QStringLiteral("d"), QStringLiteral("c")}));
        // The text comes from the trigger, which shows that the update failed for the intended
        // reason.
        QVERIFY(store.errorString().contains(QStringLiteral("refused")));
        QCOMPARE(store.getKeys(), (QStringList{"a", "c", "d"}));
        QCOMPARE(store.getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("2")));
        store.close();
        QVERIFY(store.open(m_file));
        QCOMPARE(store.getKeys(), (QStringList{"a", "c", "d"}));
        QCOMPARE(store.getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("2")));
    }

    void storeThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("setup");
        // A damaged file and a folder in the file's place are recovered (test_store_recovery).
        QTest::newRow("folder is a file") << "folder-is-file";
        QTest::newRow("foreign database") << "foreign";
    }
    void storeThatCannotBeOpened()
    {
        QFETCH(QString, setup);
        const QString dir = QFileInfo(m_file).absolutePath();
        QDir().mkpath(dir);
        QString file = m_file;
        if (setup == QLatin1String("folder-is-file")) {
            QFile f(dir + QStringLiteral("/plain"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // The parent of this path is a plain file, so neither the folder nor the database can
            // be created.
            file = dir + QStringLiteral("/plain/settings.sqlite");
        } else {
            sqlite3* db = nullptr;
            QVERIFY(sqlite3_open(QFile::encodeName(m_file).constData(), &db) == SQLITE_OK);
            // The table has the right name but another column, so it belongs to some other program
            // and the store must leave it alone.
            QVERIFY(sqlite3_exec(db, "CREATE TABLE preferences (name TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK);
            sqlite3_close(db);
        }
        // In the folder case there is no such file, so the bytes are empty both here and in the
        // comparison after the attempt.
        const QByteArray before = fileBytes(file);
        SharedPreferences store;
        QVERIFY(!store.open(file));
        QVERIFY(!store.isOpen());
        QVERIFY(!store.errorString().isEmpty());
        // A store that did not open answers reads with nothing and writes with false, so callers
        // need no special case for it.
        QVERIFY(!store.getString(QStringLiteral("auth")));
        QVERIFY(!store.getBool(QStringLiteral("auto_print")));
        QVERIFY(!store.setString(QStringLiteral("auth"), QStringLiteral("x")));
        QVERIFY(!store.setInt(QStringLiteral("token_number"), 1));
        QVERIFY(!store.remove(QStringLiteral("auth")));
        QVERIFY(!store.clear());
        QVERIFY(store.getKeys().isEmpty());
        QCOMPARE(fileBytes(file), before);  // nothing of it is lost
        QVERIFY(!store.lastRecovery());
    }

    // Whatever the umask, the store and its journal files are the user's alone; a file
    // an earlier version left open to others is narrowed.
    void filesAreReadableByTheOwnerOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new store") << false;
        QTest::newRow("store of an earlier version") << true;
    }
    void filesAreReadableByTheOwnerOnly()
    {
        QFETCH(bool, existing);
        // Gives the nine permission bits, or -1 for a missing file, which matches no expected
        // mode.
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        // With a umask of 0 nothing is masked out, so a mode of 0600 can come only from the store
        // itself.
        const mode_t before = ::umask(0);
        // The umask belongs to the whole process and has to be restored even when a check fails.
        const auto restore = qScopeGuard([before] { ::umask(before); });
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        if (existing) {
            writeLegacyRows(m_file, {{QStringLiteral("username"), QStringLiteral("u")}});
            // Qt's flags 0x6644 let the owner read and write and everyone else read, which is mode
            // 0644 as the next check confirms.
            QVERIFY(QFile::setPermissions(m_file, QFileDevice::Permissions(0x6644)));
            QCOMPARE(mode(m_file), 0644);
        }
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        QVERIFY(store.setString(QStringLiteral("last_offline_sales"), QStringLiteral("[]")));
        // Checked while the store is open, because SQLite normally deletes the journal files when
        // the last connection closes.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QCOMPARE(mode(m_file + suffix), 0600);
    }

    void helperOpensOnceInTheDataFolder()
    {
        auto& settings = nv::ProgramSettings::instance();
        // The folder of m_file becomes the data folder, so the default path of the helper has to
        // be m_file itself.
        settings.setValue(QStringLiteral("storage/data_dir"), QFileInfo(m_file).absolutePath());
        QCOMPARE(nv::SharedPreferencesHelper::defaultFilePath(), m_file);
        QVERIFY(nv::SharedPreferencesHelper::initialize());
        auto* first = &nv::localStorage();
        QVERIFY(first->isOpen());
        QVERIFY(first->setString(QStringLiteral("business_id"), QStringLiteral("b1")));
        // A later call changes nothing, even with another folder set.
        settings.setValue(QStringLiteral("storage/data_dir"), m_dir.filePath(QStringLiteral("elsewhere")));
        QVERIFY(nv::SharedPreferencesHelper::initialize());
        // localStorage() keeps returning the same object, so references taken earlier stay usable.
        QCOMPARE(&nv::localStorage(), first);
        QCOMPARE(nv::localStorage().filePath(), m_file);
        QCOMPARE(nv::localStorage().getString(QStringLiteral("business_id")), std::optional<QString>("b1"));
        // The helper's store and the settings are shared by the process, so both are put back for
        // the tests that follow.
        nv::SharedPreferencesHelper::close();
        settings.reset();
    }

    // Waiting sales sealed under a key that is gone: the start says so, in both languages, and
    // where they were set aside.
    void helperTellsOfValuesItCannotOpen()
    {
        SharedPreferences store;
        QVERIFY(store.open(m_file));
        // Two sales of one line each, which is where the "2 waiting offline sales" in the message
        // comes from.
        QVERIFY(store.setString(
            QStringLiteral("last_offline_sales"), QStringLiteral(R"([{"sales_id":"S1"},{"sales_id":"S2"}])")));
        store.close();
        // A path where no key was ever made, which has the same effect as losing the old key file.
        nv::protect::setKeyFilePath(m_dir.filePath(QStringLiteral("lost-key/protect.key")));
        auto& settings = nv::ProgramSettings::instance();
        settings.setValue(QStringLiteral("storage/data_dir"), QFileInfo(m_file).absolutePath());
        QVERIFY(nv::SharedPreferencesHelper::initialize());
        const QString told = nv::SharedPreferencesHelper::problem();
        QVERIFY2(told.contains(QStringLiteral("2 waiting offline sales")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("sealed for another user of this computer")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("settings.set-aside.sqlite")), qPrintable(told));
        // The sales were moved away, so the queue is free to take new ones.
        QVERIFY(!nv::localStorage().containsKey(QStringLiteral("last_offline_sales")));
        nv::SharedPreferencesHelper::close();
        settings.reset();
    }

    void helperFailureLeavesAClosedStore()
    {
        QFile blocker(m_dir.filePath(QStringLiteral("blocker-dir")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto& settings = nv::ProgramSettings::instance();
        // The data folder would lie below a plain file and cannot be created, so initialize() has
        // to fail.
        settings.setValue(QStringLiteral("storage/data_dir"), blocker.fileName() + QStringLiteral("/sub"));
        QVERIFY(!nv::SharedPreferencesHelper::initialize());
        // Even after the failure localStorage() can be used: it gives a closed store that reports
        // its error and refuses writes.
        QVERIFY(!nv::localStorage().isOpen());
        QVERIFY(!nv::localStorage().errorString().isEmpty());
        QVERIFY(!nv::localStorage().setBool(QStringLiteral("auto_print"), true));
        QVERIFY(!nv::localStorage().getBool(QStringLiteral("auto_print")));
        settings.reset();
    }
};

int main(int argc, char** argv)
{
    // Looks for a child mode before any test is set up. A child started this way writes without
    // the disk fault layer and without an application object. The check for exactly three
    // arguments keeps ordinary test options away from it.
    if (argc == 4 && qstrcmp(argv[1], "--write-then-wait") == 0)
        return writeThenWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    nv::test::DiskFaults::install();
    // Needed by the kill tests, which ask it for the path of this program in order to start it
    // again as the child.
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-behind-then-wait") == 0)
        return writeBehindThenWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSharedPreferences test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_preferences.moc"
