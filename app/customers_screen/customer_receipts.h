#pragma once

#include "customers_screen/account_payments_page.h"
#include "customers_screen/core/receipt_rules.h"
#include "shell/lists/date_range_filter.h"

class QPushButton;

namespace nv {

struct CustomerPaymentsModel;
template <class Payment>
class PaymentsTableModel;
// The payments table: one row per entry of AppData::globalCustomerPayments.
using CustomerPaymentsTableModel = PaymentsTableModel<CustomerPaymentsModel>;

// The payments received in a date range, of one customer (its map from the customer list) or
// of every customer (an empty map, from the More screen), with the totals and the statements.
class CustomerReceipts : public AccountPaymentsPage {
    Q_OBJECT
public:
    explicit CustomerReceipts(QMap<QString, QString> customer, QWidget* parent = nullptr);
    ~CustomerReceipts() override;

    const QMap<QString, QString>& customer() const { return party(); }

    QCoro::Task<> _receiptList();
    void _exportPdfCustomerPayments();
    void _exportPdfCustomerReceiptsForAll();

    QPushButton* addReceiptButton() const { return m_addReceipt; }

private:
    QCoro::Task<> load() override { return _receiptList(); }
    qsizetype listSize() const override;
    void exportStatement(bool oneCustomer) override;
    void rebuildMore() override;

    CustomerPaymentsTableModel* m_model = nullptr;
    QPushButton* m_addReceipt = nullptr;
};

}  // namespace nv
