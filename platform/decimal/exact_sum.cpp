/*
 * Holds a sum as one decimal plus fractions, one per distinct divisor, so that nothing is rounded
 * while lines are added up. quotient() and the operators pass their fractions to add(), which
 * merges equal divisors and moves whatever divides evenly into the decimal. paise() and sign()
 * bring everything over one denominator with commonForm(), and use approx() when that overflows.
 */
#include "platform/decimal/exact_sum.h"

#include <numeric>

namespace nv {

namespace {

using Raw = Decimal::Raw;
using U128 = unsigned __int128;

// Stays within a signed 64-bit integer, which approx() relies on when it casts a divisor for
// Decimal::of().
constexpr std::uint64_t kLargestDivisor = std::uint64_t(1) << 62;

U128 gcdOf(U128 a, U128 b)
{
    while (b != 0) {
        const U128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Raw checkedMul(Raw a, Raw b)
{
    Raw out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        throw DecimalOverflow();
    return out;
}

Raw checkedAdd(Raw a, Raw b)
{
    Raw out = 0;
    if (__builtin_add_overflow(a, b, &out))
        throw DecimalOverflow();
    return out;
}

}  // namespace

ExactSum ExactSum::quotient(Decimal numerator, Decimal divisor)
{
    if (divisor.sign() <= 0)
        throw std::domain_error("a quotient's divisor is above 0");
    // divisor = e x 10^(k - 18) with e not ending in 0: numerator / divisor is
    // numerator x 10^(18 - k) / e, or numerator / (e x 10^(k - 18)) for a divisor of whole tens.
    U128 e = U128(divisor.raw());
    int k = 0;
    while (e % 10 == 0) {
        e /= 10;
        ++k;
    }
    ExactSum out;
    try {
        Raw n = numerator.raw();
        // Scales the numerator instead of keeping a fractional divisor: for 2.5, e is 25 and k is
        // 17, so n is multiplied by 10 once.
        for (; k < Decimal::kPlaces; ++k)
            n = checkedMul(n, 10);
        // A divisor of 120 was reduced to e = 12 with k = 19, and the missing ten goes back on e.
        for (; k > Decimal::kPlaces; --k) {
            e *= 10;
            if (e > kLargestDivisor)
                throw DecimalOverflow();
        }
        if (e > kLargestDivisor)
            throw DecimalOverflow();
        out.add(std::uint64_t(e), Decimal::fromRaw(n));
    } catch (const DecimalOverflow&) {
        // A divisor of more digits than a sale's rates have: carried to 18 places.
        out.m_whole = numerator / divisor;
    }
    return out;
}

void ExactSum::add(std::uint64_t divisor, Decimal numerator)
{
    if (numerator.isZero())
        return;
    // Tests raw counts, so 1/8 joins the decimal as 0.125 while 1/3 stays a fraction. This also
    // keeps each stored fraction from being a plain decimal.
    if (divisor == 1 || numerator.raw() % Raw(divisor) == 0) {
        m_whole += Decimal::fromRaw(numerator.raw() / Raw(divisor));
        return;
    }
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
        if (it->divisor == divisor) {
            it->numerator += numerator;
            // Thirds that make a whole are a decimal again.
            if (it->numerator.raw() % Raw(divisor) == 0) {
                // A numerator that has cancelled to 0 passes the same test, so no empty fraction
                // stays behind.
                m_whole += Decimal::fromRaw(it->numerator.raw() / Raw(divisor));
                m_parts.erase(it);
            }
            return;
        }
    }
    m_parts.push_back(Part{divisor, numerator});
}

ExactSum& ExactSum::operator+=(const ExactSum& o)
{
    m_whole += o.m_whole;
    for (const Part& p : o.m_parts)
        add(p.divisor, p.numerator);
    return *this;
}

ExactSum& ExactSum::operator-=(const ExactSum& o)
{
    m_whole -= o.m_whole;
    for (const Part& p : o.m_parts)
        add(p.divisor, -p.numerator);
    return *this;
}

ExactSum ExactSum::operator+(const ExactSum& o) const
{
    ExactSum out = *this;
    out += o;
    return out;
}

ExactSum ExactSum::operator-(const ExactSum& o) const
{
    ExactSum out = *this;
    out -= o;
    return out;
}

ExactSum ExactSum::operator-() const
{
    return ExactSum() - *this;
}

ExactSum ExactSum::operator*(Decimal factor) const
{
    // Sending the scaled fractions through add() lets them become decimals again: a third times 3
    // ends as 1.
    ExactSum out(m_whole * factor);
    for (const Part& p : m_parts)
        out.add(p.divisor, p.numerator * factor);
    return out;
}

Decimal ExactSum::approx() const
{
    Decimal out = m_whole;
    // Each fraction is rounded at the 18th place by itself, so the error can reach half a count
    // per fraction.
    for (const Part& p : m_parts)
        out += p.numerator / Decimal::of(std::int64_t(p.divisor));
    return out;
}

void ExactSum::commonForm(Decimal::Raw& numerator, Decimal::Raw& denominator) const
{
    U128 common = 1;
    for (const Part& p : m_parts) {
        // Builds the least common multiple: 112 and 118 share 2, giving 112 / 2 x 118 = 6608.
        // Dividing before multiplying keeps the intermediate small.
        const U128 g = gcdOf(common, p.divisor);
        U128 next = 0;
        if (__builtin_mul_overflow(common / g, U128(p.divisor), &next) || next > U128(kLargestDivisor))
            throw DecimalOverflow();
        common = next;
    }
    Raw n = checkedMul(m_whole.raw(), Raw(common));
    // Widens each numerator to the common denominator; over 6608, a fraction of 112 is multiplied
    // by 59.
    for (const Part& p : m_parts)
        n = checkedAdd(n, checkedMul(p.numerator.raw(), Raw(common / p.divisor)));
    numerator = n;
    denominator = Raw(common);
}

std::int64_t ExactSum::paise() const
{
    if (m_parts.empty())
        return m_whole.paise();
    try {
        Raw n = 0, common = 1;
        commonForm(n, common);
        // n / (common x 10^16), half away from zero.
        const Raw unit = checkedMul(common, Raw(10'000'000'000'000'000));
        // For 2/3, n is 2 x 10^18 and unit 3 x 10^16: q is 66 with 2 x 10^16 left over, which
        // rounds up to 67 paise.
        Raw q = n / unit;
        const Raw r = n % unit;
        const Raw rest = r < 0 ? -r : r;
        // Says that twice the rest reaches the unit, without a doubling that could overflow.
        if (rest >= unit - rest)
            q += n < 0 ? -1 : 1;
        if (q > Raw(INT64_MAX) || q < Raw(INT64_MIN))
            throw DecimalOverflow();
        return std::int64_t(q);
    } catch (const DecimalOverflow&) {
        return approx().paise();
    }
}

int ExactSum::sign() const
{
    if (m_parts.empty())
        return m_whole.sign();
    try {
        Raw n = 0, common = 1;
        commonForm(n, common);
        // The common denominator is positive, so the numerator alone gives the sign.
        return n < 0 ? -1 : n > 0 ? 1 : 0;
    } catch (const DecimalOverflow&) {
        return approx().sign();
    }
}

bool ExactSum::operator==(const ExactSum& o) const
{
    // Compares by difference because equal values can be stored differently, such as 1/3 and 2/6.
    return (*this - o).sign() == 0;
}

}  // namespace nv
