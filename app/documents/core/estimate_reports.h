#pragma once

#include "documents/core/pdf_report_layout.h"
#include "estimate_report/core/estimate_rules.h"
#include "models/estimate_list_model.h"

#include <QList>
#include <QString>

namespace nv {

// What the estimate list hands its reports.
struct EstimateReportInput {
    QList<EstimateListModel> estimates;
    EstimateListTotals totals;
    QString customerName;  // "" for all customers
    QString startDate;
    QString endDate;
    QString taxSystem;
    double cessRate = 0.0;
    QString footerText;
};

namespace estimate_reports {

// "Sales-Report.pdf": the estimates in the columns of the tax system and its cess.
PdfReport estimateReport(const EstimateReportInput& in);
// "Profit-Report.pdf": price, discount, cost and profit of each estimate; no customer in the title.
PdfReport profitReport(const EstimateReportInput& in);

}  // namespace estimate_reports

}  // namespace nv
