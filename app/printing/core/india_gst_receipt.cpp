/*
 * Builds the bytes of an Indian GST receipt from top to bottom: header, title, customer, item
 * table, totals, settlement, counts, loyalty, UPI block and closing. ReceiptWriter gathers the
 * output and works out the sale's figures once, and the table and the totals both print from those
 * figures. Since each call appends to the same job, the order of the calls is the order on paper.
 * The bytes are taken at the very end.
 */
#include "printing/core/india_gst_receipt.h"

#include "platform/decimal/number_format.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray
IndiaGstReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    // An empty list has to be turned away before this point, because the first line is read next.
    ReceiptWriter w(paper, m_settings, lines);
    const ReceiptLine& first = w.first();
    const std::optional<double> cessRate = w.cessRate();
    const SaleFigures f = w.figures(SaleTax::Gst);

    bool withDiscount = false;
    bool interState = false;
    double loyaltyTotal = 0;
    // One discounted line is enough for the discount column, and one line with an IGST rate makes
    // the whole sale interstate. Points are held per unit: 2 points on a quantity of 3 add 6.
    for (const ReceiptLine& l : lines) {
        withDiscount = withDiscount || l.priceDiscount > 0;
        interState = interState || l.igstRate > 0;
        loyaltyTotal += l.loyaltyPoints * l.itemQty;
    }

    w.out().reset();
    w.header(m_settings.taxId.isEmpty() ? QString() : QStringLiteral("GSTIN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("TAX ESTIMATE"), QStringLiteral("TAX INVOICE")));
    if (interState)
        w.customer(QStringLiteral("PLACE OF SUPPLY:"), QStringLiteral("OUT OF STATE"));
    else
        w.customer();
    // The values of all rows are worked out before anything of the table is printed, because the
    // heading takes the full list. Entry i belongs to line i, in the figures as well as here.
    std::vector<ReceiptWriter::ItemValues> values;
    for (int i = 0; i < lines.size(); ++i) {
        const ReceiptLine& l = lines[i];
        values.push_back(
            ReceiptWriter::itemValuesOf(l, f.lines[std::size_t(i)].amount, l.igstRate > 0 ? l.igstRate : l.gstRate));
    }
    // The first line names the tax column, while each row carries its own rate: IGST when above 0,
    // otherwise GST.
    w.itemTableHeading(withDiscount, first.igstRate > 0 ? QStringLiteral("IGST") : QStringLiteral("GST"), values);

    const QString hsnPrefix =
        m_source == ReceiptSource::Counter ? QStringLiteral("HSN/SAC No: ") : QStringLiteral("HSN/SAC:");
    for (int i = 0; i < lines.size(); ++i) {
        const ReceiptLine& l = lines[i];
        w.itemName(i + 1, l.item);
        w.itemValues(values[std::size_t(i)]);
        // Lines with neither rate above 0 get no HSN row.
        if (l.gstRate > 0 || l.igstRate > 0)
            w.hsnLine(hsnPrefix, l.hsnCode);
    }
    w.out().reset();
    w.out().rule();

    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::ofPaise(f.gross));
    if (f.discount > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::ofPaise(f.discount));
    w.taxableLine(f);
    // The halves of the GST printed, by the one rule of every document.
    if (f.halves.centralPaise > 0)
        w.leftRight(QStringLiteral("CGST:"), NumberFormat::money(f.halves.central()));
    // Any setting other than the exact text "SGST", an empty one included, prints the state half
    // as UTGST.
    if (f.halves.statePaise > 0) {
        if (m_settings.stateGst == QLatin1String("SGST"))
            w.leftRight(QStringLiteral("SGST:"), NumberFormat::money(f.halves.state()));
        else
            w.leftRight(QStringLiteral("UTGST:"), NumberFormat::money(f.halves.state()));
    }
    if (f.igst > 0)
        w.leftRight(QStringLiteral("IGST:"), NumberFormat::ofPaise(f.igst));
    w.cessLines(cessRate, f);
    w.roundedNetAndSettlement(f);
    Style count;
    count.align = Align::Center;
    const QString items = QString::number(lines.size()) + QStringLiteral(" QTY:") + NumberFormat::quantity(f.quantity);
    // The closing count repeats the tax total, for example "ITEM(S):3 QTY:5 GST:18.00" for three
    // lines with five units; IGST takes the place of GST when there is some.
    if (f.igst > 0)
        w.wrappedText(
            QStringLiteral("ITEM(S): ") + items + QStringLiteral(" IGST:") + NumberFormat::ofPaise(f.igst), count);
    else
        w.wrappedText(
            QStringLiteral("ITEM(S):") + items + QStringLiteral(" GST:") + NumberFormat::ofPaise(f.gst), count);
    w.loyalty(loyaltyTotal);
    w.upiBlock(paymentMode, m_source, f.net);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
