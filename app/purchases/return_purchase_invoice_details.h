#pragma once

#include "purchases/core/purchase_invoice_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QLabel;
class QProgressBar;

namespace nv {

class DataTable;
class Spinner;

// One row per line of AppData::globalReturnPurchaseInvoice.
class ReturnedPurchaseLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload(const ReturnedPurchaseTotals& totals);
    const QList<ReturnedPurchaseColumn>& columns() const { return m_columns; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool showFullItemName = false;

private:
    QList<ReturnedPurchaseColumn> m_columns;
};

// The lines that went back to the supplier from one purchase in the returns list's period,
// with their refunds, costs and taxes. It only reads.
class ReturnPurchaseInvoiceDetails : public Page {
    Q_OBJECT
public:
    ReturnPurchaseInvoiceDetails(
        QString purchaseId, QString returnDate, QString startDate, QString endDate, QWidget* parent = nullptr);

    bool onBackPressed() override;
    QCoro::Task<> _invoiceListById(QString purchaseId);

    const ReturnedPurchaseTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const;
    bool isLoading() const { return m_isLoading; }
    bool isFirstLoad() const { return m_isFirstLoad; }
    DataTable* table() const { return m_table; }
    ReturnedPurchaseLinesModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }

private:
    void _setLoadingFalse();
    void rebuild();

    QString m_purchaseId;
    QString m_returnDate;
    QString m_startDate;
    QString m_endDate;
    bool m_isFirstLoad = true;
    bool m_isLoading = false;
    ReturnedPurchaseTotals m_totals;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    ReturnedPurchaseLinesModel* m_model = nullptr;
    QLabel* m_totalsText = nullptr;
};

}  // namespace nv
