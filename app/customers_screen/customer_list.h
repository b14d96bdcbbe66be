#pragma once

#include "customers_screen/core/customer_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nv {

class AccountPaymentEntry;
class Spinner;
class TextField;
class TileList;

// The customer accounts of the business: AppData.globalCustomers shown as tiles (the two cash
// parties taken out), searched through the service, with each customer's sales, estimates,
// returns, payments received, redeemed points, payment entry, edit form and reminder, and the
// totals with the export of the list.
class CustomerList : public Page {
    Q_OBJECT
public:
    explicit CustomerList(QWidget* parent = nullptr);

    bool onBackPressed() override;

    void refresh();
    QCoro::Task<> _fetchCustomers();
    static void _removeCashCustomers();
    // Opens the chat link; false when the link base is not https or the launcher refuses it.
    bool _sendWhatsAppWelcomeMessage(const CustomerListModel& customer);
    void _exportPdfCustomerList();
    void _setLoadingFalse();

    const customer_rules::Search& search() const { return m_search; }
    customer_rules::Totals totals() const { return m_totals; }
    bool isListLoading() const { return m_listLoading; }
    bool isBusy() const { return m_busy; }

    TextField* searchField() const { return m_searchField; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    QToolButton* refreshButton() const { return m_refreshButton; }
    QToolButton* addButton() const { return m_add; }
    QPushButton* exportButton() const { return m_export; }
    TileList* tiles() const { return m_tiles; }
    QLabel* totalsLabel() const { return m_totalsLabel; }
    AccountPaymentEntry* paymentEntry() const { return m_payment; }

    // What a tile's buttons do, by the customer's place in the list.
    void openPayment(int index);
    void openEdit(int index);
    void openReceipts(int index);
    void openRedeemed(int index);

private:
    void rebuild();
    QWidget* makeTile(int index, QWidget* parent);
    void setBusy(bool busy);

    customer_rules::Search m_search;
    customer_rules::Totals m_totals;
    bool m_listLoading = true;
    bool m_busy = false;
    int m_runningLoads = 0;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    TextField* m_searchField = nullptr;
    QToolButton* m_clearSearch = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_add = nullptr;
    Spinner* m_spinner = nullptr;
    TileList* m_tiles = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_totalsLabel = nullptr;
    AccountPaymentEntry* m_payment = nullptr;
};

}  // namespace nv
