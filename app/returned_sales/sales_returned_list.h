#pragma once

#include "shell/lists/period_list.h"

#include <QCoroTask>

class QLabel;

namespace nv {

// The sales returns of a period, of every customer or of one, with their quantity and
// refund; a tap on an invoice opens the returned lines.
class SalesReturnedList : public PeriodList {
    Q_OBJECT
public:
    SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr);

    QString customerId() const { return partyId(); }
    QString customerName() const { return partyName(); }

    QCoro::Task<> _salesReturnList();
    void openReturn(int row);

    QLabel* totalsText() const { return footLabel(); }

protected:
    int recordCount() const override;
    int columnCount() const override;
    QVariant cellData(int row, int column, int role) const override;
    QString columnHeader(int column) const override;
    void loadPeriod() override { _salesReturnList(); }
    bool opensRecord(int column) const override;
    void openRecord(int row) override { openReturn(row); }
    QString footText() const override;
};

}  // namespace nv
