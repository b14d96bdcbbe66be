#pragma once

#include "documents/pdf_report_export.h"
#include "estimate_report/core/estimate_rules.h"
#include "sales_report/core/list_request.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class DateRangeFilter;
class Spinner;

// The estimate table: one row per estimate of AppData::globalEstimates, in list order.
class EstimateTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EstimateTableModel(QObject* parent = nullptr);
    void reload();
    const QList<EstimateColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<EstimateColumn> m_columns;
};

// The estimates of a period, of every customer or of one. It first uploads the estimates the
// counter saved offline, then loads; a tap on an estimate opens its details, Admin deletes.
class EstimateList : public Page {
    Q_OBJECT
public:
    EstimateList(
        const QString& customerId, const QString& customerName, std::function<void()> onBack,
        QWidget* parent = nullptr);
    ~EstimateList() override;

    QString customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }
    const std::function<void()>& openEstimate() const { return m_onBack; }

    // The upload of the saved estimates, then the list load.
    QCoro::Task<> _updateSavedEstimate();
    void refresh() { _updateSavedEstimate(); }
    QCoro::Task<> _estimateList();
    QCoro::Task<> postDeleteEstimate(QString estimateId);
    QCoro::Task<> _deleteEstimateDialog(int row);
    QCoro::Task<> _printReceiptDialog(int row);
    QCoro::Task<> exportPressed();
    void submitSearch();
    void openEstimateAt(int row);
    // Closes the list (when shown) and runs its onBack.
    void back();

    bool isInitialLoad() const { return m_isInitialLoad; }
    bool isLoading() const { return m_isLoading; }
    // An estimate report is being made: the progress bar shows and Export waits.
    bool isReportLoading() const { return m_isReportLoading; }
    const EstimateListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;

    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    DataTable* table() const { return m_table; }
    EstimateTableModel* model() const { return m_model; }
    QLabel* summaryText() const { return m_summary; }
    // Why saved estimates still wait on the device; hidden when nothing waits.
    QLabel* uploadNote() const { return m_uploadNote; }
    QPushButton* exportButton() const { return m_export; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setLoadingFalse();
    void rebuild();
    QCoro::Task<> printEstimate(QString estimateId);
    void generateReport(bool profit);
    void setReportBusy(bool busy);

    QString m_customerId;
    QString m_customerName;
    std::function<void()> m_onBack;
    bool m_isInitialLoad = true;
    bool m_isLoading = false;
    int m_uploads = 0;
    int m_actions = 0;  // deletions and prints under way
    bool m_isReportLoading = false;
    int m_reports = 0;  // report exports under way
    EstimateListTotals m_totals;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QLabel* m_uploadNote = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    EstimateTableModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_export = nullptr;
};

}  // namespace nv
