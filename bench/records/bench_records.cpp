// Reading a large "get-inventory" answer into records, against a plain simdjson parse of the
// same bytes and an nlohmann parse; writing a queue of offline sales.
// Target: the records' read, parse included, takes at most 8 times the plain parse.

#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "platform/json/json_reader.h"
#include "bench/common/bench_samples.h"
#include "platform/memory/large_pages.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kProducts = 50000;

// An answer as the service sends it, made once.
const QByteArray& inventoryAnswer()
{
    static const QByteArray text = nv::bench::inventoryAnswer(kProducts);
    return text;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_ParseSimdjson(benchmark::State& state)
{
    const QByteArray& text = inventoryAnswer();
    for (auto _ : state) {
        simdjson::dom::element root = nv::json::Reader::shared().parse(text.constData(), std::size_t(text.size()),
                                                                       std::size_t(text.capacity()));
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseSimdjson)->Unit(benchmark::kMillisecond);

void BM_ReadInventoryRecords(benchmark::State& state)
{
    const QByteArray& text = inventoryAnswer();
    std::size_t recordBytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        QList<nv::InventoryListModel> products = nv::models::readList<nv::InventoryListModel>(text);
        recordBytes = heapInUse() - before;
        benchmark::DoNotOptimize(products.data());
        state.PauseTiming();
        products = {};
        state.ResumeTiming();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["records_MB"] = double(recordBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["text_MB"] = double(text.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadInventoryRecords)->Unit(benchmark::kMillisecond);

void BM_ParseNlohmann(benchmark::State& state)
{
    const QByteArray& text = inventoryAnswer();
    for (auto _ : state) {
        nv::json::Json tree = nv::json::Json::parse(text.constData(), text.constData() + text.size());
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseNlohmann)->Unit(benchmark::kMillisecond);

void BM_WriteOfflineQueue(benchmark::State& state)
{
    const QList<nv::OfflineSalesModel> lines = nv::bench::offlineQueue(1000, 10);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = nv::json::dump(nv::OfflineSalesModel::encodeToJson(lines));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
BENCHMARK(BM_WriteOfflineQueue)->Unit(benchmark::kMillisecond);


// Prints the records' read against the plain parse after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the mean stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                means_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : means_)
            times_[name] = time;
        const auto parse = times_.find("BM_ParseSimdjson");
        const auto read = times_.find("BM_ReadInventoryRecords");
        const auto tree = times_.find("BM_ParseNlohmann");
        if (parse == times_.end() || read == times_.end())
            return;
        std::printf("records read / plain simdjson parse: %.2f (target at most 8)\n", read->second / parse->second);
        if (tree != times_.end())
            std::printf("nlohmann parse / plain simdjson parse: %.2f\n", tree->second / parse->second);
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> means_;
};

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The answer is made, and the parser's buffers grown to its size, before anything is timed:
    // the program keeps its parser for the whole run.
    const QByteArray& text = inventoryAnswer();
    nv::json::Reader::shared().parse(text.constData(), std::size_t(text.size()), std::size_t(text.capacity()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
