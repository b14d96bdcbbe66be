#pragma once

#include <QString>

namespace nv {

// The one formatter for amounts shown or printed. Rounding takes the decimal value of the
// number (its shortest round-trip form: 1.005 is "1.005", not 1.00499999...) and rounds
// halves away from zero, so 1.005 gives "1.01" and -2.5 gives "-3" at no places.
struct NumberFormat {
    static QString fixed(double value, int places);
    static QString money(double value) { return fixed(value, 2); }
    static QString quantity(double value) { return fixed(value, 3); }
    static QString percent(double value) { return fixed(value, 2); }

    // The same rounding, as a number.
    static double round(double value, int places);
};

}  // namespace nv
