/*
 * Turns amounts into whole paise and splits a total in paise into shares that add up to it.
 * TaxHalves is the simple case of two equal shares, worked directly without apportion(); its total
 * comes in through paiseOf() when it is given as a double.
 */
#include "platform/decimal/tax_halves.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace nv {

qint64 paiseOf(double amount)
{
    // The printed text read back, so that the paise are the ones the document shows.
    std::string text = decimal::fixed(amount, 2);
    const std::size_t point = text.find('.');
    // Taking the point out of a text with two decimals multiplies it by 100: "10.61" becomes 1061.
    if (point != std::string::npos)
        text.erase(point, 1);
    try {
        return static_cast<qint64>(std::stoll(text));
    } catch (...) {
        return 0;  // beyond 64 bits of paise
    }
}

double fromPaise(qint64 paise)
{
    return static_cast<double>(paise) / 100.0;
}

std::vector<qint64> apportion(qint64 total, const std::vector<Decimal>& exact)
{
    const std::size_t n = exact.size();
    std::vector<qint64> shares(n, 0);
    if (n == 0)
        return shares;
    const bool negative = total < 0;
    const qint64 magnitude = negative ? -total : total;
    // Each share rounded down to the paisa, and what that took off it.
    std::vector<Decimal> remainders(n);
    qint64 given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Decimal x = negative ? -exact[i] : exact[i];
        const Decimal whole = x.floored(2);
        shares[i] = whole.paise();
        remainders[i] = x - whole;
        given += shares[i];
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // 101 paise over 0.505 and 0.505: both round down to 50, so 1 is missing. Both lost the same,
    // and the stable sort keeps the earlier first: 51 and 50.
    qint64 missing = magnitude - given;
    if (missing > 0) {
        std::stable_sort(
            order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
        // The index wraps round, since a total far from the exact sum can leave more paise missing
        // than there are shares.
        for (std::size_t k = 0; missing > 0; ++k, --missing)
            ++shares[order[k % n]];
    } else if (missing < 0) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return remainders[a] < remainders[b] || (remainders[a] == remainders[b] && a > b);
        });
        for (std::size_t k = 0; missing < 0; ++k, ++missing)
            --shares[order[k % n]];
    }
    if (negative)
        for (qint64& s : shares)
            s = -s;
    return shares;
}

TaxHalves TaxHalves::ofPaise(qint64 gstPaise)
{
    // Two equal shares: CGST takes the odd paisa, away from zero.
    TaxHalves t;
    t.gstPaise = gstPaise;
    const qint64 magnitude = gstPaise < 0 ? -gstPaise : gstPaise;
    // 5 paise give 3 and 2; -5 give -3 and -2.
    const qint64 central = (magnitude + 1) / 2;
    t.centralPaise = gstPaise < 0 ? -central : central;
    t.statePaise = gstPaise - t.centralPaise;
    return t;
}

TaxHalves TaxHalves::of(double gstTotal)
{
    return ofPaise(paiseOf(gstTotal));
}

}  // namespace nv
