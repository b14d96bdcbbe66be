#include "purchases/core/purchase_list_rules.h"

#include "platform/decimal/number_format.h"
#include "returned_sales/core/returned_sale_rules.h"
#include "sales_report/core/list_request.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

QString money(double v)
{
    return NumberFormat::money(v);
}

bool taxed(const QString& taxSystem)
{
    return taxSystem == QLatin1String("GST") || taxSystem == QLatin1String("VAT");
}

}  // namespace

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
    if (taxed(taxSystem) && totals.addlCess > 0)
        out << PurchaseColumn::AddlCess;
    return out;
}

QString PurchaseListRules::header(PurchaseColumn column)
{
    switch (column) {
    case PurchaseColumn::Supplier:
        return pick("SUPPLIER", "المورد");
    case PurchaseColumn::PurchaseId:
        return pick("PURCHASE ID", "معرف الشراء");
    case PurchaseColumn::Date:
        return pick("DATE", "تاريخ");
    case PurchaseColumn::Bill:
        return pick("BILL", "الفاتورة");
    case PurchaseColumn::Cost:
        return pick("COST", "كلفة");
    case PurchaseColumn::Gst:
        return pick("GST", "الضريبة");
    case PurchaseColumn::Igst:
        return pick("IGST", "الضريبة الكلية");
    case PurchaseColumn::Vat:
        return pick("VAT", "القيمة المضافة");
    case PurchaseColumn::AddlCess:
        return pick("ADD'L CESS", "الضريبة الإضافية");
    }
    return {};
}

QString PurchaseListRules::cell(const PurchaseListModel& p, PurchaseColumn column)
{
    switch (column) {
    case PurchaseColumn::Supplier:
        return p.vendorName.isEmpty() ? QStringLiteral("CASH") : p.vendorName.toUpper();
    case PurchaseColumn::PurchaseId:
        return p.purchaseID;
    case PurchaseColumn::Date:
        return p.purchaseDate;
    case PurchaseColumn::Bill:
        return money(p.billAmt);
    case PurchaseColumn::Cost:
        return money(p.totalCost);
    case PurchaseColumn::Gst:
        return money(p.totalGst);
    case PurchaseColumn::Igst:
        return money(p.totaliGst);
    case PurchaseColumn::Vat:
        return money(p.totalVat);
    case PurchaseColumn::AddlCess:
        return money(p.totalAddlCess);
    }
    return {};
}

QList<SummaryCell> PurchaseListRules::summary(const PurchaseListTotals& t, int count, const QString& taxSystem)
{
    QList<SummaryCell> out{{pick("INVS", "الفواتير"), QString::number(count)}, {pick("COST", "كلفة"), money(t.cost)}};
    if (taxSystem == QLatin1String("GST"))
        out << SummaryCell{pick("GST", "الضريبة"), money(t.gst)}
            << SummaryCell{pick("IGST", "الضريبة الكلية"), money(t.igst)};
    if (taxSystem == QLatin1String("VAT"))
        out << SummaryCell{pick("VAT", "القيمة المضافة"), money(t.vat)};
    if (taxed(taxSystem) && t.addlCess > 0)
        out << SummaryCell{pick("ADD'L CESS", "الضريبة الإضافية"), money(t.addlCess)};
    out << SummaryCell{pick("BILL", "الفاتورة"), money(t.bill)};
    return out;
}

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
        return pick("PURCHASE ID", "معرف الشراء");
    case Column::Date:
        return pick("DATE", "تاريخ");
    case Column::Qty:
        return pick("QTY", "كمية");
    case Column::Refund:
        return pick("REFUND", "استرداد");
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
        return money(r.refundAmount);
    }
    return {};
}

QList<SummaryCell> PurchaseReturnsRules::totals(const QList<ReturnedPurchaseListModel>& returns)
{
    double qty = 0.0, refund = 0.0;
    for (const ReturnedPurchaseListModel& r : returns) {
        qty += r.rtndQty;
        refund += r.refundAmount;
    }
    return {
        {pick("INVS", "الفواتير"), QString::number(returns.size())},
        {pick("QTY", "كمية"), NumberFormat::quantity(qty)},
        {pick("REFUND", "استرداد"), money(refund)}};
}

}  // namespace nv
