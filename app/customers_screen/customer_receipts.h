#pragma once

#include "customers_screen/core/receipt_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QMap>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class Spinner;
class TextField;

// The payments table: one row per entry of AppData::globalCustomerPayments.
class CustomerPaymentsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reload();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// The two read-only date fields of the list screens' period, each opening the range picker.
class ReceiptDateRange : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptDateRange(QWidget* parent = nullptr);
    void setRange(const receipt_rules::Range& range);
    TextField* startField() const { return m_start; }
    TextField* endField() const { return m_end; }

Q_SIGNALS:
    void startTapped();
    void endTapped();

private:
    TextField* m_start = nullptr;
    TextField* m_end = nullptr;
};

// The payments received in a date range, of one customer (its map from the customer list) or
// of every customer (an empty map, from the More screen), with the totals and the statements.
class CustomerReceipts : public Page {
    Q_OBJECT
public:
    explicit CustomerReceipts(QMap<QString, QString> customer, QWidget* parent = nullptr);
    ~CustomerReceipts() override;

    bool onBackPressed() override;

    const QMap<QString, QString>& customer() const { return m_customer; }
    const receipt_rules::Range& range() const { return m_range; }
    // The range of the payments on show: that of the last load that answered.
    const receipt_rules::Range& shownRange() const { return m_shownRange; }
    receipt_rules::Totals totals() const { return m_totals; }
    bool isBusy() const { return m_busy; }

    void setDate();
    QCoro::Task<> _receiptList();
    QCoro::Task<> pickRange(bool fromStart);
    void applyPick(bool fromStart, const QList<QDate>& picked);
    void _exportPdfCustomerPayments();
    void _exportPdfCustomerReceiptsForAll();
    void _setLoadingFalse();

    ReceiptDateRange* dateRow() const { return m_dates; }
    DataTable* table() const { return m_table; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* addReceiptButton() const { return m_addReceipt; }
    QLabel* summary() const { return m_summary; }

private:
    void rebuild();
    void exportStatement(bool oneCustomer);

    QMap<QString, QString> m_customer;
    receipt_rules::Range m_range;
    receipt_rules::Range m_shownRange;
    receipt_rules::Totals m_totals;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    ReceiptDateRange* m_dates = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    CustomerPaymentsTableModel* m_model = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_addReceipt = nullptr;
    QLabel* m_summary = nullptr;
};

}  // namespace nv
