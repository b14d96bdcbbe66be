// The customer accounts: a "nv-get-customers" answer of 20 000 customers read into the list
// with its totals (target under 60 ms), and the customer list document of 5 000 customers laid
// out and written (target under 3 s), with the process's peak memory.

#include "customers_screen/core/customer_documents.h"
#include "customers_screen/core/customer_rules.h"
#include "models/customer_list_model.h"
#include "models/record_table.h"
#include "platform/memory/large_pages.h"
#include "platform/pdf/pdf_render.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>

#include <string>

namespace {

// Joins raw JSON text by hand, one object per customer, numbered from 0 so that each id, name and
// contact number is its own. The fields not numbered by `i` are the same in each record.
QByteArray answerOf(int count)
{
    std::string out = "[";
    // 1300 bytes a customer is an estimate that spares the string most of its growth; a longer
    // record would only cost a reallocation.
    out.reserve(std::size_t(count) * 1300);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (i)
            out += ',';
        out += R"({"client_id":"9000000001","business_id":"0006123a4b5c6d7e8f90a1b2c3d40001","customer_id":"c-)" + n;
        out += R"(","name":"Customer )" + n + R"(","company_name":"Company )" + n + R"(","address":"12 Market Road",)";
        out += R"("contact_no":"98)" + std::to_string(10000000 + i) + R"(","email":"","customer_type":"retail",)";
        out += R"("wholesale_customer_category":"na","tax_preference":"taxable","place_of_supply":"state",)";
        out += R"("tax_registration_number":"","billing_recipient_name":"","billing_city":"","billing_state":"",)";
        out += R"("billing_country":"India","billing_pin_code":"","billing_phone":"","billing_fax":"","billing_email":"",)";
        out += R"("shipping_recipient_name":"","shipping_address":"","shipping_city":"","shipping_state":"",)";
        out += R"("shipping_country":"","shipping_pin_code":"","shipping_phone":"","shipping_fax":"","shipping_email":"",)";
        out += R"("loyalty_programme_name":"","loyalty_points_start_date":"","loyalty_points_expiry_date":"",)";
        // The dues repeat after 500 customers: customer 7 and customer 507 both owe "7.25". The
        // amounts go in as texts, not as JSON numbers.
        out += R"("credit_balance":"10.00","due_amount":")" + std::to_string(i % 500) + R"(.25",)";
        out += R"("maximum_loyalty_points":"0.00","loyalty_points_reduction_rate":"0.00",)";
        out += R"("loyalty_points_redeem_threshold":"0.00","loyalty_maximum_bill_amount":"0.00","loyalty_points":"1.50",)";
        out += R"("redeemed_loyalty_points":[{"sales_id":"S1","invoice_number":"0001","date":"2024/05/01","loyalty_points":"2"}]})";
    }
    out += "]";
    return QByteArray::fromStdString(out);
}

// Linux gives ru_maxrss in kB, hence the division. It is the high mark of the whole process and
// never falls, so it also holds what ran before the call.
double peakRssMb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadCustomersWithTotals(benchmark::State& state)
{
    // The text is made before the loop, so the time covers the reading and the totals alone.
    const QByteArray answer = answerOf(int(state.range(0)));
    for (auto _ : state) {
        // A new list for each run, so nothing is reused from the run before; its release at the
        // end of the body is timed too.
        QList<nv::CustomerListModel> list;
        nv::models::tryReadList(answer, list);
        const nv::customer_rules::Totals t = nv::customer_rules::totals(list);
        benchmark::DoNotOptimize(t);
    }
    state.counters["customers"] = double(state.range(0));
}
BENCHMARK(BM_ReadCustomersWithTotals)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CustomerListDocument(benchmark::State& state)
{
    // The records and their totals are ready before the loop; only the report, its layout and the
    // file's bytes are timed.
    const QList<nv::CustomerListModel> list = nv::models::readList<nv::CustomerListModel>(answerOf(int(state.range(0))));
    const nv::customer_rules::Totals t = nv::customer_rules::totals(list);
    nv::ReportBusiness business;
    business.name = QStringLiteral("Demo Store");
    business.taxSystem = QStringLiteral("GST");
    business.taxId = QStringLiteral("29ABCDE1234F1Z5");
    business.countryCode = QStringLiteral("91");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const nv::PdfReport report = nv::customer_documents::customerList(list, t.balance, t.dues,
                                                                           QDateTime::currentDateTime(), QStringLiteral("Powered by Norvado"));
        const nv::pdf::RenderResult r = nv::pdf::render(nv::PdfReportLayout::document(report, business));
        if (!r.ok())
            state.SkipWithError("the document failed");
        bytes = std::size_t(r.bytes.size());
    }
    state.counters["pdf_KB"] = double(bytes) / 1024.0;
    // Read in this same process, so the memory of the reading benchmark, when it ran first, is in
    // the figure too.
    state.counters["peak_rss_MB"] = peakRssMb();
}
// Three runs are fixed here; left to itself, the library would choose the number from the time one
// run takes.
BENCHMARK(BM_CustomerListDocument)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Called first, while argv is still as the process got it: Initialize below takes the flags it
    // knows out of the array.
    nv::memory::restartWithLargePages(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
