#pragma once

#include "documents/core/pdf_report_layout.h"
#include "models/purchase_list_model.h"

#include <QList>
#include <QString>

namespace nv {

// The purchase list's six running totals.
struct PurchaseListTotals {
    double bill = 0.0;
    double cost = 0.0;
    double gst = 0.0;
    double igst = 0.0;
    double vat = 0.0;
    double addlCess = 0.0;

    static PurchaseListTotals of(const QList<PurchaseListModel>& purchases);
};

struct PurchaseReportInput {
    QList<PurchaseListModel> purchases;
    PurchaseListTotals totals;
    QString vendorName;  // "" when the list shows every supplier
    QString startDate;
    QString endDate;
    QString taxSystem;
    QString footerText;
};

namespace purchase_report {

// "Purchase-Report.pdf": the invoices in the columns of the tax system, "ADD'L CESS" only
// when the list's additional cess is above 0. A list of every supplier names none.
PdfReport purchaseReport(const PurchaseReportInput& in);

}  // namespace purchase_report

}  // namespace nv
