#pragma once

#include "models/customer_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/return_sales_invoice_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_return_list_model.h"
#include "platform/decimal/sale_figures.h"
#include "platform/json/json_writer.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

// The figures of one invoice's (or estimate's) lines, as every paper of the sale prints them,
// worked from their prices, quantities and rates under `taxSystem`; and what the records
// themselves sum.
struct InvoiceTotals {
    SaleFigures figures;
    double totalLoyaltyPoints = 0.0;
    Decimal totalRoundingOff;

    static InvoiceTotals of(const QList<SalesInvoiceListModel>& lines, const QString& taxSystem);
    static InvoiceTotals of(const QList<EstimateDetailsListModel>& lines, const QString& taxSystem);
};

enum class LineColumn { Item, Price, Cost, Qty, Disc, Rate, Gst, VatRate, Vat, AddlCess, Amt, Profit };

// The line tables of an invoice and of an estimate share their columns, cells and totals; an
// estimate heads its tax column "IGST" when it is inter-state. A balance below 0 shows as
// "DUE" with the amount still to be paid, as the printed documents show it.
struct InvoiceDetailsRules {
    // The line table's columns after the position.
    static QList<LineColumn>
    lineColumns(const QList<SalesInvoiceListModel>& lines, const QString& role, const QString& taxSystem);
    static QList<LineColumn>
    lineColumns(const QList<EstimateDetailsListModel>& lines, const QString& role, const QString& taxSystem);
    static QString lineHeader(LineColumn column, const QList<SalesInvoiceListModel>& lines);
    static QString lineHeader(LineColumn column, const QList<EstimateDetailsListModel>& lines);
    // A line's cell; its discount, taxes, AMT (the price less the discount, plus the tax unless
    // the price holds it) and profit are its share of the invoice's figures.
    static QString lineCell(const SalesInvoiceListModel& line, const SaleLineFigures& share, LineColumn column);
    static QString lineCell(const EstimateDetailsListModel& line, const SaleLineFigures& share, LineColumn column);

    // The totals row, header and value.
    static QList<SummaryCell> totalsRow(
        const QList<SalesInvoiceListModel>& lines, const InvoiceTotals& totals, const QString& role,
        const QString& taxSystem);
    static QList<SummaryCell> totalsRow(
        const QList<EstimateDetailsListModel>& lines, const InvoiceTotals& totals, const QString& role,
        const QString& taxSystem);

    static json::Json customerBody(const QString& customerId);
    // The returns of the sale from its day to today ("nv-get-return-sales-id").
    static json::Json returnedLinesBody(const QString& salesId, const QString& salesDate, QDate today);

    // The lines as returns draw on them, each charged its sale's tax: the tax system the line
    // was sold under where the listing carries it, else `taxSystem` (the business's); none for
    // a tax-exempt customer.
    static ReturnableLine returnable(const SalesInvoiceListModel& line, const QString& taxSystem);
    static QList<ReturnableLine> returnable(const QList<SalesInvoiceListModel>& lines, const QString& taxSystem);
    static QList<ReturnableLine> returnable(const QList<EstimateDetailsListModel>& lines, const QString& taxSystem);
    // The posted lines of the picks, in pick order, each refund rounded to paise: what the
    // customer is given back. They carry the rates of the tax system the line was sold under
    // (as returnable() finds it), none without one.
    static QList<SalesReturnListModel> returnLines(
        const QList<SalesInvoiceListModel>& lines, const QList<ReturnPick>& picks, const QString& refundOnAccount,
        const QString& auth, const QString& taxSystem);
};

}  // namespace nv
