#pragma once

#include "purchases/core/purchase_list_rules.h"
#include "shell/lists/period_list.h"

#include <QCoroTask>

class QLabel;
class QPushButton;

namespace nv {

// The purchase invoices of a period, of every supplier or of one, with their totals, searched
// by purchase id on the service; a tap on a purchase id opens its details, and "Export" shares
// the list as the purchase report.
class PurchaseList : public PeriodList {
    Q_OBJECT
public:
    PurchaseList(const QString& vendorId, const QString& vendorName, QWidget* parent = nullptr);
    ~PurchaseList() override;

    QString vendorId() const { return partyId(); }
    QString vendorName() const { return partyName(); }
    // The names the supplier screens know the list by.
    QString supplierId() const { return partyId(); }
    QString supplierName() const { return partyName(); }

    QCoro::Task<> _purchaseList();
    // The details' callback: the list again with its period and search.
    void refresh();
    void openInvoice(int row);
    void _generatePurchaseReport();

    bool isFirstLoad() const { return isInitialLoad(); }
    const PurchaseListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;

    QLabel* summaryText() const { return footLabel(); }
    QPushButton* exportButton() const { return m_export; }
    QLabel* vendorLine() const { return partyLine(); }

protected:
    int recordCount() const override;
    int columnCount() const override { return int(m_columns.size()); }
    QVariant cellData(int row, int column, int role) const override;
    QString columnHeader(int column) const override;
    void loadPeriod() override { _purchaseList(); }
    bool opensRecord(int column) const override { return m_columns.at(column) == PurchaseColumn::PurchaseId; }
    void openRecord(int row) override { openInvoice(row); }
    QString footText() const override;
    void rebuilt() override;

private:
    QList<PurchaseColumn> m_columns;
    PurchaseListTotals m_totals;
    QPushButton* m_export = nullptr;
};

}  // namespace nv
