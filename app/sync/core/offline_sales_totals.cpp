/*
 * Works out the discount, taxes, cess and total of one sale line, then adds them up over a list
 * without rounding; an empty list gives zeros.
 */
#include "sync/core/offline_sales_totals.h"

namespace nv {

OfflineSaleLineValues OfflineSaleLineValues::of(const OfflineSalesModel& line)
{
    OfflineSaleLineValues v;
    v.unitDiscount = line.unitPrice * line.priceDiscount / 100.0;
    v.amount = (line.unitPrice - v.unitDiscount) * line.itemQty;
    const double a = v.amount;
    const bool inclusive = line.taxInclusive == QLatin1String("true");
    // With a single rate of 18, an inclusive amount of 118 holds 118 * 18 / 118 = 18 of tax, while
    // an exclusive 100 has 18 added.
    const auto part = [&](double rate) { return inclusive ? a * rate / (100.0 + rate) : a * rate / 100.0; };
    v.tax = part(line.vatRate) + part(line.gstRate) + part(line.iGstRate);
    const double base = inclusive ? a - v.tax : a;
    v.cess = base * line.cessRate / 100.0;
    v.addlCess = base * line.addlCessRate / 100.0;
    // An inclusive amount already holds the tax, so only the cess is added: 118 with 1% cess on
    // 100 comes to 119.
    v.total = (inclusive ? a : a + v.tax) + v.cess + v.addlCess;
    return v;
}

OfflineSalesTotals OfflineSalesTotals::of(const QList<OfflineSalesModel>& lines)
{
    OfflineSalesTotals totals;
    for (const OfflineSalesModel& line : lines) {
        const OfflineSaleLineValues v = OfflineSaleLineValues::of(line);
        totals.total += v.total;
        totals.tax += v.tax;
        totals.cess += v.cess;
        totals.addlCess += v.addlCess;
    }
    return totals;
}

}  // namespace nv
