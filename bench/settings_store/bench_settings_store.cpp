// The settings store: one large cached list under one key, and many small keys.
// Every write is a synced commit, so write times are those of the disk under the
// temporary folder.
#include "bench/common/bench_samples.h"
#include "shell/global/shared_preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using nv::SharedPreferences;

namespace {

constexpr int kSmallKeys = 1000;

// About 1 MB of a cached item list.
const QString& itemListJson()
{
    static const QString json = [] {
        QString text = QStringLiteral("[");
        for (int i = 0; text.size() < (1 << 20); ++i) {
            if (i)
                text += QLatin1Char(',');
            text += QStringLiteral("{\"product_id\":\"%1\",\"item\":\"Item %1 صابون\",\"barcode\":\"89012345%1\","
                                   "\"unit_price\":\"12.50\",\"unit_cost\":\"10.00\",\"on_hand_qty\":\"5.000\"}")
                        .arg(i);
        }
        return text + QLatin1Char(']');
    }();
    return json;
}

QString smallKey(int i) { return QStringLiteral("key_%1").arg(i); }

QString storeFile(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("settings.sqlite")); }

void setBytes(benchmark::State& state, qint64 perIteration)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * perIteration);
}

void BM_WriteLargeJson(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    // Two lists of other lengths, so every page is written anew each time (SQLite skips
    // the pages of a value rewritten unchanged).
    const QString lists[2] = {itemListJson(), QLatin1Char(' ') + itemListJson()};
    int turn = 0;
    for (auto _ : state)
        if (!store.setString(QStringLiteral("inventory"), lists[turn ^= 1]))
            return state.SkipWithError("write failed");
    setBytes(state, itemListJson().toUtf8().size());
}
BENCHMARK(BM_WriteLargeJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// The item list of 100 000 products handed to the writer thread: what the call costs the
// caller's thread (the time), and how long until the list is in the file (written_ms).
void BM_WriteItemListBehind(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    const QByteArray lists[2] = {nv::bench::inventoryAnswer(int(state.range(0))),
                                 " " + nv::bench::inventoryAnswer(int(state.range(0)))};
    int turn = 0;
    double writtenMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        if (!store.setUtf8(QStringLiteral("inventory"), lists[turn ^= 1]))
            return state.SkipWithError("write failed");
        state.PauseTiming();
        store.flush();
        writtenMs += double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["written_ms"] = writtenMs / double(state.iterations());
    state.counters["text_MB"] = double(lists[0].size()) / (1 << 20);
}
BENCHMARK(BM_WriteItemListBehind)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Small writes of the UI thread (the product categories, about 10 KB) one after another while
// the list of 100 000 products is written behind: the longest of them (longest_ms) is how long
// the UI thread waited for the writer thread.
void BM_SmallWriteBesideItemList(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    const QByteArray lists[2] = {nv::bench::inventoryAnswer(100000), " " + nv::bench::inventoryAnswer(100000)};
    const QString categories = itemListJson().left(10000);
    int turn = 0;
    double longestMs = 0;
    qint64 writes = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        if (!store.setUtf8(QStringLiteral("inventory"), lists[turn ^= 1]))
            return state.SkipWithError("write failed");
        while (!store.isIdle()) {
            clock.start();
            if (!store.setString(QStringLiteral("product_categories"), categories + QString::number(++writes)))
                return state.SkipWithError("write failed");
            longestMs = std::max(longestMs, double(clock.nsecsElapsed()) / 1e6);
        }
        store.flush();
    }
    state.counters["longest_ms"] = longestMs;
    state.counters["small_writes"] = double(writes);
}
BENCHMARK(BM_SmallWriteBesideItemList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading back what is on disk: opening the store loads the working copy.
void BM_OpenWithLargeJson(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        SharedPreferences store;
        if (!store.open(storeFile(dir)) || !store.setString(QStringLiteral("inventory"), itemListJson()))
            return state.SkipWithError("store cannot be written");
    }
    for (auto _ : state) {
        SharedPreferences store;
        store.open(storeFile(dir));
        benchmark::DoNotOptimize(store.getString(QStringLiteral("inventory"))->size());
    }
    setBytes(state, itemListJson().toUtf8().size());
}
BENCHMARK(BM_OpenWithLargeJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLargeJson(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)) || !store.setString(QStringLiteral("inventory"), itemListJson()))
        return state.SkipWithError("store cannot be written");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getString(QStringLiteral("inventory")));
}
BENCHMARK(BM_ReadLargeJson);

void BM_WriteSmallKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    qint64 n = 0;
    for (auto _ : state)
        for (int i = 0; i < kSmallKeys; ++i)
            if (!store.setInt(smallKey(i), ++n))
                return state.SkipWithError("write failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallKeys);
    state.counters["per_write_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSmallKeys,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_WriteSmallKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSmallKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    QStringList keys;
    for (int i = 0; i < kSmallKeys; ++i) {
        keys << smallKey(i);
        store.setInt(keys.back(), i);
    }
    for (auto _ : state)
        for (const QString& key : keys)
            benchmark::DoNotOptimize(store.getInt(key));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallKeys);
}
BENCHMARK(BM_ReadSmallKeys)->Unit(benchmark::kMicrosecond);

void BM_OpenWithSmallKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        SharedPreferences store;
        if (!store.open(storeFile(dir)))
            return state.SkipWithError("store cannot be opened");
        for (int i = 0; i < kSmallKeys; ++i)
            store.setString(smallKey(i), QStringLiteral("value %1").arg(i));
    }
    for (auto _ : state) {
        SharedPreferences store;
        store.open(storeFile(dir));
        benchmark::DoNotOptimize(store.getKeys().size());
    }
}
BENCHMARK(BM_OpenWithSmallKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a store whose key index is damaged: the large list and the small keys are read
// without the index and carried into a fresh file.
void BM_RecoverDamagedStore(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.sqlite"));
    {
        SharedPreferences store;
        if (!store.open(damaged) || !store.setString(QStringLiteral("inventory"), itemListJson()))
            return state.SkipWithError("store cannot be written");
        for (int i = 0; i < kSmallKeys; ++i)
            store.setString(smallKey(i), QStringLiteral("value %1").arg(i));
    }
    qint64 pageSize = 0, indexRoot = 0;
    {
        nv::sql::Database db(QFile::encodeName(damaged).toStdString(), nv::sql::Database::Mode::ReadOnly);
        pageSize = std::get<std::int64_t>(*db.scalar("PRAGMA page_size"));
        indexRoot = std::get<std::int64_t>(
            *db.scalar("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'preferences'"));
    }
    QFile file(damaged);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((indexRoot - 1) * pageSize)
        || file.write(QByteArray(pageSize, '\x5a')) != pageSize)
        return state.SkipWithError("store cannot be damaged");
    file.close();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = dir.filePath(QStringLiteral("copy-%1/settings.sqlite").arg(++n));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(damaged, copy);
        state.ResumeTiming();
        SharedPreferences store;
        if (!store.open(copy) || !store.lastRecovery() || store.lastRecovery()->keptKeys != kSmallKeys + 1)
            return state.SkipWithError("store not recovered");
    }
    setBytes(state, itemListJson().toUtf8().size());
}
BENCHMARK(BM_RecoverDamagedStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
