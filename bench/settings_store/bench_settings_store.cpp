// The settings store: one large cached list under one key, and many small keys.
// Every write is a synced commit, so write times are those of the disk under the
// temporary folder.
#include "bench/common/bench_samples.h"
#include "shell/global/shared_preferences.h"
#include "support/disk_faults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using nv::SharedPreferences;
using nv::StoreChange;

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

QString smallKey(int i)
{
    return QStringLiteral("key_%1").arg(i);
}

QString storeFile(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("settings.sqlite"));
}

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
    const QByteArray lists[2] = {
        nv::bench::inventoryAnswer(int(state.range(0))), " " + nv::bench::inventoryAnswer(int(state.range(0)))};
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

// Sales booked one after another while the writer thread writes the item list of 10 000
// products (8 MB) on a disk whose every sync off the caller's thread takes the argument's milliseconds
// (a slow card, a sync that hangs): the longest a sale's commit took (longest_ms) is how long the
// cashier waited; refused counts the sales the store turned down.
void BM_SaleBesideSlowListWrite(benchmark::State& state)
{
    nv::test::DiskFaults::install();
    QTemporaryDir dir;
    SharedPreferences store;
    if (!store.open(storeFile(dir)))
        return state.SkipWithError("store cannot be opened");
    const QByteArray lists[2] = {nv::bench::inventoryAnswer(10000), " " + nv::bench::inventoryAnswer(10000)};
    const QList<nv::OfflineSalesModel> queue = nv::bench::offlineQueue(1000, 5);
    nv::test::DiskFaults::slowSyncsOffThisThread(dir.path(), std::chrono::milliseconds(state.range(0)));
    int turn = 0;
    qint64 sales = 0, refused = 0;
    double longestMs = 0, totalMs = 0, listMs = 0;
    QElapsedTimer clock, list;
    for (auto _ : state) {
        list.start();
        if (!store.setUtf8(QStringLiteral("inventory"), lists[turn ^= 1]))
            return state.SkipWithError("write failed");
        while (!store.isIdle()) {
            const qsizetype first = (sales % 1000) * 5;
            const QByteArray lines =
                QByteArray::fromStdString(nv::json::dump(nv::OfflineSalesModel::encodeToJson(queue.mid(first, 5))));
            StoreChange sale;
            sale.append(QStringLiteral("last_offline_sales"), {queue[first].salesId + QString::number(sales), lines})
                .set(QStringLiteral("sales_outbox"), QString())
                .set(QStringLiteral("last_print"), QString::fromUtf8(lines))
                .set(QStringLiteral("token_number"), ++sales);
            clock.start();
            refused += store.apply(sale) ? 0 : 1;
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        store.flush();
        listMs += double(list.nsecsElapsed()) / 1e6;
    }
    nv::test::DiskFaults::clear();
    state.counters["longest_ms"] = longestMs;
    state.counters["mean_ms"] = sales ? totalMs / double(sales) : 0;
    state.counters["sales"] = double(sales);
    state.counters["refused"] = double(refused);
    state.counters["list_written_ms"] = listMs / double(state.iterations());
}
BENCHMARK(BM_SaleBesideSlowListWrite)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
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
