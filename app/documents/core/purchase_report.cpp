/*
 * Turns a list of purchases and its totals into a PdfReport description, leaving the drawing to
 * PdfReportLayout. One list of amount columns, picked from the tax system, feeds the header row,
 * the body rows and the totals table, which keeps the three in step. The printed totals are taken
 * from the input and not summed here, so they agree with the rows only if PurchaseListTotals::of
 * ran on the same purchases.
 */
#include "documents/core/purchase_report.h"

#include "documents/core/report_amounts.h"

namespace nv {

using namespace pdf;

PurchaseListTotals PurchaseListTotals::of(const QList<PurchaseListModel>& purchases)
{
    PurchaseListTotals t;
    for (const PurchaseListModel& p : purchases) {
        t.bill += p.billAmt;
        t.cost += p.totalCost;
        t.gst += p.totalGst;
        t.igst += p.totaliGst;
        t.vat += p.totalVat;
        t.addlCess += p.totalAddlCess;
    }
    return t;
}

namespace purchase_report {

namespace {

const QString kDeclaration = QStringLiteral(
    "DECLARATION: We declare that this purchase shows the actual cost of the goods described and that all "
    "particulars are true and correct (E&OE).");

Paragraph line(const QString& t, double scale, Align align = Align::Start, bool bold = false)
{
    return Paragraph(t, TextStyle(PdfReportLayout::kBase * scale, bold), align);
}

ReportAmounts amountsOf(const PurchaseListModel& p)
{
    // Filled by position: price, cost, VAT, GST, IGST, cess, additional cess, rounding, bill.
    // Price, cess and rounding are the zeros. Every field is a double, so a shifted value would
    // still compile.
    return {0.0, p.totalCost, p.totalVat, p.totalGst, p.totaliGst, 0.0, p.totalAddlCess, 0.0, p.billAmt};
}

ReportAmounts amountsOf(const PurchaseListTotals& t)
{
    return {0.0, t.cost, t.vat, t.gst, t.igst, 0.0, t.addlCess, 0.0, t.bill};
}

}  // namespace

PdfReport purchaseReport(const PurchaseReportInput& in)
{
    const bool vat = in.taxSystem == QLatin1String("VAT");
    const bool gst = in.taxSystem == QLatin1String("GST");
    // The list's total decides, not the single row, so the column is there for all rows or for
    // none.
    const bool addlCess = (vat || gst) && in.totals.addlCess > 0;

    PdfReport r;
    r.fileName = QStringLiteral("Purchase-Report.pdf");
    r.title = QStringLiteral("PURCHASE REPORT");
    r.startDate = in.startDate;
    r.endDate = in.endDate;
    const QString supplier = in.vendorName.isEmpty() ? QString() : QStringLiteral("SUPPLIER: ") + in.vendorName;
    const QString range = PdfReportLayout::range(in.startDate, in.endDate);
    r.titleBlock = Blocks{
        line(r.title, 1.4, Align::Center, true),
        Spacer{10},
        PdfReportLayout::ends(line(supplier, 1.1), line(range, 1.1, Align::End)),
        Spacer{5}};
    r.headerTitle = supplier;

    const QList<AmountColumn> amounts = QList<AmountColumn>{AmountColumn::Cost}
        + report_amounts::taxColumns(in.taxSystem, false, addlCess) + QList<AmountColumn>{AmountColumn::Bill};
    const bool taxed = vat || gst;
    ReportTable t;
    t.header =
        QStringList{
            QStringLiteral("SL#"),
            QStringLiteral("SUPPLIER"),
            vat ? QStringLiteral("PURC. ID") : QStringLiteral("PURCH. ID"),
            QStringLiteral("DATE")}
        + report_amounts::headers(amounts);
    t.align = {Align::Center, Align::Center, Align::Center, Align::Center};
    // Covers the amount columns: under GST without additional cess the header has 4 + 4 cells, so
    // this grows from 4 to 8 entries.
    t.align.resize(static_cast<std::size_t>(t.header.size()), Align::Right);
    // Shares rather than final sizes, as keepFixed stays false: VAT without additional cess gives
    // 1.0 + 2.5 + 2.2 + 2.2 + 3 x 1.8 = 13.3 cm, which is then scaled to the page.
    t.widths = {cm(1.0), cm(taxed ? 2.5 : 3.0), cm(2.2), cm(2.2)};
    t.widths.resize(static_cast<std::size_t>(t.header.size()), cm(taxed ? 1.8 : 2.0));
    t.rows.reserve(in.purchases.size());
    int serial = 0;
    for (const PurchaseListModel& p : in.purchases)
        t.rows.append(report_amounts::row(
            {QString::number(++serial),
             p.vendorName.isEmpty() ? QStringLiteral("CASH") : p.vendorName,
             p.purchaseID,
             p.purchaseDate},
            amountsOf(p),
            amounts));
    r.tables.push_back(std::move(t));
    r.totals = PdfReportLayout::totalsTable(
        report_amounts::headers(amounts), report_amounts::texts(amountsOf(in.totals), amounts));
    r.declaration = kDeclaration;
    r.declarationGap = 10;
    r.footerText = in.footerText;
    return r;
}

}  // namespace purchase_report

}  // namespace nv
