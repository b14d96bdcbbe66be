#include "platform/decimal/tax_halves.h"

#include "platform/decimal/shortest_decimal.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace nv {

qint64 paiseOf(double amount)
{
    // The printed text read back, so that the paise are the ones the document shows.
    std::string text = decimal::fixed(amount, 2);
    const std::size_t point = text.find('.');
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

std::vector<qint64> apportion(qint64 total, const std::vector<double>& exactPaise)
{
    const std::size_t n = exactPaise.size();
    std::vector<qint64> shares(n, 0);
    if (n == 0)
        return shares;
    const bool negative = total < 0;
    const qint64 magnitude = negative ? -total : total;
    // Noise below a millionth of a paisa is not a remainder: 50.4999999999 is 50.5.
    constexpr double kNoise = 1e-6;
    std::vector<double> remainders(n, 0.0);
    qint64 given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x = exactPaise[i];
        if (!std::isfinite(x))
            x = 0;
        if (negative)
            x = -x;
        double whole = std::floor(x);
        double rest = x - whole;
        if (rest > 1 - kNoise) {
            whole += 1;
            rest = 0;
        } else if (rest < kNoise) {
            rest = 0;
        }
        shares[i] = static_cast<qint64>(whole);
        remainders[i] = rest;
        given += shares[i];
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    qint64 missing = magnitude - given;
    if (missing > 0) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return remainders[a] > remainders[b] + kNoise;
        });
        for (std::size_t k = 0; missing > 0; ++k, --missing)
            ++shares[order[k % n]];
    } else if (missing < 0) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return remainders[a] + kNoise < remainders[b] || (std::abs(remainders[a] - remainders[b]) <= kNoise && a > b);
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
    const double half = static_cast<double>(gstPaise) / 2.0;
    const std::vector<qint64> shares = apportion(gstPaise, {half, half});
    TaxHalves t;
    t.gstPaise = gstPaise;
    t.centralPaise = shares[0];
    t.statePaise = shares[1];
    return t;
}

TaxHalves TaxHalves::of(double gstTotal)
{
    return ofPaise(paiseOf(gstTotal));
}

}  // namespace nv
