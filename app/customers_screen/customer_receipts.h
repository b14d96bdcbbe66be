#pragma once

#include "customers_screen/core/receipt_rules.h"
#include "shell/lists/date_range_filter.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QMap>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nv {

class DataTable;
class Spinner;
class TextField;

struct CustomerPaymentsModel;
template <class Payment>
class PaymentsTableModel;
// The payments table: one row per entry of AppData::globalCustomerPayments.
using CustomerPaymentsTableModel = PaymentsTableModel<CustomerPaymentsModel>;

// The payments received in a date range, of one customer (its map from the customer list) or
// of every customer (an empty map, from the More screen), with the totals and the statements.
class CustomerReceipts : public Page {
    Q_OBJECT
public:
    explicit CustomerReceipts(QMap<QString, QString> customer, QWidget* parent = nullptr);
    ~CustomerReceipts() override;

    bool onBackPressed() override;

    const QMap<QString, QString>& customer() const { return m_customer; }
    const DateRange& range() const { return m_dates->range(); }
    // The range of the payments on show: that of the last load that answered.
    const DateRange& shownRange() const { return m_shownRange; }
    receipt_rules::Totals totals() const { return m_totals; }
    bool isBusy() const { return m_busy; }

    void setDate();
    QCoro::Task<> _receiptList();
    void _exportPdfCustomerPayments();
    void _exportPdfCustomerReceiptsForAll();
    void _setLoadingFalse();

    DateRangeFilter* dateRow() const { return m_dates; }
    DataTable* table() const { return m_table; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* addReceiptButton() const { return m_addReceipt; }
    QLabel* summary() const { return m_summary; }

private:
    void rebuild();
    void exportStatement(bool oneCustomer);

    QMap<QString, QString> m_customer;
    DateRange m_shownRange;
    receipt_rules::Totals m_totals;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    DateRangeFilter* m_dates = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    CustomerPaymentsTableModel* m_model = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_addReceipt = nullptr;
    QLabel* m_summary = nullptr;
};

}  // namespace nv
