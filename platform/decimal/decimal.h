#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nv {

// A figure beyond what Decimal holds.
struct DecimalOverflow : std::overflow_error {
    DecimalOverflow()
        : std::overflow_error("an amount beyond 10^20")
    {}
};

// Every amount of a sale, a purchase or a return as the program works it: a signed count of
// 10^-18 units in 128 bits, so ±170 000 000 000 000 000 000 units (±1.7 x 10^20) to 18 places.
//
// Sums and differences are exact. A product is exact while it needs no more than 18 places
// (a price of 2 places times a quantity of 3 times a rate of 2 needs 9); beyond, it is rounded
// at the 18th place, half away from zero. A quotient is carried to 18 places the same way;
// the quotients that prices holding their tax make are kept exactly by ExactSum
// (exact_sum.h). Anything beyond the range throws DecimalOverflow: an amount of a sale never
// comes near it (the papers print figures up to 99 999 999 999.99).
//
// A double that carries an amount (a record's field, read from JSON) is taken by its shortest
// decimal form, the digits it was written with: 10.1 is 10.1, never 10.0999999999999996447.
class Decimal {
public:
    using Raw = __int128;
    static constexpr int kPlaces = 18;
    static constexpr std::int64_t kScale = 1'000'000'000'000'000'000;  // 10^18

    constexpr Decimal() = default;
    static constexpr Decimal fromRaw(Raw raw)
    {
        Decimal d;
        d.m_raw = raw;
        return d;
    }
    // A whole number of units, or of hundredths of a unit.
    static Decimal of(std::int64_t units);
    static Decimal fromPaise(std::int64_t paise);
    // `units` * 10^-places, exactly (places 0..18).
    static Decimal scaled(std::int64_t units, int places);
    // The shortest decimal form of `value`; a number that is not finite is 0.
    static Decimal fromDouble(double value);
    // "12.50", "-3", "0.005", "1e-7", "+2": a decimal number, optionally with an exponent;
    // none for anything else (blanks included). Digits beyond the 18th place round half away
    // from zero.
    static std::optional<Decimal> parse(std::string_view text);

    constexpr Raw raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr int sign() const { return m_raw < 0 ? -1 : m_raw > 0 ? 1 : 0; }

    Decimal operator-() const;
    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal operator*(Decimal o) const;
    // To 18 places, half away from zero. Dividing by zero throws std::domain_error.
    Decimal operator/(Decimal o) const;
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal abs() const { return m_raw < 0 ? -*this : *this; }

    friend constexpr bool operator==(Decimal a, Decimal b) { return a.m_raw == b.m_raw; }
    friend constexpr bool operator!=(Decimal a, Decimal b) { return a.m_raw != b.m_raw; }
    friend constexpr bool operator<(Decimal a, Decimal b) { return a.m_raw < b.m_raw; }
    friend constexpr bool operator<=(Decimal a, Decimal b) { return a.m_raw <= b.m_raw; }
    friend constexpr bool operator>(Decimal a, Decimal b) { return a.m_raw > b.m_raw; }
    friend constexpr bool operator>=(Decimal a, Decimal b) { return a.m_raw >= b.m_raw; }

    // Rounded to `places` (0..18), half away from zero: 1.005 -> 1.01, -2.5 -> -3.
    Decimal rounded(int places) const;
    // Rounded down to `places` (towards minus infinity).
    Decimal floored(int places) const;
    // Rounded to the paisa (2 places, half away from zero), in paise.
    std::int64_t paise() const;

    // The nearest double (for a record's field and its JSON form).
    double toDouble() const;
    // The exact value, shortest: "10.1", "-0.005", "100", "0".
    std::string toString() const;
    // Rounded to `places`, with that many decimals: "10.10", "-3", "0.00".
    std::string fixed(int places) const;

private:
    Raw m_raw = 0;
};

}  // namespace nv
