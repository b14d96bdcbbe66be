/*
 * Maps the estimate list and its totals onto the shared report model. The estimate report builds
 * its own table, with one list of amount columns deciding the headings, the cells and the totals
 * alike, while the profit report only refills the sales profit report's input and lets that code
 * lay it out. Totals are taken from the input and not summed from the rows.
 */
#include "documents/core/estimate_reports.h"

#include "documents/core/report_amounts.h"
#include "documents/core/sales_reports.h"

namespace nv::estimate_reports {

using namespace pdf;

namespace {

const QString kDeclaration = QStringLiteral(
    "DECLARATION: We declare that this estimate shows the actual price of the goods described and that all "
    "particulars are true and correct (E&OE).");

ReportAmounts amountsOf(const EstimateListModel& e)
{
    // The values go in by position, so their order must follow the fields of ReportAmounts.
    // Estimates hand over no figure for the eighth place, which gets 0.0.
    return {
        e.totalPrice, e.totalCost, e.totalVat, e.totalGst, e.totaliGst, e.totalCess, e.totalAddlCess, 0.0, e.billAmt};
}

ReportAmounts amountsOf(const EstimateListTotals& t)
{
    // Same order as for a single estimate, so that a total lands under the column it belongs to.
    return {
        t.totalPrice, t.totalCost, t.totalVat, t.totalGst, t.totaliGst, t.totalCess, t.totalAddlCess, 0.0, t.totalBill};
}

}  // namespace

PdfReport estimateReport(const EstimateReportInput& in)
{
    PdfReport r;
    r.fileName = QStringLiteral("Sales-Report.pdf");
    r.title =
        in.customerName.isEmpty() ? QStringLiteral("ESTIMATE REPORT") : QStringLiteral("CUSTOMER: ") + in.customerName;
    r.startDate = in.startDate;
    r.endDate = in.endDate;
    r.headerTitle = r.title;

    // Price comes first and the bill last, with the tax columns between them. A column added here
    // reaches headings, rows and totals together.
    const QList<AmountColumn> amounts = QList<AmountColumn>{AmountColumn::Price}
        + report_amounts::taxColumns(in.taxSystem, in.cessRate > 0, true) + QList<AmountColumn>{AmountColumn::Bill};
    ReportTable t;
    t.header = QStringList{QStringLiteral("SL#"), QStringLiteral("ESTIMATE#"), QStringLiteral("DATE")}
        + report_amounts::headers(amounts);
    t.align = {Align::Center, Align::Center, Align::Center};
    // The resize keeps the three centred entries and fills the rest: four amount columns make
    // seven entries, the last four right-aligned.
    t.align.resize(static_cast<std::size_t>(t.header.size()), Align::Right);
    // DATE keeps 50 pt but in the widest table (VAT with cess); the other columns share the rest.
    t.widths.assign(static_cast<std::size_t>(t.header.size()), 0.0);
    t.keepFixed = true;
    if (!(in.taxSystem == QLatin1String("VAT") && in.cessRate > 0))
        t.widths[2] = 50;
    t.rows.reserve(in.estimates.size());
    int serial = 0;
    for (const EstimateListModel& e : in.estimates)
        t.rows.append(report_amounts::row(
            {QString::number(++serial), EstimateListRules::shortId(e.estimateID), e.estimateDate},
            amountsOf(e),
            amounts));
    r.tables.push_back(std::move(t));
    r.totals = PdfReportLayout::totalsTable(
        report_amounts::headers(amounts), report_amounts::texts(amountsOf(in.totals), amounts));
    r.declaration = kDeclaration;
    r.footerText = in.footerText;
    return r;
}

PdfReport profitReport(const EstimateReportInput& in)
{
    // Customer name, tax system and cess rate are not passed on, as this report has no place for
    // them.
    ProfitReportInput p;
    p.numberHeader = QStringLiteral("ESTIMATE#");
    p.rows.reserve(in.estimates.size());
    for (const EstimateListModel& e : in.estimates)
        p.rows.append(
            {EstimateListRules::shortId(e.estimateID),
             e.estimateDate,
             e.totalPrice,
             e.totalDiscount,
             e.totalCost,
             e.totalProfit});
    const EstimateListTotals& t = in.totals;
    // The two empty texts stand under the number and date columns, so the sums line up with the
    // row values.
    p.totals = {{}, {}, t.totalPrice, t.totalDiscount, t.totalCost, t.totalProfit};
    p.startDate = in.startDate;
    p.endDate = in.endDate;
    p.declaration = kDeclaration;
    p.footerText = in.footerText;
    return sales_reports::profitReport(p);
}

}  // namespace nv::estimate_reports
