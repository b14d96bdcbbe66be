#pragma once

#include "models/customer_list_model.h"
#include "pos/core/basket.h"
#include "pos/core/checkout.h"
#include "pos/last_print.h"
#include "pos/core/scan_lookup.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace nv {

class DialogPanel;
class DrawerModel;
class TextField;
class TypeAheadField;

// The counter: the Basket tab of the main frame, where bills are made. The sale itself (basket,
// totals, customer, flags) lives in AppData; the screen keeps its fields, focus and busy flag.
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
    QCheckBox* igstSwitch() const { return m_igst; }
    QLabel* summaryText() const { return m_summaryText; }
    QLabel* taxText() const { return m_taxText; }
    QLabel* totalText() const { return m_totalText; }
    QToolButton* basketButton() const { return m_basketButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* lastReceiptButton() const { return m_lastReceiptButton; }
    QToolButton* printButton() const { return m_printButton; }
    QToolButton* upiQrButton() const { return m_upiQrButton; }
    QToolButton* salesTodayButton() const { return m_salesTodayButton; }
    QPushButton* checkoutButton() const { return m_checkout; }
    QWidget* searchArea() const { return m_searchArea; }
    QListView* drawerGrid() const { return m_drawerGrid; }
    TextField* drawerSearch() const { return m_drawerSearch; }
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
    QToolButton* offlineSalesButton() const { return m_offlineSalesButton; }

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
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    QWidget* buildAppBar();
    QWidget* buildDrawer();
    void rebuild();
    void rebuildRows();
    void updateSummary();
    void updateAppBar();
    void onScanHandled(const ScanOutcome& outcome);
    void onSelected(int index);
    void scrollToLine(int index);
    void focusScan();
    void toggleIgst();
    bool refuseWhileSaving();
    void placeDrawer();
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
    bool m_drawerRefreshPending = false;
    QString m_drawerFilterText;
    int m_rebuilds = 0;
    QTimer m_searchRefocus;
    std::shared_ptr<CheckoutValues> m_values = std::make_shared<CheckoutValues>();
    QTimer m_longPress;
    bool m_longPressed = false;
    QScrollArea* m_heldRow = nullptr;
    QHBoxLayout* m_heldLayout = nullptr;

    QToolButton* m_menuButton = nullptr;
    QToolButton* m_basketButton = nullptr;
    QToolButton* m_offlineSalesButton = nullptr;
    QToolButton* m_lastReceiptButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_upiQrButton = nullptr;
    QToolButton* m_salesTodayButton = nullptr;
    QLabel* m_badge = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_searchArea = nullptr;
    TypeAheadField* m_searchField = nullptr;
    QLabel* m_dateText = nullptr;
    QToolButton* m_addProductButton = nullptr;
    TypeAheadField* m_customerField = nullptr;
    QToolButton* m_addCustomerButton = nullptr;
    QToolButton* m_syncButton = nullptr;
    QScrollArea* m_rowsArea = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_emptyHint = nullptr;
    QList<QWidget*> m_rows;
    QFrame* m_summary = nullptr;
    QCheckBox* m_igst = nullptr;
    QLabel* m_summaryText = nullptr;
    QLabel* m_taxText = nullptr;
    QLabel* m_qtyText = nullptr;
    TextField* m_scanField = nullptr;
    QLabel* m_totalText = nullptr;
    QPushButton* m_checkout = nullptr;

    QFrame* m_drawer = nullptr;
    QWidget* m_drawerShade = nullptr;
    QLabel* m_drawerCount = nullptr;
    TextField* m_drawerSearch = nullptr;
    QWidget* m_categoryBar = nullptr;
    QHBoxLayout* m_categoryLayout = nullptr;
    QListView* m_drawerGrid = nullptr;
    DrawerModel* m_drawerModel = nullptr;
};

}  // namespace nv
