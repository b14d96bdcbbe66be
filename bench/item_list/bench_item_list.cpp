// The item list of a large shop taken from the local service (in this process, over HTTPS) as
// the main frame's refresh takes it, 100 000 products: the longest the UI thread's event loop
// was kept from running meanwhile, until the list is in place and the settings store's writer
// thread has stored it (a probe timer of 10 ms; target: no stall above 100 ms), and the time
// from the request to the list in place (stored_ms: until it is stored as well).

#include "bench/common/store_writes.h"
#include "models/product_catalog.h"
#include "platform/memory/large_pages.h"
#include "platform/timing/background_work.h"
#include "platform/timing/stall_probe.h"
#include "pos/core/inventory_loader.h"
#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/wait_for.h"

#include "service/lib/routes/routes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

constexpr int kProducts = 100000;

void BM_ServiceListStall(benchmark::State& state)
{
    const int products = static_cast<int>(state.range(0));
    auto local = nv::test::startLocalService({.seedItems = size_t(products)});
    nv::test::FreshStore store;
    if (!store.open()) {
        state.SkipWithError("the store did not open");
        return;
    }
    const auto config = local->service().config();
    nv::AppData& data = nv::appData();
    data.globalAuth = QString::fromStdString(config.accessString);
    data.globalClientId = data.globalUserId = QString::fromStdString(config.demoMobile);
    data.globalBusinessId = QString::fromLatin1(nv::service::kDemoBusinessId);
    double longest = 0;
    double storedMs = 0;
    for (auto _ : state) {
        nv::json::Json body = nv::requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
        body["current_count"] = 0;
        body["end_count"] = 100000;
        body["item_name"] = "";
        body["barcode"] = "";
        nv::StallProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        const nv::inventory_loader::Fetched fetched =
            nv::test::waitFor(nv::inventory_loader::fetchList(std::move(body)), std::chrono::minutes(2));
        state.PauseTiming();
        nv::bench::waitForStoreWrites();
        storedMs += double(clock.nsecsElapsed()) / 1e6;
        nv::test::waitFor(nv::BackgroundWork::run<int>([] { return 0; }));
        probe.stop();
        longest = std::max(longest, probe.longestMs());
        if (!fetched || data.globalProducts.size() != products) {
            state.SkipWithError("the list did not come whole");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["stored_ms"] = storedMs / double(state.iterations());
    data.globalProducts.clear();
    nv::test::waitFor(nv::BackgroundWork::run<int>([] { return 0; }));
    if (!local->settle())
        state.SkipWithError("a request was left open");
}
BENCHMARK(BM_ServiceListStall)->Arg(kProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
