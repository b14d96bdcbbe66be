#include "printing/core/vat_receipt.h"

#include "platform/decimal/number_format.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray VatReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    ReceiptWriter w(paper, m_settings, lines);
    const bool vat = m_tax == Tax::Vat;
    const QString taxName = vat ? QStringLiteral("VAT") : QStringLiteral("GST");
    const bool inclusive = w.first().taxInclusive == QLatin1String("true");
    const double cessRate = w.cessRate(m_source);

    bool withDiscount = false;
    for (const ReceiptLine& l : lines)
        withDiscount = withDiscount || l.priceDiscount > 0;

    w.out().reset();
    w.header(QStringLiteral("TRN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("TAX ESTIMATE"), QStringLiteral("TAX INVOICE")));
    w.customer();
    w.itemTableHeading(withDiscount, taxName);

    double discountTotal = 0, amountTotal = 0, quantityTotal = 0, taxTotal = 0, addlCessTotal = 0, loyaltyTotal = 0;
    int number = 0;
    for (const ReceiptLine& l : lines) {
        const double rate = vat ? l.vatRate : l.gstRate;
        const LineAmount a = LineAmount::of(l);
        const double tax = inclusive ? a.amount * rate / (100 + rate) : a.amount * rate / 100;
        discountTotal += a.unitDiscount * l.itemQty;
        amountTotal += a.amount;
        quantityTotal += l.itemQty;
        taxTotal += tax;
        addlCessTotal += (inclusive ? a.amount - tax : a.amount) * l.addlCessRate / 100;
        loyaltyTotal += l.loyaltyPoints * l.itemQty;

        w.itemName(++number, l.item);
        w.itemValues(withDiscount, l, rate);
        if (rate > 0)
            w.hsnLine(QStringLiteral("HSN/SAC:"), l.hsnCode);
    }
    w.out().reset();

    const double cess = (inclusive ? amountTotal - taxTotal : amountTotal) * cessRate / 100;
    const double unrounded = amountTotal + cess + addlCessTotal + (inclusive ? 0.0 : taxTotal);
    const RoundedTotal bill = RoundedTotal::of(unrounded, m_settings.enableRoundingOff);

    w.out().rule();
    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::money(amountTotal + discountTotal));
    if (discountTotal > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::money(discountTotal));
    w.taxableLine(inclusive, amountTotal, taxTotal);
    if (taxTotal > 0)
        w.leftRight(taxName + QLatin1Char(':'), NumberFormat::money(taxTotal));
    w.cessLines(cessRate, cess, addlCessTotal);
    w.roundedNetAndSettlement(bill);
    Style count;
    count.align = Align::Center;
    w.out().text(QStringLiteral("ITEMS: ") + QString::number(lines.size()) + QStringLiteral(" QTY:")
                     + NumberFormat::quantity(quantityTotal) + QLatin1Char(' ') + taxName + QLatin1Char(':')
                     + NumberFormat::money(taxTotal),
                 count);
    w.loyalty(loyaltyTotal);
    w.upiBlock(paymentMode, m_source, bill.total);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
