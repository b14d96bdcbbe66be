// The dashboard's Yearly term of a busy shop: from the answer's bytes of 200 000 sales to the
// six tiles and the lines summed per step, and the figures alone from the read records.
// Targets: the whole under 600 ms, the figures alone under 100 ms.

#include "models/record_table.h"
#include "models/sales_list_model.h"
#include "sales_report/core/dashboard_figures.h"
#include "platform/memory/large_pages.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Both the number of records and the divisor that spreads them over the time span.
constexpr int kSales = 200000;
// A fixed day in place of the clock's, so that the tiles and steps come out the same whenever the
// benchmark is run.
const QDate kToday(2026, 3, 15);

// The answer of "nv-get-sales" as the service writes it: amounts as decimal texts, sales
// from November 2020 to today.
const QByteArray& salesAnswer()
{
    // The lambda is called on the spot and its result kept, so the text is built once, at the
    // first call, and later calls return the same bytes.
    static const QByteArray text = [] {
        std::string out = "[";
        out.reserve(std::size_t(kSales) * 720);
        const QDateTime first(QDate(2020, 11, 1), QTime(9, 0));
        const qint64 span = first.secsTo(QDateTime(kToday, QTime(20, 0)));
        char buffer[1024];
        for (int i = 0; i < kSales; ++i) {
            // Sales are evenly spaced, about 14 minutes apart, in rising order; the last falls one
            // step before the end. Multiplying before dividing keeps the fraction of a step, and
            // the product (about 3.4e13 at most) fits in 64 bits.
            const QDateTime at = first.addSecs(span * i / kSales);
            // The C locale keeps the AM/PM text the same whatever language the machine is set to.
            const std::string date = QLocale::c().toString(at, QStringLiteral("yyyy/MM/dd hh:mm:ss AP")).toStdString();
            // Bills run from 50.00 to 3287.00 and start again after 997 sales.
            const double bill = 50 + (i % 997) * 3.25;
            // The arguments must follow the order of the format. The bill holds 5% tax: for i = 4
            // it is 63.00, so the price is 60.00, the GST 3.00, the cost 44.10 (70% of the bill)
            // and the profit 15.90. The comma goes before each record but the first.
            std::snprintf(buffer, sizeof buffer,
                          "%s{\"sales_id\":\"S%031d\",\"client_id\":\"9000000001\",\"business_id\":\"b1\","
                          "\"invoice_no\":\"%05d/INV/B2C/2025-26\",\"token_number\":%d,\"biller_id\":\"9000000001\","
                          "\"biller_name\":\"Demo Owner\",\"payment_method\":\"cash\",\"customer_id\":\"1001\","
                          "\"customer_name\":\"\",\"customer_address\":\"\",\"customer_contact_no\":\"\","
                          "\"sales_date\":\"%s\",\"tax_system\":\"GST\",\"tax_inclusive\":\"false\","
                          "\"bill_amount\":\"%.2f\",\"paid_amount\":\"%.2f\",\"balance_amount\":\"0.00\","
                          "\"total_price\":\"%.2f\",\"total_discount\":\"0.00\",\"total_cost\":\"%.2f\","
                          "\"total_gst\":\"%.2f\",\"total_igst\":\"0.00\",\"total_vat\":\"0.00\",\"total_cess\":\"0.00\","
                          "\"total_addl_cess\":\"0.00\",\"rounding_off\":\"0.00\",\"total_loyalty_points\":\"0.00\","
                          "\"total_profit\":\"%.2f\"}",
                          i ? "," : "", i + 1, i % 99999 + 1, i % 100 + 1, date.c_str(), bill, bill, bill / 1.05,
                          bill * 0.7, bill - bill / 1.05, bill / 1.05 - bill * 0.7);
            out += buffer;
        }
        out += "]";
        return QByteArray::fromStdString(out);
    }();
    return text;
}

double peakRssMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The whole path is timed, from the bytes to the records to the figures, with the release of the
// records at the end of each run.
void BM_AnswerToFigures(benchmark::State& state)
{
    const QByteArray& text = salesAnswer();
    for (auto _ : state) {
        QList<nv::SalesListModel> sales;
        if (!nv::models::tryReadList(text, sales))
            state.SkipWithError("the answer did not read");
        const nv::DashboardTiles tiles = nv::DashboardTiles::of(sales, kToday);
        const nv::DashboardSeries series = nv::DashboardSeries::of(sales, nv::DashboardTerm::Yearly, QStringLiteral("GST"));
        benchmark::DoNotOptimize(tiles);
        benchmark::DoNotOptimize(series.sales.data());
    }
    state.counters["answer_MB"] = double(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_AnswerToFigures)->Unit(benchmark::kMillisecond);

// The records are read once before the loop, so this time less that of BM_AnswerToFigures shows
// what the reading costs.
void BM_FiguresFromRecords(benchmark::State& state)
{
    QList<nv::SalesListModel> sales;
    nv::models::tryReadList(salesAnswer(), sales);
    for (auto _ : state) {
        const nv::DashboardTiles tiles = nv::DashboardTiles::of(sales, kToday);
        const nv::DashboardSeries series = nv::DashboardSeries::of(sales, nv::DashboardTerm::Yearly, QStringLiteral("GST"));
        benchmark::DoNotOptimize(tiles);
        benchmark::DoNotOptimize(series.sales.data());
    }
    state.counters["sales"] = double(sales.size());
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FiguresFromRecords)->Unit(benchmark::kMillisecond);

// The weekly term's steps are days: the most points of the three.
void BM_FiguresWeeklySteps(benchmark::State& state)
{
    QList<nv::SalesListModel> sales;
    nv::models::tryReadList(salesAnswer(), sales);
    for (auto _ : state) {
        const nv::DashboardSeries series = nv::DashboardSeries::of(sales, nv::DashboardTerm::Weekly, QStringLiteral("GST"));
        benchmark::DoNotOptimize(series.sales.data());
    }
}
BENCHMARK(BM_FiguresWeeklySteps)->Unit(benchmark::kMillisecond);

// Prints the usual console table and keeps each benchmark's time on the way, so that Finalize can
// set the times beside their targets once all runs are done.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as a mean over repetitions are passed over; of several repetitions the
        // last one's time stays. The adjusted time is in the benchmark's own unit, milliseconds
        // for those registered here.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto whole = times_.find("BM_AnswerToFigures");
        const auto figures = times_.find("BM_FiguresFromRecords");
        // A benchmark left out by a filter has no entry, and so no target line.
        if (whole != times_.end())
            std::printf("answer to figures: %.1f ms (target under 600)\n", whole->second);
        if (figures != times_.end())
            std::printf("figures from records: %.1f ms (target under 100)\n", figures->second);
        std::printf("peak RSS: %.1f MB\n", peakRssMb());
    }

private:
    // Keyed by the bare function name, which is what Finalize looks up.
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    benchmark::Initialize(&argc, argv);
    // A flag the library does not know ends the program before the long answer is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the answer now, so that its making falls into no benchmark.
    salesAnswer();
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
