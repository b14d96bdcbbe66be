#pragma once

#include "models/return_sales_invoice_model.h"
#include "models/returned_sales_list_model.h"
#include "platform/json/json_writer.h"
#include "sales_report/core/sales_list_rules.h"

#include <QList>
#include <QString>

namespace nv {

// The returns list: its request, rows and totals.
struct ReturnedSalesRules {
    static json::Json listBody(const QString& search, const QString& startDate, const QString& endDate,
                               const QString& customerId);
    // The date cell: the day above the time; a shorter or other text as it came.
    static QString dateCell(const QString& returnDate);
    static QList<SummaryCell> totals(const QList<ReturnedSalesListModel>& returns);
};

enum class ReturnColumn { Item, Refund, Profit, Price, Cost, Qty, GstRate, Gst, VatRate, Vat, CessRate, Cess, AddlCess, Loyalty };

// The sums of one return's lines.
struct ReturnedSaleTotals {
    double totalRefund = 0.0;
    double totalPrice = 0.0;
    double totalCost = 0.0;
    double totalProfit = 0.0;
    double totalQty = 0.0;
    double totalGst = 0.0;
    double totalVat = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;
    double totalLoyaltyPoints = 0.0;

    static ReturnedSaleTotals of(const QList<ReturnSalesInvoiceModel>& lines);
};

// The returned-sale details: request, columns, cells and totals row.
struct ReturnedSaleRules {
    static json::Json linesBody(const QString& salesId, const QString& startDate, const QString& endDate);
    // The share of a rate in one unit: p×R/(100+R) for a tax-inclusive line, p×R/100 otherwise.
    static double share(const ReturnSalesInvoiceModel& line, double rate);
    // The GST rate of the line: its IGST rate on an inter-state sale.
    static double gstRate(const ReturnSalesInvoiceModel& line, bool interState);
    static bool interState(const QList<ReturnSalesInvoiceModel>& lines);
    static QList<ReturnColumn> columns(const QList<ReturnSalesInvoiceModel>& lines, const ReturnedSaleTotals& totals,
                                       const QString& role, const QString& taxSystem);
    static QString header(ReturnColumn column, bool interState);
    static QString cell(const ReturnSalesInvoiceModel& line, ReturnColumn column, bool interState);
    static QList<SummaryCell> totalsRow(const QList<ReturnSalesInvoiceModel>& lines, const ReturnedSaleTotals& totals,
                                       const QString& role, const QString& taxSystem);
};

}  // namespace nv
