/*
 * Builds the frame around the tab screens and decides which one exists at a time. The constructor
 * makes the bar, the shortcuts and the sync object, then initState() subscribes to window,
 * connectivity and printer events and starts the cached reads, and build() fills the body. Taps,
 * keys and status changes all end in build(), which compares the wanted tab with the shown one and
 * either replaces the screen or refreshes it. A close request runs apart from this, through a
 * question and a delayed second close.
 */
#include "home/main_screen.h"

#include "inventory_screen/stock_list.h"
#include "pos/pos_screen.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "printing/printer_start.h"
#include "purchases/purchase_screen.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/show_toast.h"
#include "home/bottom_bar.h"
#include "home/more_screen.h"
#include "home/settings_screen.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/reading_order.h"
#include "shell/utils/window_manager.h"
#include "sync/core/connectivity_monitor.h"
#include "home/main_screen_sync.h"
#include "platform/timing/time_scale.h"

#include <QApplication>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {
namespace {

// The More case leaves the switch so that the function has a return after it for every value. The
// key comes from the tab itself and not from its place in the bar, so the bar shows the same key
// with or without the purchase right.
BottomBar::Item itemOf(MainScreen::Tab tab)
{
    const QKeySequence key = MainScreen::shortcut(tab);
    switch (tab) {
    case MainScreen::Tab::Settings:
        return {QStringLiteral("gear"), L10n::pick(QStringLiteral("Settings"), QStringLiteral("الإعدادات")), key};
    case MainScreen::Tab::Products:
        return {QStringLiteral("grid"), L10n::pick(QStringLiteral("Products"), QStringLiteral("المنتجات")), key};
    case MainScreen::Tab::Basket:
        return {QStringLiteral("basket"), L10n::pick(QStringLiteral("Basket"), QStringLiteral("السلة")), key};
    case MainScreen::Tab::Purchase:
        return {QStringLiteral("cart_plus"), L10n::pick(QStringLiteral("Purchase"), QStringLiteral("الشراء")), key};
    case MainScreen::Tab::More:
        break;
    }
    return {QStringLiteral("dots"), L10n::pick(QStringLiteral("More"), QStringLiteral("المزيد")), key};
}

// Shortcuts are made for all five tabs once, whatever the rights are at that time;
// selectTabByKey() drops a key whose tab is not in the bar.
constexpr MainScreen::Tab kAllTabs[] = {
    MainScreen::Tab::Settings,
    MainScreen::Tab::Products,
    MainScreen::Tab::Basket,
    MainScreen::Tab::Purchase,
    MainScreen::Tab::More};

}  // namespace

// A QPointer, so it turns null by itself when the bar it points to is destroyed.
QPointer<BottomBar> MainScreen::globalBottomBarKey;

// The bar and the sync object must exist before initState(), which hands out m_bar and calls
// m_sync, and before build(), which fills the bar.
MainScreen::MainScreen(QWidget* parent)
    : Page(parent),
      m_printerListKey(std::make_shared<PrinterListKey>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);
    m_bar = new BottomBar(this);
    layout->addWidget(m_bar);
    connect(m_bar, &BottomBar::tapped, this, &MainScreen::selectTab);
    // Pages pushed over the frame hide it, and an open dialog holds the keys: the shortcuts
    // act only on the frame itself.
    for (Tab tab : kAllTabs) {
        auto* key = new QShortcut(shortcut(tab), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, tab] { selectTabByKey(tab); });
    }
    m_sync = new MainScreenSync(this);
    connect(m_sync, &MainScreenSync::statusChanged, this, &MainScreen::build);
    // The counter shows the emptied offline queue and the reloaded products.
    auto refreshCounter = [this] {
        // Null while no counter exists, as on the other tabs; the signal then needs no answer,
        // since a counter is made anew when Basket is selected.
        if (PosScreen* counter = m_counterKey)
            counter->callFromMain();
    };
    connect(m_sync, &MainScreenSync::offlineSalesUploaded, this, refreshCounter);
    connect(m_sync, &MainScreenSync::productsReloaded, this, refreshCounter);

    initState();
    build();
}

QList<MainScreen::Tab> MainScreen::tabs(bool purchaseRight)
{
    if (purchaseRight)
        return {Tab::Settings, Tab::Products, Tab::Basket, Tab::Purchase, Tab::More};
    return {Tab::Settings, Tab::Products, Tab::Basket, Tab::More};
}

QKeySequence MainScreen::shortcut(Tab tab)
{
    // The digit follows the enum order: Purchase is 3, so Qt::Key_1 + 3 gives Alt+4. More keeps
    // Alt+5 even when it stands fourth in a bar without Purchase. Reordering the enum changes the
    // keys.
    return QKeySequence(Qt::AltModifier | Qt::Key(Qt::Key_1 + static_cast<int>(tab)));
}

PosScreen* MainScreen::counter() const
{
    return m_counterKey;
}

QString MainScreen::connectionStatus() const
{
    return m_sync->connectionStatus();
}

void MainScreen::initState()
{
    GlobalPrinters& printers = GlobalPrinters::instance();
    printers.globalPrinterType = PrinterType::Usb;

    auto& wm = WindowManager::instance();
    connect(&wm, &WindowManager::closeRequested, this, &MainScreen::onWindowClose);
    // Goes with the connection above: onWindowClose() does nothing unless prevention is on.
    wm.setPreventClose(true);

    setObjectName(QStringLiteral("main_screen"));
    globalBottomBarKey = m_bar;

    // Asks for the present state once; the subscription below then brings the later changes to the
    // same updateConnectionStatus().
    m_sync->initConnectivity();
    m_connectivitySubscription = connect(
        &ConnectivityMonitor::instance(),
        &ConnectivityMonitor::connectivityChanged,
        m_sync,
        &MainScreenSync::updateConnectionStatus);

    m_sync->fetchLocalCustomers();
    m_sync->fetchLocalVendors();
    m_sync->fetchLocalProductCategories();
    m_sync->fetchLocalInventory();
    m_sync->fetchLocalCess();
    m_sync->getLoyaltySettings();

    initPrinterDevice(this, [this] { build(); });

    // A frame that comes after another takes the printer status over from it.
    QObject::disconnect(printers.globalUsbStatusSubscription);
    QObject::disconnect(printers.globalTcpStatusSubscription);
    PrinterManager& link = printers.globalPrinterManager;
    m_usbSubscription = connect(&link, &PrinterManager::usbStatus, this, [this](PrinterStatus status) {
        onPrinterStatus(static_cast<int>(status));
    });
    m_tcpSubscription = connect(&link, &PrinterManager::tcpStatus, this, [this](PrinterStatus status) {
        onPrinterStatus(static_cast<int>(status));
    });
    // The handles are kept twice: the members let this frame's destructor cut its own links, and
    // the shared ones let the next frame cut them when it takes over.
    printers.globalUsbStatusSubscription = m_usbSubscription;
    printers.globalTcpStatusSubscription = m_tcpSubscription;
}

MainScreen::~MainScreen()
{
    // Cut before the members and children go, so that no status reaches a half-destroyed frame.
    // m_bar is still alive here, because QObject deletes children after this body; the comparison
    // below relies on that.
    QObject::disconnect(m_connectivitySubscription);
    QObject::disconnect(m_usbSubscription);
    QObject::disconnect(m_tcpSubscription);
    // A frame that replaced this one keeps the shared subscriptions it made.
    if (globalBottomBarKey == m_bar) {
        GlobalPrinters& printers = GlobalPrinters::instance();
        QObject::disconnect(printers.globalDiscoverySubscription);
        printers.globalDiscoverySubscription = {};
        printers.globalUsbStatusSubscription = {};
        printers.globalTcpStatusSubscription = {};
    }
}

void MainScreen::onPrinterStatus(int status)
{
    // Applied ahead of the mounted check, so the status is taken even when this frame can no
    // longer redraw.
    applyPrinterStatus(static_cast<PrinterStatus>(status));
    if (!Navigator::isMounted(this))
        return;
    build();
    if (PrinterList* list = m_printerListKey->state)
        list->callFromMain();
}

// Returns a screen without a parent; build() must adopt it. The counter is also remembered in
// m_counterKey, through which the sync signals and the back key reach it.
QWidget* MainScreen::makeScreen(Tab tab)
{
    switch (tab) {
    case Tab::Settings:
        return new SettingsScreen(m_printerListKey);
    case Tab::Products:
        return new StockList;
    case Tab::Basket: {
        auto* counter = new PosScreen;
        m_counterKey = counter;
        return counter;
    }
    case Tab::Purchase:
        return new PurchaseScreen;
    case Tab::More:
        break;
    }
    return new MoreScreen;
}

// A missing screen or another tab means a new screen. With the same tab, a tile board is rebuilt
// and a counter refreshed, while other screens are left alone. The bar's items are set on every
// call, as the rights decide their number.
void MainScreen::build()
{
    const QList<Tab> list = tabs(appData().globalUserEnablePurchase);
    // Rights can change under a shown frame; the index then stays within the tabs.
    m_currentTab = qBound(0, m_currentTab, static_cast<int>(list.size()) - 1);
    // With Purchase shown at index 3 and the right withdrawn, four tabs remain, the bound leaves
    // 3, and the tab there is now More, so the screen is replaced below.
    const Tab tab = list[m_currentTab];
    if (!m_screen || tab != m_shownTab) {
        if (QWidget* old = m_screen) {
            // The old screen is marked and hidden first and deleted later from the event loop,
            // because the switch may have been started by code still running inside it.
            Navigator::markDiscarded(old);
            old->hide();
            old->deleteLater();
        }
        m_shownTab = tab;
        m_screen = makeScreen(tab);
        m_screen->setParent(this);
        m_body->addWidget(m_screen);
        m_screen->show();
    } else if (auto* board = qobject_cast<HomeBoardScreen*>(m_screen.data())) {
        board->rebuild();
    } else if (auto* counterScreen = qobject_cast<PosScreen*>(m_screen.data())) {
        counterScreen->refresh();  // its printer icon, say, once the printer's state changed
    }
    QList<BottomBar::Item> items;
    for (Tab t : list)
        items << itemOf(t);
    m_bar->setItems(items, m_currentTab);
}

void MainScreen::selectTab(int index)
{
    if (!Navigator::isMounted(this))
        return;
    m_currentTab = index;
    build();
    // The keys go on in the screen shown, after a tab's key or a click alike, in its first text
    // field (a list's search) or its main control (a board's first tile): the focus must not fall
    // to the first tab of the bar or to a menu button, where a typed space would open something
    // (the counter and the Purchase tab take it to their scan field themselves once shown).
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the new screen is left where it is, so a field that took it during
    // build() keeps it.
    if (m_screen && !(focus && m_screen->isAncestorOf(focus)))
        focusFirstControl(m_screen);
}

void MainScreen::selectTabByKey(Tab tab)
{
    // indexOf gives -1 for Purchase without the right, and the key then does nothing.
    const int index = static_cast<int>(tabs(appData().globalUserEnablePurchase).indexOf(tab));
    if (index >= 0)
        selectTab(index);
}

bool MainScreen::focusNextPrevChild(bool next)
{
    if (ModalOverlay::top(this))
        return Page::focusNextPrevChild(next);
    return focusInReadingOrder(this, next);
}

bool MainScreen::onBackPressed()
{
    // The counter page this frame made is the one whose product drawer the back key closes.
    PosScreen* counter = m_counterKey;
    // After a switch away from Basket the pointer stays set until the deferred deletion runs,
    // hence the mounted check beside the null check.
    if (counter && Navigator::isMounted(counter) && counter->isDrawerOpen())
        counter->closeDrawer();
    return false;
}

void MainScreen::onWindowClose()
{
    auto& wm = WindowManager::instance();
    // m_closing stays true from the question to the final close, so further clicks on the close
    // button open no second dialog.
    if (!wm.isPreventClose() || !Navigator::isMounted(this) || m_closing)
        return;
    if (wm.isMinimized())
        wm.restore();
    closeNorvado();
}

QCoro::Task<> MainScreen::closeNorvado()
{
    m_closing = true;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick(QStringLiteral("CLOSE"), QStringLiteral("إغلاق"));
    options.message = L10n::pick(
        QStringLiteral("Are you sure you want to close the Norvado?"),
        QStringLiteral("هل أنت متأكد أنك تريد إغلاق نورفادو؟"));
    options.yesText = L10n::pick(QStringLiteral("  YES  "), QStringLiteral("  نعم  "));
    options.noText = L10n::pick(QStringLiteral("  NO  "), QStringLiteral("  لا  "));
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    // The frame may be gone once the dialog ends; members, m_closing included, must not be touched
    // then.
    if (!mounted)
        co_return;
    // An empty answer also differs from YES, so a dialog that ends without a choice counts as no,
    // and the close button works again.
    if (answer != ConfirmAction::YES) {
        m_closing = false;
        co_return;
    }
    ShowToast::info(
        this,
        L10n::pick(
            QStringLiteral("Closing Norvado, Please wait..."), QStringLiteral("جارٍ إغلاق نورفادو، يرجى الانتظار...")));
    QTimer::singleShot(scaled(closeDelay), this, [this] {
        if (!Navigator::isMounted(this))
            return;
        auto& wm = WindowManager::instance();
        // Prevention goes off before close(); otherwise the request would come back to
        // onWindowClose() and ask again.
        wm.setPreventClose(false);
        m_closing = false;
        wm.close();
    });
}

}  // namespace nv

#include "moc_main_screen.cpp"
