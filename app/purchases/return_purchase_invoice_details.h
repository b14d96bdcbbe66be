#pragma once

#include "purchases/core/purchase_invoice_rules.h"
#include "sales_report/details_screen.h"

#include <QCoroTask>

namespace nv {

// One row per line of AppData::globalReturnPurchaseInvoice.
using ReturnedPurchaseLinesModel = RuledLinesModel<ReturnPurchaseInvoiceModel, ReturnedPurchaseColumn>;

// The lines that went back to the supplier from one purchase in the returns list's period,
// with their refunds, costs and taxes. It only reads.
class ReturnPurchaseInvoiceDetails : public DetailsScreen {
    Q_OBJECT
public:
    ReturnPurchaseInvoiceDetails(
        QString purchaseId, QString returnDate, QString startDate, QString endDate, QWidget* parent = nullptr);

    bool onBackPressed() override { return !appData().globalIsLoading; }
    QCoro::Task<> _invoiceListById(QString purchaseId);

    const ReturnedPurchaseTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const override;
    bool isFirstLoad() const { return isTableLoading(); }
    ReturnedPurchaseLinesModel* model() const { return m_lines; }

private:
    QString m_purchaseId;
    QString m_returnDate;
    QString m_startDate;
    QString m_endDate;
    ReturnedPurchaseTotals m_totals;
    ReturnedPurchaseLinesModel* m_lines = nullptr;
};

}  // namespace nv
