/*
 * Prints a sale as a receipt with either VAT or GST wording, sending its output through one
 * ReceiptWriter. The figures of the whole sale are worked out first, then the item table and the
 * totals are written from them, so the printed amounts come from one calculation. The tax kind
 * given to the constructor picks the rate, the label and the way the figures are computed.
 */
#include "printing/core/vat_receipt.h"

#include "platform/decimal/number_format.h"

namespace nv {

using escpos::Align;
using escpos::Style;

// The settings are held by reference, so the object given to the constructor must still exist when
// this runs.
QByteArray VatReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    ReceiptWriter w(paper, m_settings, lines);
    const bool vat = m_tax == Tax::Vat;
    const QString taxName = vat ? QStringLiteral("VAT") : QStringLiteral("GST");
    const std::optional<double> cessRate = w.cessRate();
    const SaleFigures f = w.figures(vat ? SaleTax::Vat : SaleTax::Gst);

    bool withDiscount = false;
    double loyaltyTotal = 0;
    for (const ReceiptLine& l : lines) {
        withDiscount = withDiscount || l.priceDiscount > 0;
        // Points are held per unit: 2 points on a quantity of 3 add 6.
        loyaltyTotal += l.loyaltyPoints * l.itemQty;
    }

    w.out().reset();
    w.header(QStringLiteral("TRN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("TAX ESTIMATE"), QStringLiteral("TAX INVOICE")));
    w.customer();
    // Collected before the table starts, because the heading is given the values of the whole
    // table. Entry i here and in f.lines belongs to lines[i].
    std::vector<ReceiptWriter::ItemValues> values;
    for (int i = 0; i < lines.size(); ++i) {
        const ReceiptLine& l = lines[i];
        values.push_back(
            ReceiptWriter::itemValuesOf(l, f.lines[std::size_t(i)].amount, vat ? l.vatRate : l.gstRate + l.igstRate));
    }
    w.itemTableHeading(withDiscount, taxName, values);

    for (int i = 0; i < lines.size(); ++i) {
        const ReceiptLine& l = lines[i];
        const double rate = vat ? l.vatRate : l.gstRate + l.igstRate;
        w.itemName(i + 1, l.item);
        w.itemValues(values[std::size_t(i)]);
        // Items without tax get no HSN line.
        if (rate > 0)
            w.hsnLine(QStringLiteral("HSN/SAC:"), l.hsnCode);
    }
    w.out().reset();

    w.out().rule();
    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::ofPaise(f.gross));
    if (f.discount > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::ofPaise(f.discount));
    w.taxableLine(f);
    if (f.tax() > 0)
        w.leftRight(taxName + QLatin1Char(':'), NumberFormat::ofPaise(f.tax()));
    w.cessLines(cessRate, f);
    w.roundedNetAndSettlement(f);
    Style count;
    count.align = Align::Center;
    w.wrappedText(
        QStringLiteral("ITEMS: ") + QString::number(lines.size()) + QStringLiteral(" QTY:")
            + NumberFormat::quantity(f.quantity) + QLatin1Char(' ') + taxName + QLatin1Char(':')
            + NumberFormat::ofPaise(f.tax()),
        count);
    w.loyalty(loyaltyTotal);
    w.upiBlock(paymentMode, m_source, f.net);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
