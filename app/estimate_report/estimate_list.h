#pragma once

#include "estimate_report/core/estimate_rules.h"
#include "shell/lists/period_list.h"

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;

namespace nv {

// The estimates of a period, of every customer or of one. It first uploads the estimates the
// counter saved offline, then loads; a tap on an estimate opens its details, Admin deletes.
class EstimateList : public PeriodList {
    Q_OBJECT
public:
    EstimateList(
        const QString& customerId, const QString& customerName, std::function<void()> onBack,
        QWidget* parent = nullptr);
    ~EstimateList() override;

    QString customerId() const { return partyId(); }
    QString customerName() const { return partyName(); }
    const std::function<void()>& openEstimate() const { return m_onBack; }

    // The upload of the saved estimates, then the list load.
    QCoro::Task<> _updateSavedEstimate();
    void refresh() { _updateSavedEstimate(); }
    QCoro::Task<> _estimateList();
    QCoro::Task<> postDeleteEstimate(QString estimateId);
    QCoro::Task<> _deleteEstimateDialog(int row);
    QCoro::Task<> _printReceiptDialog(int row);
    QCoro::Task<> exportPressed();
    void openEstimateAt(int row);
    // Closes the list (when shown) and runs its onBack.
    void back();

    const EstimateListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;

    QLabel* summaryText() const { return footLabel(); }
    // Why saved estimates still wait on the device; hidden when nothing waits.
    QLabel* uploadNote() const { return m_uploadNote; }
    QPushButton* exportButton() const { return m_export; }

protected:
    int recordCount() const override;
    int columnCount() const override { return int(m_columns.size()); }
    QVariant cellData(int row, int column, int role) const override;
    QString columnHeader(int column) const override;
    QVariant rowHeaderIcon() const override;
    void loadPeriod() override { _estimateList(); }
    bool opensRecord(int column) const override { return m_columns.at(column) == EstimateColumn::Estimate; }
    void openRecord(int row) override { openEstimateAt(row); }
    void rowHeaderTap(int row) override { _printReceiptDialog(row); }
    QString footText() const override;
    void rebuilt() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> printEstimate(QString estimateId);
    void generateReport(bool profit);

    std::function<void()> m_onBack;
    QList<EstimateColumn> m_columns;
    EstimateListTotals m_totals;

    QLabel* m_uploadNote = nullptr;
    QPushButton* m_export = nullptr;
};

}  // namespace nv
