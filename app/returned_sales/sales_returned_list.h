#pragma once

#include "sales_report/core/list_request.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace nv {

class DataTable;
class DateRangeFilter;
class Spinner;

// One row per return of AppData::globalReturnedSales.
class ReturnedSalesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// The sales returns of a period, of every customer or of one, with their quantity and
// refund; a tap on an invoice opens the returned lines.
class SalesReturnedList : public Page {
    Q_OBJECT
public:
    SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr);

    bool onBackPressed() override;
    QString customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }

    QCoro::Task<> _salesReturnList();
    void submitSearch();
    void openReturn(int row);

    bool isLoading() const { return m_isLoading; }
    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    DataTable* table() const { return m_table; }
    ReturnedSalesTableModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totals; }

private:
    void _setLoadingFalse();
    void rebuild();

    QString m_customerId;
    QString m_customerName;
    bool m_isInitialLoad = true;
    bool m_isLoading = false;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    ReturnedSalesTableModel* m_model = nullptr;
    QLabel* m_totals = nullptr;
};

}  // namespace nv
