// The Purchase tab over the shared 100 000-product catalogue: a scanned code looked up and
// added, the three-letter type-ahead of the item search (12 500 hits) beside the scan of every
// product it replaced, the same shown in the tab's field, the 500th line added, and the tab
// opened over a cart of 500 lines; and scan, search-add, quantity, cost and discount at growing
// cart sizes, which should not grow with the number of lines; the type-ahead's index built.
// Targets: scan under 10 us, type-ahead under 20 ms (shown under 100 ms), the 500th line under
// 50 us, the tab opened under 150 ms.

#include "bench/common/bench_samples.h"
#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "models/product_text_index.h"
#include "platform/memory/large_pages.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/purchase_screen.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/type_ahead_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>

#include <random>
#include <string>

namespace {

constexpr int kProducts = 100000;

nv::AppData& shopOf(int products)
{
    static int loaded = -1;
    nv::AppData& d = nv::appData();
    if (loaded != products) {
        d.globalProducts.replaceAll(nv::models::readList<nv::InventoryListModel>(nv::bench::inventoryAnswer(products)));
        d.globalProducts.sortByItem();
        d.globalProducts.prepareIndexes();  // as the loader hands a list over
        loaded = products;
    }
    d.globalTaxSystem = QStringLiteral("GST");
    d.globalVendorId = QStringLiteral("1001");
    d.globalBusinessId = QStringLiteral("b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6");
    return d;
}

QString codeOf(int i)
{
    return QStringLiteral("890%1").arg(1000000000 + i);
}

// A cart of `lines` lines of the first products in list order.
nv::PurchaseCart& cartOf(int lines)
{
    static nv::PurchaseCart cart(shopOf(kProducts));
    cart.clear();
    const nv::ProductView& list = nv::appData().globalProducts.inventoryList();
    for (int i = 0; i < lines; ++i)
        cart.addProduct(list.at(i));
    return cart;
}

void BM_ScanLookup(benchmark::State& state)
{
    nv::PurchaseCart& cart = cartOf(0);
    std::vector<QString> codes;
    std::mt19937 rng(7);
    for (int i = 0; i < 256; ++i)
        codes.push_back(codeOf(int(rng() % kProducts)));
    cart.findBarcodeItem(codes[0]);  // the index is built on first use
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cart.findBarcodeItem(codes[i++ & 255]).lineIndex);
    state.SetLabel("a code found and its line raised by one");
    cart.clear();
}
BENCHMARK(BM_ScanLookup)->Unit(benchmark::kMicrosecond);

// The suggestions of a text, from the index; "bre" is one product name in eight.
void BM_TypeAheadPrefix(benchmark::State& state, const char16_t* text)
{
    nv::AppData& d = shopOf(kProducts);
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<nv::ProductSlot> found = d.globalProducts.suggestions(text);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
    const nv::ProductTextIndex& index = d.globalProducts.textIndex();
    state.counters["index_B_per_product"] = double(index.bytes()) / double(d.globalProducts.size());
}
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, bre, u"bre")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, one_letter, u"b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, every_product, u"1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, two_letters, u"br")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, arabic_word, u"حليب")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeAheadPrefix, barcode_piece, u"0004567")->Unit(benchmark::kMillisecond);

// What the type-ahead did before the index: every product's lower-cased texts (made once)
// scanned for the text, in list order.
void BM_TypeAheadFullScan(benchmark::State& state)
{
    nv::AppData& d = shopOf(kProducts);
    const nv::ProductView& list = d.globalProducts.inventoryList();
    std::vector<QString> items;
    std::vector<QString> codes;
    for (const nv::InventoryListModel& r : list) {
        items.push_back(r.item.toLower());
        codes.push_back(r.barcode.toLower());
    }
    const QString folded = QStringLiteral("bre");
    std::size_t hits = 0;
    for (auto _ : state) {
        std::vector<nv::ProductSlot> found;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (codes[i].contains(folded) || items[i].contains(folded))
                found.push_back(list.slotAt(qsizetype(i)));
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
    state.SetLabel("bre, the scan the index replaced");
}
BENCHMARK(BM_TypeAheadFullScan)->Unit(benchmark::kMillisecond);

// The index made over 100 000 products, as the loader does off the UI thread.
void BM_TextIndexBuild(benchmark::State& state)
{
    const QList<nv::InventoryListModel> records = shopOf(kProducts).globalProducts.inventoryList().toList();
    const std::vector<char> alive(std::size_t(records.size()), 1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const nv::ProductTextIndex index = nv::ProductTextIndex::build(records, alive);
        bytes = index.bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_MB"] = double(bytes) / 1e6;
    state.counters["index_B_per_product"] = double(bytes) / double(records.size());
}
BENCHMARK(BM_TextIndexBuild)->Unit(benchmark::kMillisecond);

// "bre" typed into the tab's item search, from the end of the pause to the list painted with
// its rows in view.
void BM_TypeAheadShown(benchmark::State& state)
{
    shopOf(kProducts);
    cartOf(0);
    auto* screen = new nv::PurchaseScreen;
    screen->resize(1024, 740);
    screen->show();
    QApplication::processEvents();
    nv::TypeAheadField* field = screen->searchField();
    field->setText(QStringLiteral("bre"));
    qsizetype rows = 0;
    for (auto _ : state) {
        field->showSuggestions();
        field->suggestionList()->repaint();
        rows = field->suggestions().size();
        state.PauseTiming();
        field->hideSuggestions();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["hits"] = double(rows);
    delete screen;
    QApplication::processEvents();
}
BENCHMARK(BM_TypeAheadShown)->Unit(benchmark::kMillisecond);

// A cart of `lines` - 1 lines, then the next product added as a new line (and dropped again
// from the end, which moves no other line).
void BM_AddLine(benchmark::State& state)
{
    const int lines = int(state.range(0));
    nv::PurchaseCart& cart = cartOf(lines - 1);
    const nv::InventoryListModel next = nv::appData().globalProducts.inventoryList().at(lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cart.addProduct(next));
        cart.removeLine(cart.size() - 1);
    }
    state.SetLabel("add + drop of line " + std::to_string(lines));
    cart.clear();
}
BENCHMARK(BM_AddLine)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One operation on the middle line of a cart of `lines` lines.
enum class Op { Scan, SearchAdd, Quantity, Cost, Discount };

void runOp(benchmark::State& state, Op op)
{
    const int lines = int(state.range(0));
    nv::PurchaseCart& cart = cartOf(lines);
    const int middle = lines / 2;
    const nv::InventoryListModel& product = nv::appData().globalProducts.inventoryList().at(middle);
    const QString code = product.barcode;
    const QString id = product.productId;
    double q = 1;
    for (auto _ : state) {
        switch (op) {
        case Op::Scan:
            benchmark::DoNotOptimize(cart.findBarcodeItem(code).lineIndex);
            break;
        case Op::SearchAdd:
            benchmark::DoNotOptimize(cart.addProductId(id));
            break;
        case Op::Quantity:
            q = q > 9 ? 1 : q + 1;
            benchmark::DoNotOptimize(cart.setQuantity(middle, q));
            break;
        case Op::Cost:
            q = q > 9 ? 1 : q + 1;
            benchmark::DoNotOptimize(cart.setCost(middle, 10 + q));
            break;
        case Op::Discount:
            state.PauseTiming();
            cart.setCost(middle, 100);
            state.ResumeTiming();
            benchmark::DoNotOptimize(cart.takeDiscount(middle, QStringLiteral("2.50")));
            break;
        }
    }
    cart.clear();
}

void BM_Scan(benchmark::State& state)
{
    runOp(state, Op::Scan);
}
void BM_SearchAdd(benchmark::State& state)
{
    runOp(state, Op::SearchAdd);
}
void BM_Quantity(benchmark::State& state)
{
    runOp(state, Op::Quantity);
}
void BM_Cost(benchmark::State& state)
{
    runOp(state, Op::Cost);
}
void BM_Discount(benchmark::State& state)
{
    runOp(state, Op::Discount);
}
BENCHMARK(BM_Scan)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAdd)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Quantity)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cost)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Discount)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The tab made and shown, as the main frame does on every visit: the catalogue sorted by name
// and the rows in view made, over a cart of `lines` lines.
void BM_OpenTab(benchmark::State& state)
{
    const int lines = int(state.range(0));
    cartOf(lines);
    for (auto _ : state) {
        auto* screen = new nv::PurchaseScreen;
        screen->resize(1024, 740);
        screen->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("cart of " + std::to_string(lines) + " lines");
    cartOf(0);
}
BENCHMARK(BM_OpenTab)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    nv::memory::restartWithLargePages(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
