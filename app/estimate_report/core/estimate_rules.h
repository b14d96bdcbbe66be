#pragma once

#include "models/customer_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/estimate_return_list_model.h"
#include "platform/json/json_writer.h"
#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"

#include <QList>
#include <QString>

namespace nv {

// The sums of the listed estimates.
struct EstimateListTotals {
    double totalBill = 0.0;
    double totalPrice = 0.0;
    double totalDiscount = 0.0;
    double totalCost = 0.0;
    double totalProfit = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalVat = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;

    static EstimateListTotals of(const QList<EstimateListModel>& estimates);
};

enum class EstimateColumn { Customer, Estimate, Date, Bill, Price, Cost, Gst, Igst, Cess, AddlCess, Vat, Profit };

struct EstimateListRules {
    static QList<EstimateColumn> columns(const QString& role, const QString& taxSystem);
    static QString header(EstimateColumn column);
    static QString cell(const EstimateListModel& estimate, EstimateColumn column);
    // "INVS", "PRICE", ..., "BILL", "PROFIT" with their values.
    static QList<SummaryCell> summary(const EstimateListTotals& totals, int count, const QString& role,
                                      const QString& taxSystem, double cessRate);

    // Characters 7 to 15 of an id; an id shorter than 15 characters whole.
    static QString shortId(const QString& estimateId);

    static json::Json listBody(const QString& search, const QString& startDate, const QString& endDate,
                               const QString& customerId);
    static json::Json deleteBody(const QString& estimateId);
    static json::Json linesBody(const QString& estimateId);
    static json::Json customerBody(const QString& customerId);

    static QString waitingUploadText();
    // The service refused them: what it said follows.
    static QString refusedUploadText(const QString& said);
    static QString unreadableQueueText();
};

// The line table, its totals and the return entry's lines are the invoice details' own
// (InvoiceDetailsRules); these are the estimate's.
struct EstimateDetailsRules {
    // "Estimate#" and the short id, with the tax-inclusive mark when the first line has it.
    static QString numberLine(const QString& estimateId, const QList<EstimateDetailsListModel>& lines);

    // The deletion entries of the picks, in pick order.
    static QList<EstimateReturnListModel> returnLines(const QList<EstimateDetailsListModel>& lines,
                                                      const QList<ReturnPick>& picks, const QString& auth);
};

}  // namespace nv
