/*
 * Does fixed-point arithmetic on signed 128-bit counts of 10^-18. Products and quotients are
 * worked on magnitudes in mulDiv(), then get their sign and range check from withSign(); sums use
 * the compiler's overflow checks directly. Text and doubles both become a digit string with an
 * exponent for fromDigits(), and the rounding methods share roundRaw(). A result out of range
 * throws DecimalOverflow, which parse() alone turns into an empty result.
 */
#include "platform/decimal/decimal.h"

#include "platform/decimal/shortest_decimal.h"

#include <cmath>
#include <cstdlib>

namespace nv {

namespace {

using U128 = unsigned __int128;
using Raw = Decimal::Raw;

constexpr U128 kMaxMagnitude = (U128(1) << 127) - 1;

// n must be 0 to 18: 10^19 no longer fits in a signed 64-bit integer.
constexpr std::int64_t power10(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Negating in unsigned arithmetic keeps the lowest Raw, -2^127, well defined: its magnitude 2^127
// has no signed counterpart.
U128 magnitude(Raw r)
{
    return r < 0 ? U128(0) - U128(r) : U128(r);
}

Raw withSign(U128 m, bool negative)
{
    if (m > kMaxMagnitude)
        throw DecimalOverflow();
    return negative ? -Raw(m) : Raw(m);
}

// a * b / d rounded half away from zero, for magnitudes; the product is worked in 256 bits.
U128 mulDiv(U128 a, U128 b, std::uint64_t d)
{
    // Splits both factors into 64-bit halves, so that each partial product fits in 128 bits and is
    // added at the limb matching its weight.
    const std::uint64_t a0 = std::uint64_t(a), a1 = std::uint64_t(a >> 64);
    const std::uint64_t b0 = std::uint64_t(b), b1 = std::uint64_t(b >> 64);
    // limbs[0] is the lowest 64 bits.
    std::uint64_t limbs[4] = {0, 0, 0, 0};
    // Stores the low 64 bits of each sum and moves the upper half of v, plus the carry, on to the
    // next limb.
    const auto add = [&limbs](int at, U128 v) {
        for (int i = at; i < 4 && v != 0; ++i) {
            const U128 s = U128(limbs[i]) + std::uint64_t(v);
            limbs[i] = std::uint64_t(s);
            v = (v >> 64) + (s >> 64);
        }
    };
    add(0, U128(a0) * b0);
    add(1, U128(a0) * b1);
    add(1, U128(a1) * b0);
    add(2, U128(a1) * b1);
    std::uint64_t quotient[4];
    U128 rem = 0;
    // Long division from the top limb down. rem stays below d, which is under 2^64, so cur fits in
    // 128 bits and each quotient digit in 64.
    for (int i = 3; i >= 0; --i) {
        const U128 cur = (rem << 64) | limbs[i];
        quotient[i] = std::uint64_t(cur / d);
        rem = cur % d;
    }
    if (quotient[3] != 0 || quotient[2] != 0)
        throw DecimalOverflow();
    U128 q = (U128(quotient[1]) << 64) | quotient[0];
    if (rem * 2 >= d)
        ++q;
    return q;
}

// `raw` rounded to a multiple of 10^(18 - places), half away from zero or down.
Raw roundRaw(Raw raw, int places, bool halfAway)
{
    if (places >= Decimal::kPlaces)
        return raw;
    if (places < 0)
        places = 0;
    // For 2 places the unit is 10^16, one hundredth in raw counts.
    const Raw unit = power10(Decimal::kPlaces - places);
    Raw q = raw / unit;
    const Raw r = raw % unit;
    if (halfAway) {
        // Division truncates towards zero and r takes the sign of raw. For 1.005 at 2 places q is
        // 100 and r is 5 x 10^15; doubled, that reaches the unit of 10^16, so q becomes 101.
        if ((r < 0 ? -r : r) * 2 >= unit)
            q += raw < 0 ? -1 : 1;
    } else if (r < 0) {
        // Truncation has already moved a negative value up, so flooring goes one step down: -1.005
        // gives q = -100, then -101.
        q -= 1;
    }
    Raw out = 0;
    // Rounding away from zero can carry a value near the limit out of range.
    if (__builtin_mul_overflow(q, unit, &out))
        throw DecimalOverflow();
    return out;
}

// digits x 10^exponent (digits without a sign, any length), rounded at the 18th place.
Raw fromDigits(bool negative, std::string_view digits, int exponent)
{
    // The power of ten that turns the digits into raw counts. "12.50" arrives as 1250 with
    // exponent -2, so the shift is 16 and the result 1250 x 10^16.
    const int shift = exponent + Decimal::kPlaces;
    std::size_t keep = digits.size();
    bool roundUp = false;
    if (shift < 0) {
        const long long dropped = -static_cast<long long>(shift);
        // With more digits dropped than there are, the value is under a tenth of the last place
        // and rounds to 0. With exactly as many, the first digit still decides: 5e-19 becomes one
        // count of 10^-18.
        if (dropped > static_cast<long long>(digits.size()))
            return 0;
        keep = digits.size() - static_cast<std::size_t>(dropped);
        roundUp = digits[keep] >= '5';
    }
    U128 m = 0;
    for (std::size_t i = 0; i < keep; ++i) {
        if (m > (kMaxMagnitude - 9) / 10)
            throw DecimalOverflow();
        m = m * 10 + U128(digits[i] - '0');
    }
    if (roundUp)
        ++m;
    for (int i = 0; i < shift; ++i) {
        if (m == 0)
            break;
        // Also ends the loop early for a huge exponent: 1e99999 throws after a few dozen steps.
        if (m > kMaxMagnitude / 10)
            throw DecimalOverflow();
        m *= 10;
    }
    return withSign(m, negative);
}

std::string digitsOf(U128 m)
{
    if (m == 0)
        return "0";
    std::string s;
    while (m != 0) {
        s.insert(s.begin(), char('0' + int(m % 10)));
        m /= 10;
    }
    return s;
}

}  // namespace

Decimal Decimal::of(std::int64_t units)
{
    return scaled(units, 0);
}

Decimal Decimal::fromPaise(std::int64_t paise)
{
    return scaled(paise, 2);
}

Decimal Decimal::scaled(std::int64_t units, int places)
{
    if (places < 0 || places > kPlaces)
        throw std::domain_error("places out of range");
    // Cannot overflow: at most 9.3 x 10^18 times 10^18 is far below the limit of 1.7 x 10^38.
    return fromRaw(Raw(units) * power10(kPlaces - places));
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return {};
    const decimal::ShortestDigits d = decimal::shortestDigits(value);
    // point counts the digits before the decimal point: 10.1 is "101" with point 2, so the
    // exponent is 2 - 3 = -1.
    return fromRaw(fromDigits(value < 0, d.digits, d.point - static_cast<int>(d.digits.size())));
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    int exponent = 0;
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (!(digits.empty() && c == '0'))
                digits += c;  // leading zeros say nothing
            // Counts leading zeros too, although they are not stored: "0.005" leaves the digit 5
            // with exponent -3.
            if (point)
                --exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        int e = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            // Further digits are still checked but no longer added, so e stays below 1 000 000 and
            // a long exponent cannot overflow the int.
            if (e < 100000)
                e = e * 10 + (text[i] - '0');
        }
        exponent += expNegative ? -e : e;
    }
    // Zero whatever its sign or exponent, so "-0" and "0e999" are both plain 0.
    if (digits.empty())
        return Decimal();
    try {
        return fromRaw(fromDigits(negative, digits, exponent));
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
}

Decimal Decimal::operator-() const
{
    // The lowest raw value has no positive counterpart in 128 bits.
    if (m_raw == -Raw(kMaxMagnitude) - 1)
        throw DecimalOverflow();
    return fromRaw(-m_raw);
}

Decimal Decimal::operator+(Decimal o) const
{
    Raw out = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &out))
        throw DecimalOverflow();
    return fromRaw(out);
}

Decimal Decimal::operator-(Decimal o) const
{
    Raw out = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &out))
        throw DecimalOverflow();
    return fromRaw(out);
}

Decimal Decimal::operator*(Decimal o) const
{
    const bool negative = (m_raw < 0) != (o.m_raw < 0);
    // Both raws carry a factor of 10^18, so the product holds it twice and one is divided out.
    return fromRaw(withSign(mulDiv(magnitude(m_raw), magnitude(o.m_raw), std::uint64_t(kScale)), negative));
}

Decimal Decimal::operator/(Decimal o) const
{
    if (o.m_raw == 0)
        throw std::domain_error("division by zero");
    if (m_raw == 0)
        return Decimal();
    const bool negative = (m_raw < 0) != (o.m_raw < 0);
    // The divisor as e x 10^k with e as small as its digits allow: x / (e 10^k) = x 10^(18-k) / e.
    U128 e = magnitude(o.m_raw);
    int k = 0;
    // Ends only because e is not 0, which the check for division by zero guarantees.
    while (e % 10 == 0) {
        e /= 10;
        ++k;
    }
    // A divisor of more than 19 digits is taken to 19.
    while (e > U128(~std::uint64_t(0))) {
        // mulDiv() takes a 64-bit divisor; adding 5 first rounds the dropped digit instead of
        // cutting it.
        e = (e + 5) / 10;
        ++k;
    }
    U128 numerator = magnitude(m_raw);
    U128 factor = 1;
    // Dividing by 0.5 gives e = 5 and k = 17, so the factor is 10 and 1 / 0.5 becomes 10^18 x 10 /
    // 5, which is 2.
    for (; k < kPlaces; ++k)
        factor *= 10;
    // A divisor of whole tens (100 is 1 x 10^20): its zeros back on e.
    for (; k > kPlaces; --k) {
        if (e > U128(~std::uint64_t(0)) / 10)
            throw DecimalOverflow();
        e *= 10;
    }
    return fromRaw(withSign(mulDiv(numerator, factor, std::uint64_t(e)), negative));
}

Decimal Decimal::rounded(int places) const
{
    return fromRaw(roundRaw(m_raw, places, true));
}

Decimal Decimal::floored(int places) const
{
    return fromRaw(roundRaw(m_raw, places, false));
}

std::int64_t Decimal::paise() const
{
    // Rounding first leaves an exact multiple of 10^16, so this division drops nothing.
    const Raw p = roundRaw(m_raw, 2, true) / power10(kPlaces - 2);
    if (p > Raw(INT64_MAX) || p < Raw(INT64_MIN))
        throw DecimalOverflow();
    return std::int64_t(p);
}

double Decimal::toDouble() const
{
    // Going through the exact text means a single rounding, in strtod; converting the raw count
    // and then dividing could round twice.
    return std::strtod(toString().c_str(), nullptr);
}

std::string Decimal::toString() const
{
    const U128 m = magnitude(m_raw);
    std::string out = digitsOf(m / U128(kScale));
    std::string fraction = digitsOf(m % U128(kScale));
    if (fraction != "0") {
        // digitsOf() drops leading zeros, which matter here: 0.005 yields 16 digits and needs two
        // zeros in front.
        fraction.insert(fraction.begin(), std::size_t(kPlaces) - fraction.size(), '0');
        while (fraction.back() == '0')
            fraction.pop_back();
        out += '.' + fraction;
    }
    if (m_raw < 0)
        out.insert(out.begin(), '-');
    return out;
}

std::string Decimal::fixed(int places) const
{
    if (places < 0)
        places = 0;
    if (places > kPlaces)
        places = kPlaces;
    // Rounds before splitting, so a carry reaches the whole part: 9.995 at 2 places prints 10.00.
    const Raw r = roundRaw(m_raw, places, true);
    const U128 m = magnitude(r);
    std::string out = digitsOf(m / U128(kScale));
    if (places > 0) {
        std::string fraction = digitsOf(m % U128(kScale));
        fraction.insert(fraction.begin(), std::size_t(kPlaces) - fraction.size(), '0');
        out += '.' + fraction.substr(0, std::size_t(places));
    }
    // Tests the rounded value, so -0.001 at 2 places prints 0.00 without a minus.
    if (r < 0)
        out.insert(out.begin(), '-');
    return out;
}

}  // namespace nv
