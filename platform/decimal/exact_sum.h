#pragma once

#include "platform/decimal/decimal.h"

#include <cstdint>
#include <vector>

namespace nv {

// An exact sum of decimals and of decimals divided by whole numbers: what prices that hold
// their tax are made of (a price P at a rate t holds the tax P x t / (100 + t), which no
// number of decimal places writes out). The quotients are kept as numerators over their
// divisors, so a sum of many lines is the exact rational sum, and paise() rounds that once.
//
//   ExactSum tax = ExactSum::quotient(price * rate, Decimal::of(100) + rate);   // 999 x 18 / 118
//   tax.paise();   // 15238 (152.38, the exact 152.3898... rounded half away from zero)
//
// A divisor is a decimal above 0; within the figures of a sale it is 100 plus a rate. The
// rounding works on one common denominator of the divisors in 128 bits: for the rates a sale
// carries (every GST slab and cess of India together need under 10^15) it is exact; a sum
// whose divisors have no common denominator in that room rounds its value carried to 18
// places (approx()).
class ExactSum {
public:
    ExactSum() = default;
    ExactSum(Decimal whole)
        : m_whole(whole)
    {}  // NOLINT: a decimal is an exact sum

    // numerator / divisor, exactly. The divisor is above 0.
    static ExactSum quotient(Decimal numerator, Decimal divisor);

    ExactSum& operator+=(const ExactSum& o);
    ExactSum& operator-=(const ExactSum& o);
    ExactSum operator+(const ExactSum& o) const;
    ExactSum operator-(const ExactSum& o) const;
    ExactSum operator-() const;
    // Every part times `factor`: exact while the numerators need no more than 18 places.
    ExactSum operator*(Decimal factor) const;

    // Whether it is a decimal (no quotient left).
    bool isDecimal() const { return m_parts.empty(); }
    // The value to 18 places, half away from zero.
    Decimal approx() const;
    // The exact value rounded to the paisa, half away from zero, in paise.
    std::int64_t paise() const;
    // The sign of the exact value.
    int sign() const;

    // The same exact value.
    bool operator==(const ExactSum& o) const;

private:
    struct Part {
        std::uint64_t divisor = 1;  // above 1
        Decimal numerator;          // never 0
    };
    void add(std::uint64_t divisor, Decimal numerator);
    // The value as numerator / (denominator x 10^18), one denominator for every divisor;
    // throws DecimalOverflow where that does not fit in 128 bits.
    void commonForm(Decimal::Raw& numerator, Decimal::Raw& denominator) const;

    Decimal m_whole;
    std::vector<Part> m_parts;  // one per divisor
};

}  // namespace nv
