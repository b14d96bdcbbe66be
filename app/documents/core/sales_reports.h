#pragma once

#include "documents/core/pdf_report_layout.h"
#include "models/sales_list_model.h"
#include "models/top_sales_performer_model.h"
#include "models/top_selling_product_list.h"
#include "sales_report/core/ranking_rules.h"
#include "sales_report/core/sales_list_rules.h"

#include <QList>
#include <QString>

namespace nv {

// What the sales list hands its reports: the sales shown, their totals, its period and the
// business's tax settings.
struct SalesReportInput {
    QList<SalesListModel> sales;
    SalesListTotals totals;
    QString customerName;  // "" for all customers
    QString startDate;     // "yyyy/MM/dd", as the date fields show them
    QString endDate;
    QString taxSystem;  // "GST", "VAT" or "" for no tax
    double cessRate = 0.0;
    QString footerText;  // "Powered by " and the program's name
};

// The rows of a ranking, sorted, and what the page says of them.
struct RankingReportInput {
    Ranking ranking = Ranking::TopSellingProducts;
    QList<TopSellingProductList> products;
    QList<TopSalesPerformerModel> sellers;
    QString role;  // "Admin" adds the PROFIT column to the top-selling and seller rankings
    QString displayName;
    QString startDate;
    QString endDate;
    QString footerText;  // the business's second footer text
};

// The profit report of sales or of estimates: one row per document with its price,
// discount, cost and profit, and their totals.
struct ProfitRow {
    QString number;
    QString date;
    double price = 0.0;
    double discount = 0.0;
    double cost = 0.0;
    double profit = 0.0;
};

struct ProfitReportInput {
    QString numberHeader;  // "INVOICE#" or "ESTIMATE#"
    QList<ProfitRow> rows;
    ProfitRow totals;
    QString startDate;
    QString endDate;
    QString declaration;
    QString footerText;
};

namespace sales_reports {

// "Profit-Report.pdf" of sales or estimates.
PdfReport profitReport(const ProfitReportInput& in);

// "Sales-Report.pdf": landscape, one row per sale in the columns of the tax system.
PdfReport salesReport(const SalesReportInput& in);
// "Profit-Report.pdf": price, discount, cost and profit of each sale.
PdfReport profitReport(const SalesReportInput& in);
// The ranking's own file, without business block, totals or declaration.
PdfReport rankingReport(const RankingReportInput& in);

}  // namespace sales_reports

}  // namespace nv
