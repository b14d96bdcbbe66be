#pragma once

#include "documents/core/purchase_report.h"
#include "models/purchase_list_model.h"
#include "models/returned_purchase_list_model.h"
#include "platform/json/json_writer.h"
#include "sales_report/core/sales_list_rules.h"

#include <QList>
#include <QString>

namespace nv {

enum class PurchaseColumn { Supplier, PurchaseId, Date, Bill, Cost, Gst, Igst, Vat, AddlCess };

// The purchase list: its request, columns, cells and totals bar.
struct PurchaseListRules {
    // SUPPLIER, PURCHASE ID, DATE, BILL, COST, then GST and IGST under "GST", VAT under "VAT",
    // and ADD'L CESS under either when the invoices shown carry some.
    static QList<PurchaseColumn> columns(const QString& taxSystem, const PurchaseListTotals& totals);
    static QString header(PurchaseColumn column);
    static QString cell(const PurchaseListModel& purchase, PurchaseColumn column);
    // "INVS", "COST", the taxes as the columns show them, "BILL".
    static QList<SummaryCell> summary(const PurchaseListTotals& totals, int count, const QString& taxSystem);

    // {"auth", "user_id", "business_id", "invoice_id", "start_date", "end_date", "vendor_id"}: the
    // body of "nv-get-purchase" and of "nv-get-returned-purchase".
    static json::Json
    listBody(const QString& search, const QString& startDate, const QString& endDate, const QString& vendorId);
};

// The purchase returns list: its rows and totals row.
struct PurchaseReturnsRules {
    enum class Column { PurchaseId, Date, Qty, Refund };
    static QList<Column> columns() { return {Column::PurchaseId, Column::Date, Column::Qty, Column::Refund}; }
    static QString header(Column column);
    static QString cell(const ReturnedPurchaseListModel& row, Column column);
    // "INVS", "QTY", "REFUND".
    static QList<SummaryCell> totals(const QList<ReturnedPurchaseListModel>& returns);
};

}  // namespace nv
