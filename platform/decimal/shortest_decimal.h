#pragma once

#include <string>

namespace nv::decimal {

// The shortest decimal digits that read back to |value| (a finite, non-zero number), and
// the place of the decimal point: |value| = 0.d1d2d3... * 10^point.
struct ShortestDigits {
    std::string digits;
    int point = 0;
};
ShortestDigits shortestDigits(double value);

// |value| with `places` decimals. Rounding takes the decimal value of the number (its
// shortest round-trip form: 1.005 is "1.005", not 1.00499999...) and rounds halves away from
// zero, so 1.005 gives "1.01" and -2.5 gives "-3" at no places. A number that is not finite
// gives zero.
std::string fixed(double value, int places);
double round(double value, int places);

}  // namespace nv::decimal
