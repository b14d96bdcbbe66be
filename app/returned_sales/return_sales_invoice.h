#pragma once

#include "returned_sales/core/returned_sale_rules.h"
#include "sales_report/details_screen.h"

#include <QCoroTask>

namespace nv {

// One row per line of AppData::globalReturnSalesInvoice.
using ReturnedLinesModel = RuledLinesModel<ReturnSalesInvoiceModel, ReturnColumn>;

// The lines of one sales return with their refund, taxes and (for "Admin") cost and profit.
class ReturnSalesInvoiceDetails : public DetailsScreen {
    Q_OBJECT
public:
    ReturnSalesInvoiceDetails(QString salesId, QString invoiceNo, QString returnDate, QString startDate,
                              QString endDate, QWidget* parent = nullptr);

    bool onBackPressed() override { return !appData().globalIsLoading; }
    QCoro::Task<> _invoiceListById(QString salesId);

    const ReturnedSaleTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const override;
    bool isInitialLoad() const { return isTableLoading(); }
    ReturnedLinesModel* model() const { return m_lines; }

private:
    QString m_salesId;
    QString m_invoiceNo;
    QString m_returnDate;
    QString m_startDate;
    QString m_endDate;
    ReturnedSaleTotals m_totals;
    ReturnedLinesModel* m_lines = nullptr;
};

}  // namespace nv
