#pragma once

#include "returned_sales/core/returned_sale_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>

class QLabel;
class QProgressBar;

namespace nv {

class DataTable;
class Spinner;

// One row per line of AppData::globalReturnSalesInvoice.
class ReturnedLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload(const ReturnedSaleTotals& totals);
    const QList<ReturnColumn>& columns() const { return m_columns; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool showFullItemName = false;

private:
    QList<ReturnColumn> m_columns;
};

// The lines of one sales return with their refund, taxes and (for "Admin") cost and profit.
class ReturnSalesInvoiceDetails : public Page {
    Q_OBJECT
public:
    ReturnSalesInvoiceDetails(QString salesId, QString invoiceNo, QString returnDate, QString startDate,
                              QString endDate, QWidget* parent = nullptr);

    bool onBackPressed() override;
    QCoro::Task<> _invoiceListById(QString salesId);

    const ReturnedSaleTotals& totals() const { return m_totals; }
    QList<SummaryCell> totalsCells() const;
    bool isLoading() const { return m_isLoading; }
    bool isInitialLoad() const { return m_isInitialLoad; }
    DataTable* table() const { return m_table; }
    ReturnedLinesModel* model() const { return m_model; }
    QLabel* totalsText() const { return m_totalsText; }

private:
    void _setLoadingFalse();
    void rebuild();

    QString m_salesId;
    QString m_invoiceNo;
    QString m_returnDate;
    QString m_startDate;
    QString m_endDate;
    bool m_isInitialLoad = true;
    bool m_isLoading = false;
    ReturnedSaleTotals m_totals;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    ReturnedLinesModel* m_model = nullptr;
    QLabel* m_totalsText = nullptr;
};

}  // namespace nv
