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
class QPushButton;

namespace nv {

class DataTable;
class DateRangeFilter;
class Spinner;

// The purchase table: one row per invoice of AppData::globalPurchases, numbered downwards.
class PurchasesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload(const PurchaseListTotals& totals);
    const QList<PurchaseColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<PurchaseColumn> m_columns;
};

// The purchase invoices of a period, of every supplier or of one, with their totals, searched
// by purchase id on the service; a tap on a purchase id opens its details, and "Export" shares
// the list as the purchase report.
class PurchaseList : public Page {
    Q_OBJECT
public:
    PurchaseList(const QString& vendorId, const QString& vendorName, QWidget* parent = nullptr);
    ~PurchaseList() override;

    bool onBackPressed() override;
    QString vendorId() const { return m_vendorId; }
    QString vendorName() const { return m_vendorName; }
    // The names the supplier screens know the list by.
    QString supplierId() const { return m_vendorId; }
    QString supplierName() const { return m_vendorName; }

    QCoro::Task<> _purchaseList();
    // The details' callback: the list again with its period and search.
    void refresh();
    void submitSearch();
    void openInvoice(int row);
    void _generatePurchaseReport();

    bool isFirstLoad() const { return m_isFirstLoad; }
    bool isLoading() const { return m_isLoading; }
    const PurchaseListTotals& totals() const { return m_totals; }
    QList<SummaryCell> summaryCells() const;

    DateRangeFilter* dateFilter() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    DataTable* table() const { return m_table; }
    PurchasesTableModel* model() const { return m_model; }
    QLabel* summaryText() const { return m_summary; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* vendorLine() const { return m_vendorLine; }

private:
    void _setLoadingFalse();
    void rebuild();

    QString m_vendorId;
    QString m_vendorName;
    bool m_isFirstLoad = true;
    bool m_isLoading = false;
    PurchaseListTotals m_totals;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    QLabel* m_vendorLine = nullptr;
    DateRangeFilter* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    PurchasesTableModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_export = nullptr;
};

}  // namespace nv
