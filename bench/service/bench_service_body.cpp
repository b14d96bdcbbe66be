// The local service reading a request body of many keys: an object of 80 000 keys (1 MB, a form's
// size) as the service reads it and as a plain parse into an ordered object does (the way it was
// read before, whose keys are found by a linear scan), and one object that fills the largest body
// a route takes (16 MiB of keys, a batch route's size), also with a whole number beyond 64 bits.
// Target: a body of the largest size a route takes is read in well under a second; the plain
// parse of the 1 MB form is shown beside it for the ratio.

#include "service/lib/body_parser.h"
#include "service/lib/route.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// {"k0":0,"k1":1,...} of at least `bytes` bytes.
std::string objectOfKeys(size_t bytes)
{
    std::string text = "{";
    for (size_t i = 0; text.size() < bytes; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i % 10);
    return text + "}";
}

const std::string& formOfManyKeys()
{
    static const std::string text = objectOfKeys(1000 * 1000);  // 80 000 keys and more
    return text;
}

void BM_ServiceReadsFormOfManyKeys(benchmark::State& state)
{
    const std::string& text = formOfManyKeys();
    for (auto _ : state) {
        auto parsed = nv::service::parseBody(text);
        benchmark::DoNotOptimize(parsed.json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["keys"] = double(nv::service::parseBody(text).json->size());
}
BENCHMARK(BM_ServiceReadsFormOfManyKeys)->Unit(benchmark::kMillisecond);

void BM_PlainParseOfFormOfManyKeys(benchmark::State& state)
{
    const std::string& text = formOfManyKeys();
    for (auto _ : state) {
        auto parsed = nv::json::Json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PlainParseOfFormOfManyKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ServiceReadsLargestBodyOfKeys(benchmark::State& state)
{
    static const std::string text = objectOfKeys(nv::service::kBatchBody - 32);
    for (auto _ : state) {
        auto parsed = nv::service::parseBody(text);
        benchmark::DoNotOptimize(parsed.json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ServiceReadsLargestBodyOfKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with one whole number beyond 64 bits, which sends the body to the slower reader.
void BM_ServiceReadsLargestBodyOfKeysWithALongNumber(benchmark::State& state)
{
    static const std::string text =
        "{\"n\":123456789012345678901234567890," + objectOfKeys(nv::service::kBatchBody - 64).substr(1);
    for (auto _ : state) {
        auto parsed = nv::service::parseBody(text);
        benchmark::DoNotOptimize(parsed.json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ServiceReadsLargestBodyOfKeysWithALongNumber)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest batch of the program's own shape: offline sale lines of some fifty keys each.
void BM_ServiceReadsLargestBatchOfRecords(benchmark::State& state)
{
    static const std::string text = [] {
        std::string line =
            R"({"auth":"0123456789abcdef","sales_id":"S0000000000000000000000000000001","client_id":"9000000001",)"
            R"("user_id":"9000000001","user_display_name":"DEMO OWNER","business_id":"0006123a4b5c6d7e8f90a1b2c3d40001",)"
            R"("invoice_no":"00041/ON/B2C/2025-26","token_number":12,"payment_method":"CASH","customer_id":"1001",)"
            R"("paid_amount":500.0,"bill_amount":437.5,"balance_amount":-62.5,"product_id":"0006123a4b5c6d7e8f900000000001",)"
            R"("product_image":"4280391411","barcode":"8901234000007","item":"ASSAM TEA LEAF 500G","hsn_code":"0902",)"
            R"("rack_code":"A1","item_qty":2.0,"on_hand_qty":40.0,"unit_cost":180.0,"unit_price":218.75,)"
            R"("price_discount":0.0,"vat_rate":0.0,"gst_rate":5.0,"igst_rate":0.0,"cgst_rate":2.5,"sgst_rate":2.5,)"
            R"("utgst_rate":0.0,"cess_rate":0.0,"addl_cess_rate":0.0,"loyalty_points":0.0,"rounding_off":0.0,)"
            R"("sales_date":"2025/06/01 10:15:00 AM","tax_system":"GST","tax_preference":"taxable","tax_inclusive":"true"})";
        std::string all = "[";
        while (all.size() + line.size() + 2 < nv::service::kBatchBody)
            all += (all.size() > 1 ? "," : "") + line;
        return all + "]";
    }();
    for (auto _ : state) {
        auto parsed = nv::service::parseBody(text);
        benchmark::DoNotOptimize(parsed.json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ServiceReadsLargestBatchOfRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
