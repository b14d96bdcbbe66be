// The A4 tax invoice of 25 lines, from its input in memory to the file's bytes: the layout,
// the amount in words, the UPI code and the embedded faces. Target: under 20 ms.
#include "documents/core/pdf_invoice_document.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace nv;

// Makes the lines and adds up the bill from them as it goes, so the header's amount follows
// `lineCount`.
InvoiceDocumentInput invoice(int lineCount)
{
    InvoiceDocumentInput in;
    // Filled by position: the values must stay in the order in which the header declares its
    // fields.
    in.header = {QStringLiteral("00123/INV/2024-25"), QStringLiteral("2024/05/01 02:03:09 PM"), QStringLiteral("Anita Sharma"), 0,
                 QStringLiteral("UPI"), QStringLiteral("taxable"), QStringLiteral("00123/INV/2024-25"), 0, 0};
    for (int i = 0; i < lineCount; ++i) {
        InvoiceDocumentLine l;
        l.item = i % 10 == 3 ? QStringLiteral("حليب طازج 1 لتر #%1").arg(i) : QStringLiteral("Grocery item %1, family pack").arg(i);
        l.hsnCode = QStringLiteral("1006");
        l.unitPrice = 12.5 + i * 2.75;
        l.itemQty = 1 + i % 4;
        l.priceDiscount = i % 4 == 0 ? 5 : 0;
        l.gstRate = i % 2 ? 12 : 5;
        in.lines.push_back(l);
        const double amount = l.unitPrice * l.itemQty * (100 - l.priceDiscount) / 100;
        in.header.firstBillAmount += amount + amount * l.gstRate / 100;
    }
    // Copied after the loop, when the sum holds all lines.
    in.header.billAmount = in.header.firstBillAmount;
    InvoiceDocumentCustomer c;
    c.name = QStringLiteral("Ramesh Kumar");
    c.companyName = QStringLiteral("Kumar Stores");
    c.contactNo = QStringLiteral("9988776655");
    c.address = QStringLiteral("12 Civil Lines");
    c.billingCity = QStringLiteral("Nagpur");
    c.shippingAddress = QStringLiteral("Plot 7, MIDC");
    c.dueAmount = 50;
    in.customer = c;
    in.cess = {{QStringLiteral("Compensation cess"), 1}};
    in.business = {QStringLiteral("Sri Lakshmi Traders"), QStringLiteral("Wholesale and retail"),
                   QStringLiteral("Shop 4, Market Yard, Nagpur 440001"), QStringLiteral("+91 9123456780"),
                   QStringLiteral("accounts@srilakshmi.example"), QStringLiteral("www.srilakshmi.example"), QStringLiteral("GST"),
                   QStringLiteral("27AAACS1234K1Z2"), QStringLiteral("91"), QStringLiteral("INR"), QStringLiteral("lakshmi@okbank"),
                   QStringLiteral("State Bank of India"), QStringLiteral("Sri Lakshmi Traders"), QStringLiteral("30112233445"),
                   QStringLiteral("Sitabuldi"), QStringLiteral("SBIN0001234")};
    // Both are switched on so that the bank details and the UPI code are part of the work being
    // timed.
    in.print.printBankDetails = true;
    in.print.printQrCode = true;
    in.print.footerText2 = QStringLiteral("POWERED BY NORVADO CLOUD");
    return in;
}

// The input is built once before the loop; each run makes the document anew from it.
void BM_InvoiceA4TwentyFiveLines(benchmark::State& state)
{
    const InvoiceDocumentInput in = invoice(25);
    // Declared outside the loop so that the last document is still there for the check and the
    // counters.
    InvoiceDocumentBytes made;
    for (auto _ : state) {
        made = PdfInvoiceDocument::make(in);
        benchmark::DoNotOptimize(made.bytes.constData());
    }
    // `failure` is read only when ok() is false. One check after the loop will do, since each run
    // gets the same input.
    if (!made.ok()) {
        state.SkipWithError(qPrintable(made.failure->english));
        return;
    }
    state.counters["pages"] = made.pageCount;
    state.counters["KB"] = made.bytes.size() / 1024.0;
}
BENCHMARK(BM_InvoiceA4TwentyFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown flag ends the program with 1 instead of being passed over.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
