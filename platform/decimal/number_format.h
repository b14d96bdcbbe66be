#pragma once

#include <QString>

#include "platform/decimal/shortest_decimal.h"

namespace nv {

// The one formatter for amounts shown or printed.
struct NumberFormat {
    static QString fixed(double value, int places) { return QString::fromStdString(decimal::fixed(value, places)); }
    static QString money(double value) { return fixed(value, 2); }
    static QString quantity(double value) { return fixed(value, 3); }
    static QString percent(double value) { return fixed(value, 2); }

    // The same rounding, as a number.
    static double round(double value, int places) { return decimal::round(value, places); }
};

}  // namespace nv
