// Building the bytes of receipts: a 100-line India GST receipt on 80 mm paper (target: under
// 1 ms), and a 30-line receipt in Latin only against the same with three Arabic item names,
// which print as raster lines (target: at most 2 ms).

#include "printing/core/global_thermal_print_service.h"
#include "shell/global/app_data.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QList<nv::ReceiptPrintModel> saleLines(int count)
{
    QList<nv::ReceiptPrintModel> lines;
    for (int i = 0; i < count; ++i) {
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
        // The GST rate is split evenly, so 18 gives 9 and 9; gstRate has to be set before these
        // two.
        l.cgstRate = l.gstRate / 2;
        l.sgstRate = l.gstRate / 2;
        l.addlCessRate = i % 10 == 0 ? 12 : 0;
        l.loyaltyPoints = 0.5;
        lines.append(l);
    }
    return lines;
}

// Writes through a reference to the shared AppData, so the values outlast this call. As build
// repeats it, a benchmark run alone by a filter has the same business as in a full run.
void setBusiness()
{
    nv::AppData& app = nv::appData();
    app.globalBusinessName = QStringLiteral("Sri Lakshmi Traders");
    app.globalBusinessDescription = QStringLiteral("Wholesale and retail");
    app.globalBusinessAddress = QStringLiteral("Shop 4, Market Yard, Nagpur");
    app.globalContactNumber = QStringLiteral("9123456780");
    app.globalTaxId = QStringLiteral("27AAACS1234K1Z2");
    app.globalStateGst = QStringLiteral("SGST");
    app.globalCessRate = 1.5;
}

// Times receiptBytes alone, since the conversion to ReceiptLine is done before the loop. Layout,
// source and paper are fixed here, so the benchmarks differ only in their lines.
void build(benchmark::State& state, const QList<nv::ReceiptPrintModel>& lines)
{
    setBusiness();
    nv::GlobalThermalPrintService& service = nv::globalThermalPrint();
    const QList<nv::ReceiptLine> receiptLines = nv::ReceiptLine::fromList(lines);
    for (auto _ : state) {
        const QByteArray bytes = service.receiptBytes(nv::ReceiptLayout::IndiaGst, nv::ReceiptSource::Counter,
                                                      receiptLines, nv::escpos::Paper::Mm80, QStringLiteral("CASH"));
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void BM_IndiaGstReceipt80mm100Lines(benchmark::State& state)
{
    build(state, saleLines(100));
}
BENCHMARK(BM_IndiaGstReceipt80mm100Lines)->Unit(benchmark::kMicrosecond);

void BM_Receipt80mm30LinesLatin(benchmark::State& state)
{
    build(state, saleLines(30));
}
BENCHMARK(BM_Receipt80mm30LinesLatin)->Unit(benchmark::kMicrosecond);

void BM_Receipt80mm30LinesThreeArabic(benchmark::State& state)
{
    // The same 30 lines as in the Latin benchmark with only three names changed, so the difference
    // in time comes from those names. The indices have to stay below 30.
    QList<nv::ReceiptPrintModel> lines = saleLines(30);
    lines[3].item = QStringLiteral("قهوة عربية بالهيل");
    lines[14].item = QStringLiteral("تمر سكري فاخر ٥٠٠ غرام");
    lines[27].item = QStringLiteral("شاي كرك بالحليب");
    build(state, lines);
}
BENCHMARK(BM_Receipt80mm30LinesThreeArabic)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Raster lines are drawn with Qt's text engine, which needs a QGuiApplication.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
