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

}  // namespace nv::decimal
