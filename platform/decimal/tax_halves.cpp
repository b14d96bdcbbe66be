#include "platform/decimal/tax_halves.h"

#include "platform/decimal/shortest_decimal.h"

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

TaxHalves TaxHalves::ofPaise(qint64 gstPaise)
{
    const qint64 magnitude = gstPaise < 0 ? -gstPaise : gstPaise;
    const qint64 half = (magnitude + 1) / 2;
    TaxHalves t;
    t.gstPaise = gstPaise;
    t.centralPaise = gstPaise < 0 ? -half : half;
    t.statePaise = gstPaise - t.centralPaise;
    return t;
}

TaxHalves TaxHalves::of(double gstTotal)
{
    return ofPaise(paiseOf(gstTotal));
}

}  // namespace nv
