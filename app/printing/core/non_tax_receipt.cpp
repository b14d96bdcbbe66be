/*
 * Builds the bytes of a receipt that shows no tax rates, passing lines through ReceiptWriter in
 * paper order: heading part, item table, totals, settlement, counts, UPI block and closing. The
 * sale's figures are computed once without tax, and the amounts of the rows, the totals and the
 * net all come from them. Whether the job is for the counter or a reprint affects the rounding
 * line and is handed on to the UPI block.
 */
#include "printing/core/non_tax_receipt.h"

#include "platform/decimal/number_format.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray NonTaxReceipt::build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const
{
    if (lines.isEmpty())
        return {};
    ReceiptWriter w(paper, m_settings, lines);
    const std::optional<double> cessRate = w.cessRate();
    const SaleFigures f = w.figures(SaleTax::None);

    bool withDiscount = false;
    for (const ReceiptLine& l : lines)
        withDiscount = withDiscount || l.priceDiscount > 0;

    w.out().reset();
    w.header(m_settings.taxId.isEmpty() ? QString() : QStringLiteral("GSTIN: ") + m_settings.taxId);
    w.heading(w.title(QStringLiteral("ESTIMATE"), QStringLiteral("INVOICE")));
    w.customer();
    // Rows are prepared before the heading, which needs all of them. The missing rate here and the
    // empty column title below go together: no tax column is filled or named.
    std::vector<ReceiptWriter::ItemValues> values;
    for (int i = 0; i < lines.size(); ++i)
        values.push_back(ReceiptWriter::itemValuesOf(lines[i], f.lines[std::size_t(i)].amount, std::nullopt));
    w.itemTableHeading(withDiscount, {}, values);

    for (int i = 0; i < lines.size(); ++i) {
        w.itemName(i + 1, lines[i].item);
        w.itemValues(values[std::size_t(i)]);
    }
    w.out().reset();
    w.out().rule();

    w.leftRight(QStringLiteral("SUB TOTAL:"), NumberFormat::ofPaise(f.gross));
    if (f.discount > 0)
        w.leftRight(QStringLiteral("DISCOUNT:"), NumberFormat::ofPaise(f.discount));
    // A sale without tax may still carry cess (a business with cess and no tax system).
    w.cessLines(cessRate, f);
    // The counter's receipt always shows the rounding; a reprint only when there is some.
    if (m_source == ReceiptSource::Counter) {
        w.roundingLine(f.rounding);
        w.out().reset();
    } else if (f.rounding != 0) {
        w.roundingLine(f.rounding);
    }
    w.netLine(f.net);

    // The settlement and the UPI block get the same net that was just printed, so the amounts on
    // the paper agree.
    w.settlement(f.net);
    Style count;
    count.align = Align::Center;
    // Lines are counted here, not units: one line of quantity 4 gives "ITEM:1", three lines give
    // "ITEMS: 3".
    const QString items =
        lines.size() == 1 ? QStringLiteral("ITEM:1") : QStringLiteral("ITEMS: ") + QString::number(lines.size());
    w.wrappedText(items + QStringLiteral(" QTY:") + NumberFormat::quantity(f.quantity), count);
    w.upiBlock(paymentMode, m_source, f.net);
    w.closing();
    return w.takeBytes();
}

}  // namespace nv
