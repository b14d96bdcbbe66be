#pragma once

#include "purchases/core/purchase_list_rules.h"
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

// One row per return of AppData::globalReturnedPurchases, numbered downwards.
class ReturnedPurchasesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// The purchase returns of a period (from the first of the month), of every supplier or of one,
// with their quantity and refund; a tap on a purchase id opens the returned lines.
class PurchaseReturnedList : public Page {
    Q_OBJECT
public:
    PurchaseReturnedList(const QString& vendorId, const QString& vendorName, QWidget* parent = nullptr);

    bool onBackPressed() override;
    QString vendorId() const { return m_vendorId; }
    QString vendorName() const { return m_vendorName; }
    // The names the supplier screens know the list by.
    QString supplierId() const { return m_vendorId; }
    QString supplierName() const { return m_vendorName; }

    QCoro::Task<> _purchaseReturnList();
    void submitSearch();
    void openReturn(int row);

    bool isFirstLoad() const { return m_isFirstLoad; }
    bool isLoading() const { return m_isLoading; }
    QList<SummaryCell> totalsCells() const;
    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    DataTable* table() const { return m_table; }
    ReturnedPurchasesTableModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totals; }
    QLabel* vendorLine() const { return m_vendorLine; }

private:
    void _setLoadingFalse();
    void rebuild();

    QString m_vendorId;
    QString m_vendorName;
    bool m_isFirstLoad = true;
    bool m_isLoading = false;
    bool m_loaded = false;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QLabel* m_vendorLine = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    ReturnedPurchasesTableModel* m_model = nullptr;
    QLabel* m_totals = nullptr;
};

}  // namespace nv
