/*
 * Turns purchases and purchase returns into the text of two tables with their totals bars, and
 * builds the request body for both lists. columns() decides which purchase columns are shown, and
 * header() and cell() then give the text for each of them. The tax columns hang on the tax system,
 * and summary() tests the same conditions again, so the bar and the table agree only when both are
 * given the same totals and tax system. Nothing is kept between calls.
 */
#include "purchases/core/purchase_list_rules.h"

#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_tax.h"
#include "returned_sales/core/returned_sale_rules.h"
#include "sales_report/core/list_request.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

// The order of the result is the order on screen. Under "GST" with a cess total of 12.5 it is the
// five fixed columns, then Gst, Igst and AddlCess; under "VAT" with no cess it is the five and
// Vat. Any other tax system gets the five alone, whatever the totals hold.
QList<PurchaseColumn> PurchaseListRules::columns(const QString& taxSystem, const PurchaseListTotals& totals)
{
    QList<PurchaseColumn> out{
        PurchaseColumn::Supplier,
        PurchaseColumn::PurchaseId,
        PurchaseColumn::Date,
        PurchaseColumn::Bill,
        PurchaseColumn::Cost};
    if (taxSystem == QLatin1String("GST"))
        out << PurchaseColumn::Gst << PurchaseColumn::Igst;
    if (taxSystem == QLatin1String("VAT"))
        out << PurchaseColumn::Vat;
    // The total decides, not the single rows: a cess sum of zero hides the column even under GST
    // or VAT.
    if (purchase_tax::taxed(taxSystem) && totals.addlCess > 0)
        out << PurchaseColumn::AddlCess;
    return out;
}

QString PurchaseListRules::header(PurchaseColumn column)
{
    switch (column) {
    case PurchaseColumn::Supplier:
        return L10n::pick("SUPPLIER", "المورد");
    case PurchaseColumn::PurchaseId:
        return L10n::pick("PURCHASE ID", "معرف الشراء");
    case PurchaseColumn::Date:
        return L10n::pick("DATE", "تاريخ");
    case PurchaseColumn::Bill:
        return L10n::pick("BILL", "الفاتورة");
    case PurchaseColumn::Cost:
        return L10n::pick("COST", "كلفة");
    case PurchaseColumn::Gst:
        return L10n::pick("GST", "الضريبة");
    case PurchaseColumn::Igst:
        return L10n::pick("IGST", "الضريبة الكلية");
    case PurchaseColumn::Vat:
        return L10n::pick("VAT", "القيمة المضافة");
    case PurchaseColumn::AddlCess:
        return L10n::pick("ADD'L CESS", "الضريبة الإضافية");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new column is given no case.
    return {};
}

QString PurchaseListRules::cell(const PurchaseListModel& p, PurchaseColumn column)
{
    switch (column) {
    case PurchaseColumn::Supplier:
        // A purchase without a vendor name shows as CASH in either language. Upper-casing works on
        // a copy, so the model keeps the name as it came.
        return p.vendorName.isEmpty() ? QStringLiteral("CASH") : p.vendorName.toUpper();
    case PurchaseColumn::PurchaseId:
        return p.purchaseID;
    case PurchaseColumn::Date:
        return p.purchaseDate;
    case PurchaseColumn::Bill:
        return NumberFormat::money(p.billAmt);
    case PurchaseColumn::Cost:
        return NumberFormat::money(p.totalCost);
    case PurchaseColumn::Gst:
        return NumberFormat::money(p.totalGst);
    case PurchaseColumn::Igst:
        return NumberFormat::money(p.totaliGst);
    case PurchaseColumn::Vat:
        return NumberFormat::money(p.totalVat);
    case PurchaseColumn::AddlCess:
        return NumberFormat::money(p.totalAddlCess);
    }
    return {};
}

// The count comes from the caller and is not checked against the totals, so both must describe the
// same purchases. The bill closes the bar, although its column stands before the cost in the
// table.
QList<SummaryCell> PurchaseListRules::summary(const PurchaseListTotals& t, int count, const QString& taxSystem)
{
    QList<SummaryCell> out{
        {L10n::pick("INVS", "الفواتير"), QString::number(count)},
        {L10n::pick("COST", "كلفة"), NumberFormat::money(t.cost)}};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{L10n::pick("GST", "الضريبة"), NumberFormat::money(t.gst)}
            << SummaryCell{L10n::pick("IGST", "الضريبة الكلية"), NumberFormat::money(t.igst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{L10n::pick("VAT", "القيمة المضافة"), NumberFormat::money(t.vat)};
    // Must stay the same test as in columns(), or the bar would show a cess that the table has no
    // column for.
    if (purchase_tax::taxed(taxSystem) && t.addlCess > 0)
        out << SummaryCell{L10n::pick("ADD'L CESS", "الضريبة الإضافية"), NumberFormat::money(t.addlCess)};
    out << SummaryCell{L10n::pick("BILL", "الفاتورة"), NumberFormat::money(t.bill)};
    return out;
}

// The search text travels as "invoice_id". Empty texts are still sent under their keys, so the
// body has the same shape with or without a filter.
json::Json PurchaseListRules::listBody(
    const QString& search, const QString& startDate, const QString& endDate, const QString& vendorId)
{
    json::Json body = businessRequest();
    body["invoice_id"] = search.toStdString();
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    body["vendor_id"] = vendorId.toStdString();
    return body;
}

QString PurchaseReturnsRules::header(Column column)
{
    switch (column) {
    case Column::PurchaseId:
        return L10n::pick("PURCHASE ID", "معرف الشراء");
    case Column::Date:
        return L10n::pick("DATE", "تاريخ");
    case Column::Qty:
        return L10n::pick("QTY", "كمية");
    case Column::Refund:
        return L10n::pick("REFUND", "استرداد");
    }
    return {};
}

QString PurchaseReturnsRules::cell(const ReturnedPurchaseListModel& r, Column column)
{
    switch (column) {
    case Column::PurchaseId:
        return r.purchaseID;
    case Column::Date:
        return ReturnedSalesRules::dateCell(r.returnDate);
    case Column::Qty:
        return NumberFormat::quantity(r.rtndQty);
    case Column::Refund:
        return NumberFormat::money(r.refundAmount);
    }
    return {};
}

// Sums the raw values and formats only the results, so no row is rounded before it is added.
// Quantities 2 and 1.5 with refunds 100 and 50.25 add up to 3.5 and 150.25. INVS counts rows, so
// two returns of one purchase count as two; an empty list gives zeros.
QList<SummaryCell> PurchaseReturnsRules::totals(const QList<ReturnedPurchaseListModel>& returns)
{
    double qty = 0.0, refund = 0.0;
    for (const ReturnedPurchaseListModel& r : returns) {
        qty += r.rtndQty;
        refund += r.refundAmount;
    }
    return {
        {L10n::pick("INVS", "الفواتير"), QString::number(returns.size())},
        {L10n::pick("QTY", "كمية"), NumberFormat::quantity(qty)},
        {L10n::pick("REFUND", "استرداد"), NumberFormat::money(refund)}};
}

}  // namespace nv
