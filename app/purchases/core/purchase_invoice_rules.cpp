/*
 * Turns the lines of a stored purchase, and of the returns made against it, into request bodies,
 * table columns, cells and summary rows. The totals are computed first and then handed to the
 * column and summary methods, because the additional cess appears only when its total is above 0.
 * The tax system's name decides between the GST and VAT parts. returnable() and returnLines()
 * prepare a new return and share one numbering, the position of a line in the purchase. Invoice
 * totals are fitted to the bill in whole paise, while returned totals keep exact decimals until
 * they are shown.
 */
#include "purchases/core/purchase_invoice_rules.h"

#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"
#include "purchases/core/purchase_tax.h"
#include "sales_report/core/list_request.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

// --- The invoice ---------------------------------------------------------------------------

PurchaseInvoiceTotals PurchaseInvoiceTotals::of(const QList<PurchaseInvoiceListModel>& lines)
{
    // Each total is its lines' exact sum (the cost, unit cost x quantity, and each tax on it),
    // never a sum of the lines' totals rounded one by one; the parts are split from the bill the
    // purchase charged, so they make it to the paisa.
    const Decimal hundred = Decimal::of(100);
    // The order matters: the same positions are read back from `paise` at the end, so a new part
    // has to be added in both places.
    std::vector<Decimal> exact(5);  // cost, GST, IGST, VAT, additional cess
    Decimal qty;
    PurchaseInvoiceTotals t;
    // The sums are gathered in locals and `t` is filled only at the end, so an overflow halfway
    // returns untouched totals and not the sum of the first few lines.
    try {
        for (const PurchaseInvoiceListModel& l : lines) {
            const Decimal q = Decimal::fromDouble(l.itemQty);
            const Decimal cost = Decimal::fromDouble(l.unitCost) * q;
            exact[0] += cost;
            exact[1] += cost * Decimal::fromDouble(l.gstRate) / hundred;
            exact[2] += cost * Decimal::fromDouble(l.iGstRate) / hundred;
            exact[3] += cost * Decimal::fromDouble(l.vatRate) / hundred;
            exact[4] += cost * Decimal::fromDouble(l.addlCessRate) / hundred;
            qty += q;
        }
    } catch (const DecimalOverflow&) {
        return t;  // beyond what a purchase holds
    }
    Decimal value;
    for (const Decimal& part : exact)
        value += part;
    // The bill belongs to the whole purchase and checkout stamps it on every line, so the first
    // line's is taken and never summed.
    const qint64 bill = lines.isEmpty() ? 0 : paiseOf(lines.first().billAmt);
    std::vector<qint64> paise;
    // The bill is split only when it is less than a paisa away from the lines' exact sum. Four
    // units at 8.334 with 5% GST cost 33.336 plus 1.6668 tax, 35.0028 in all, against a bill of
    // 35.00. Rounded separately the parts would show 33.34 and 1.67, a paisa more than the bill;
    // apportion() shares out exactly 3500 paise.
    if (!lines.isEmpty() && (Decimal::fromPaise(bill) - value).abs() < Decimal::scaled(1, 2)) {
        paise = apportion(bill, exact);
    } else {
        // A bill the lines do not account for is not forced on the parts, so each is rounded by
        // itself. An empty list also comes here, which gives `paise` the five entries read below.
        for (const Decimal& part : exact)
            paise.push_back(part.paise());
    }
    t.cost = fromPaise(paise[0]);
    t.gst = fromPaise(paise[1]);
    t.igst = fromPaise(paise[2]);
    t.vat = fromPaise(paise[3]);
    t.addlCess = fromPaise(paise[4]);
    t.qty = qty.toDouble();
    return t;
}

// The common base of the invoice requests: returnedLinesBody() and
// ReturnedPurchaseRules::linesBody() add their date range to it.
json::Json PurchaseInvoiceRules::byIdBody(const QString& purchaseId)
{
    json::Json body = businessRequest();
    body["invoice_id"] = purchaseId.toStdString();
    return body;
}

json::Json PurchaseInvoiceRules::returnedLinesBody(const QString& purchaseId, const QString& purchaseDate, QDate today)
{
    json::Json body = byIdBody(purchaseId);
    // The first ten characters are the day of a "yyyy/MM/dd hh:mm:ss AM" stamp: "2024/03/05
    // 02:10:00 PM" becomes "2024/03/05 00:00:00". The range thus runs from the start of the
    // purchase day to the end of today, and takes in a return made on the day of purchase.
    body["start_date"] = (purchaseDate.left(10) + QStringLiteral(" 00:00:00")).toStdString();
    body["end_date"] = (today.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59")).toStdString();
    return body;
}

QList<EarlierReturnLine> PurchaseInvoiceRules::earlierReturns(const QList<ReturnPurchaseInvoiceModel>& lines)
{
    return ItemReturnEntry::earlierReturns(lines);
}

// The list's order is the order of the columns. `totals` has to come from the same `lines`, since
// it alone decides whether the additional cess has a column.
QList<PurchaseLineColumn> PurchaseInvoiceRules::lineColumns(
    const QList<PurchaseInvoiceListModel>& lines, const PurchaseInvoiceTotals& totals, const QString& taxSystem)
{
    QList<PurchaseLineColumn> out{PurchaseLineColumn::Item, PurchaseLineColumn::Cost, PurchaseLineColumn::Qty};
    if (taxSystem == QLatin1String("GST") && !lines.isEmpty())
        out << PurchaseLineColumn::GstRate << PurchaseLineColumn::Gst << PurchaseLineColumn::IgstRate
            << PurchaseLineColumn::Igst;
    if (taxSystem == QLatin1String("VAT"))
        out << PurchaseLineColumn::VatRate << PurchaseLineColumn::Vat;
    // This total is already in whole paise, so a cess that rounds to 0.00 brings no column.
    if (purchase_tax::taxed(taxSystem) && !lines.isEmpty() && totals.addlCess > 0)
        out << PurchaseLineColumn::AddlCess;
    out << PurchaseLineColumn::Amt;
    return out;
}

QString PurchaseInvoiceRules::lineHeader(PurchaseLineColumn column)
{
    switch (column) {
    case PurchaseLineColumn::Item:
        return L10n::pick("ITEMS", "العناصر");
    case PurchaseLineColumn::Cost:
        return L10n::pick("COST", "كلفة");
    case PurchaseLineColumn::Qty:
        return L10n::pick("QTY", "كمية");
    case PurchaseLineColumn::GstRate:
        return L10n::pick("GST%", "نسبة الضريبة");
    case PurchaseLineColumn::Gst:
        return L10n::pick("GST", "الضريبة");
    case PurchaseLineColumn::IgstRate:
        return L10n::pick("IGST%", "نسبة الضريبة الكلية");
    case PurchaseLineColumn::Igst:
        return L10n::pick("IGST", "الضريبة الكلية");
    case PurchaseLineColumn::VatRate:
        return L10n::pick("VAT%", "نسبة القيمة المضافة");
    case PurchaseLineColumn::Vat:
        return L10n::pick("VAT", "القيمة المضافة");
    case PurchaseLineColumn::AddlCess:
        return L10n::pick("ADD'L CESS", "الضريبة الإضافية");
    case PurchaseLineColumn::Amt:
        return L10n::pick("AMT", "المبلغ");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new column is left without a header.
    return {};
}

// What the line comes to with its taxes, rounded once at the end. Four units at 8.334 with 5% GST
// make 33.336 + 1.6668 = 35.0028, shown as 35.00; starting from the rounded cost of 33.34 would
// give 35.007 and show 35.01.
double PurchaseInvoiceRules::amount(const PurchaseInvoiceListModel& l)
{
    // Exactly, from the unit cost: the line's listed cost is already rounded to the paisa.
    try {
        // The rates are added up first because each one applies to the untaxed cost, never to
        // another tax: 18% and 2% on a cost of 100 add 20, not 20.36.
        const Decimal rates = Decimal::fromDouble(l.vatRate) + Decimal::fromDouble(l.gstRate)
            + Decimal::fromDouble(l.iGstRate) + Decimal::fromDouble(l.addlCessRate);
        const Decimal cost = Decimal::fromDouble(l.unitCost) * Decimal::fromDouble(l.itemQty);
        return (cost + cost * rates / Decimal::of(100)).rounded(2).toDouble();
    } catch (const DecimalOverflow&) {
        return 0.0;  // beyond what a purchase holds
    }
}

// The cost and tax amounts are for one unit; only the AMT cell covers the line's whole quantity.
// Three units at 50 with 10% GST show COST 50.00, GST 5.00 and AMT 165.00.
QString PurchaseInvoiceRules::lineCell(const PurchaseInvoiceListModel& l, PurchaseLineColumn column)
{
    const double c = l.unitCost;
    switch (column) {
    case PurchaseLineColumn::Item:
        return l.item;
    case PurchaseLineColumn::Cost:
        return NumberFormat::money(c);
    case PurchaseLineColumn::Qty:
        return NumberFormat::quantity(l.itemQty);
    case PurchaseLineColumn::GstRate:
        return NumberFormat::percent(l.gstRate);
    case PurchaseLineColumn::Gst:
        return NumberFormat::money(c * l.gstRate / 100);
    case PurchaseLineColumn::IgstRate:
        return NumberFormat::percent(l.iGstRate);
    case PurchaseLineColumn::Igst:
        return NumberFormat::money(c * l.iGstRate / 100);
    case PurchaseLineColumn::VatRate:
        return NumberFormat::percent(l.vatRate);
    case PurchaseLineColumn::Vat:
        return NumberFormat::money(c * l.vatRate / 100);
    case PurchaseLineColumn::AddlCess:
        return NumberFormat::money(c * l.addlCessRate / 100);
    case PurchaseLineColumn::Amt:
        return NumberFormat::money(amount(l));
    }
    return {};
}

QList<SummaryCell> PurchaseInvoiceRules::totalsRow(
    const QList<PurchaseInvoiceListModel>& lines, const PurchaseInvoiceTotals& t, const QString& taxSystem)
{
    // Guards each lines.first() below, which is undefined on an empty list. The bill and the paid
    // amount then read 0.00.
    const bool any = !lines.isEmpty();
    QList<SummaryCell> out{
        {L10n::pick("ITEMS", "العناصر"), QString::number(lines.size())},
        {L10n::pick("COST", "كلفة"), NumberFormat::money(t.cost)},
        {L10n::pick("QTY", "كمية"), NumberFormat::quantity(t.qty)},
        {L10n::pick("BILL", "الفاتورة"), NumberFormat::money(any ? lines.first().billAmt : 0.0)}};
    // The same conditions as in lineColumns() for GST and the additional cess, so a tax total does
    // not appear without its column.
    if (taxSystem == QLatin1String("GST") && any)
        out << SummaryCell{L10n::pick("GST", "الضريبة"), NumberFormat::money(t.gst)}
            << SummaryCell{L10n::pick("IGST", "الضريبة الكلية"), NumberFormat::money(t.igst)};
    if (taxSystem == QLatin1String("VAT") && any)
        out << SummaryCell{L10n::pick("VAT", "القيمة المضافة"), NumberFormat::money(t.vat)};
    if (purchase_tax::taxed(taxSystem) && any && t.addlCess > 0)
        out << SummaryCell{L10n::pick("ADD'L CESS", "الضريبة الإضافية"), NumberFormat::money(t.addlCess)};
    out << SummaryCell{L10n::pick("PAID", "تم الدفع"), NumberFormat::money(any ? lines.first().paidAmount : 0.0)};
    // A balance still owed to the supplier is no change: "BALANCE", as the checkout said it.
    const double balance = any ? lines.first().balanceAmount : 0.0;
    // The sign is tested in whole paise, so a leftover such as -0.004 from floating point does not
    // read as a balance owed. A stored -20 shows as "BALANCE" 20.00 with the sign dropped; 0 or
    // more is change, and a purchase without lines leaves that cell blank.
    if (paiseOf(balance) < 0)
        out << SummaryCell{L10n::pick("BALANCE", "الرصيد"), NumberFormat::money(-balance)};
    else
        out << SummaryCell{L10n::pick("CHANGE", "تغيير"), any ? NumberFormat::money(balance) : QString()};
    return out;
}

// Gives one entry for each line in the same order, with nothing skipped. A position in the result
// is therefore also the position in `lines` that returnLines() expects in ReturnPick::line.
QList<ReturnableLine>
PurchaseInvoiceRules::returnable(const QList<PurchaseInvoiceListModel>& lines, const QString& taxSystem)
{
    const bool rates = purchase_tax::taxed(taxSystem);
    QList<ReturnableLine> out;
    out.reserve(lines.size());
    for (const PurchaseInvoiceListModel& l : lines) {
        ReturnableLine r;
        r.productId = l.productId;
        r.itemQty = l.itemQty;
        r.unitPrice = l.unitCost;
        // Under a tax system that is not taxed these three rates become 0, whatever the stored
        // line says; returnLines() passes the same flag on to postedLine().
        r.vatRate = rates ? l.vatRate : 0.0;
        r.gstRate = rates ? l.gstRate : 0.0;
        r.igstRate = rates ? l.iGstRate : 0.0;
        r.addlCessRate = l.addlCessRate;
        r.billAmt = l.billAmt;
        out << r;
    }
    return out;
}

// Builds the lines to post in the order of the picks, not of the invoice. A line that was not
// picked is left out, and a line picked twice would be posted twice.
QList<PurchaseReturnListModel> PurchaseInvoiceRules::returnLines(
    const QList<PurchaseInvoiceListModel>& lines, const QList<ReturnPick>& picks, const QString& refundOnAccount,
    const QString& auth, const QString& taxSystem)
{
    const bool rates = purchase_tax::taxed(taxSystem);
    QList<PurchaseReturnListModel> out;
    for (const ReturnPick& p : picks) {
        // A pick that points outside the invoice is skipped without a report, so the result can be
        // shorter than `picks`, or empty.
        if (p.line < 0 || p.line >= lines.size())
            continue;
        const PurchaseInvoiceListModel& l = lines.at(p.line);
        PurchaseReturnListModel r =
            ItemReturnEntry::postedLine<PurchaseReturnListModel>(l, p, refundOnAccount, auth, rates);
        // postedLine() is a template over the posted type; the fields that belong to a purchase
        // return are set here, after it. The purchased quantity is the whole invoice line's, not
        // the quantity going back.
        r.purchaseID = l.purchaseID;
        r.vendorId = l.vendorId;
        r.purchasedQty = l.itemQty;
        out << r;
    }
    return out;
}

// --- The returned lines --------------------------------------------------------------------

ReturnedPurchaseTotals ReturnedPurchaseTotals::of(const QList<ReturnPurchaseInvoiceModel>& lines)
{
    ReturnedPurchaseTotals t;
    const Decimal hundred = Decimal::of(100);
    Decimal qty;
    for (const ReturnPurchaseInvoiceModel& l : lines) {
        const Decimal q = Decimal::fromDouble(l.rtndQty);
        // Cost and taxes follow the returned quantity: two units at 50 with 18% GST add 100 to the
        // cost and 18 to the GST.
        const Decimal cost = Decimal::fromDouble(l.unitCost) * q;
        t.refund += Decimal::fromDouble(l.refundAmount);  // the line's whole refund, not one unit's
        t.cost += cost;
        qty += q;
        t.gst += cost * Decimal::fromDouble(l.gstRate) / hundred;
        t.vat += cost * Decimal::fromDouble(l.vatRate) / hundred;
        t.addlCess += cost * Decimal::fromDouble(l.addlCessRate) / hundred;
    }
    t.qty = qty.toDouble();
    return t;
}

// Unlike returnedLinesBody(), the dates are sent exactly as given, so the caller has to supply any
// time of day the range needs.
json::Json ReturnedPurchaseRules::linesBody(const QString& purchaseId, const QString& startDate, const QString& endDate)
{
    json::Json body = PurchaseInvoiceRules::byIdBody(purchaseId);
    body["start_date"] = startDate.toStdString();
    body["end_date"] = endDate.toStdString();
    return body;
}

// The tax columns depend on the tax system alone, so they stay when the list is empty, where
// lineColumns() leaves the GST ones out.
QList<ReturnedPurchaseColumn>
ReturnedPurchaseRules::columns(const ReturnedPurchaseTotals& totals, const QString& taxSystem)
{
    QList<ReturnedPurchaseColumn> out{
        ReturnedPurchaseColumn::Item,
        ReturnedPurchaseColumn::Refund,
        ReturnedPurchaseColumn::Cost,
        ReturnedPurchaseColumn::Qty};
    if (taxSystem == QLatin1String("GST"))
        out << ReturnedPurchaseColumn::GstRate << ReturnedPurchaseColumn::Gst;
    if (taxSystem == QLatin1String("VAT"))
        out << ReturnedPurchaseColumn::VatRate << ReturnedPurchaseColumn::Vat;
    // This total is exact, so its sign is tested directly and even a cess below one paisa brings
    // the column.
    if (purchase_tax::taxed(taxSystem) && totals.addlCess.sign() > 0)
        out << ReturnedPurchaseColumn::AddlCess;
    return out;
}

QString ReturnedPurchaseRules::header(ReturnedPurchaseColumn column)
{
    switch (column) {
    case ReturnedPurchaseColumn::Item:
        return L10n::pick("ITEM", "العنصر");
    case ReturnedPurchaseColumn::Refund:
        return L10n::pick("REFUND", "استرداد");
    case ReturnedPurchaseColumn::Cost:
        return L10n::pick("COST", "كلفة");
    case ReturnedPurchaseColumn::Qty:
        return L10n::pick("QTY", "كمية");
    case ReturnedPurchaseColumn::GstRate:
        return L10n::pick("GST%", "نسبة الضريبة");
    case ReturnedPurchaseColumn::Gst:
        return L10n::pick("GST", "الضريبة");
    case ReturnedPurchaseColumn::VatRate:
        return L10n::pick("VAT%", "نسبة القيمة المضافة");
    case ReturnedPurchaseColumn::Vat:
        return L10n::pick("VAT", "القيمة المضافة");
    case ReturnedPurchaseColumn::AddlCess:
        return L10n::pick("ADD'L CESS", "الضريبة الإضافية");
    }
    return {};
}

// The refund is the whole line's amount, while cost and taxes are for one unit. Two units at 50
// with 18% GST and a refund of 118 show REFUND 118.00, COST 50.00 and GST 9.00.
QString ReturnedPurchaseRules::cell(const ReturnPurchaseInvoiceModel& l, ReturnedPurchaseColumn column)
{
    const double c = l.unitCost;
    // One unit's share of a rate, exactly.
    const auto share = [c](double rate) {
        return NumberFormat::money(Decimal::fromDouble(c) * Decimal::fromDouble(rate) / Decimal::of(100));
    };
    switch (column) {
    case ReturnedPurchaseColumn::Item:
        return l.item;
    case ReturnedPurchaseColumn::Refund:
        return NumberFormat::money(l.refundAmount);
    case ReturnedPurchaseColumn::Cost:
        return NumberFormat::money(c);
    case ReturnedPurchaseColumn::Qty:
        return NumberFormat::quantity(l.rtndQty);
    case ReturnedPurchaseColumn::GstRate:
        return NumberFormat::percent(l.gstRate);
    case ReturnedPurchaseColumn::Gst:
        return share(l.gstRate);
    case ReturnedPurchaseColumn::VatRate:
        return NumberFormat::percent(l.vatRate);
    case ReturnedPurchaseColumn::Vat:
        return share(l.vatRate);
    case ReturnedPurchaseColumn::AddlCess:
        return share(l.addlCessRate);
    }
    return {};
}

// COST and the taxes here cover the full returned quantities, so they are not the sum of the cells
// above them: two units at 50 have 50.00 in their cell and add 100.00 to this total.
QList<SummaryCell> ReturnedPurchaseRules::totalsRow(
    const QList<ReturnPurchaseInvoiceModel>& lines, const ReturnedPurchaseTotals& t, const QString& taxSystem)
{
    QList<SummaryCell> out{
        {L10n::pick("ITEMS", "العناصر"), QString::number(lines.size())},
        {L10n::pick("REFUND", "استرداد"), NumberFormat::money(t.refund)},
        {L10n::pick("COST", "كلفة"), NumberFormat::money(t.cost)},
        {L10n::pick("QTY", "كمية"), NumberFormat::quantity(t.qty)}};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{L10n::pick("GST", "الضريبة"), NumberFormat::money(t.gst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{L10n::pick("VAT", "القيمة المضافة"), NumberFormat::money(t.vat)};
    // The same test as in columns(), so the cess total and its column appear together as long as
    // both get the same totals and tax system.
    if (purchase_tax::taxed(taxSystem) && t.addlCess.sign() > 0)
        out << SummaryCell{L10n::pick("ADD'L CESS", "الضريبة الإضافية"), NumberFormat::money(t.addlCess)};
    return out;
}

}  // namespace nv
