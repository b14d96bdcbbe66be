/*
 * Works out what is shown of one sale's lines (columns, headers, cells and the totals row) and
 * builds the request bodies and posted lines for its returns. Templates do the work once for
 * invoice and estimate lines, and the public overloads choose the line type. Values of the whole
 * sale, such as the bill, the amount paid, the balance and the tax preference, are read from the
 * first line. InvoiceTotals::of has to run before totalsRow, on the same lines, since the row
 * mixes those totals with first-line values.
 */
#include "sales_report/core/invoice_details_rules.h"

#include "sales_report/core/list_request.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"

namespace nv {

namespace {

// The first line speaks for the whole document, and an empty list is not inter-state. totalsRowOf
// also looks at the tax sums, so that a sale with mixed lines shows both taxes.
template <class Line>
bool interState(const QList<Line>& lines)
{
    return !lines.isEmpty() && lines.first().iGstRate > 0;
}

// The literals are decoded as UTF-8, which the Arabic ones need: read as Latin-1 they would come
// out garbled.
QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

}  // namespace

namespace {

// The terms are the sale's, so they are taken from one line and applied to the whole list. Without
// lines they keep their defaults and the figures are worked from an empty list. The price counts
// as holding the tax when the text is exactly "true".
template <class Line>
InvoiceTotals totalsOf(const QList<Line>& lines, const QString& taxSystem)
{
    InvoiceTotals t;
    SaleFigureTerms terms;
    if (!lines.isEmpty()) {
        const Line& first = lines.first();
        terms.tax = saleTaxOf(taxSystem, first.taxPreference);
        terms.inclusive = first.taxInclusive == QLatin1String("true");
        terms.bill = first.billAmt;
    }
    t.figures = SaleFigures::of(SaleFigureLine::ofList(lines), terms);
    for (const Line& l : lines) {
        // Chosen at compile time: a line type that lacks either field skips the block, and both
        // sums stay 0. The rounding is summed as Decimal because its sign is tested later: in
        // doubles, 0.3 less 0.1 three times leaves a tiny rest instead of 0.
        if constexpr (requires {
                          l.totalLoyaltyPoints;
                          l.totalRoundingOff;
                      }) {
            t.totalLoyaltyPoints += l.totalLoyaltyPoints;
            t.totalRoundingOff += Decimal::fromDouble(l.totalRoundingOff);
        }
    }
    return t;
}

// The order of the list is the order of the table. An Admin's GST sale with additional cess gets
// Item, Price, Cost, Qty, Disc, Rate, Gst, AddlCess, Amt, Profit; another role gets the same
// without Cost and Profit. A tax system other than "GST" or "VAT" adds no tax columns.
template <class Line>
QList<LineColumn> columnsOf(const QList<Line>& lines, const QString& role, const QString& taxSystem)
{
    const bool admin = role == QLatin1String("Admin");
    QList<LineColumn> out{LineColumn::Item, LineColumn::Price};
    if (admin)
        out << LineColumn::Cost;
    out << LineColumn::Qty << LineColumn::Disc;
    // The GST columns wait for a line, while the VAT ones stand on an empty table too.
    if (taxSystem == QLatin1String("GST") && !lines.isEmpty())
        out << LineColumn::Rate << LineColumn::Gst;
    if (taxSystem == QLatin1String("VAT"))
        out << LineColumn::VatRate << LineColumn::Vat;
    if (!lines.isEmpty() && lines.first().totalAddlCess > 0)
        out << LineColumn::AddlCess;
    out << LineColumn::Amt;
    if (admin)
        out << LineColumn::Profit;
    return out;
}

// `igstNamed`: the tax column is headed "IGST" on an inter-state document.
template <class Line>
QString headerOf(LineColumn column, const QList<Line>& lines, bool igstNamed)
{
    switch (column) {
    case LineColumn::Item:
        return pick("ITEM", "العنصر");
    case LineColumn::Price:
        return pick("PRICE", "سعر");
    case LineColumn::Cost:
        return pick("COST", "كلفة");
    case LineColumn::Qty:
        return pick("QTY", "كمية");
    case LineColumn::Disc:
        return pick("DISC", "الخصم");
    case LineColumn::Rate:
        // The rate header follows the document whatever `igstNamed` says; that flag decides the
        // header of the tax amount alone.
        return interState(lines) ? pick("IGST%", "نسبة الضريبة الكلية") : pick("GST%", "نسبة الضريبة");
    case LineColumn::Gst:
        return igstNamed && interState(lines) ? pick("IGST", "الضريبة الكلية") : pick("GST", "الضريبة");
    case LineColumn::VatRate:
        return pick("VAT%", "نسبة القيمة المضافة");
    case LineColumn::Vat:
        return pick("VAT", "القيمة المضافة");
    case LineColumn::AddlCess:
        return pick("ADD'L CESS", "الضريبة الإضافية");
    case LineColumn::Amt:
        return pick("AMT", "المبلغ");
    case LineColumn::Profit:
        return pick("PROFIT", "ربح");
    }
    return {};
}

// Price, cost, quantity and rates come from the line itself; discount, tax, cess, amount and
// profit come from `share`. The caller has to pass the share worked for this very line, as nothing
// here ties the two together.
template <class Line>
QString cellOf(const Line& l, const SaleLineFigures& share, LineColumn column)
{
    // Shares are counted in whole paise, so 1050 is printed as 10.50.
    const auto money = [](qint64 paise) { return NumberFormat::money(fromPaise(paise)); };
    switch (column) {
    case LineColumn::Item:
        return l.item;
    case LineColumn::Price:
        return NumberFormat::money(l.unitPrice);
    case LineColumn::Cost:
        return NumberFormat::money(l.unitCost);
    case LineColumn::Qty:
        return NumberFormat::quantity(l.itemQty);
    case LineColumn::Disc:
        return money(share.discount);
    case LineColumn::Rate:
        // Decided line by line: a line with an IGST rate above 0 shows that one, any other its GST
        // rate.
        return NumberFormat::percent(l.iGstRate > 0 ? l.iGstRate : l.gstRate);
    case LineColumn::Gst:
        return money(share.tax);
    case LineColumn::VatRate:
        return NumberFormat::percent(l.vatRate);
    case LineColumn::Vat:
        // The same figure as in the Gst column. One share can serve both because columnsOf gives a
        // table either the GST or the VAT columns.
        return money(share.tax);
    case LineColumn::AddlCess:
        return money(share.addlCess);
    case LineColumn::Amt:
        return money(share.total);
    case LineColumn::Profit:
        return money(share.profit);
    }
    return {};
}

// Sums come from `t`, while bill, paid and balance come from the first line. Without lines the
// bill and paid cells show zero, and the change and an Admin's profit are left blank.
template <class Line>
QList<SummaryCell>
totalsRowOf(const QList<Line>& lines, const InvoiceTotals& t, const QString& role, const QString& taxSystem)
{
    const bool admin = role == QLatin1String("Admin");
    const bool has = !lines.isEmpty();
    const SaleFigures& f = t.figures;
    const auto money = [](double v) { return NumberFormat::money(v); };
    const auto paise = [](qint64 v) { return NumberFormat::money(fromPaise(v)); };
    QList<SummaryCell> out{
        {pick("ITEMS", "العناصر"), QString::number(lines.size())}, {pick("PRICE", "سعر"), paise(f.gross)}};
    if (admin)
        out << SummaryCell{pick("COST", "كلفة"), paise(f.cost)};
    out << SummaryCell{pick("QTY", "كمية"), NumberFormat::quantity(f.quantity)}
        << SummaryCell{pick("DISC", "الخصم"), paise(f.discount)}
        << SummaryCell{pick("BILL", "الفاتورة"), money(has ? lines.first().billAmt : 0.0)};
    // A sale with lines of both kinds shows both taxes.
    if (taxSystem == QLatin1String("GST") && has) {
        // The first line settles which tax is shown even at zero, and the other joins when its sum
        // is above 0. With a first line at 18% IGST and a later one under GST, both cells appear;
        // with local lines that carry no tax, GST alone appears, at zero.
        if (!interState(lines) || f.gst > 0)
            out << SummaryCell{pick("GST", "الضريبة"), paise(f.gst)};
        if (interState(lines) || f.igst > 0)
            out << SummaryCell{pick("IGST", "الضريبة الكلية"), paise(f.igst)};
    }
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{pick("VAT", "القيمة المضافة"), paise(f.vat)};
    // The rate where the lines share one.
    if (const std::optional<double> rate = commonCessRate(lines); f.cess > 0 && rate)
        out << SummaryCell{pick("CESS%", "نسبة الرسم"), NumberFormat::percent(*rate)};
    // Tested apart from the rate: when the lines have different cess rates, the amount appears
    // without a "CESS%" cell.
    if (f.cess > 0)
        out << SummaryCell{pick("CESS", "الرسم"), paise(f.cess)};
    if (has && f.addlCess > 0)
        out << SummaryCell{pick("ADD'L CESS", "الضريبة الإضافية"), paise(f.addlCess)};
    out << SummaryCell{pick("PAID", "تم الدفع"), money(has ? lines.first().paidAmount : 0.0)};
    // A balance below 0 is still to be paid: "DUE", as the printed documents say it.
    const double balance = has ? lines.first().balanceAmount : 0.0;
    // The sign is taken in paise, the unit the cell can show, rather than from the raw double. A
    // balance of -25.5 becomes "DUE" 25.50; zero and above go under "CHANGE".
    if (paiseOf(balance) < 0)
        out << SummaryCell{pick("DUE", "مستحق"), money(-balance)};
    else
        out << SummaryCell{pick("CHANGE", "تغيير"), has ? money(balance) : QString()};
    // Shown for a sum above 0 alone, so rounding down adds no cell, nor do line types without the
    // field.
    if (has && t.totalRoundingOff.sign() > 0)
        out << SummaryCell{pick("ROUNDED OFF", "مدور"), NumberFormat::money(t.totalRoundingOff)};
    if (admin)
        out << SummaryCell{pick("PROFIT", "ربح"), has ? paise(f.profit) : QString()};
    return out;
}

// The tax system a line was sold under: its own where the listing names it (empty: none),
// else the business's.
template <class Line>
QString taxSystemOf(const Line& l, const QString& taxSystem)
{
    // kUnlisted and an empty text are different answers: the first falls back to the business's
    // system, the second is returned as it is, and returnLines then counts the line as untaxed.
    if constexpr (requires { l.taxSystem; })
        return l.taxSystem == QLatin1String(Line::kUnlisted) ? taxSystem : l.taxSystem;
    return taxSystem;
}

// Copies what a refund is worked from. The tax is settled here from the line's own system and the
// customer's tax preference, so later steps read saleTax and need neither. A line type without
// roundingOff leaves that field at its default.
template <class Line>
ReturnableLine returnableOf(const Line& l, const QString& taxSystem)
{
    ReturnableLine r;
    r.productId = l.productId;
    r.itemQty = l.itemQty;
    r.unitPrice = l.unitPrice;
    r.priceDiscount = l.priceDiscount;
    r.vatRate = l.vatRate;
    r.gstRate = l.gstRate;
    r.igstRate = l.iGstRate;
    r.cessRate = l.cessRate;
    r.addlCessRate = l.addlCessRate;
    r.taxInclusive = l.taxInclusive == QLatin1String("true");
    r.billAmt = l.billAmt;
    if constexpr (requires { l.roundingOff; })
        r.roundingOff = l.roundingOff;
    r.saleTax = saleTaxOf(taxSystemOf(l, taxSystem), l.taxPreference);
    return r;
}

// One result for each line, in the same order. This has to stay so: a ReturnPick names its line by
// position, and returnLines looks that position up in the sale's own list.
template <class Line>
QList<ReturnableLine> returnableOf(const QList<Line>& lines, const QString& taxSystem)
{
    QList<ReturnableLine> out;
    out.reserve(lines.size());
    for (const Line& l : lines)
        out << returnableOf(l, taxSystem);
    return out;
}

}  // namespace

InvoiceTotals InvoiceTotals::of(const QList<SalesInvoiceListModel>& lines, const QString& taxSystem)
{
    return totalsOf(lines, taxSystem);
}

InvoiceTotals InvoiceTotals::of(const QList<EstimateDetailsListModel>& lines, const QString& taxSystem)
{
    return totalsOf(lines, taxSystem);
}

QList<LineColumn> InvoiceDetailsRules::lineColumns(
    const QList<SalesInvoiceListModel>& lines, const QString& role, const QString& taxSystem)
{
    return columnsOf(lines, role, taxSystem);
}

QList<LineColumn> InvoiceDetailsRules::lineColumns(
    const QList<EstimateDetailsListModel>& lines, const QString& role, const QString& taxSystem)
{
    return columnsOf(lines, role, taxSystem);
}

QString InvoiceDetailsRules::lineHeader(LineColumn column, const QList<SalesInvoiceListModel>& lines)
{
    // An invoice keeps "GST" over the tax amount even when it is inter-state; the estimate
    // overload passes true and gets "IGST".
    return headerOf(column, lines, false);
}

QString InvoiceDetailsRules::lineHeader(LineColumn column, const QList<EstimateDetailsListModel>& lines)
{
    return headerOf(column, lines, true);
}

QString
InvoiceDetailsRules::lineCell(const SalesInvoiceListModel& line, const SaleLineFigures& share, LineColumn column)
{
    return cellOf(line, share, column);
}

QString
InvoiceDetailsRules::lineCell(const EstimateDetailsListModel& line, const SaleLineFigures& share, LineColumn column)
{
    return cellOf(line, share, column);
}

QList<SummaryCell> InvoiceDetailsRules::totalsRow(
    const QList<SalesInvoiceListModel>& lines, const InvoiceTotals& t, const QString& role, const QString& taxSystem)
{
    return totalsRowOf(lines, t, role, taxSystem);
}

QList<SummaryCell> InvoiceDetailsRules::totalsRow(
    const QList<EstimateDetailsListModel>& lines, const InvoiceTotals& t, const QString& role, const QString& taxSystem)
{
    return totalsRowOf(lines, t, role, taxSystem);
}

json::Json InvoiceDetailsRules::customerBody(const QString& customerId)
{
    json::Json body = businessRequest();
    body["customer_id"] = customerId.toStdString();
    return body;
}

// The first 10 characters of the sales date are its day, so "2024/05/17 03:05:00 PM" gives a start
// of "2024/05/17 00:00:00". The end is the last second of today, so that a return made earlier
// today falls within the range.
json::Json InvoiceDetailsRules::returnedLinesBody(const QString& salesId, const QString& salesDate, QDate today)
{
    json::Json body = businessRequest();
    body["invoice_id"] = salesId.toStdString();
    body["start_date"] = (salesDate.left(10) + QStringLiteral(" 00:00:00")).toStdString();
    body["end_date"] = (today.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59")).toStdString();
    return body;
}

ReturnableLine InvoiceDetailsRules::returnable(const SalesInvoiceListModel& l, const QString& taxSystem)
{
    return returnableOf(l, taxSystem);
}

QList<ReturnableLine>
InvoiceDetailsRules::returnable(const QList<SalesInvoiceListModel>& lines, const QString& taxSystem)
{
    return returnableOf(lines, taxSystem);
}

QList<ReturnableLine>
InvoiceDetailsRules::returnable(const QList<EstimateDetailsListModel>& lines, const QString& taxSystem)
{
    return returnableOf(lines, taxSystem);
}

// `lines` has to be the list, in the same order, that the picks were made on.
QList<SalesReturnListModel> InvoiceDetailsRules::returnLines(
    const QList<SalesInvoiceListModel>& lines, const QList<ReturnPick>& picks, const QString& refundOnAccount,
    const QString& auth, const QString& taxSystem)
{
    QList<SalesReturnListModel> out;
    for (const ReturnPick& p : picks) {
        // A pick outside the list is skipped, so the result can be shorter than `picks`.
        if (p.line < 0 || p.line >= lines.size())
            continue;
        const SalesInvoiceListModel& l = lines.at(p.line);
        // Settled anew for each pick, the same way returnable() does it, so the posted rates agree
        // with the tax the refund was worked with.
        const QString system = taxSystemOf(l, taxSystem);
        const bool taxed = system == QLatin1String("GST") || system == QLatin1String("VAT");
        SalesReturnListModel r = ItemReturnEntry::postedLine<SalesReturnListModel>(l, p, refundOnAccount, auth, taxed);
        // These fields are copied from the line as sold. soldQty is the quantity of the sale, not
        // the quantity picked for return.
        r.salesId = l.salesId;
        r.invoiceNo = l.invoiceNo;
        r.tokenNumber = l.tokenNumber;
        r.customerId = l.customerId;
        r.soldQty = l.itemQty;
        r.priceDiscount = l.priceDiscount;
        r.cessRate = l.cessRate;
        r.loyaltyPoints = l.loyaltyPoints;
        r.roundingOff = l.roundingOff;
        r.taxPreference = l.taxPreference;
        r.taxInclusive = l.taxInclusive;
        out << r;
    }
    return out;
}

}  // namespace nv
