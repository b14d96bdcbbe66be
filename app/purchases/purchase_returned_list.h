#pragma once

#include "purchases/core/purchase_list_rules.h"
#include "shell/lists/period_list.h"

#include <QCoroTask>

class QLabel;

namespace nv {

// The purchase returns of a period (from the first of the month), of every supplier or of one,
// with their quantity and refund; a tap on a purchase id opens the returned lines.
class PurchaseReturnedList : public PeriodList {
    Q_OBJECT
public:
    PurchaseReturnedList(const QString& vendorId, const QString& vendorName, QWidget* parent = nullptr);

    QString vendorId() const { return partyId(); }
    QString vendorName() const { return partyName(); }
    // The names the supplier screens know the list by.
    QString supplierId() const { return partyId(); }
    QString supplierName() const { return partyName(); }

    QCoro::Task<> _purchaseReturnList();
    void openReturn(int row);

    bool isFirstLoad() const { return isInitialLoad(); }
    QList<SummaryCell> totalsCells() const;
    QLabel* totalsText() const { return footLabel(); }
    QLabel* vendorLine() const { return partyLine(); }

protected:
    int recordCount() const override;
    int columnCount() const override;
    QVariant cellData(int row, int column, int role) const override;
    QString columnHeader(int column) const override;
    void loadPeriod() override { _purchaseReturnList(); }
    bool opensRecord(int column) const override { return column == 0; }
    void openRecord(int row) override { openReturn(row); }
    QString footText() const override;

private:
    bool m_loaded = false;
};

}  // namespace nv
