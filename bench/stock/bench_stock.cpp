// The stock list over 100 000 products: a three-letter search into the stock view (target
// under 30 ms), Sort A-Z of the catalogue from the service's order (under 150 ms), the totals
// of the shown list (under 5 ms), the table switched to a new shown list (under 1 ms), and the
// stock report of 10 000 products laid out and written (under 5 s) with the memory its making
// takes at its peak (peak_MB, over what the process held before).

#include "bench/common/bench_samples.h"
#include "bench/common/process_memory.h"
#include "documents/core/pdf_report_layout.h"
#include "inventory_screen/core/stock_report.h"
#include "inventory_screen/core/stock_rules.h"
#include "inventory_screen/stock_list.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/record_table.h"
#include "platform/memory/large_pages.h"
#include "platform/pdf/pdf_render.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

namespace {

constexpr int kProducts = 100000;

using nv::bench::resetPeak;
using nv::bench::statusKb;

// The catalogue of AppData holding `count` products in the service's order.
nv::ProductCatalog& loaded(int count)
{
    nv::ProductCatalog& c = nv::appData().globalProducts;
    if (c.size() != count)
        c.replaceAll(nv::models::readList<nv::InventoryListModel>(nv::bench::inventoryAnswer(count)));
    c.dropFilters();
    return c;
}

void BM_Search(benchmark::State& state)
{
    nv::ProductCatalog& c = loaded(int(state.range(0)));
    const QString words[] = {QStringLiteral("bre"), QStringLiteral("jui"), QStringLiteral("r-3")};
    std::size_t i = 0;
    for (auto _ : state) {
        c.setStockList(c.drawerMatches(words[i++ % 3]));
        benchmark::DoNotOptimize(c.stockList().size());
    }
    state.counters["hits"] = double(c.stockList().size());
}
BENCHMARK(BM_Search)->Arg(kProducts)->Unit(benchmark::kMillisecond);

void BM_SortAZ(benchmark::State& state)
{
    nv::ProductCatalog& c = loaded(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The service's order again (a load), so every run sorts an unsorted list.
        c.sortStockList(nv::ProductCatalog::StockSort::CategoryDescending);
        state.ResumeTiming();
        c.sortStockList(nv::ProductCatalog::StockSort::ItemAscending);
    }
}
BENCHMARK(BM_SortAZ)->Arg(kProducts)->Unit(benchmark::kMillisecond);

void BM_Totals(benchmark::State& state)
{
    nv::ProductCatalog& c = loaded(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nv::stock_rules::totals(c.stockList()).price);
}
BENCHMARK(BM_Totals)->Arg(kProducts)->Unit(benchmark::kMillisecond);

// The model reset and the table taking it, between the whole list and a search's hits.
void BM_SwitchShownList(benchmark::State& state)
{
    nv::ProductCatalog& c = loaded(int(state.range(0)));
    nv::AppData& d = nv::appData();
    d.globalUserRole = QStringLiteral("Admin");
    d.globalTaxSystem = QStringLiteral("GST");
    nv::StockTableModel model;
    nv::DataTable table;
    table.resize(1000, 700);
    model.reload();
    table.setModel(&model);
    table.show();
    QApplication::processEvents();
    const std::vector<nv::ProductSlot> hits = c.drawerMatches(u"bre");
    bool all = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (all)
            c.showAllInStockList();
        else
            c.setStockList(hits);
        all = !all;
        state.ResumeTiming();
        model.reload();
    }
    table.hide();
}
BENCHMARK(BM_SwitchShownList)->Arg(kProducts)->Unit(benchmark::kMicrosecond);

void BM_Report(benchmark::State& state)
{
    nv::ProductCatalog& c = loaded(int(state.range(0)));
    nv::ReportBusiness business;
    business.name = QStringLiteral("Demo Store");
    const nv::stock_report::Heading heading{business.name, QStringLiteral("Groceries"), QStringLiteral("Norvado"),
                                            QDateTime::currentDateTime()};
    double peakMb = 0;
    std::size_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        const double before = statusKb("VmRSS");
        resetPeak();
        const nv::PdfReport report = nv::stock_report::report(c.stockList(), nv::stock_rules::totals(c.stockList()), heading);
        const nv::pdf::RenderResult r = nv::pdf::render(nv::PdfReportLayout::document(report, business));
        if (!r.ok())
            state.SkipWithError("the report failed");
        bytes = std::size_t(r.bytes.size());
        pages = r.pageCount;
        peakMb = std::max(peakMb, (statusKb("VmHWM") - before) / 1024.0);
    }
    state.counters["pages"] = pages;
    state.counters["pdf_KB"] = double(bytes) / 1024.0;
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_Report)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
