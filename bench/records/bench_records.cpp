// Reading a large "get-inventory" answer into records, against a plain simdjson parse of the
// same bytes and an nlohmann parse; writing a queue of offline sales.
// Target: the records' read, parse included, takes at most 8 times the plain parse.

#include "models/inventory_list_model.h"
#include "models/offline_sales_model.h"
#include "platform/json/json_reader.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kProducts = 50000;

std::string money(int cents)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", cents / 100, cents % 100);
    return buf;
}

// An answer as the service sends it: decimals as texts, ids unique, categories and dates shared.
const QByteArray& inventoryAnswer()
{
    static const QByteArray text = [] {
        static const char* categories[] = {"Dairy", "ألبان", "Bakery", "مخبوزات", "Snacks", "Beverages", "مشروبات", "Household"};
        static const char* names[] = {"Fresh milk 1 L", "حليب طازج 1 لتر", "Brown bread 400 g", "خبز أسمر",
                                      "Potato chips", "Orange juice 1 L", "عصير برتقال", "Dish soap 500 ml"};
        std::string out = "[";
        out.reserve(std::size_t(kProducts) * 1000);
        for (int i = 0; i < kProducts; ++i) {
            const int c = i % 8;
            char id[40];
            std::snprintf(id, sizeof id, "0190a1b2c3d4e5f6a1b2%012x", i);
            if (i)
                out += ',';
            out += "{\"client_id\":\"9876543210\",\"business_id\":\"b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6\",\"product_id\":\"";
            out += id;
            out += "\",\"product_image\":\"";
            out += (i % 3) ? "https://images.example.test/9876543210/b1c2d3e4f5a6/" + std::string(id) + ".png" : "4294198070";
            out += "\",\"category_id\":\"cat-" + std::to_string(c) + "\",\"category_name\":\"" + categories[c];
            out += "\",\"barcode\":\"890" + std::to_string(1000000000 + i) + "\",\"item\":\"" + names[c] + " #" + std::to_string(i);
            out += "\",\"hsn_code\":\"040" + std::to_string(c) + "\",\"expiry_date\":\"2025/0" + std::to_string(1 + c) + "/01";
            out += "\",\"rack_code\":\"R-" + std::to_string(i % 40) + "\",\"extra\":{},\"listed_date\":\"2024/01/10\"";
            out += ",\"item_qty\":\"" + money((i * 37) % 100000) + "\",\"reorder_qty\":\"10.00\",\"reorder_qty_rate\":\"0.00\"";
            out += ",\"stock_level\":\"5.00\",\"unit_cost\":\"" + money(500 + i % 5000) + "\",\"unit_price\":\"" + money(650 + i % 6000);
            out += "\",\"price_discount\":\"0.00\",\"wholesale_price\":\"" + money(600 + i % 5500) + "\",\"wholesale_price_c1\":\"";
            out += money(590 + i % 5500) + "\",\"wholesale_price_c2\":\"" + money(580 + i % 5500) + "\",\"wholesale_price_c3\":\"";
            out += money(570 + i % 5500) + "\",\"vat_rate\":\"15.00\",\"gst_rate\":\"5.00\",\"cgst_rate\":\"2.50\",\"sgst_rate\":\"2.50\"";
            out += ",\"utgst_rate\":\"0.00\",\"addl_cess_rate\":\"0.00\",\"loyalty_points\":\"" + money(i % 300) + "\"}";
        }
        out += "]";
        return QByteArray::fromStdString(out);
    }();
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

QList<nv::OfflineSalesModel> offlineQueue()
{
    QList<nv::OfflineSalesModel> lines;
    lines.reserve(10000);
    for (int sale = 0; sale < 1000; ++sale) {
        char id[40];
        std::snprintf(id, sizeof id, "0190A1B2C3D4E5F6A1B2%012X", sale);
        for (int n = 0; n < 10; ++n) {
            nv::OfflineSalesModel l;
            l.auth = QStringLiteral("tok-7f3a9c");
            l.salesId = QString::fromLatin1(id);
            l.clientId = QStringLiteral("9876543210");
            l.userId = QStringLiteral("9876543211");
            l.userDisplayName = QStringLiteral("سارة");
            l.businessId = QStringLiteral("b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6");
            l.invoiceNo = QStringLiteral("0000-0000000");
            l.tokenNumber = sale % 500;
            l.paymentMethod = QStringLiteral("CASH");
            l.customerId = QStringLiteral("1001");
            l.productId = QStringLiteral("0190a1b2c3d4e5f6a1b2c3d4e5f6%1").arg(n, 4, 10, QLatin1Char('0'));
            l.productImage = QStringLiteral("4294198070");
            l.barcode = QStringLiteral("890100000%1").arg(n);
            l.item = n % 2 ? QStringLiteral("حليب طازج 1 لتر") : QStringLiteral("Brown bread 400 g");
            l.hsnCode = QStringLiteral("0401");
            l.itemQty = 1 + n;
            l.unitCost = 10.25;
            l.unitPrice = 12.5 + n * 0.1;
            l.gstRate = 5.0;
            l.cgstRate = 2.5;
            l.sgstRate = 2.5;
            l.loyaltyPoints = 0.1 + 0.2;
            l.roundingOff = -0.2;
            l.paidAmount = 500.0;
            l.billAmt = 433.3;
            l.balanceAmount = 66.7;
            l.salesDate = QStringLiteral("2024/03/05 10:15:42 AM");
            l.taxSystem = QStringLiteral("GST");
            l.taxPreference = QStringLiteral("taxable");
            l.taxInclusive = QStringLiteral("true");
            lines.push_back(l);
        }
    }
    return lines;
}

void BM_WriteOfflineQueue(benchmark::State& state)
{
    const QList<nv::OfflineSalesModel> lines = offlineQueue();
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
