#pragma once

#include "models/purchase_invoice_list_model.h"
#include "models/purchase_return_list_model.h"
#include "models/return_purchase_invoice_model.h"
#include "platform/json/json_writer.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

// The sums of one purchase invoice's lines.
struct PurchaseInvoiceTotals {
    double cost = 0.0;
    double qty = 0.0;
    double gst = 0.0;
    double igst = 0.0;
    double vat = 0.0;
    double addlCess = 0.0;

    static PurchaseInvoiceTotals of(const QList<PurchaseInvoiceListModel>& lines);
};

enum class PurchaseLineColumn { Item, Cost, Qty, GstRate, Gst, IgstRate, Igst, VatRate, Vat, AddlCess, Amt };

// The purchase invoice details: request, line columns and cells, totals bar, and the return
// lines made from the lines picked.
struct PurchaseInvoiceRules {
    // {"auth", "user_id", "business_id", "invoice_id"}.
    static json::Json byIdBody(const QString& purchaseId);
    // The returns of the purchase from its day to today ("nv-get-return-purchase-id").
    static json::Json returnedLinesBody(const QString& purchaseId, const QString& purchaseDate, QDate today);
    static QList<EarlierReturnLine> earlierReturns(const QList<ReturnPurchaseInvoiceModel>& lines);

    // The columns after the position, by tax system and by what the invoice holds.
    static QList<PurchaseLineColumn> lineColumns(
        const QList<PurchaseInvoiceListModel>& lines, const PurchaseInvoiceTotals& totals, const QString& taxSystem);
    static QString lineHeader(PurchaseLineColumn column);
    static QString lineCell(const PurchaseInvoiceListModel& line, PurchaseLineColumn column);
    // What the line was billed: its cost with its VAT, GST, IGST and additional cess.
    static double amount(const PurchaseInvoiceListModel& line);

    // "ITEMS", "COST", "QTY", "BILL", the taxes, "PAID", "CHANGE" (signed).
    static QList<SummaryCell> totalsRow(
        const QList<PurchaseInvoiceListModel>& lines, const PurchaseInvoiceTotals& totals, const QString& taxSystem);

    // The lines as the return entry weighs them: the unit cost as the price, no discount,
    // tax exclusive, no cess; VAT, GST and IGST only under "GST" and "VAT".
    static QList<ReturnableLine> returnable(const QList<PurchaseInvoiceListModel>& lines, const QString& taxSystem);
    // The posted lines of the picks, in pick order, each refund rounded to paise: what the
    // supplier's account is given.
    static QList<PurchaseReturnListModel> returnLines(
        const QList<PurchaseInvoiceListModel>& lines, const QList<ReturnPick>& picks, const QString& refundOnAccount,
        const QString& auth, const QString& taxSystem);
};

// The sums of one purchase return's lines, exact: the refunds as booked, the rest per unit
// times the quantity returned; shown to the paisa.
struct ReturnedPurchaseTotals {
    Decimal refund;
    Decimal cost;
    double qty = 0.0;
    Decimal gst;
    Decimal vat;
    Decimal addlCess;

    static ReturnedPurchaseTotals of(const QList<ReturnPurchaseInvoiceModel>& lines);
};

enum class ReturnedPurchaseColumn { Item, Refund, Cost, Qty, GstRate, Gst, VatRate, Vat, AddlCess };

// The returned purchase details: request, columns, cells and totals bar.
struct ReturnedPurchaseRules {
    // {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date"}.
    static json::Json linesBody(const QString& purchaseId, const QString& startDate, const QString& endDate);
    static QList<ReturnedPurchaseColumn> columns(const ReturnedPurchaseTotals& totals, const QString& taxSystem);
    static QString header(ReturnedPurchaseColumn column);
    static QString cell(const ReturnPurchaseInvoiceModel& line, ReturnedPurchaseColumn column);
    // "ITEMS", "REFUND", "COST", "QTY", then the taxes as the columns show them.
    static QList<SummaryCell> totalsRow(
        const QList<ReturnPurchaseInvoiceModel>& lines, const ReturnedPurchaseTotals& totals, const QString& taxSystem);
};

}  // namespace nv
