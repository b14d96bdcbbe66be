#pragma once

#include "models/offline_sales_model.h"

#include <QList>

namespace nv {

// What one queued sale line comes to, as the offline sales screen shows it. A line whose
// "tax_inclusive" is "true" holds its tax inside the amount; cess is on the amount net of tax.
struct OfflineSaleLineValues {
    double unitDiscount = 0.0;
    double amount = 0.0;   // (unit price - unit discount) x quantity
    double tax = 0.0;      // VAT + GST + IGST
    double cess = 0.0;
    double addlCess = 0.0;
    double total = 0.0;

    static OfflineSaleLineValues of(const OfflineSalesModel& line);
};

// The sums over a queue.
struct OfflineSalesTotals {
    double total = 0.0;
    double tax = 0.0;
    double cess = 0.0;
    double addlCess = 0.0;

    static OfflineSalesTotals of(const QList<OfflineSalesModel>& lines);
};

}  // namespace nv
