/*
 * Builds a real SQLite settings store in a temporary folder, damages it in a chosen way, and
 * checks that opening it moves the damaged file aside, carries the readable rows into a fresh file
 * and tells the user so. init() empties the folder and points the process-wide settings at it,
 * writeStore() fills and closes a store, and StoreLayout with overwrite() finds and destroys a
 * chosen page. Damage must come after the writing connection has closed or checkpointed, because
 * until then rows may lie outside the main file. The store behind localStorage(), the problem
 * listener and the language are shared by the whole process, so cleanup() puts them back between
 * tests.
 */
#include "platform/protect/data_protection.h"
#include "platform/sqlite/sqlite_db.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "support/store_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace nv;
using namespace nv::test;

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// this proves something only when the expected bytes are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps only the nine permission bits. A path that can't be read gives -1, which no real mode
// equals, so a missing file fails the 0600 checks.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The two keys that the recovery reports as queues. Their order matters in two ways below:
// keptQueues names sales first, while the records table keeps the order of writing, where the
// estimate comes first.
const QString kSales = QStringLiteral("last_offline_sales");
const QString kEstimate = QStringLiteral("last_estimate");

// Enough rows for the table and its key index to span several of the store's 64 KiB pages.
constexpr int kSmallKeys = 2400;
// The four extra keys are password, token_number and the two queues, so a whole store has 2404
// keys. Change this together with writeStore().
constexpr int kStoreKeys = kSmallKeys + 4;

// Pads the number to four digits, so 7 gives "setting_number_0007_kept_for_the_counter". The long
// name is there for size, since the index stores its own copy of each key.
QString smallKey(int i)
{
    return QStringLiteral("setting_number_%1_kept_for_the_counter").arg(i, 4, 10, QLatin1Char('0'));
}
// For 7 this is the eight characters "value 7 " twenty times, 160 in all. Over 2400 rows the
// values come to about 505,000 characters, nearly eight pages of 64 KiB.
QString smallValue(int i)
{
    return QStringLiteral("value %1 ").arg(i).repeated(20);
}

}  // namespace

// What the program does with a store file it finds damaged, at start and while it runs.
class TestStoreRecovery : public QObject {
    Q_OBJECT
private:
    // One folder serves all the tests and goes away with the object; init() empties it between
    // them.
    QTemporaryDir m_dir;
    QString m_file;
    QString m_sales;

    // A real store: many small keys, then the protected secret and two queues (the sales one
    // a few hundred KB long, so it lies on overflow pages). Closed, so all is in the file.
    QSet<QString> writeStore()
    {
        // Being local, the store closes on every return, before the caller touches the file's
        // bytes. An empty set means that the store could not be opened or filled, and callers
        // check for it.
        SharedPreferences store;
        if (!store.open(m_file))
            return {};
        QSet<QString> keys;
        QList<std::pair<QString, PreferenceValue>> small;
        for (int i = 0; i < kSmallKeys; ++i) {
            small.append({smallKey(i), smallValue(i)});
            keys.insert(smallKey(i));
        }
        if (!store.setAll(small))
            return {};
        store.setString(QStringLiteral("password"), QStringLiteral("secret-pw"));
        store.setInt(QStringLiteral("token_number"), 42);
        // The estimate goes in before the sales, which gives it the lower seq in the records
        // table. offlineQueueSurvivesADamagedIndexPage() relies on this order.
        store.setString(kEstimate, QStringLiteral("[{\"estimate\":1}]"));
        store.setString(kSales, m_sales);
        keys += {QStringLiteral("password"), QStringLiteral("token_number"), kEstimate, kSales};
        return keys;
    }

    // Names of what recoveries have moved away. Folders are included because a folder standing in
    // the store's place is moved too.
    QStringList asideFiles() const
    {
        QStringList found =
            QDir(m_dir.path())
                .entryList(
                    {QStringLiteral("settings.sqlite.unreadable-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        // The write-ahead log and shared-memory files may travel with a database under the same
        // prefix. Without them, one name stands for one recovery.
        found.removeIf([](const QString& name) {
            return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
        });
        return found;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a row never
    // sees the files of the one before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // An entry is either a file, which the first call deletes, or a folder, which the
            // second deletes with its contents. The other call then has nothing to do.
            QFile::remove(m_dir.filePath(name));
            QDir(m_dir.filePath(name)).removeRecursively();
        }
        // The key file lies inside the temporary folder, so the loop above deletes it along with
        // the store.
        protect::setKeyFilePath(m_dir.filePath(QStringLiteral("key/protect.key")));
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), m_dir.path());
        // Must follow the setting of the data folder, since the path is expected to lie inside it.
        m_file = SharedPreferencesHelper::defaultFilePath();
        // The repeated element has 8 characters, so 40000 of them make 320,000, far more than one
        // page holds. The text stays a valid JSON array, which lets a later test drop the last
        // bracket and append an element.
        m_sales = QStringLiteral("[{\"invoice\":\"S-1\",\"total\":\"12.50\"}")
            + QStringLiteral(",{\"x\":1}").repeated(40000) + QLatin1Char(']');
    }

    // Runs after a failed test too. The listener has to go because one test gives it a reference
    // to a local list, and a later call would write into a list that no longer exists.
    void cleanup()
    {
        SharedPreferencesHelper::close();
        SharedPreferencesHelper::setProblemListener({});
        L10n::load(QLocale(QLocale::English));
    }

    // init() writes to the process-wide settings object, so it is reset once the last test is
    // done.
    void cleanupTestCase() { ProgramSettings::instance().reset(); }

    // salesKept says whether the sales queue must survive, and the two texts are fragments
    // expected in the message to the user. Garbage and a folder both lose the queue but are worded
    // differently: one had nothing readable, the other had no sales to begin with.
    void damagedFileIsSetAsideAndWhatReadsIsKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("salesKept");
        QTest::addColumn<QString>("toldEn");
        QTest::addColumn<QString>("toldAr");
        // Only what opens in the fresh file is said to be saved.
        QTest::newRow("damaged data page") << "data page" << true << "The waiting offline sales were saved"
                                           << "تم حفظ المبيعات المنتظرة دون اتصال";
        QTest::newRow("two damaged data pages") << "data pages" << true << "The waiting offline sales were saved"
                                                << "تم حفظ المبيعات المنتظرة دون اتصال";
        QTest::newRow("damaged index page") << "index page" << true << "The waiting offline sales were saved"
                                            << "تم حفظ المبيعات المنتظرة دون اتصال";
        // Read past it under a header rebuilt for the store's pages.
        QTest::newRow("damaged header") << "header" << true << "The waiting offline sales were saved"
                                        << "تم حفظ المبيعات المنتظرة دون اتصال";
        QTest::newRow("not a database at all") << "garbage" << false << "No waiting offline sales could be read."
                                               << "لم يمكن قراءة أي مبيعات منتظرة دون اتصال.";
        QTest::newRow("a folder in the file's place") << "folder" << false << "There were no waiting offline sales."
                                                      << "لم تكن هناك مبيعات منتظرة دون اتصال.";
    }
    // Damages the store as the row says, works out from the file itself which keys must survive,
    // then starts the store and compares its contents, the recovery record, the file set aside and
    // the messages with that. A second start must then find nothing to repair.
    void damagedFileIsSetAsideAndWhatReadsIsKept()
    {
        QFETCH(QString, damage);
        QFETCH(bool, salesKept);
        QFETCH(QString, toldEn);
        QFETCH(QString, toldAr);

        // Both stay as they are for a folder and for garbage, where no key can come through and
        // none can be named as lost.
        QSet<QString> kept;  // what must come through
        int lost = 0;        // keys the index still names but whose rows are gone
        if (damage == QLatin1String("folder")) {
            // The file inside shows later that the folder was moved whole and not emptied or
            // deleted.
            QVERIFY(QDir().mkpath(m_file));
            QFile inside(m_file + QStringLiteral("/note.txt"));
            QVERIFY(inside.open(QIODevice::WriteOnly));
            inside.write("keep me");
        } else if (damage == QLatin1String("garbage")) {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile flushes and closes at the end of this block, before the bytes are read
            // back below.
            f.write(QByteArray("this is not a settings store\n").repeated(200));
        } else {
            kept = writeStore();
            QVERIFY(!kept.isEmpty());
            const StoreLayout layout(m_file);
            if (damage == QLatin1String("header")) {
                // The first 100 bytes are SQLite's database header. The rest of page 1, which
                // holds the schema, is left as it was.
                overwrite(m_file, 0, 100);
            } else if (damage == QLatin1String("index page")) {
                // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize; with 64 KiB
                // pages, page 3 starts at byte 131072. The index holds only copies of keys, so
                // kept stays whole and lost stays 0.
                overwrite(m_file, (layout.indexRoot - 1) * layout.pageSize, layout.pageSize);
            } else {
                // Leaves of the table: the first one, or two with a sound one between them
                // that only a row-by-row read reaches.
                const auto leaves = childPages(readPage(m_file, layout.pageSize, layout.tableRoot));
                // Hits go up to leaf 3, so five leaves leave a sound one between the two damaged
                // ones and another after them.
                QVERIFY2(leaves.size() >= 5, "the table should span several pages");
                const QList<int> hit = damage == QLatin1String("data page") ? QList<int>{0} : QList<int>{1, 3};
                {
                    // The doomed keys have to be read while their pages are still sound. The block
                    // closes this connection before anything is overwritten.
                    sql::Database db(QFile::encodeName(m_file).toStdString(), sql::Database::Mode::ReadOnly);
                    for (const int i : hit) {
                        // Each leaf is paired with the highest rowid it holds, so leaf i covers
                        // the rowids above its predecessor's bound up to its own. With bounds 300
                        // and 600, leaf 1 holds rows 301 to 600. Leaf 0 starts from 0 because the
                        // store's rowids begin at 1.
                        const qint64 from = i == 0 ? 0 : leaves[i - 1].second;
                        for (const auto& row : db.query(
                                 "SELECT key FROM preferences WHERE rowid > ?1 AND rowid <= ?2",
                                 {std::int64_t(from), std::int64_t(leaves[i].second)}))
                            kept.remove(QString::fromStdString(std::get<std::string>(row[0])));
                    }
                }
                // If the damaged leaf held 290 rows, kept has 2114 keys and lost is 290.
                lost = kStoreKeys - int(kept.size());
                // Guards the test itself: the damage must cost something, yet leave the long sales
                // row and key 1200, which lies past the damaged part.
                QVERIFY(lost > 0 && kept.contains(kSales) && kept.contains(smallKey(kSmallKeys / 2)));
                for (const int i : hit)
                    overwrite(m_file, (leaves[i].first - 1) * layout.pageSize, layout.pageSize);
            }
        }
        // Taken after the damage and before the start, to compare with the file set aside. A
        // folder gives an empty array, which the checks below use to skip it.
        const QByteArray damaged = QFileInfo(m_file).isFile() ? fileBytes(m_file) : QByteArray();

        // Damage does not make the start fail: it must return true with a usable store, even when
        // nothing could be read.
        QVERIFY(SharedPreferencesHelper::initialize());
        SharedPreferences& store = localStorage();
        QVERIFY(store.isOpen());
        const QStringList keys = store.getKeys();
        // Comparing whole sets catches a missing key as well as one that recovery made up or
        // misread.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()), kept);
        QCOMPARE(store.getString(kSales), salesKept ? std::optional<QString>(m_sales) : std::nullopt);
        if (kept.contains(QStringLiteral("password")))
            QCOMPARE(store.getString(QStringLiteral("password")), std::optional<QString>(QStringLiteral("secret-pw")));
        if (kept.contains(QStringLiteral("token_number")))
            QCOMPARE(store.getInt(QStringLiteral("token_number")), std::optional<qint64>(42));
        // Shows that the fresh file takes writes. This is also the one extra key counted after the
        // second start.
        QVERIFY(store.setString(QStringLiteral("after"), QStringLiteral("written")));

        const auto& recovery = store.lastRecovery();
        QVERIFY(recovery.has_value());
        QCOMPARE(recovery->keptKeys, int(kept.size()));
        QCOMPARE(recovery->lostKeys, lost);
        // The damage was met while opening, not by a store already in use.
        QVERIFY(!recovery->whileOpen);

        // The damaged file is kept aside as it was.
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(recovery->damagedPath, m_dir.filePath(aside.first()));
        if (damage == QLatin1String("folder"))
            QCOMPARE(fileBytes(recovery->damagedPath + QStringLiteral("/note.txt")), QByteArray("keep me"));
        else
            QCOMPARE(fileBytes(recovery->damagedPath), damaged);
        // Only the owner may read or write the fresh file.
        QCOMPARE(modeOf(m_file), 0600);
        if (!damaged.isEmpty())
            QCOMPARE(modeOf(recovery->damagedPath), 0600);  // it holds the same secrets

        // What the user is told, in both languages.
        const QString told = SharedPreferencesHelper::problem();
        QVERIFY2(told.contains(toldEn), qPrintable(told));
        QVERIFY2(told.contains(aside.first()), qPrintable(told));
        // With nothing kept the message speaks of fresh settings; otherwise it gives the number
        // carried over, which must equal the size of the set worked out above.
        if (kept.isEmpty())
            QVERIFY2(told.contains(QStringLiteral("started with fresh ones")), qPrintable(told));
        else
            QVERIFY2(told.contains(QStringLiteral("carried the %1 settings").arg(kept.size())), qPrintable(told));
        if (lost)
            QVERIFY2(told.contains(QStringLiteral("%1 settings could not be read").arg(lost)), qPrintable(told));
        // The text is built again from the same recovery record, so the Arabic wording is checked
        // without a second recovery.
        L10n::load(QLocale(QLocale::Arabic));
        const QString toldArabic = SharedPreferencesHelper::recoveryText(*recovery);
        QVERIFY2(toldArabic.contains(toldAr), qPrintable(toldArabic));
        QVERIFY2(toldArabic.contains(aside.first()), qPrintable(toldArabic));
        if (!kept.isEmpty())
            QVERIFY2(
                toldArabic.contains(QStringLiteral("(عدد الإعدادات: %1)").arg(kept.size())), qPrintable(toldArabic));

        // The fresh store is sound: the next start finds nothing wrong.
        SharedPreferencesHelper::close();
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
        QCOMPARE(localStorage().getKeys().size(), kept.size() + 1);
        // Still one, so the second start set nothing more aside.
        QCOMPARE(asideFiles().size(), 1);
    }

    // A damaged page of the keys' index costs no value, and the queues' records come through
    // whole, in their order.
    void offlineQueueSurvivesADamagedIndexPage()
    {
        // Opens the store directly, without the helper, which shows that the repair happens inside
        // open() itself.
        QVERIFY(!writeStore().isEmpty());
        const StoreLayout layout(m_file);
        // An inner page of the index, not its root: lookups through the index of some keys
        // still work, of others not.
        const auto inner = childPages(readPage(m_file, layout.pageSize, layout.indexRoot));
        QVERIFY2(inner.size() > 1, "the index should span several pages");
        // The first of each pair is a page number. The root stays sound, so the damage shows only
        // when a lookup or scan reaches this child.
        const qint64 indexLeaf = inner.first().first;
        overwrite(m_file, (indexLeaf - 1) * layout.pageSize, layout.pageSize);

        SharedPreferences store;
        QVERIFY2(store.open(m_file), qPrintable(store.errorString()));
        QVERIFY(store.lastRecovery().has_value());
        QCOMPARE(store.lastRecovery()->keptQueues, (QStringList{kSales, kEstimate}));
        // All 2404 keys are expected, because the table rows themselves were not touched.
        QCOMPARE(store.lastRecovery()->keptKeys, kStoreKeys);
        QVERIFY(store.lastRecovery()->complete);
        QCOMPARE(store.getString(kSales), std::optional<QString>(m_sales));
        QCOMPARE(store.getString(kEstimate), std::optional<QString>(QStringLiteral("[{\"estimate\":1}]")));
        // Closed first, so that the separate connection below reads what was finally written to
        // the file.
        store.close();

        sql::Database db(QFile::encodeName(m_file).toStdString(), sql::Database::Mode::ReadOnly);
        const auto queued = db.query("SELECT queue FROM records ORDER BY seq");
        QCOMPARE(queued.size(), size_t(2));
        QCOMPARE(std::get<std::string>(queued[0][0]), kEstimate.toStdString());
        QCOMPARE(std::get<std::string>(queued[1][0]), kSales.toStdString());
        // SQLite answers with the single row "ok" when tables and indexes agree, so the index of
        // the fresh file was built anew and matches its rows.
        QCOMPARE(std::get<std::string>(*db.scalar("PRAGMA integrity_check")), std::string("ok"));
    }

    // A list the writer thread wrote is kept through a damaged page of the keys' index; a damaged
    // lists file costs the lists alone (they are fetched again), and is said.
    void listWrittenBehindComesThroughARecovery_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the keys' index") << "index";
        QTest::newRow("the lists file") << "list";
    }
    void listWrittenBehindComesThroughARecovery()
    {
        QFETCH(QString, damage);
        const bool listKept = damage == QLatin1String("index");
        const QString inventory = QStringLiteral("inventory");
        // The element has 32 bytes, so the list comes to about 3.8 MB. The closing "{}" follows
        // the last comma and keeps the JSON valid.
        const QByteArray list = "[" + QByteArray(R"({"item":"soap","price":"12.50"},)").repeated(120000) + "{}]";
        QVERIFY(!writeStore().isEmpty());
        QString listsFile;
        {
            // Leaving this block closes the store, so the list is on disk before either file is
            // damaged. The path is asked for while the store still exists.
            SharedPreferences store;
            QVERIFY(store.open(m_file));
            QVERIFY(store.setUtf8(inventory, list));
            listsFile = store.listsPath();
        }
        if (listKept) {
            const StoreLayout layout(m_file);
            overwrite(m_file, (layout.indexRoot - 1) * layout.pageSize, layout.pageSize);
        } else {
            qint64 page = 0, pageSize = 0;
            {
                sql::Database db(QFile::encodeName(listsFile).toStdString(), sql::Database::Mode::ReadOnly);
                // The root page is looked up in SQLite's own schema table, because its number
                // depends on how the file was built.
                page =
                    std::get<std::int64_t>(*db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'long_texts'"));
                pageSize = std::get<std::int64_t>(*db.scalar("PRAGMA page_size"));
            }
            overwrite(listsFile, (page - 1) * pageSize, pageSize);
        }

        QVERIFY(SharedPreferencesHelper::initialize());
        SharedPreferences& store = localStorage();
        // Losing the lists file is not a recovery of the store: no record is made, and only
        // listsWereLost() tells of it.
        QCOMPARE(store.lastRecovery().has_value(), listKept);
        QCOMPARE(store.listsWereLost(), !listKept);
        if (listKept) {
            // The 2404 keys of writeStore() and the list's own key.
            QCOMPARE(store.lastRecovery()->keptKeys, kStoreKeys + 1);
            QCOMPARE(store.lastRecovery()->lostKeys, 0);
            QCOMPARE(store.lastRecovery()->keptQueues, (QStringList{kSales, kEstimate}));
        } else {
            const QString told = SharedPreferencesHelper::problem();
            QVERIFY2(told.contains(QStringLiteral("fetched again")), qPrintable(told));
        }
        // A missing value and an empty one look the same here; the key count below tells them
        // apart, since a lost list must lose its key too.
        QCOMPARE(store.getUtf8(inventory).value_or(QByteArray()), listKept ? list : QByteArray());
        QCOMPARE(store.getString(kSales), std::optional<QString>(m_sales));
        QCOMPARE(store.getKeys().size(), kStoreKeys + (listKept ? 1 : 0));
        // The added space makes this value differ from the first one, so the check after the
        // restart passes only if this write reached the disk.
        QVERIFY(store.setUtf8(inventory, list + " "));
        SharedPreferencesHelper::close();
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
        QCOMPARE(localStorage().getUtf8(inventory).value_or(QByteArray()), list + " ");
    }

    // The file is damaged under the open store: the next write meets it, the store is
    // rebuilt from its working copy and the write goes to the fresh file.
    void storeDamagedWhileOpenKeepsTheWrite()
    {
        QVERIFY(!writeStore().isEmpty());
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
        QStringList heard;
        // The listener holds a reference to the local list; cleanup() removes it after the test.
        SharedPreferencesHelper::setProblemListener([&heard](const QString& text) { heard << text; });
        SharedPreferences& store = localStorage();
        // Adds a key beyond those of writeStore(), and gives it a first value that the write over
        // the damage must replace.
        QVERIFY(store.setString(QStringLiteral("business_id"), QStringLiteral("b1")));
        {
            // Another connection moves everything into the file, so the store reads its pages
            // from there again, and the index is damaged.
            sql::Database other(QFile::encodeName(m_file).toStdString(), sql::Database::Mode::ReadWrite);
            // Copies the write-ahead log into the main file and cuts the log to zero length.
            // Otherwise the store could go on reading sound pages from the log and never meet the
            // damage.
            other.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        // Read after the checkpoint, so that the page numbers match the file as it now stands.
        const StoreLayout layout(m_file);
        overwrite(m_file, (layout.indexRoot - 1) * layout.pageSize, layout.pageSize);
        const QByteArray damaged = fileBytes(m_file);

        // Drops the closing bracket and appends one element, so the new queue differs from the one
        // recovery finds in the file.
        const QString newSales = m_sales.chopped(1) + QStringLiteral(",{\"y\":2}]");
        // This is the call that meets the damage. It must still return true, with both new values
        // stored and not the recovered old ones.
        QVERIFY2(
            store.setAll({{kSales, newSales}, {QStringLiteral("business_id"), QStringLiteral("b2")}}),
            qPrintable(store.errorString()));
        QCOMPARE(store.getString(kSales), std::optional<QString>(newSales));
        QVERIFY(store.lastRecovery().has_value());
        QVERIFY(store.lastRecovery()->whileOpen);
        // Counts business_id besides the 2404 keys; the write itself adds none, as both its keys
        // already exist.
        QCOMPARE(store.lastRecovery()->keptKeys, kStoreKeys + 1);
        QVERIFY(store.setString(QStringLiteral("after"), QStringLiteral("written")));
        QVERIFY(store.remove(smallKey(0)));

        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(m_dir.filePath(aside.first())), damaged);
        const QString told = SharedPreferencesHelper::problem();
        QVERIFY2(told.contains(QStringLiteral("while Norvado was running")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("The waiting offline sales were saved")), qPrintable(told));
        // The listener is called later, from the event loop. QTRY_COMPARE runs that loop until the
        // text arrives or its time is up.
        QVERIFY(heard.isEmpty());  // not from inside the write
        QTRY_COMPARE(heard, QStringList{told});

        SharedPreferencesHelper::close();
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
        QCOMPARE(localStorage().getString(kSales), std::optional<QString>(newSales));
        QCOMPARE(
            localStorage().getString(QStringLiteral("password")), std::optional<QString>(QStringLiteral("secret-pw")));
        QCOMPARE(localStorage().getString(QStringLiteral("business_id")), std::optional<QString>(QStringLiteral("b2")));
        QCOMPARE(localStorage().getString(QStringLiteral("after")), std::optional<QString>(QStringLiteral("written")));
        QVERIFY(!localStorage().containsKey(smallKey(0)));
        // From 2405 keys, "after" adds one and the removed small key takes one away, so the count
        // is 2405 again.
        QCOMPARE(localStorage().getKeys().size(), kStoreKeys + 1);
    }

    void unusableFolderIsReportedWithoutCrashing()
    {
        // The store's folder is a plain file: nothing can be created there, nothing is moved.
        const QString blocker = m_dir.filePath(QStringLiteral("blocked"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        // Replaces the folder set by init(), which sets the right one again before the next test.
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), blocker);

        QVERIFY(!SharedPreferencesHelper::initialize());
        QVERIFY(!localStorage().isOpen());
        QVERIFY(!SharedPreferencesHelper::problem().isEmpty());
        // A store that failed to open must answer reads with no value and refuse writes, as
        // callers may go on using it.
        QVERIFY(!localStorage().getString(QStringLiteral("auth")).has_value());
        QVERIFY(!localStorage().setString(QStringLiteral("auth"), QStringLiteral("x")));
        // The file was closed above, so the same object can open it again and show that its
        // content is untouched.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    // The counterpart to the damage tests: a first start in an empty folder creates a store and
    // must not be taken for a recovery.
    void healthyStoreReportsNothing()
    {
        QVERIFY(SharedPreferencesHelper::initialize());
        QVERIFY(SharedPreferencesHelper::problem().isEmpty());
        QVERIFY(!localStorage().lastRecovery());
    }
};

// Runs without a GUI but with a QCoreApplication, whose event loop the delayed listener call
// needs.
QTEST_GUILESS_MAIN(TestStoreRecovery)
#include "test_store_recovery.moc"
