#pragma once

#include "customers_screen/account_list_page.h"
#include "customers_screen/core/customer_rules.h"

class QLabel;
class QPushButton;

namespace nv {

// The customer accounts of the business: AppData.globalCustomers shown as tiles (the two cash
// parties taken out), searched through the service, with each customer's sales, estimates,
// returns, payments received, redeemed points, payment entry, edit form and reminder, and the
// totals with the export of the list.
class CustomerList : public AccountListPage {
    Q_OBJECT
public:
    explicit CustomerList(QWidget* parent = nullptr);

    QCoro::Task<> _fetchCustomers();
    static void _removeCashCustomers();
    // Opens the chat link; false when the link base is not https or the launcher refuses it.
    bool _sendWhatsAppWelcomeMessage(const CustomerListModel& customer);
    void _exportPdfCustomerList();

    customer_rules::Totals totals() const { return m_totals; }
    bool isListLoading() const { return m_firstLoad; }

    QPushButton* exportButton() const { return m_export; }
    QLabel* totalsLabel() const { return m_totalsLabel; }

    // What a tile's buttons do, by the customer's place in the list.
    void openPayment(int index);
    void openEdit(int index);
    void openReceipts(int index);
    void openRedeemed(int index);

private:
    QCoro::Task<> load() override { return _fetchCustomers(); }
    QWidget* makeTile(int index, QWidget* parent) override;
    static int listed(const QString& customerId);
    qsizetype listSize() const override;
    void rebuildMore() override;
    // The places in the shared list of the customers the tiles show: the counter may put the
    // cash parties back into it, and they are no accounts.
    const QList<int>& shownRows() const;

    mutable QList<int> m_shownRows;
    mutable const CustomerListModel* m_shownFrom = nullptr;
    mutable qsizetype m_shownOf = -1;

    customer_rules::Totals m_totals;
    QPushButton* m_export = nullptr;
    QLabel* m_totalsLabel = nullptr;
};

}  // namespace nv
