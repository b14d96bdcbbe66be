/*
 * Builds the requests, cells, columns and sums for the list of sales returns and for the lines of
 * one return. For one return, ReturnedSaleTotals::of() sums the lines first; columns() and
 * totalsRow() then take those sums along with the same lines to decide what to show. Nothing is
 * kept between calls, so lines and totals that do not belong together would give wrong columns.
 * Amounts stay unrounded doubles until NumberFormat turns them into text.
 */
#include "returned_sales/core/returned_sale_rules.h"

#include "sales_report/core/list_request.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "platform/decimal/number_format.h"

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// Only the exact lower-case text "true" counts; an empty text or "True" makes the line
// tax-exclusive.
bool inclusive(const ReturnSalesInvoiceModel& l)
{
    return l.taxInclusive == QLatin1String("true");
}

}  // namespace

// The search text travels as invoice_id. Empty filters are sent as empty texts, not left out.
json::Json ReturnedSalesRules::listBody(const QString& search, const QString& startDate, const QString& endDate,
                                        const QString& customerId)
{
    json::Json body = businessRequest();
    body["invoice_id"] = search.toStdString();
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    body["customer_id"] = customerId.toStdString();
    return body;
}

QString ReturnedSalesRules::dateCell(const QString& returnDate)
{
    // The cut needs 10 characters of date, one separator and 11 of time, 22 in all: "2024/03/05
    // 02:15:30 PM" becomes "2024/03/05" above "02:15:30 PM". The size check also keeps mid() from
    // giving a broken time.
    if (returnDate.size() < 22)
        return returnDate;  // shown as received
    return returnDate.left(10) + QLatin1Char('\n') + returnDate.mid(11, 11);
}

QList<SummaryCell> ReturnedSalesRules::totals(const QList<ReturnedSalesListModel>& returns)
{
    double qty = 0.0, refund = 0.0;
    for (const ReturnedSalesListModel& r : returns) {
        qty += r.rtndQty;
        refund += r.refundAmount;
    }
    return {{pick("INVS", "الفواتير"), QString::number(returns.size())},
            {pick("QTY", "كمية"), NumberFormat::quantity(qty)},
            {pick("REFUND", "استرداد"), NumberFormat::money(refund)}};
}

// At 18 percent, an inclusive price of 118 holds 118 × 18 / 118 = 18 of tax, and an exclusive
// price of 100 adds 100 × 18 / 100 = 18. The result is for one unit, so sums have to multiply it
// by the quantity.
double ReturnedSaleRules::share(const ReturnSalesInvoiceModel& l, double rate)
{
    return inclusive(l) ? l.unitPrice * rate / (100 + rate) : l.unitPrice * rate / 100;
}

// The first line decides for the whole return, so that one heading and one choice of rate fit
// every row. An empty list counts as not inter-state.
bool ReturnedSaleRules::interState(const QList<ReturnSalesInvoiceModel>& lines)
{
    return !lines.isEmpty() && lines.first().iGstRate > 0;
}

double ReturnedSaleRules::gstRate(const ReturnSalesInvoiceModel& l, bool interState)
{
    return interState ? l.iGstRate : l.gstRate;
}

// Sums the lines in one pass, with prices, costs and taxes multiplied by the returned quantity.
// Two units at an inclusive 118, cost 80 and GST 18 percent give price 236, cost 160, GST 36 and
// profit 236 - 196 = 40. An empty list leaves every sum at zero.
ReturnedSaleTotals ReturnedSaleTotals::of(const QList<ReturnSalesInvoiceModel>& lines)
{
    const bool inter = ReturnedSaleRules::interState(lines);
    ReturnedSaleTotals t;
    for (const ReturnSalesInvoiceModel& l : lines) {
        const double q = l.rtndQty;
        t.totalPrice += l.unitPrice * q;
        t.totalCost += l.unitCost * q;
        t.totalQty += q;
        t.totalGst += ReturnedSaleRules::share(l, ReturnedSaleRules::gstRate(l, inter)) * q;
        t.totalVat += ReturnedSaleRules::share(l, l.vatRate) * q;
        t.totalCess += ReturnedSaleRules::share(l, l.cessRate) * q;
        t.totalAddlCess += ReturnedSaleRules::share(l, l.addlCessRate) * q;
        // The points are added as they stand, without the quantity.
        t.totalLoyaltyPoints += l.loyaltyPoints;
        // The inclusive profit is worked out from the running sums, so it has to come after the
        // price, cost and tax of this line are added. An exclusive price holds no tax, so there
        // the margin is simply price less cost.
        if (inclusive(l))
            t.totalProfit = t.totalPrice - (t.totalCost + t.totalGst + t.totalVat + t.totalCess);
        else
            t.totalProfit += (l.unitPrice - l.unitCost) * q;
        // Each line carries the refund of its whole returned quantity.
        t.totalRefund += l.refundAmount;
    }
    return t;
}

// The key invoice_id carries the sales id here, whereas listBody() puts the search text under the
// same key.
json::Json ReturnedSaleRules::linesBody(const QString& salesId, const QString& startDate, const QString& endDate)
{
    json::Json body = businessRequest();
    body["invoice_id"] = salesId.toStdString();
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    return body;
}

// The order of the result is the order of the columns on screen. Profit and cost need the exact
// role "Admin", and a tax system other than "GST" or "VAT" shows neither pair of tax columns.
QList<ReturnColumn> ReturnedSaleRules::columns(const QList<ReturnSalesInvoiceModel>& lines,
                                               const ReturnedSaleTotals& t, const QString& role,
                                               const QString& taxSystem)
{
    const bool admin = role == QLatin1String("Admin");
    QList<ReturnColumn> out{ReturnColumn::Item, ReturnColumn::Refund};
    if (admin)
        out << ReturnColumn::Profit;
    out << ReturnColumn::Price;
    if (admin)
        out << ReturnColumn::Cost;
    out << ReturnColumn::Qty;
    if (taxSystem == QLatin1String("GST"))
        out << ReturnColumn::GstRate << ReturnColumn::Gst;
    if (taxSystem == QLatin1String("VAT"))
        out << ReturnColumn::VatRate << ReturnColumn::Vat;
    // CESS depends on the first line's rate, while additional cess and loyalty depend on the sums,
    // so a single line that has them is enough to bring the column in. Totals of zero leave those
    // columns out.
    if (!lines.isEmpty()) {
        if (lines.first().cessRate > 0)
            out << ReturnColumn::CessRate << ReturnColumn::Cess;
        if (t.totalAddlCess > 0)
            out << ReturnColumn::AddlCess;
        if (t.totalLoyaltyPoints > 0)
            out << ReturnColumn::Loyalty;
    }
    return out;
}

QString ReturnedSaleRules::header(ReturnColumn column, bool interState)
{
    switch (column) {
    case ReturnColumn::Item: return pick("ITEM", "العنصر");
    case ReturnColumn::Refund: return pick("REFUND", "استرداد");
    case ReturnColumn::Profit: return pick("PROFIT", "ربح");
    case ReturnColumn::Price: return pick("PRICE", "سعر");
    case ReturnColumn::Cost: return pick("COST", "كلفة");
    case ReturnColumn::Qty: return pick("QTY", "كمية");
    case ReturnColumn::GstRate:
        return interState ? pick("IGST%", "نسبة الضريبة الكلية") : pick("GST%", "نسبة الضريبة");
    case ReturnColumn::Gst: return interState ? pick("IGST", "الضريبة الكلية") : pick("GST", "الضريبة");
    case ReturnColumn::VatRate: return pick("VAT%", "نسبة القيمة المضافة");
    case ReturnColumn::Vat: return pick("VAT", "القيمة المضافة");
    case ReturnColumn::CessRate: return pick("CESS%", "نسبة الرسم");
    case ReturnColumn::Cess: return pick("CESS", "الرسم");
    case ReturnColumn::AddlCess: return pick("ADD'L CESS", "الضريبة الإضافية");
    case ReturnColumn::Loyalty: return pick("LOYALTY POINTS", "نقاط الولاء");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// Price, cost, profit and the taxes are shown for one unit, while refund, quantity and points are
// those of the whole line. A row's price therefore differs from its part of the totals row as soon
// as the quantity is not 1.
QString ReturnedSaleRules::cell(const ReturnSalesInvoiceModel& l, ReturnColumn column, bool interState)
{
    const auto money = [](double v) { return NumberFormat::money(v); };
    const double g = gstRate(l, interState);
    switch (column) {
    case ReturnColumn::Item: return l.item;
    case ReturnColumn::Refund: return money(l.refundAmount);
    case ReturnColumn::Profit:
        // An inclusive price has its taxes taken out first: 118 less cost 80 and GST 18 leaves 20.
        // For an exclusive line, price 100 less cost 80 gives the same 20.
        return money(inclusive(l) ? l.unitPrice - (l.unitCost + share(l, l.vatRate) + share(l, g) + share(l, l.cessRate))
                                  : l.unitPrice - l.unitCost);
    case ReturnColumn::Price: return money(l.unitPrice);
    case ReturnColumn::Cost: return money(l.unitCost);
    case ReturnColumn::Qty: return NumberFormat::quantity(l.rtndQty);
    case ReturnColumn::GstRate: return NumberFormat::percent(g);
    case ReturnColumn::Gst: return money(share(l, g));
    case ReturnColumn::VatRate: return NumberFormat::percent(l.vatRate);
    case ReturnColumn::Vat: return money(share(l, l.vatRate));
    case ReturnColumn::CessRate: return NumberFormat::percent(l.cessRate);
    case ReturnColumn::Cess: return money(share(l, l.cessRate));
    case ReturnColumn::AddlCess: return money(share(l, l.addlCessRate));
    case ReturnColumn::Loyalty: return money(l.loyaltyPoints);
    }
    return {};
}

// Repeats the conditions of columns(), so a column added or dropped there needs the same change
// here. The rate columns have no cell because percentages do not add up, and the item cell holds
// the number of lines.
QList<SummaryCell> ReturnedSaleRules::totalsRow(const QList<ReturnSalesInvoiceModel>& lines,
                                               const ReturnedSaleTotals& t, const QString& role,
                                               const QString& taxSystem)
{
    const bool admin = role == QLatin1String("Admin");
    const bool inter = interState(lines);
    const auto money = [](double v) { return NumberFormat::money(v); };
    QList<SummaryCell> out{{header(ReturnColumn::Item, inter), QString::number(lines.size())},
                          {header(ReturnColumn::Refund, inter), money(t.totalRefund)}};
    if (admin)
        out << SummaryCell{header(ReturnColumn::Profit, inter), money(t.totalProfit)};
    out << SummaryCell{header(ReturnColumn::Price, inter), money(t.totalPrice)};
    if (admin)
        out << SummaryCell{header(ReturnColumn::Cost, inter), money(t.totalCost)};
    out << SummaryCell{header(ReturnColumn::Qty, inter), NumberFormat::quantity(t.totalQty)};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{header(ReturnColumn::Gst, inter), money(t.totalGst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{header(ReturnColumn::Vat, inter), money(t.totalVat)};
    if (!lines.isEmpty()) {
        if (lines.first().cessRate > 0)
            out << SummaryCell{header(ReturnColumn::Cess, inter), money(t.totalCess)};
        if (t.totalAddlCess > 0)
            out << SummaryCell{header(ReturnColumn::AddlCess, inter), money(t.totalAddlCess)};
        if (t.totalLoyaltyPoints > 0)
            out << SummaryCell{header(ReturnColumn::Loyalty, inter), money(t.totalLoyaltyPoints)};
    }
    return out;
}

}  // namespace nv
