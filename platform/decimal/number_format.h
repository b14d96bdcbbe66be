#pragma once

#include <QString>

#include "platform/decimal/decimal.h"
#include "platform/decimal/shortest_decimal.h"

namespace nv {

// The one formatter for amounts shown or printed.
struct NumberFormat {
    static QString fixed(double value, int places) { return QString::fromStdString(decimal::fixed(value, places)); }
    static QString money(double value) { return fixed(value, 2); }
    static QString quantity(double value) { return fixed(value, 3); }
    static QString percent(double value) { return fixed(value, 2); }

    // The same for exact amounts, and for whole paise.
    static QString fixed(Decimal value, int places) { return QString::fromStdString(value.fixed(places)); }
    static QString money(Decimal value) { return fixed(value, 2); }
    static QString quantity(Decimal value) { return fixed(value, 3); }
    static QString ofPaise(qint64 paise) { return money(Decimal::fromPaise(paise)); }

    // The same rounding, as a number.
    static double round(double value, int places) { return decimal::round(value, places); }
};

}  // namespace nv
