// The counter's hot paths over 50 000 products: a barcode lookup, the type-ahead for a
// three-letter prefix, the 500th line added to a basket, and a quantity change at growing
// basket sizes; and loading 100 000 products into the catalogue against reading them.
// Targets: lookup under 10 us, search under 20 ms, an added line under 50 us; a basket
// operation does not grow with the number of lines; a load costs what the read costs.

#include "models/product_catalog.h"
#include "models/inventory_list_model.h"
#include "platform/memory/large_pages.h"
#include "pos/core/basket.h"
#include "shell/global/app_data.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <random>
#include <string>

namespace {

const char* const kWords[] = {"Fresh", "Brown", "Golden", "Crisp", "Spicy", "Sweet", "Green", "Royal"};
const char* const kKinds[] = {"Milk", "Bread", "Chips", "Juice", "Soap", "Rice", "Tea", "Dal"};

// A "get-inventory" answer of `count` products, decimals as texts as the service sends them.
QByteArray answerOf(int count)
{
    std::string out = "[";
    out.reserve(std::size_t(count) * 900);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string price = std::to_string(10 + i % 900) + ".50";
        if (i)
            out += ',';
        out += R"({"client_id":"9876543210","business_id":"b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6","product_id":"p-)" + n;
        out += R"(","product_image":"4294198070","category_id":"cat-)" + std::to_string(i % 8);
        out += R"(","category_name":")" + std::string(kKinds[i % 8]) + R"(","barcode":"890)" + std::to_string(1000000000 + i);
        out += R"(","item":")" + std::string(kWords[(i / 8) % 8]) + " " + kKinds[i % 8] + " " + n;
        out += R"(","hsn_code":"0401","expiry_date":"2025/01/01","rack_code":"R-)" + std::to_string(i % 40);
        out += R"(","extra":{},"listed_date":"2024/01/10","item_qty":"100.00","reorder_qty":"10.00",)";
        out += R"("reorder_qty_rate":"0.00","stock_level":"5.00","unit_cost":"5.00","unit_price":")" + price;
        out += R"(","price_discount":"0.50","wholesale_price":"9.00","wholesale_price_c1":"8.50",)";
        out += R"("wholesale_price_c2":"0.00","wholesale_price_c3":"0.00","vat_rate":"0.00","gst_rate":"18.00",)";
        out += R"("cgst_rate":"9.00","sgst_rate":"9.00","utgst_rate":"0.00","addl_cess_rate":"0.00","loyalty_points":"1.00"})";
    }
    out += "]";
    return QByteArray::fromStdString(out);
}

nv::AppData& counterWith(int products)
{
    static int loaded = -1;
    nv::AppData& d = nv::appData();
    if (loaded != products) {
        d.globalProducts.replaceAll(nv::models::readList<nv::InventoryListModel>(answerOf(products)));
        d.globalProducts.sortByItem();
        d.globalProducts.prepareIndexes();  // as the loader hands a list over
        loaded = products;
    }
    d.globalTaxSystem = QStringLiteral("GST");
    d.globalCessRate = 1.0;
    d.globalCustomerId = QStringLiteral("1001");
    d.globalCustomerTaxPreference = QStringLiteral("taxable");
    return d;
}

void BM_BarcodeLookup(benchmark::State& state)
{
    nv::AppData& d = counterWith(50000);
    std::vector<QString> codes;
    std::mt19937 rng(7);
    for (int i = 0; i < 1024; ++i)
        codes.push_back(QStringLiteral("890%1").arg(1000000000 + int(rng() % 50000)));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.globalProducts.byBarcode(codes[i++ & 1023]));
}
BENCHMARK(BM_BarcodeLookup)->Unit(benchmark::kMicrosecond);

void BM_TypeAheadPrefix(benchmark::State& state)
{
    nv::AppData& d = counterWith(50000);
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<nv::ProductSlot> found = d.globalProducts.suggestions(u"cri");
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_TypeAheadPrefix)->Unit(benchmark::kMillisecond);

// A basket of `lines` lines, then one operation timed: the next new product added (and, untimed
// in effect, its line dropped again from the end, which moves no other line).
void BM_AddLine(benchmark::State& state)
{
    const int lines = int(state.range(0));
    nv::AppData& d = counterWith(50000);
    nv::Basket basket(d);
    basket.clear();
    for (int i = 0; i < lines - 1; ++i)
        basket.addProduct(d.globalProducts.inventoryList().at(i));
    const nv::InventoryListModel next = d.globalProducts.inventoryList().at(lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(basket.addProduct(next));
        basket.removeLine(basket.size() - 1);
    }
    state.SetLabel("add + drop of line " + std::to_string(lines));
    basket.clear();
}
BENCHMARK(BM_AddLine)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SetQuantity(benchmark::State& state)
{
    const int lines = int(state.range(0));
    nv::AppData& d = counterWith(50000);
    nv::Basket basket(d);
    basket.clear();
    for (int i = 0; i < lines; ++i)
        basket.addProduct(d.globalProducts.inventoryList().at(i));
    double q = 1;
    for (auto _ : state) {
        q = q > 9 ? 1 : q + 1;
        benchmark::DoNotOptimize(basket.setQuantity(lines / 2, q));
    }
    basket.clear();
}
BENCHMARK(BM_SetQuantity)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

const QByteArray& answer100k()
{
    static const QByteArray text = answerOf(100000);
    return text;
}

// What the records benchmark measures: the answer read into records.
void BM_Read100k(benchmark::State& state)
{
    const QByteArray& text = answer100k();
    for (auto _ : state) {
        QList<nv::InventoryListModel> products = nv::models::readList<nv::InventoryListModel>(text);
        benchmark::DoNotOptimize(products.data());
        state.PauseTiming();
        products = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Read100k)->Unit(benchmark::kMillisecond);

// The same read taken by the catalogue (no copy), with and without the sort by name, and with
// the lookups and the type-ahead's index made as the loader hands the list over.
void BM_Load100k(benchmark::State& state)
{
    const bool sorted = state.range(0) != 0;
    const bool indexed = state.range(0) > 1;
    const QByteArray& text = answer100k();
    for (auto _ : state) {
        nv::ProductCatalog catalog;
        catalog.replaceAll(nv::models::readList<nv::InventoryListModel>(text));
        if (sorted)
            catalog.sortByItem();
        if (indexed)
            catalog.prepareIndexes();
        benchmark::DoNotOptimize(catalog.size());
        state.PauseTiming();
        catalog.clear();
        state.ResumeTiming();
    }
    state.SetLabel(indexed ? "read + catalogue + sort by name + indexes"
                   : sorted ? "read + catalogue + sort by name"
                            : "read + catalogue");
}
BENCHMARK(BM_Load100k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The load as the main frame made it before: read, sort the records, three copies.
void BM_LoadThreeLists100k(benchmark::State& state)
{
    const QByteArray& text = answer100k();
    for (auto _ : state) {
        QList<nv::InventoryListModel> list = nv::models::readList<nv::InventoryListModel>(text);
        std::stable_sort(list.begin(), list.end(),
                         [](const nv::InventoryListModel& a, const nv::InventoryListModel& b) { return a.item < b.item; });
        QList<nv::InventoryListModel> inventory = list;
        QList<nv::InventoryListModel> stock = list;
        QList<nv::InventoryListModel> drawer = std::move(list);
        benchmark::DoNotOptimize(inventory.data());
        state.PauseTiming();
        inventory = {};
        stock = {};
        drawer = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadThreeLists100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
