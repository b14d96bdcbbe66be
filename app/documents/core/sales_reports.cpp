/*
 * Builds the PdfReport descriptions of the sales, profit and ranking reports from data that is
 * already filtered, sorted and totalled. Each function sets the titles, fills one table row by row
 * with a running number, and moves the table into the report; the sales and profit reports then
 * add a totals table from the totals handed in. The profit report of sales is converted to the
 * general profit input first, so sales and estimates share one layout.
 */
#include "documents/core/sales_reports.h"

#include "documents/core/report_amounts.h"
#include "platform/decimal/number_format.h"

namespace nv::sales_reports {

using namespace pdf;

namespace {

constexpr double kBase = PdfReportLayout::kBase;

// Used by the sales report and the profit report of sales; the general profit report prints the
// declaration its input brings.
const QString kDeclaration = QStringLiteral(
    "DECLARATION: We declare that this invoice shows the actual price of the goods described and that all "
    "particulars are true and correct (E&OE).");

QString money(double v)
{
    return NumberFormat::money(v);
}

Paragraph line(const QString& t, double scale, Align align = Align::Start, bool bold = false)
{
    // Scales are relative to the 12 pt base: 1.4 gives 16.8 pt and 1.1 gives 13.2 pt.
    return Paragraph(t, TextStyle(kBase * scale, bold), align);
}

ReportAmounts amountsOf(const SalesListModel& s)
{
    // Filled by position, so the order must follow the fields of ReportAmounts: price, cost, the
    // taxes, rounding, bill. Swapped doubles would compile and print under the wrong header.
    return {
        s.totalPrice,
        s.totalCost,
        s.totalVat,
        s.totalGst,
        s.totaliGst,
        s.totalCess,
        s.totalAddlCess,
        s.roundingOff,
        s.billAmt};
}

ReportAmounts amountsOf(const SalesListTotals& t)
{
    return {
        t.totalPrice,
        t.totalCost,
        t.totalVat,
        t.totalGst,
        t.totaliGst,
        t.totalCess,
        t.totalAddlCess,
        t.totalRoundingOff,
        t.totalBill};
}

}  // namespace

PdfReport salesReport(const SalesReportInput& in)
{
    PdfReport r;
    r.fileName = QStringLiteral("Sales-Report.pdf");
    r.landscape = true;
    r.title =
        in.customerName.isEmpty() ? QStringLiteral("SALES REPORT") : QStringLiteral("CUSTOMER: ") + in.customerName;
    r.startDate = in.startDate;
    r.endDate = in.endDate;
    r.headerTitle = r.title;

    const bool taxed = in.taxSystem == QLatin1String("VAT") || in.taxSystem == QLatin1String("GST");
    // CESS depends on the configured rate, not on the amounts sold. ADD'L CESS is asked for
    // unconditionally, so under GST or VAT it appears even when its total is 0; without a tax
    // system taxColumns returns nothing and both flags are ignored.
    const QList<AmountColumn> taxes = report_amounts::taxColumns(in.taxSystem, in.cessRate > 0, true);
    const QList<AmountColumn> amounts =
        QList<AmountColumn>{AmountColumn::Price} + taxes + QList<AmountColumn>{AmountColumn::Bill};
    ReportTable t;
    t.header =
        QStringList{
            QStringLiteral("SL#"), QStringLiteral("CUSTOMER"), QStringLiteral("INVOICE#"), QStringLiteral("DATE")}
        + report_amounts::headers(amounts);
    t.align = {Align::Center, Align::Left, Align::Center, Align::Center};
    // The four leading columns take 310 and each amount column 60. GST with cess has six amounts
    // (PRICE, GST, IGST, CESS, ADD'L CESS, BILL), giving 310 + 360 = 670 before the scaling to the
    // page.
    t.widths = {60, 100, 75, 75};
    // Adds one alignment and one width per amount, keeping both lists as long as the header row.
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        t.align.push_back(Align::Right);
        t.widths.push_back(60);
    }
    t.rows.reserve(in.sales.size());
    int serial = 0;
    for (const SalesListModel& s : in.sales)
        t.rows.append(report_amounts::row(
            {QString::number(++serial), s.customerName, s.invoiceNo, s.salesDate}, amountsOf(s), amounts));
    r.tables.push_back(std::move(t));

    // The rounding stands in the totals only.
    const QList<AmountColumn> totals = taxed ? QList<AmountColumn>{AmountColumn::Price} + taxes
            + QList<AmountColumn>{AmountColumn::RoundedOff, AmountColumn::Bill}
                                             : amounts;
    // Headers and values must both come from `totals`, which can have one column more than the
    // body: VAT without a cess rate gives PRICE, VAT, ADD'L CESS, ROUNDED OFF, BILL. Without a tax
    // system it equals `amounts`, and no rounding is shown.
    r.totals = PdfReportLayout::totalsTable(
        report_amounts::headers(totals), report_amounts::texts(amountsOf(in.totals), totals));
    r.declaration = kDeclaration;
    r.footerText = in.footerText;
    return r;
}

PdfReport profitReport(const ProfitReportInput& in)
{
    PdfReport r;
    r.fileName = QStringLiteral("Profit-Report.pdf");
    r.title = QStringLiteral("PROFIT REPORT");
    r.startDate = in.startDate;
    r.endDate = in.endDate;
    // Takes the place of the standard title row, putting the title and the period on one line.
    r.titleBlock = Blocks{
        PdfReportLayout::ends(
            line(r.title, 1.4, Align::Start, true),
            line(PdfReportLayout::range(in.startDate, in.endDate), 1.1, Align::End)),
        Spacer{5}};
    r.headerTitle = QStringLiteral("Profit Report");

    ReportTable t;
    t.header = {
        QStringLiteral("SL#"),
        in.numberHeader,
        QStringLiteral("DATE"),
        QStringLiteral("PRICE"),
        QStringLiteral("DISCOUNT"),
        QStringLiteral("COST"),
        QStringLiteral("PROFIT")};
    t.align = {Align::Center, Align::Center, Align::Center, Align::Right, Align::Right, Align::Right, Align::Right};
    t.rows.reserve(in.rows.size());
    int serial = 0;
    // The profit is printed as handed in and is not recomputed from price, discount and cost.
    for (const ProfitRow& p : in.rows)
        t.rows.append(
            {QString::number(++serial),
             p.number,
             p.date,
             money(p.price),
             money(p.discount),
             money(p.cost),
             money(p.profit)});
    r.tables.push_back(std::move(t));
    const ProfitRow& sum = in.totals;
    // Headers and values are two parallel lists, so a column added to one needs its partner at the
    // same place in the other.
    r.totals = PdfReportLayout::totalsTable(
        {QStringLiteral("PRICE"), QStringLiteral("DISCOUNT"), QStringLiteral("COST"), QStringLiteral("PROFIT")},
        {money(sum.price), money(sum.discount), money(sum.cost), money(sum.profit)});
    r.declaration = in.declaration;
    r.footerText = in.footerText;
    return r;
}

PdfReport profitReport(const SalesReportInput& in)
{
    // Reduces each sale to a ProfitRow, filled by position as number, date, price, discount, cost,
    // profit.
    ProfitReportInput p;
    p.numberHeader = QStringLiteral("INVOICE#");
    p.rows.reserve(in.sales.size());
    for (const SalesListModel& s : in.sales)
        p.rows.append({s.invoiceNo, s.salesDate, s.totalPrice, s.totalDiscount, s.totalCost, s.totalProfit});
    const SalesListTotals& t = in.totals;
    // Number and date stay empty because the totals table reads just the four amounts.
    p.totals = {{}, {}, t.totalPrice, t.totalDiscount, t.totalCost, t.totalProfit};
    p.startDate = in.startDate;
    p.endDate = in.endDate;
    p.declaration = kDeclaration;
    p.footerText = in.footerText;
    // The argument's type selects the ProfitReportInput overload, so this is not a recursive call.
    return profitReport(p);
}

PdfReport rankingReport(const RankingReportInput& in)
{
    PdfReport r;
    r.fileName = RankingRules::fileName(in.ranking);
    r.profile = PdfReport::Profile::None;
    r.title = RankingRules::title(in.ranking);
    r.startDate = in.startDate;
    r.endDate = in.endDate;
    r.titleBlock = Blocks{
        line(r.title, 1.4, Align::Center),
        Spacer{25},
        PdfReportLayout::ends(
            line(QStringLiteral("CREATED: ") + in.displayName, 1.1),
            line(PdfReportLayout::range(in.startDate, in.endDate), 1.1, Align::End)),
        Spacer{5}};
    r.headerTitle = r.title;

    // The high-profit ranking shows PROFIT to any role, since it is ranked by it; the other
    // rankings need the role to be exactly "Admin".
    const bool profit = in.ranking == Ranking::HighProfitingProducts || in.role == QLatin1String("Admin");
    ReportTable t;
    // The number is the position in the list as received, so the input must already be sorted, and
    // two rows with equal figures still get successive numbers.
    int rank = 0;
    if (in.ranking == Ranking::TopPerformingSellers) {
        t.header = {
            QStringLiteral("SL#"),
            QStringLiteral("SELLER NAME"),
            QStringLiteral("USER ID"),
            QStringLiteral("QTY"),
            QStringLiteral("REVENUE")};
        t.align = {Align::Center, Align::Left, Align::Left, Align::Right, Align::Right};
        for (const TopSalesPerformerModel& s : in.sellers) {
            QStringList row{
                QString::number(++rank), s.sellerName, s.id, NumberFormat::quantity(s.qtySold), money(s.totalPrice)};
            // The extra cell follows the same flag as the header cell added after the branches;
            // testing anything else here would leave rows and header of different lengths.
            if (profit)
                row << money(s.profit);
            t.rows.append(std::move(row));
        }
    } else {
        t.header = {
            QStringLiteral("SL#"), QStringLiteral("ITEM"), QStringLiteral("QUANTITY"), QStringLiteral("REVENUE")};
        t.align = {Align::Center, Align::Left, Align::Right, Align::Right};
        for (const TopSellingProductList& p : in.products) {
            QStringList row{QString::number(++rank), p.item, NumberFormat::quantity(p.qtySold), money(p.totalPrice)};
            if (profit)
                row << money(p.profit);
            t.rows.append(std::move(row));
        }
    }
    // Runs after either branch has set its columns, so PROFIT comes last in both: sellers go from
    // 5 to 6 columns, products from 4 to 5.
    if (profit) {
        t.header << QStringLiteral("PROFIT");
        t.align.push_back(Align::Right);
    }
    r.tables.push_back(std::move(t));
    r.footerText = in.footerText;
    return r;
}

}  // namespace nv::sales_reports
