#pragma once

#include "customers_screen/core/customer_rules.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

#include <memory>

class QFrame;
class QProgressBar;
class QToolButton;

namespace nv {

struct VendorListModel;
class AccountPaymentEntry;
class Spinner;
class TextField;
class TileList;

// The supplier accounts of the business: AppData.globalVendors as tiles with their balances,
// searched through the service, with each supplier's purchases, purchase returns, payments,
// payment entry and edit form, and the add form.
class VendorList : public Page {
    Q_OBJECT
public:
    explicit VendorList(QWidget* parent = nullptr);
    ~VendorList() override;

    bool onBackPressed() override;

    void refresh();
    // Loads the suppliers with the search as it stands into AppData.globalVendors; a failure
    // keeps what the list held and offers Retry.
    QCoro::Task<> _fetchSuppliers();
    void _setLoadingFalse();

    const customer_rules::Search& search() const { return m_search; }
    bool isFirstLoad() const { return m_firstLoad; }
    bool isBusy() const { return m_busy; }

    TextField* searchField() const { return m_searchField; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    QToolButton* refreshButton() const { return m_refreshButton; }
    QToolButton* addButton() const { return m_add; }
    TileList* tiles() const { return m_tiles; }
    AccountPaymentEntry* paymentEntry() const { return m_payment; }

    // What a tile's buttons and the add button do, each by its right, by the supplier's place
    // in the list.
    void openAdd();
    // After an add: the search cleared, the list loaded, the new supplier's tile in view.
    QCoro::Task<> showAdded(QString vendorId);
    void openPayment(int index);
    void openEdit(int index);
    void openPurchases(int index);
    void openReturns(int index);
    void openPayments(int index);

private:
    void rebuild();
    QWidget* makeTile(int index, QWidget* parent);
    QFrame* buildTile(const VendorListModel& v, int index, QWidget* parent);
    // A tile's height at the list's width: its lines (a name and an address of up to three
    // lines each, the e-mail where there is one) and its buttons, without a band to spare.
    int tileHeightFor(int index, int width);
    static QString nameText(const VendorListModel& v);
    static QString addressText(const VendorListModel& v);
    void setBusy(bool busy);
    void push(QWidget* page);

    customer_rules::Search m_search;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QProgressBar* m_progress = nullptr;
    TextField* m_searchField = nullptr;
    QToolButton* m_clearSearch = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_add = nullptr;
    Spinner* m_spinner = nullptr;
    TileList* m_tiles = nullptr;
    AccountPaymentEntry* m_payment = nullptr;
    std::unique_ptr<QFrame> m_probe;
};

}  // namespace nv
