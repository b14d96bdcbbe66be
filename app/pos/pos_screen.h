#pragma once

#include "models/customer_list_model.h"
#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "pos/core/customer_choice.h"
#include "pos/core/running_total.h"
#include "pos/last_print.h"
#include "pos/core/scan_lookup.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QHBoxLayout;

namespace nv {

class BasketRows;
class CustomerField;
class DialogPanel;
class ItemSearch;
class PosAppBar;
class ProductDrawer;
class SummaryStrip;
class TextField;
class TypeAheadField;

// The counter: the Basket tab of the main frame, where bills are made. The sale itself (basket,
// totals, customer, flags) lives in AppData; the screen keeps its fields, focus and busy flag.
// It composes its parts (app bar, customer field, basket rows, summary strip, product drawer)
// with the search area, the held sales and the bottom strip, and carries out what they ask.
class PosScreen : public Page {
    Q_OBJECT
public:
    explicit PosScreen(QWidget* parent = nullptr);
    ~PosScreen() override;

    bool onBackPressed() override { return false; }

    // The product drawer of the counter.
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();

    // An upload has changed what the counter shows; also the add-product and printer screens'
    // callback.
    void callFromMain() { refresh(); }
    void refresh();
    int rebuilds() const { return m_rebuilds; }

    Basket& basket() { return m_basket; }
    LastPrint& lastPrint() { return m_lastPrint; }
    ScanLookup& lookup() { return m_lookup; }
    ScanQueue* scanQueue() const { return m_queue; }
    bool isLoading() const { return m_isLoading; }
    // A sale is being saved, printed and reset: the basket takes nothing meanwhile.
    static bool isSaving() { return s_saving; }
    void setLoading(bool loading);

    // The parts, for tests and the pictures.
    TextField* scanField() const { return m_scanField; }
    TypeAheadField* searchField() const { return m_searchField; }
    TypeAheadField* customerField() const { return m_customerField; }
    QCheckBox* igstSwitch() const;
    QLabel* summaryText() const;
    QLabel* taxText() const;
    QLabel* totalText() const { return m_totalText; }
    QToolButton* basketButton() const;
    QToolButton* menuButton() const;
    QToolButton* lastReceiptButton() const;
    QToolButton* printButton() const;
    QToolButton* upiQrButton() const;
    QToolButton* salesTodayButton() const;
    QPushButton* checkoutButton() const { return m_checkout; }
    QWidget* searchArea() const { return m_searchArea; }
    QListView* drawerGrid() const;
    TextField* drawerSearch() const;
    ProductDrawer* drawer() const { return m_drawer; }
    PosAppBar* appBar() const { return m_appBar; }
    BasketRows* rows() const { return m_rows; }
    SummaryStrip* summary() const { return m_summary; }
    QWidget* row(int index) const;
    int rowCount() const;

    // The customer field: choosing a customer from its list, and tapping it to choose anew.
    void chooseCustomer(const CustomerListModel& customer);
    void reopenCustomer();
    // A scanned text as the scan field's Enter hands it on.
    void submitScan(const QString& text);
    // A product from the type-ahead list.
    void chooseProduct(const QString& productId);
    // A tap on a drawer tile.
    void tapTile(int index);
    // The drawer list back to every product, sorted by item name, 250 ms after the first call.
    void setDrawerProducts();
    void filterDrawer(const QString& text);
    void filterDrawerCategory(const QString& text);

    // The row controls (each refuses what the user's rights withhold).
    bool updatePriceChange(int index, double price);
    bool updateQuantity(int index, const QString& text);
    DialogPanel* displayQtyDialog(int index);
    DialogPanel* displayPriceDiscountDialog(int index);
    DialogPanel* displayProductNameDialog(int index);
    void initRemove(int index);
    QCoro::Task<> pickSaleDate();
    // The customer list from the web service; the sync icon starts it.
    QCoro::Task<> getCustomers();
    bool customersReloading() const { return m_customersReloading; }

    void openAddProduct();
    // The offline-sales icon: the queue's screen, while sales wait.
    void openOfflineSales();
    QToolButton* offlineSalesButton() const;

    // Checkout (the Checkout button), holding the basket (its long press), the held sales and
    // the "Clear Basket" confirmation of the basket icon.
    void startCheckout();
    void holdBasket();
    void restoreHeld(const QString& salesId);
    void initClearBasket();
    const CheckoutValues& checkoutValues() const { return *m_values; }
    QScrollArea* heldRow() const { return m_heldRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab goes through the counter's controls in reading order (through the drawer's while
    // it is open).
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    QWidget* buildSearchArea(QWidget* parent);
    void wireAppBar();
    void wireDrawer();
    void wireCustomerField();
    void rebuild();
    void updateSummary();
    void onSelected(int index);
    void focusScan();
    // Escape in the customer field: the customer chosen before the field was reopened, and
    // its text, come back.
    void restoreCustomer();
    void toggleIgst();
    bool refuseWhileSaving();
    QCoro::Task<> confirmRemove(int index);
    QWidget* buildHeldRow();
    void updateHeldRow();
    void wireCheckoutButton();
    void startSale();
    QCoro::Task<> runCheckout();
    QCoro::Task<> openCheckoutDialog();
    QCoro::Task<> saveSale(bool estimate);
    QCoro::Task<> confirmClear(bool forHeldSale);

    Basket m_basket;
    LastPrint m_lastPrint{this};
    ScanLookup m_lookup;
    ScanQueue* m_queue = nullptr;
    LoadingState m_loading;
    bool m_isLoading = false;
    // From the first request of a save until its basket is reset; the basket is the program's
    // one, so a counter opened meanwhile waits for it too.
    static inline bool s_saving = false;
    bool m_customersReloading = false;
    std::optional<customer_choice::ChosenCustomer> m_beforeReopen;
    bool m_drawerRefreshPending = false;
    QString m_drawerFilterText;
    int m_rebuilds = 0;
    QTimer m_searchRefocus;
    std::shared_ptr<CheckoutValues> m_values = std::make_shared<CheckoutValues>();
    // The bill discount the running total shows: typed in the checkout dialog, then taken.
    ShownBillDiscount m_shownDiscount;
    QTimer m_longPress;
    bool m_longPressed = false;
    QScrollArea* m_heldRow = nullptr;
    QHBoxLayout* m_heldLayout = nullptr;

    PosAppBar* m_appBar = nullptr;
    QProgressBar* m_progress = nullptr;
    ItemSearch* m_search = nullptr;
    QWidget* m_searchArea = nullptr;  // m_search
    TypeAheadField* m_searchField = nullptr;
    QLabel* m_dateText = nullptr;
    QToolButton* m_addProductButton = nullptr;
    CustomerField* m_customer = nullptr;
    TypeAheadField* m_customerField = nullptr;  // the field of m_customer
    BasketRows* m_rows = nullptr;
    SummaryStrip* m_summary = nullptr;
    TextField* m_scanField = nullptr;
    QLabel* m_totalText = nullptr;
    QPushButton* m_checkout = nullptr;
    ProductDrawer* m_drawer = nullptr;
};

}  // namespace nv
