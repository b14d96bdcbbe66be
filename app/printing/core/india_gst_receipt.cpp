#include "printing/core/india_gst_receipt.h"

#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray IndiaGstReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper,
                                  const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    ReceiptWriter w(paper, m_settings, lines);
    const ReceiptLine& first = w.first();
    const bool inclusive = first.taxInclusive == QLatin1String("true");
    const double cessRate = w.cessRate(m_source);

    bool withDiscount = false;
    bool interState = false;
    for (const ReceiptLine& l : lines) {
        withDiscount = withDiscount || l.priceDiscount > 0;
        interState = interState || l.igstRate > 0;
    }

    w.out().reset();
    w.header(m_settings.taxId.isEmpty() ? QString() : QStringLiteral("GSTIN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("TAX ESTIMATE"), QStringLiteral("TAX INVOICE")));
    if (interState)
        w.customer(QStringLiteral("PLACE OF SUPPLY:"), QStringLiteral("OUT OF STATE"));
    else
        w.customer();
    w.itemTableHeading(withDiscount, first.igstRate > 0 ? QStringLiteral("IGST") : QStringLiteral("GST"));

    const QString hsnPrefix = m_source == ReceiptSource::Counter ? QStringLiteral("HSN/SAC No: ") : QStringLiteral("HSN/SAC:");
    double netSum = 0, discountTotal = 0, quantityTotal = 0, loyaltyTotal = 0;
    double gstTotal = 0, igstTotal = 0, addlCessTotal = 0;
    int number = 0;
    for (const ReceiptLine& l : lines) {
        const LineAmount a = LineAmount::of(l);
        netSum += a.amount;
        discountTotal += a.unitDiscount * l.itemQty;
        quantityTotal += l.itemQty;
        loyaltyTotal += l.loyaltyPoints * l.itemQty;
        if (inclusive) {
            const double g = a.amount * l.gstRate / (100 + l.gstRate);
            const double i = a.amount * l.igstRate / (100 + l.igstRate);
            gstTotal += g;
            igstTotal += i;
            addlCessTotal += (a.amount - g - i) * l.addlCessRate / 100;
        } else {
            gstTotal += a.amount * l.gstRate / 100;
            igstTotal += a.amount * l.igstRate / 100;
            addlCessTotal += a.amount * l.addlCessRate / 100;
        }

        w.itemName(++number, l.item);
        w.itemValues(withDiscount, l, l.igstRate > 0 ? l.igstRate : l.gstRate);
        if (l.gstRate > 0 || l.igstRate > 0)
            w.hsnLine(hsnPrefix, l.hsnCode);
    }
    w.out().reset();
    w.out().rule();

    const double taxTotal = gstTotal + igstTotal;
    const double cess = (inclusive ? netSum - taxTotal : netSum) * cessRate / 100;
    const double unrounded = netSum + cess + addlCessTotal + (inclusive ? 0.0 : taxTotal);
    const RoundedTotal bill = RoundedTotal::of(unrounded, m_settings.enableRoundingOff);

    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::money(netSum + discountTotal));
    if (discountTotal > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::money(discountTotal));
    w.taxableLine(inclusive, netSum, taxTotal);
    // The halves of the GST printed, by the one rule of every document.
    const TaxHalves halves = TaxHalves::of(gstTotal);
    if (halves.centralPaise > 0)
        w.leftRight(QStringLiteral("CGST:"), NumberFormat::money(halves.central()));
    if (halves.statePaise > 0) {
        if (m_settings.stateGst == QLatin1String("SGST"))
            w.leftRight(QStringLiteral("SGST:"), NumberFormat::money(halves.state()));
        else
            w.leftRight(QStringLiteral("UTGST:"), NumberFormat::money(halves.state()));
    }
    if (igstTotal > 0)
        w.leftRight(QStringLiteral("IGST:"), NumberFormat::money(igstTotal));
    w.cessLines(cessRate, cess, addlCessTotal);
    w.roundedNetAndSettlement(bill);
    Style count;
    count.align = Align::Center;
    const QString items = QString::number(lines.size()) + QStringLiteral(" QTY:") + NumberFormat::quantity(quantityTotal);
    if (igstTotal > 0)
        w.out().text(QStringLiteral("ITEM(S): ") + items + QStringLiteral(" IGST:") + NumberFormat::money(igstTotal), count);
    else
        w.out().text(QStringLiteral("ITEM(S):") + items + QStringLiteral(" GST:") + NumberFormat::money(gstTotal), count);
    w.loyalty(loyaltyTotal);
    w.upiBlock(paymentMode, m_source, bill.total);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
