// The local service booking the largest batches a route takes: 16 MiB of one-line sales of the
// program's own shape (some 19 000) in one transaction, the invoice numbers checked, each line
// kept and its product's stock moved (the body read beforehand, see bench_service_body); a return
// of 20 000 lines against a sale of 20 000 lines of one product at as many prices; the strike of
// as many entries as a batch holds off an estimate of as many lines, over HTTPS; and as many of
// the smallest sales as a batch holds, booked and deleted. Target: each well under a second;
// they grew with the square of their lines before.

#include "service/lib/record_store.h"
#include "service/lib/returned_goods.h"
#include "service/lib/routes/routes.h"
#include "service/lib/route.h"
#include "service/lib/sales_book.h"
#include "service/lib/service.h"
#include "service/lib/state_db.h"
#include "service/service_client.h"

#include "platform/json/json_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using nv::Decimal;

// These ids are written out again in the JSON texts below, as client_id, business_id and
// product_id; a change here has to be made there too, or the sales no longer match the product put
// in the store.
constexpr const char* kAccount = "9000000001";
constexpr const char* kBusiness = "0006123a4b5c6d7e8f90a1b2c3d40001";
constexpr const char* kProduct = "0006123a4b5c6d7e8f900000000001";

// Built on the first call and kept for the whole run. One parsed line serves as the template, and
// each copy gets its own sales id and invoice number, so each line is a sale of its own: the first
// is S1000000 with 100000/ON/B2C/2025-26.
const nv::json::Json& largestBatchOfSales()
{
    static const nv::json::Json lines = [] {
        nv::json::Json line = nv::json::Json::parse(
            R"({"auth":"0123456789abcdef","client_id":"9000000001","user_id":"9000000001",)"
            R"("user_display_name":"DEMO OWNER","business_id":"0006123a4b5c6d7e8f90a1b2c3d40001",)"
            R"("token_number":12,"payment_method":"CASH","customer_id":"1001",)"
            R"("paid_amount":437.5,"bill_amount":437.5,"balance_amount":0.0,"product_id":"0006123a4b5c6d7e8f900000000001",)"
            R"("product_image":"4280391411","barcode":"8901234000007","item":"ASSAM TEA LEAF 500G","hsn_code":"0902",)"
            R"("rack_code":"A1","item_qty":2.0,"on_hand_qty":40.0,"unit_cost":180.0,"unit_price":218.75,)"
            R"("price_discount":0.0,"vat_rate":0.0,"gst_rate":5.0,"igst_rate":0.0,"cgst_rate":2.5,"sgst_rate":2.5,)"
            R"("utgst_rate":0.0,"cess_rate":0.0,"addl_cess_rate":0.0,"loyalty_points":0.0,"rounding_off":0.0,)"
            R"("sales_date":"2025/06/01 10:15:00 AM","tax_system":"GST","tax_preference":"taxable","tax_inclusive":"true"})");
        nv::json::Json all = nv::json::Json::array();
        // Counts the bytes of the batch as text: 2 for the brackets, then each line with one more
        // for its comma.
        size_t size = 2;
        for (int i = 0;; ++i) {
            line["sales_id"] = "S" + std::to_string(1000000 + i);
            line["invoice_no"] = std::to_string(100000 + i) + "/ON/B2C/2025-26";
            size += nv::json::dump(line).size() + 1;
            // Checked before the line is added, so the line that would reach the limit is left out
            // and the counted size stays below kBatchBody.
            if (size >= nv::service::kBatchBody)
                break;
            all.push_back(line);
        }
        return all;
    }();
    return lines;
}

void BM_ServiceBooksLargestBatchOfSales(benchmark::State& state)
{
    // Fetched before the loop, so that making the batch on the first call is not timed.
    const nv::json::Json& lines = largestBatchOfSales();
    // The process id in the name keeps two runs at the same time from deleting each other's store.
    const auto dir = std::filesystem::temp_directory_path() / ("bench_booking_" + std::to_string(getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round books the same sales ids and invoice numbers, so it has to start from an
        // empty store; otherwise the second round would meet the sales of the first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            nv::service::StateDb db(dir / "state.sqlite");
            // Puts the one product of all the lines in stock before the timer runs. At 2 units a
            // line, some 19 000 sales take about 38 000 of the 100 000, so the stock lasts for the
            // batch.
            db.withDatabase([](nv::sql::Database& d) {
                return nv::service::RecordStore::putIn(
                    d,
                    nv::service::RecordKey{kAccount, kBusiness, nv::service::SalesBook::kProducts, kProduct},
                    R"({"product_id":"0006123a4b5c6d7e8f900000000001","item_qty":"100000.000"})");
            });
            state.ResumeTiming();
            const auto posted = nv::service::SalesBook(db).post(kAccount, kBusiness, lines);
            benchmark::DoNotOptimize(posted);
            // Stopped inside the block, so that closing the database at its end is not timed.
            state.PauseTiming();
        }
        // The timer has to be running when a round ends, because the library stops it itself after
        // the last one.
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["sales"] = double(lines.size());
}
// With the count fixed, the library does not pick one from the timed part alone, which would leave
// out of account the set-up repeated in each round.
BENCHMARK(BM_ServiceBooksLargestBatchOfSales)->Unit(benchmark::kMillisecond)->Iterations(3);

// As many one-line sales as a batch holds, each as small as a sale line can be, booked and then
// deleted in one request each.
void BM_ServiceBooksAndDeletesMostRecords(benchmark::State& state)
{
    // The argument picks the half that is timed: 0 books the sales, 1 deletes them.
    const bool deleting = state.range(0) != 0;
    nv::json::Json lines = nv::json::Json::array();
    std::vector<std::string> ids;
    for (size_t i = 0; i < nv::service::kBatchRecords; ++i) {
        // The same id goes into the list for remove and into the sale line, so a delete names
        // exactly the sales that were booked.
        ids.push_back("M" + std::to_string(i));
        lines.push_back(
            {{"sales_id", ids.back()},
             {"invoice_no", ids.back()},
             {"product_id", kProduct},
             {"sales_date", "2025/06/01 10:15:00 AM"},
             {"item_qty", 1.0},
             {"unit_price", 1.0},
             {"paid_amount", 1.0},
             {"bill_amount", 1.0},
             {"balance_amount", 0.0}});
    }
    const auto dir = std::filesystem::temp_directory_path() / ("bench_records_" + std::to_string(getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            nv::service::StateDb db(dir / "state.sqlite");
            nv::service::SalesBook book(db);
            // A delete needs the sales in the store first; they are booked while the timer stands
            // still, so only remove is measured.
            if (deleting)
                book.post(kAccount, kBusiness, lines);
            state.ResumeTiming();
            if (deleting)
                benchmark::DoNotOptimize(book.remove(kAccount, kBusiness, ids));
            else
                benchmark::DoNotOptimize(book.post(kAccount, kBusiness, lines));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.SetLabel(deleting ? "deleted" : "booked");
}
BENCHMARK(BM_ServiceBooksAndDeletesMostRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures checkReturn by itself, on a bound filled by hand and without a database.
void BM_ServiceBoundsReturnOfManyLines(benchmark::State& state)
{
    constexpr int kLines = 20000;
    nv::service::ReturnBound bound;
    for (int i = 0; i < kLines; ++i) {
        nv::RefundLine line;
        line.productId = kProduct;
        line.figures.unitPrice = (Decimal::of(10) + Decimal::scaled(i, 2)).toDouble();
        line.figures.itemQty = 1;
        line.saleTax = nv::SaleTax::None;
        bound.lines.push_back(line);
    }
    // Far above the refunds asked for, which come to 20 000 times 10, or 200 000.
    bound.bill = Decimal::of(10000000);
    // Reads unit_price as text, so the entries below have to carry it as a string and not as a
    // number.
    bound.statedOf = [](const nv::json::Json& line) {
        return std::optional(Decimal::parse(line.at("unit_price").get<std::string>()).value());
    };
    // Every line names the dearest line, which holds one unit: the rest come off the others.
    nv::json::Json fresh = nv::json::Json::array();
    // 20 000 entries of one unit ask for exactly as many units as the 20 000 lines hold, so the
    // whole sale is used up.
    for (int i = 0; i < kLines; ++i)
        fresh.push_back(
            {{"product_id", kProduct}, {"rtnd_qty", 1.0}, {"refund_amount", 10.0}, {"unit_price", "209.99"}});
    for (auto _ : state)
        benchmark::DoNotOptimize(nv::service::checkReturn(bound, {}, fresh));
}
BENCHMARK(BM_ServiceBoundsReturnOfManyLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs a whole service on its own data folder and times one strike request, from sending the text
// to having the answer.
void BM_ServiceStrikesManyEntriesOffAnEstimate(benchmark::State& state)
{
    constexpr int kLines = int(nv::service::kBatchRecords);
    const auto dir = std::filesystem::temp_directory_path() / ("bench_strike_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    nv::service::ServiceOptions options;
    options.dataDir = dir;
    options.requireSessions = false;
    nv::service::Service service(options);
    service.start();
    const auto config = service.config();
    // The fields that each estimate line and each strike entry starts from, with the access string
    // and demo account taken from this service's own configuration.
    const nv::json::Json head{
        {"auth", config.accessString}, {"client_id", config.demoMobile}, {"business_id", nv::service::kDemoBusinessId}};
    nv::json::Json estimate = nv::json::Json::array();
    nv::json::Json strike = nv::json::Json::array();
    for (int i = 0; i < kLines; ++i) {
        nv::json::Json line = head;
        line.update(
            {{"sales_id", "E1"},
             {"invoice_no", "0000000"},
             {"product_id", kProduct},
             {"item_qty", 1.0},
             {"unit_price", 10.0},
             {"bill_amount", 10.0 * kLines},
             {"sales_date", "2025/06/01 10:15:00 AM"}});
        estimate.push_back(line);
        nv::json::Json entry = head;
        // Each entry strikes one unit at 10, so together they cover every unit of the estimate.
        // The running number n is the only field in which the entries differ.
        entry.update(
            {{"estimate_id", "E1"}, {"product_id", kProduct}, {"rtnd_qty", 1.0}, {"refund_amount", 10.0}, {"n", i}});
        strike.push_back(entry);
    }
    // Turned into text once, ahead of the loop, so that writing the JSON is not part of the
    // measured time.
    const std::string estimateText = nv::json::dump(estimate);
    const std::string strikeText = nv::json::dump(strike);
    for (auto _ : state) {
        state.PauseTiming();
        // The strike of the round before has used up the estimate's units, so the estimate is
        // posted again, untimed, before each strike.
        nv::test::postTo(service, "nv-post-estimate", estimateText);
        state.ResumeTiming();
        const auto answer = nv::test::postTo(service, "nv-estimate-item-return", strikeText);
        // Any other answer marks the benchmark as failed and shows the answer's body, so the time
        // of a refused strike is not taken for a result.
        if (answer.response() != "success")
            state.SkipWithError(answer.body.c_str());
    }
    // Stopped before its data folder is removed, so that the files do not vanish under a running
    // service.
    service.stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServiceStrikesManyEntriesOffAnEstimate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
