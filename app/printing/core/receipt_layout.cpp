/*
 * Turns texts into a layout and a paper by exact, case-sensitive comparison; "gst" or "58 mm"
 * gives nothing, which callers must handle.
 */
#include "printing/core/receipt_layout.h"

namespace nv {

std::optional<ReceiptLayout> receiptLayoutFor(const QString& taxPreference, const QString& taxSystem,
                                              const QString& countryCode)
{
    // Tested first, so an exempt line under "GST" with country code "91" is still NonTax.
    if (taxPreference == QLatin1String("exempt") || taxSystem.isEmpty())
        return ReceiptLayout::NonTax;
    if (taxSystem == QLatin1String("GST"))
        return countryCode == QLatin1String("91") ? ReceiptLayout::IndiaGst : ReceiptLayout::OverseasGst;
    if (taxSystem == QLatin1String("VAT"))
        return ReceiptLayout::Vat;
    return std::nullopt;
}

std::optional<escpos::Paper> receiptPaperFor(const QString& paperText)
{
    if (paperText == QLatin1String("58mm"))
        return escpos::Paper::Mm58;
    if (paperText == QLatin1String("80mm"))
        return escpos::Paper::Mm80;
    return std::nullopt;
}

}  // namespace nv
