// Building the bytes of a 100-line India GST receipt on 80 mm paper (target: under 1 ms).

#include "printing/core/global_thermal_print_service.h"
#include "shell/global/app_data.h"

#include <benchmark/benchmark.h>

namespace {

QList<nv::ReceiptPrintModel> hundredLines()
{
    QList<nv::ReceiptPrintModel> lines;
    for (int i = 0; i < 100; ++i) {
        nv::ReceiptPrintModel l;
        l.salesId = QStringLiteral("0123456789ABCDEF");
        l.invoiceNo = QStringLiteral("INV-2024-000123");
        l.customerId = QStringLiteral("C1");
        l.item = QStringLiteral("Item number %1 with a longer name").arg(i);
        l.hsnCode = QStringLiteral("1006");
        l.salesDate = QStringLiteral("2024/05/01 02:03:09 PM");
        l.taxInclusive = i % 2 ? QStringLiteral("true") : QStringLiteral("false");
        l.paymentMethod = QStringLiteral("Cash");
        l.itemQty = 1 + i % 7;
        l.unitPrice = 10.25 + i * 3.3;
        l.priceDiscount = i % 5 == 0 ? 10 : 0;
        l.gstRate = i % 3 ? 18 : 5;
        l.cgstRate = l.gstRate / 2;
        l.sgstRate = l.gstRate / 2;
        l.addlCessRate = i % 10 == 0 ? 12 : 0;
        l.loyaltyPoints = 0.5;
        lines.append(l);
    }
    return lines;
}

void BM_IndiaGstReceipt80mm100Lines(benchmark::State& state)
{
    nv::AppData& app = nv::appData();
    app.globalBusinessName = QStringLiteral("Sri Lakshmi Traders");
    app.globalBusinessDescription = QStringLiteral("Wholesale and retail");
    app.globalBusinessAddress = QStringLiteral("Shop 4, Market Yard, Nagpur");
    app.globalContactNumber = QStringLiteral("9123456780");
    app.globalTaxId = QStringLiteral("27AAACS1234K1Z2");
    app.globalStateGst = QStringLiteral("SGST");
    app.globalCessRate = 1.5;
    const QList<nv::ReceiptPrintModel> lines = hundredLines();
    nv::GlobalThermalPrintService& service = nv::globalThermalPrint();
    for (auto _ : state) {
        const QByteArray bytes = service.receiptBytes(nv::ReceiptLayout::IndiaGst, nv::ReceiptSource::Counter,
                                                      nv::ReceiptLine::fromList(lines), nv::escpos::Paper::Mm80,
                                                      QStringLiteral("CASH"));
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_IndiaGstReceipt80mm100Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
