// The start-up of the main frame from a stored item list of 100 000 products ("inventory" as
// the service answers it) to the item list, the stock list and the drawer in AppData; and the
// renumbering of a queue of 1 000 offline sales of 10 lines with its rewrite into the store.
// Targets: under 300 ms for the items, under 200 ms for the queue (the mean of at least 3 s of
// runs; the items' first, cold load is shown as first_ms). Peak memory is shown beside them: run
// one benchmark per process (--benchmark_filter) to read each one's own peak; the items' figure
// holds the sample answer and its copy in the store besides the lists.

#include "bench/common/bench_samples.h"
#include "models/customer_list_model.h"
#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "models/record_table.h"
#include "pos/core/inventory_loader.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "sync/core/offline_sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kProducts = 100000;
constexpr int kSales = 1000;
constexpr int kLinesPerSale = 10;
const QString kSalesKey = QStringLiteral("last_offline_sales");

double peakRssMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_StoredInventoryToLists(benchmark::State& state)
{
    const QByteArray answer = nv::bench::inventoryAnswer(kProducts);
    if (!nv::localStorage().setString(QStringLiteral("inventory"), QString::fromUtf8(answer))) {
        state.SkipWithError("the store did not take the item list");
        return;
    }
    nv::AppData& data = nv::appData();
    double firstMs = -1;
    double firstPeakMb = 0;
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
        if (firstMs < 0) {
            firstMs = double(clock.nsecsElapsed()) / 1e6;
            firstPeakMb = peakRssMb();
        }
    }
    if (data.globalProducts.inventoryList().size() != kProducts || data.globalProducts.stockList().size() != kProducts)
        state.SkipWithError("the lists are not complete");
    // The first load meets memory the process has not touched yet, as the program's start does.
    state.counters["first_ms"] = firstMs;
    state.counters["first_peak_rss_MB"] = firstPeakMb;
    state.counters["text_MB"] = double(answer.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_StoredInventoryToLists)->Unit(benchmark::kMillisecond)->MinTime(3);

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
    QString first;
    for (auto _ : state) {
        const std::optional<QString> text = nv::localStorage().getString(kSalesKey);
        QList<nv::OfflineSalesModel> sales = nv::models::readList<nv::OfflineSalesModel>(*text);
        nv::OfflineSync::renumber(sales, QStringLiteral("00041/P/Q/R"), customers);
        const std::string rewritten = nv::json::dump(nv::OfflineSalesModel::encodeToJson(sales));
        if (!nv::localStorage().setString(kSalesKey, QString::fromStdString(rewritten))) {
            state.SkipWithError("the store did not take the renumbered queue");
            return;
        }
        first = sales.front().invoiceNo;
        benchmark::DoNotOptimize(sales.back().invoiceNo.size());
    }
    if (first != QLatin1String("00042/ON/B2C/R"))
        state.SkipWithError("the first sale was not numbered after the last number");
    state.counters["text_MB"] = double(stored.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_RenumberAndRewriteQueue)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
