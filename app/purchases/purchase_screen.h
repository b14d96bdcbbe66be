#pragma once

#include "pos/core/scan_lookup.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/core/purchase_checkout.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nv {

class DialogPanel;
class FitText;
class ItemSearch;
class NetworkDialog;
class PurchaseRows;
class PurchaseSupplierField;
class TextField;
class TypeAheadField;

// The Purchase tab of the main frame: a supplier is chosen, items are scanned or searched into
// the purchase cart, their costs and quantities set, and the purchase checked out and posted.
// The cart, the supplier and the dates live in AppData (they outlive the tab, whose screen is
// made anew on every visit); the screen keeps its fields, focus and busy flag.
class PurchaseScreen : public Page {
    Q_OBJECT
public:
    explicit PurchaseScreen(QWidget* parent = nullptr);
    ~PurchaseScreen() override;

    // The back key never leaves the tab.
    bool onBackPressed() override { return false; }

    // The add-product screen's callback: shows the cart and the lists anew.
    void refresh();

    PurchaseCart& cart() { return m_cart; }
    ScanQueue* scanQueue() const { return m_queue; }
    bool isLoading() const { return m_isLoading; }
    // A purchase is on its way: the cart takes nothing meanwhile, on this screen or the next.
    static bool isPosting() { return s_posting; }
    bool vendorsReloading() const { return m_vendorsReloading; }
    const purchase_checkout::Values& checkoutValues() const { return *m_values; }

    // The parts, for tests and the pictures.
    TextField* scanField() const { return m_scanField; }
    TypeAheadField* searchField() const { return m_searchField; }
    QWidget* searchArea() const { return m_searchArea; }
    QLabel* dateText() const { return m_dateText; }
    QToolButton* addProductButton() const { return m_addProduct; }
    PurchaseSupplierField* supplier() const { return m_supplier; }
    TypeAheadField* supplierField() const;
    PurchaseRows* rows() const { return m_rows; }
    QFrame* taxStrip() const { return m_taxStrip; }
    QCheckBox* igstSwitch() const { return m_igst; }
    QLabel* taxText() const { return m_taxText; }
    FitText* totalText() const { return m_total; }
    QPushButton* purchaseButton() const { return m_purchase; }
    QToolButton* cartButton() const { return m_cartButton; }
    FitText* cartBadge() const { return m_badge; }
    // Null without the right to see the purchase invoices.
    QToolButton* purchaseTodayButton() const { return m_purchaseToday; }

    // The supplier field: a supplier chosen from its list, and a tap to choose anew.
    void chooseSupplier(const QString& vendorId);
    void reopenSupplier();
    // What Enter in the scan field hands on.
    void submitScan(const QString& text);
    // A product from the item search's list.
    void chooseProduct(const QString& productId);

    // The row controls.
    void onSelected(int index);
    bool updateQuantity(int index, const QString& text);
    bool updateCostChange(int index, double cost);
    DialogPanel* displayQtyDialog(int index);
    DialogPanel* displayCostDiscountDialog(int index);
    DialogPanel* productImageDialog(int index);
    QCoro::Task<> initRemove(int index);
    // The cart button: the clear confirmation, with lines in the cart.
    QCoro::Task<> initClearBasket();
    QCoro::Task<> pickPurchaseDate();
    void toggleIgst();

    // The supplier list from the web service (the reload icon, and after a purchase).
    QCoro::Task<> getVendors();
    void openAddProduct();
    void openAddVendor();
    void openPurchaseList();

    // "Purchase": the checkout dialog, the debit/credit question, the stamps and the post.
    QCoro::Task<> startPurchase();
    // Posts the purchase in doubt when there is one (Retry), else the stamped cart.
    QCoro::Task<> _postPurchase();

    // The clock of the purchase stamps (tests fix it; empty restores the local time).
    static void setClock(std::function<QDateTime()> clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    QWidget* buildAppBar();
    QWidget* buildSearchArea(QWidget* parent);
    QWidget* buildBottomStrip();
    void wireSupplierField();
    void rebuild();
    void focusScan();
    // A post under way, or one whose answer did not come: the cart takes nothing (a notice
    // says why, with Retry for the purchase in doubt).
    bool refuseWhilePosting();
    static bool isInDoubt();
    NetworkDialog* tellInDoubt();
    void tellOutboxUnreadable(const QString& problem);
    QCoro::Task<> checkoutDialog();
    QCoro::Task<> refundDialog();
    QCoro::Task<> initiateCheckout(bool balanceOnAccount);
    void _setLoadingFalse();

    PurchaseCart m_cart;
    ScanQueue* m_queue = nullptr;
    LoadingState m_loading;
    bool m_isLoading = true;  // until the screen has started
    bool m_vendorsReloading = false;
    bool m_tellInDoubt = false;  // the tab opened on a purchase in doubt
    QString m_outboxProblem;     // the outbox could not be read when the tab opened
    static inline bool s_posting = false;
    std::shared_ptr<purchase_checkout::Values> m_values = std::make_shared<purchase_checkout::Values>();

    QToolButton* m_purchaseToday = nullptr;
    QToolButton* m_cartButton = nullptr;
    FitText* m_badge = nullptr;
    QProgressBar* m_progress = nullptr;
    ItemSearch* m_search = nullptr;
    QWidget* m_searchArea = nullptr;  // m_search
    TypeAheadField* m_searchField = nullptr;
    QLabel* m_dateText = nullptr;
    QToolButton* m_addProduct = nullptr;
    PurchaseSupplierField* m_supplier = nullptr;
    PurchaseRows* m_rows = nullptr;
    QFrame* m_taxStrip = nullptr;
    QCheckBox* m_igst = nullptr;
    QLabel* m_taxText = nullptr;
    TextField* m_scanField = nullptr;
    FitText* m_total = nullptr;
    QPushButton* m_purchase = nullptr;
};

}  // namespace nv
