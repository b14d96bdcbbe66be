// The start-up of the main frame from a stored item list ("inventory" as the service answers
// it) to the item list, the stock list and the drawer in AppData, at 10 000, 100 000 and 200 000
// products; the longest stall of the UI thread's event loop while the saved list of 100 000 is
// taken (a probe timer of 10 ms; target: none above 100 ms); and the renumbering of a queue of
// 1 000 offline sales of 10 lines with its rewrite into the store.
//
// Time: the mean of at least 3 s of loads (the first, cold one as first_ms); under 250 ms for
// 100 000 items, under 200 ms for the queue (now:1; now:0 is the way it was done before).
//
// Memory: each size runs once more in a process of its own (--memory-probe N), as the program
// does it: the store opened (open_ms), the stored list loaded (steady and peak resident memory
// after and during the load), then a fresh answer of the same size taken as a refresh does
// (peak while the old list is still held, steady after), then two more (reload3_vs_1: the
// steady memory after three against after one; target within 5 %). The figures are the excess
// over the same run with 300 items, in MB and as multiples of the list's text (_x). Targets:
// steady at most 2.5x, peak at most 4x at start-up and 6x during a refresh; the store's open no
// more than 50 ms behind the 300-item one.

#include "bench/common/bench_samples.h"
#include "bench/common/process_memory.h"
#include "bench/common/store_writes.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "models/record_table.h"
#include "platform/memory/large_pages.h"
#include "platform/timing/background_work.h"
#include "platform/timing/stall_probe.h"
#include "pos/core/inventory_loader.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/wait_for.h"
#include "sync/core/offline_sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kSales = 1000;
constexpr int kLinesPerSale = 10;
constexpr int kBaseProducts = 300;
const QString kSalesKey = QStringLiteral("last_offline_sales");

using nv::bench::resetPeak;
using nv::bench::statusKb;

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool openStore(const QString& dir)
{
    nv::ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir);
    return nv::SharedPreferencesHelper::initialize();
}

// Until the background thread has done what was given it before (a replaced list let go).
void backgroundIdle()
{
    nv::test::waitFor(nv::BackgroundWork::run<int>([] { return 0; }));
}

// A fresh answer taken as the program takes one: read and indexed on the background thread,
// put in place, stored, its text let go.
bool takeFresh(nv::AppData& data, QByteArray fresh)
{
    nv::inventory_loader::Prepared prepared =
        nv::test::waitFor(nv::inventory_loader::prepare(fresh, nv::inventory_loader::ListOrder::ByItem));
    if (!prepared.catalog)
        return false;
    nv::inventory_loader::swapIn(data, std::move(*prepared.catalog), true);
    prepared = {};
    const bool stored = nv::localStorage().setUtf8(QStringLiteral("inventory"), fresh);
    fresh = QByteArray();
    nv::bench::waitForStoreWrites();
    backgroundIdle();
    return stored;
}

// One start-up and three refreshes with `products` items, as "key=value" lines on stdout.
int memoryProbe(int products)
{
    QTemporaryDir dir;
    {
        if (!openStore(dir.path()))
            return 1;
        const QByteArray answer = nv::bench::inventoryAnswer(products);
        if (!nv::localStorage().setUtf8(QStringLiteral("inventory"), answer))
            return 1;
        std::printf("text_bytes=%lld\n", static_cast<long long>(answer.size()));
        nv::SharedPreferencesHelper::close();
    }
    giveBack();
    const double before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    if (!openStore(dir.path()))
        return 1;
    std::printf("open_ms=%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    clock.restart();
    nv::AppData& data = nv::appData();
    data.globalAuth = QStringLiteral("a");
    data.globalBusinessId = QStringLiteral("b");
    if (nv::test::waitFor(nv::inventory_loader::loadSavedOnce()) != nv::inventory_loader::Saved::Loaded
        || data.globalProducts.inventoryList().size() != products)
        return 1;
    std::printf("load_ms=%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    backgroundIdle();
    std::printf("start_steady_kb=%.0f\nstart_peak_kb=%.0f\n", statusKb("VmRSS") - before, statusKb("VmHWM") - before);

    // The answer of a refresh, as it comes from the network.
    QByteArray fresh = nv::bench::inventoryAnswer(products);
    const double withAnswer = statusKb("VmRSS");
    resetPeak();
    if (!takeFresh(data, std::move(fresh)))
        return 1;
    std::printf(
        "refresh_peak_kb=%.0f\nrefresh_steady_kb=%.0f\n", statusKb("VmHWM") - before, statusKb("VmRSS") - before);
    std::printf("refresh_answer_kb=%.0f\n", withAnswer - before);
    // Two more: what a reload leaves behind is what the one before it left.
    for (int i = 0; i < 2; ++i)
        if (!takeFresh(data, nv::bench::inventoryAnswer(products)))
            return 1;
    std::printf("reload3_steady_kb=%.0f\n", statusKb("VmRSS") - before);
    nv::SharedPreferencesHelper::close();
    return 0;
}

QMap<QString, double> runProbe(int products)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), QString::number(products)});
    QMap<QString, double> out;
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0)
        return out;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return out;
}

void BM_StoredInventoryToLists(benchmark::State& state)
{
    const int products = static_cast<int>(state.range(0));
    {
        const QByteArray answer = nv::bench::inventoryAnswer(products);
        if (!nv::localStorage().setUtf8(QStringLiteral("inventory"), answer)) {
            state.SkipWithError("the store did not take the item list");
            return;
        }
        // Read back from the file, as at a start.
        nv::localStorage().flush();
    }
    nv::AppData& data = nv::appData();
    double firstMs = -1;
    for (auto _ : state) {
        state.PauseTiming();
        data.globalProducts.clear();
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        if (!nv::inventory_loader::loadCached(data)) {
            state.SkipWithError("the stored item list did not read");
            return;
        }
        benchmark::DoNotOptimize(data.globalProducts.drawerProducts().size());
        if (firstMs < 0)
            firstMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (data.globalProducts.inventoryList().size() != products || data.globalProducts.stockList().size() != products) {
        state.SkipWithError("the lists are not complete");
        return;
    }
    data.globalProducts.clear();
    // The first load meets memory the process has not touched yet, as the program's start does.
    state.counters["first_ms"] = firstMs;

    static const QMap<QString, double> base = runProbe(kBaseProducts);
    const QMap<QString, double> run = runProbe(products);
    if (base.isEmpty() || run.isEmpty()) {
        state.SkipWithError("the memory probe failed");
        return;
    }
    const double textMb = run.value(QStringLiteral("text_bytes")) / (1024.0 * 1024.0);
    const auto excessMb = [&](const char* key) {
        return (run.value(QLatin1String(key)) - base.value(QLatin1String(key))) / 1024.0;
    };
    state.counters["text_MB"] = textMb;
    state.counters["open_excess_ms"] = run.value(QStringLiteral("open_ms")) - base.value(QStringLiteral("open_ms"));
    for (const char* figure : {"start_steady", "start_peak", "refresh_peak", "refresh_steady"}) {
        const double mb = excessMb((std::string(figure) + "_kb").c_str());
        state.counters[std::string(figure) + "_MB"] = mb;
        state.counters[std::string(figure) + "_x"] = mb / textMb;
    }
    // The process as a whole after three reloads against after one (target: within 5 %).
    state.counters["reload3_vs_1"] =
        run.value(QStringLiteral("reload3_steady_kb")) / run.value(QStringLiteral("refresh_steady_kb"));
}
BENCHMARK(BM_StoredInventoryToLists)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(3);

// The saved list taken at start while the UI thread's event loop runs: the longest it was kept
// from running (a probe timer of 10 ms), and how long until the list was in place.
void BM_SavedListStall(benchmark::State& state)
{
    const int products = static_cast<int>(state.range(0));
    if (!nv::localStorage().setUtf8(QStringLiteral("inventory"), nv::bench::inventoryAnswer(products))) {
        state.SkipWithError("the store did not take the item list");
        return;
    }
    nv::localStorage().flush();
    nv::AppData& data = nv::appData();
    data.globalAuth = QStringLiteral("a");
    data.globalBusinessId = QStringLiteral("b");
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.globalProducts.clear();
        data.globalProductsState = {};
        backgroundIdle();
        nv::StallProbe probe;
        probe.start();
        state.ResumeTiming();
        if (nv::test::waitFor(nv::inventory_loader::loadSavedOnce()) != nv::inventory_loader::Saved::Loaded) {
            state.SkipWithError("the saved list did not read");
            return;
        }
        state.PauseTiming();
        backgroundIdle();
        probe.stop();
        longest = std::max(longest, probe.longestMs());
        state.ResumeTiming();
    }
    data.globalProducts.clear();
    backgroundIdle();
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_SavedListStall)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenumberAndRewriteQueue(benchmark::State& state)
{
    // Every third sale to one of 200 customers, half of whom have a tax registration number.
    QList<nv::CustomerListModel> customers(200);
    for (int i = 0; i < customers.size(); ++i) {
        customers[i].customerId = QStringLiteral("c%1").arg(i);
        if (i % 2)
            customers[i].taxRegistrationNumber = QStringLiteral("29AAACN%1F1Z2").arg(i, 4, 10, QLatin1Char('0'));
    }
    QList<nv::OfflineSalesModel> queue = nv::bench::offlineQueue(kSales, kLinesPerSale);
    for (int i = 0; i < queue.size(); ++i)
        if ((i / kLinesPerSale) % 3 == 0)
            queue[i].customerId = QStringLiteral("c%1").arg((i / kLinesPerSale) % 200);
    const std::string stored = nv::json::dump(nv::OfflineSalesModel::encodeToJson(queue));
    if (!nv::localStorage().setString(kSalesKey, QString::fromStdString(stored))) {
        state.SkipWithError("the store did not take the queue");
        return;
    }
    // 0: as it was done before (the queue read as a QString, its JSON value built and dumped);
    // 1: as the upload does it now (read as UTF-8, the text written straight from the records).
    const bool straight = state.range(0) == 1;
    QString first;
    double parts[4] = {0, 0, 0, 0};  // read, renumber, encode, store
    QElapsedTimer clock;
    const auto lap = [&clock, &parts](int part) {
        parts[part] += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
    };
    for (auto _ : state) {
        clock.start();
        QList<nv::OfflineSalesModel> sales;
        if (straight)
            sales = nv::models::readList<nv::OfflineSalesModel>(*nv::localStorage().getUtf8(kSalesKey));
        else
            sales = nv::models::readList<nv::OfflineSalesModel>(*nv::localStorage().getString(kSalesKey));
        lap(0);
        nv::OfflineSync::renumber(sales, QStringLiteral("00041/P/Q/R"), customers);
        lap(1);
        const QByteArray rewritten = straight
            ? QByteArray::fromStdString(nv::models::encodeListText(sales))
            : QByteArray::fromStdString(nv::json::dump(nv::OfflineSalesModel::encodeToJson(sales)));
        lap(2);
        if (!nv::localStorage().setUtf8(kSalesKey, rewritten)) {
            state.SkipWithError("the store did not take the renumbered queue");
            return;
        }
        lap(3);
        first = sales.front().invoiceNo;
        benchmark::DoNotOptimize(sales.back().invoiceNo.size());
    }
    const char* names[4] = {"read_ms", "renumber_ms", "encode_ms", "store_ms"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = parts[i] / double(state.iterations());
    if (first != QLatin1String("00042/ON/B2C/R"))
        state.SkipWithError("the first sale was not numbered after the last number");
    state.counters["text_MB"] = double(stored.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RenumberAndRewriteQueue)->ArgName("now")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir dir;
    nv::ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), dir.path());
    if (!nv::SharedPreferencesHelper::initialize()) {
        std::fprintf(stderr, "the settings store did not open\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    nv::SharedPreferencesHelper::close();
    return 0;
}
