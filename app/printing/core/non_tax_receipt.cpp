#include "printing/core/non_tax_receipt.h"

#include "platform/decimal/number_format.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray NonTaxReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper,
                                const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    ReceiptWriter w(paper, m_settings, lines);

    bool withDiscount = false;
    for (const ReceiptLine& l : lines)
        withDiscount = withDiscount || l.priceDiscount > 0;

    w.out().reset();
    w.header(m_settings.taxId.isEmpty() ? QString() : QStringLiteral("GSTIN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("ESTIMATE"), QStringLiteral("INVOICE")));
    w.customer();
    w.itemTableHeading(withDiscount, {});

    double netSum = 0, discountTotal = 0, quantityTotal = 0;
    int number = 0;
    for (const ReceiptLine& l : lines) {
        const LineAmount a = LineAmount::of(l);
        netSum += a.amount;
        discountTotal += a.unitDiscount * l.itemQty;
        quantityTotal += l.itemQty;
        w.itemName(++number, l.item);
        w.itemValues(withDiscount, l, std::nullopt);
    }
    w.out().reset();
    w.out().rule();

    const RoundedTotal bill = RoundedTotal::of(netSum, m_settings.enableRoundingOff);
    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::money(netSum + discountTotal));
    if (discountTotal > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::money(discountTotal));
    // The counter's receipt always shows the rounding; a reprint only when there is some.
    if (m_source == ReceiptSource::Counter) {
        w.roundingLine(bill.difference);
        w.out().reset();
    } else if (bill.difference != 0) {
        w.roundingLine(bill.difference);
    }
    w.netLine(bill.total);

    w.settlement(bill.total);
    Style count;
    count.align = Align::Center;
    const QString items = lines.size() == 1 ? QStringLiteral("ITEM:1") : QStringLiteral("ITEMS: ") + QString::number(lines.size());
    w.out().text(items + QStringLiteral(" QTY:") + NumberFormat::quantity(quantityTotal), count);
    w.upiBlock(paymentMode, m_source, bill.total);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
