/*
 * Builds the counter's screen and keeps it in step with the basket and the shared app data. User
 * actions change that data first and then call rebuild(), which draws the parts from it, so the
 * widgets are not the place where the sale is kept. The constructor lays out the widgets, starts
 * the sale, and then sets off background loads that test whether the screen still exists after
 * their waits. Focus keeps returning to the scan field, because a scanner types wherever the focus
 * is. Reopening the customer remembers the earlier choice until a new one is made or Escape brings
 * it back.
 */
#include "pos/pos_screen.h"

#include "customers_screen/customer_forms.h"
#include "pos/basket_rows.h"
#include "pos/core/customer_choice.h"
#include "pos/core/inventory_loader.h"
#include "pos/customer_field.h"
#include "pos/item_search.h"
#include "pos/line_controls.h"
#include "pos/pos_app_bar.h"
#include "pos/pos_look.h"
#include "pos/product_drawer.h"
#include "pos/summary_strip.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "sales_report/sales_list.h"
#include "platform/timing/time_scale.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/reading_order.h"
#include "sync/offline_sales_screen.h"
#include "sync/core/offline_sync.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

using namespace pos_look;

// The order of the steps matters. The widgets must exist before startSale() and rebuild() use
// them, and the coroutines come last because each runs inside this constructor up to its first
// real wait.
PosScreen::PosScreen(QWidget* parent)
    : Page(parent),
      m_basket(appData()),
      m_lookup(m_basket),
      m_loading(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("posScreen"));
    // The handler is kept by the print object and may be called late, so it holds a QPointer
    // instead of a bare this.
    m_lastPrint.setBusyHandler([self = QPointer<PosScreen>(this)](bool busy) {
        if (self)
            self->setLoading(busy);
    });
    m_searchRefocus.setSingleShot(true);
    connect(&m_searchRefocus, &QTimer::timeout, this, [this] {
        // Another field the user went to keeps the focus.
        QWidget* f = QApplication::focusWidget();
        // No focus at all, a button, or the search field itself lets the scan field take over;
        // just another line edit stops it.
        if (!f || f == m_searchField || !qobject_cast<QLineEdit*>(f))
            focusScan();
    });

    buildLayout();
    setRestingFocus(this, m_scanField);

    AppData& d = appData();
    m_lastPrint.checkLastPrint();
    customer_choice::addCashCustomers(d);
    customer_choice::showChosenCustomer(d);
    startSale();
    // The lines live in the shared app data and can be older than this screen. The index is made
    // from them before a line is selected or a picked quantity is asked for.
    m_basket.reindex();
    if (!m_basket.isEmpty())
        m_basket.select(m_basket.size() - 1);
    // The drawer's badges show the basket's quantities after every start.
    for (const BasketListModel& line : d.globalBasket)
        if (InventoryListModel* p = d.globalProducts.byProductId(line.productId))
            p->pickedQty = m_basket.pickedQuantity(line.barcode);
    setDrawerProducts();
    rebuild();
    // The saved list, once per start (the main frame may have read it already).
    [](PosScreen* self) -> QCoro::Task<> {
        // The screen comes in as a parameter, not a capture. The lambda object is gone once the
        // statement ends, while a coroutine keeps its parameters until it finishes.
        Mounted mounted(self);
        QCoro::Task<inventory_loader::Saved> read = inventory_loader::loadSavedOnce();
        // Any result other than Loaded needs no second pass, since the constructor has already
        // asked for the drawer's list.
        if (co_await std::move(read) == inventory_loader::Saved::Loaded && mounted) {
            self->setDrawerProducts();
            self->rebuild();
        }
    }(this);

    // Sales that went up elsewhere take the offline mark away.
    connect(&OfflineSync::engine(), &OfflineSyncEngine::salesUploaded, this, &PosScreen::refresh);
    // Products made offline go up; sales waiting in the queue raise the offline mark.
    [](PosScreen* self) -> QCoro::Task<> {
        Mounted mounted(self);
        if (!appData().globalOfflineSalesIsUploading && !OfflineSync::isRunning()) {
            OfflineSync::Options products = OfflineSync::Options::mainFrame();
            // The same step as start and end limits the run to the products; queued sales are not
            // sent from here.
            products.from = products.to = OfflineSync::Step::Products;
            co_await OfflineSync::run(products);
        }
        // The queue is looked at after the wait, so it is judged as it stands once the product run
        // is over.
        if (!mounted || !OfflineSync::hasQueuedSales())
            co_return;
        appData().globalHasOfflineSales = true;
        self->rebuild();
    }(this);

    // The product list and the customers come from the web service behind the cached copies.
    [](PosScreen* self) -> QCoro::Task<> {
        Mounted mounted(self);
        // A list the service sent a moment ago stands (the main frame's, or this counter's
        // before a tab switch).
        if (!inventory_loader::isFresh()) {
            QCoro::Task<inventory_loader::Fetched> load = inventory_loader::fetch();
            const inventory_loader::Fetched loaded = co_await std::move(load);
            if (!mounted)
                co_return;
            // A failed fetch leaves the cached list on show, and the categories are still asked
            // for.
            if (loaded)
                self->setDrawerProducts();
        }
        co_await inventory_loader::fetchCategories();
        if (!mounted)
            co_return;
        self->rebuild();
        // Stays true for an empty list as well as for one with just the cash parties. A single
        // real customer is enough to skip the reload.
        bool onlyWalkIns = true;
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId != QLatin1String(customer_choice::kCashCustomerId)
                && c.customerId != QLatin1String(customer_choice::kExemptCashCustomerId))
                onlyWalkIns = false;
        if (!onlyWalkIns)
            co_return;
        co_await self->getCustomers();
        // getCustomers() guards its own members, but that does not end this coroutine, so the test
        // is needed here again.
        if (!mounted)
            co_return;
        // The start-up offers the walk-in parties with the loaded list.
        customer_choice::addCashCustomers(appData());
    }(this);
}

PosScreen::~PosScreen() = default;

void PosScreen::buildLayout()
{
    // The selectors match object names set here and in the other parts, so a renamed control
    // silently loses its look. Qt does not re-evaluate a property rule such as selected="true" by
    // itself: code that changes the property has to have the widget polished again.
    setStyleSheet(QStringLiteral(
        "#posScreen { background: #F3F5F7; }"
        "#posBar { background: #465866; }"
        "#posBar QLabel { color: white; }"
        "#basketRow { background: white; border: 1px solid #DDE3E8; border-radius: 8px; }"
        "#basketRow[selected=\"true\"] { background: #E1F5FD; border: 1px solid #3FC6F3; }"
        "#rowName { color: #263238; font-weight: bold; }"
        "#rowInfo { color: #546E7A; }"
        "#rowButton { background: #ECEFF1; border: none; border-radius: 6px; min-width: 30px; min-height: 30px;"
        " font-weight: bold; color: #465866; }"
        "#rowButton:hover { background: #CFD8DC; }"
        "#rowButton:disabled { color: #B0BEC5; background: #F5F7F8; }"
        "#rowNumber { background: #465866; color: white; border-radius: 4px; padding: 0 4px; font-size: 11px; }"
        "#summary { background: #E3E8EB; }"
        "#summary QLabel { color: #263238; font-weight: bold; }"
        "#bottomStrip { background: white; border-top: 1px solid #DDE3E8; }"
        "#billTotal { color: #465866; font-size: 26px; font-weight: bold; }"
        "#checkout { background: #3FC6F3; color: white; font-weight: bold; font-size: 16px; border-radius: 8px;"
        " padding: 10px 28px; }"
        "#checkout:disabled { background: #B0BEC5; }"
        "#posField { background: white; border: 1px solid #CFD8DC; border-radius: 8px; padding: 6px 8px;"
        " font-size: 14px; }"
        "#posField:focus { border: 2px solid #3FC6F3; }"
        "#rowField { background: #F8FAFB; border: 1px solid #CFD8DC; border-radius: 6px; padding: 3px 6px; }"
        "#rowField:focus { border: 1px solid #3FC6F3; background: white; }"
        "#rowField[readOnly=\"true\"] { background: transparent; border: 1px solid transparent; }"
        "#drawer { background: #F3F5F7; border-left: 1px solid #CFD8DC; border-right: 1px solid #CFD8DC; }"
        "#drawerHeader { background: #465866; }"
        "#drawerHeader QLabel { color: white; font-weight: bold; }"
        "#emptyHint { color: #90A4AE; font-size: 16px; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new PosAppBar(this);
    wireAppBar();
    column->addWidget(m_appBar);

    QWidget* progressBox = nullptr;
    // busyBar gives two widgets: the box goes into the column, and the bar is what rebuild() shows
    // and hides.
    m_progress = busyBar(this, &progressBox);
    column->addWidget(progressBox);

    // Scan and search area (three fifths) and the customer field (two fifths).
    auto* fields = new QWidget(this);
    auto* fl = new QHBoxLayout(fields);
    fl->setContentsMargins(10, 8, 10, 6);
    fl->setSpacing(10);
    fl->addWidget(buildSearchArea(fields), 3);
    m_customer = new CustomerField(fields);
    m_customerField = m_customer->field();
    wireCustomerField();
    fl->addWidget(m_customer, 2);
    column->addWidget(fields);

    // The rows call back with a line index. The price and quantity actions return a result to the
    // row; the others return nothing.
    BasketRows::Actions actions;
    actions.select = [this](int i) { onSelected(i); };
    actions.editName = [this](int i) { displayProductNameDialog(i); };
    actions.setPrice = [this](int i, double price) { return updatePriceChange(i, price); };
    actions.editDiscount = [this](int i) { displayPriceDiscountDialog(i); };
    actions.setQuantity = [this](int i, const QString& text) { return updateQuantity(i, text); };
    actions.quantityDialog = [this](int i) { displayQtyDialog(i); };
    actions.remove = [this](int i) { initRemove(i); };
    m_rows = new BasketRows(std::move(actions), this);
    // The stretch of 1 gives the basket the spare height; the strips above and below have none.
    column->addWidget(m_rows, 1);
    column->addWidget(buildHeldRow());

    m_summary = new SummaryStrip(this);
    connect(m_summary, &SummaryStrip::igstPressed, this, &PosScreen::toggleIgst);
    column->addWidget(m_summary);

    // The bottom strip: scan field, bill total, checkout.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottomStrip"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(10, 8, 10, 8);
    bl->setSpacing(12);
    m_scanField = new TextField(bottom);
    m_scanField->setObjectName(QStringLiteral("posField"));
    m_scanField->setPlaceholderText(t("Barcode Scan", "مسح الباركود"));
    m_scanField->setMinimumWidth(220);
    connect(m_scanField, &QLineEdit::returnPressed, this, [this] {
        // Copied before the field is cleared, or the scan would be submitted empty.
        const QString text = m_scanField->text();
        // Without a customer the code stays in the field for after the choice.
        if (!appData().globalCustomerId.isEmpty())
            m_scanField->clear();
        submitScan(text);
    });
    bl->addWidget(m_scanField, 2);
    bl->addStretch(1);
    m_totalText = new QLabel(bottom);
    m_totalText->setObjectName(QStringLiteral("billTotal"));
    bl->addWidget(m_totalText);
    m_checkout = new QPushButton(t("Checkout", "الدفع"), bottom);
    m_checkout->setObjectName(QStringLiteral("checkout"));
    m_checkout->setCursor(Qt::PointingHandCursor);
    m_checkout->setFocusPolicy(Qt::TabFocus);
    // Enter presses it when Tab has brought the focus there.
    m_checkout->setAutoDefault(true);
    wireCheckoutButton();
    bl->addWidget(m_checkout);
    column->addWidget(bottom);

    // The drawer is in no layout: it lies over the other parts, on top because it is made last.
    // That is why resizeEvent() has to place it again.
    m_drawer = new ProductDrawer(this);
    wireDrawer();
}

void PosScreen::wireAppBar()
{
    connect(m_appBar, &PosAppBar::menuClicked, this, [this] { openDrawer(); });
    connect(m_appBar, &PosAppBar::offlineSalesClicked, this, [this] { openOfflineSales(); });
    connect(m_appBar, &PosAppBar::lastReceiptClicked, this, [this] { m_lastPrint.printReceiptDialog(0.0); });
    connect(m_appBar, &PosAppBar::printClicked, this, [this] {
        // With a printer connected the receipt prints at once; otherwise the printer list opens,
        // and the screen is redrawn when that page calls back.
        if (globalPrinters().globalPrinterConnected) {
            m_lastPrint.doReceiptPrint();
            return;
        }
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new PrinterList(nullptr, [self = QPointer<PosScreen>(this)] {
                if (self)
                    self->refresh();
            })));
    });
    connect(m_appBar, &PosAppBar::upiQrClicked, this, [this] { m_lastPrint.showUpiQrCodeDialog(); });
    connect(m_appBar, &PosAppBar::salesTodayClicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new SalesList(QString(), QString())));
    });
    connect(m_appBar, &PosAppBar::basketClicked, this, [this] { initClearBasket(); });
}

void PosScreen::wireCustomerField()
{
    connect(m_customer, &CustomerField::customerChosen, this, [this](const QString& id) {
        // The id is looked up again among the customers now on offer, so one that has since
        // dropped out is ignored.
        if (const std::optional<CustomerListModel> c = customer_choice::offeredById(appData(), id))
            chooseCustomer(*c);
    });
    connect(m_customer, &CustomerField::tapped, this, [this] { reopenCustomer(); });
    connect(m_customer, &CustomerField::enterWithoutChoice, this, [this] { focusScan(); });
    connect(m_customer, &CustomerField::reloadClicked, this, [this] {
        // Not awaited: the call returns at its first wait, so the reset below happens before the
        // new customers have arrived.
        getCustomers();
        if (customer_choice::resetAfterSync(appData())) {
            m_customerField->clearFocus();
            m_customerField->setText(QString());
            rebuild();
        }
    });
    connect(m_customer, &CustomerField::cleared, this, [this] { focusScan(); });
    connect(m_customer, &CustomerField::addCustomerClicked, this, [this] {
        m_customerField->clearFocus();
        focusScan();
        QPointer<PosScreen> self = this;
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new AddCustomer([self] {
                if (self)
                    self->getCustomers();
            })));
    });
    // eventFilter() needs this to catch Escape in the field and to see the focus leave it.
    m_customerField->installEventFilter(this);
}

// This and the following accessors pass on a control owned by one of the parts, so they may be
// called once buildLayout() has made that part.
QCheckBox* PosScreen::igstSwitch() const
{
    return m_summary->igstSwitch();
}
QLabel* PosScreen::summaryText() const
{
    return m_summary->summaryText();
}
QLabel* PosScreen::taxText() const
{
    return m_summary->taxText();
}
QToolButton* PosScreen::basketButton() const
{
    return m_appBar->basketButton();
}
QToolButton* PosScreen::menuButton() const
{
    return m_appBar->menuButton();
}
QToolButton* PosScreen::lastReceiptButton() const
{
    return m_appBar->lastReceiptButton();
}
QToolButton* PosScreen::printButton() const
{
    return m_appBar->printButton();
}
QToolButton* PosScreen::upiQrButton() const
{
    return m_appBar->upiQrButton();
}
QToolButton* PosScreen::salesTodayButton() const
{
    return m_appBar->salesTodayButton();
}
QToolButton* PosScreen::offlineSalesButton() const
{
    return m_appBar->offlineSalesButton();
}
QListView* PosScreen::drawerGrid() const
{
    return m_drawer->grid();
}
TextField* PosScreen::drawerSearch() const
{
    return m_drawer->search();
}
QWidget* PosScreen::row(int index) const
{
    return m_rows->row(index);
}
int PosScreen::rowCount() const
{
    return m_rows->rowCount();
}

bool PosScreen::isDrawerOpen() const
{
    return m_drawer && m_drawer->isOpen();
}

void PosScreen::openDrawer()
{
    m_drawer->open();
    m_appBar->refresh(m_isLoading);
}

void PosScreen::closeDrawer()
{
    m_drawer->hide();
    focusScan();
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    if (isDrawerOpen())
        m_drawer->place();
}

void PosScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A basket filled elsewhere (an estimate taken over) is shown as it stands.
    m_basket.reindex();
    if (appData().globalEstimateInBasket) {
        if (!m_basket.isEmpty())
            m_basket.select(m_basket.size() - 1);
        rebuild();
    }
    // Left to the next turn of the event loop, so the focus moves after the show event has been
    // dealt with.
    QTimer::singleShot(0, this, [this] { focusScan(); });
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Qt offers a key as ShortcutOverride before it sends the KeyPress. Accepting the first keeps
    // a shortcut from using up Escape, so the key press still arrives here.
    if (watched == m_customerField && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Taken here, before the window's back key and the list's own Escape.
        event->accept();
        // The restore waits for the real key press; acting on both events would run it twice for
        // one Escape.
        if (event->type() == QEvent::KeyPress)
            restoreCustomer();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab moves on to the next control on purpose; the scan field does not take it back.
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // A popup or another window takes the focus just for a while, and the field gets it back
        // afterwards. Moving it in those cases would close in on a user who is still choosing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !tabbed) {
            if (watched == m_customerField)
                focusScan();
            else if (watched == m_searchField)
                m_searchRefocus.start(scaledMs(500));
        }
    }
    return Page::eventFilter(watched, event);
}

bool PosScreen::focusNextPrevChild(bool next)
{
    // An overlay on top keeps Qt's own tab order among its controls.
    if (ModalOverlay::top(this))
        return Page::focusNextPrevChild(next);
    // The control with the focus is going (its row is made afresh): the scan field takes it.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f) && !f->isVisible() && m_scanField->isVisible()) {
        m_scanField->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // With the drawer open Tab moves within it, so the focus cannot wander to the controls it
    // covers. Otherwise the reading order spans the outermost page.
    return focusInReadingOrder(isDrawerOpen() ? static_cast<QWidget*>(m_drawer) : outermostPage(this), next);
}

void PosScreen::restoreCustomer()
{
    AppData& d = appData();
    // The old customer comes back just when none is set now; a choice made in the meantime stands.
    // The memory is cleared either way, so a second Escape restores nothing.
    if (m_beforeReopen && d.globalCustomerId.isEmpty())
        customer_choice::restoreChosen(d, *m_beforeReopen);
    m_beforeReopen.reset();
    m_customerField->hideSuggestions();
    // Written directly because rebuild() leaves the field alone while it has the focus, as it does
    // when Escape is pressed.
    m_customerField->setText(d.globalCustomerController->text());
    rebuild();
    focusScan();
}

void PosScreen::focusScan()
{
    line_controls::focusScanField(this, m_scanField);
}

void PosScreen::toggleIgst()
{
    const customer_choice::IgstSwitch state = customer_choice::toggleIgst(appData());
    if (state != customer_choice::IgstSwitch::Allowed)
        ShowToast::info(this, customer_choice::igstSwitchText(state));
    // Runs after a refusal too, so the summary is drawn from the stored state and not from the
    // click.
    rebuild();
}

void PosScreen::refresh()
{
    // Skipped just when there is a navigator and this page is not mounted in it. A screen used
    // without a navigator is still redrawn.
    if (Navigator::isMounted(this) || !Navigator::of(this))
        rebuild();
}

void PosScreen::setLoading(bool loading)
{
    // The loader gets the flag's address here and was given rebuild() in the constructor, so
    // neither branch redraws by itself.
    if (loading)
        m_loading.setLoading({&m_isLoading});
    else
        m_loading.setLoadingFalse({&m_isLoading});
}

// Call this after any change to the basket or the app data. It draws from their present state and
// so may be called repeatedly.
void PosScreen::rebuild()
{
    ++m_rebuilds;
    AppData& d = appData();
    m_progress->setVisible(m_isLoading);
    const bool chosen = !d.globalCustomerId.isEmpty();
    // Hidden just when there is neither a customer nor a basket line: clearing the customer with
    // lines in the basket keeps the search in view.
    m_searchArea->setVisible(chosen || !d.globalBasket.isEmpty());
    m_addProductButton->setVisible(d.globalUserAddProduct);
    m_dateText->setText(d.globalSalesDateText);
    m_dateText->setVisible(!d.globalSalesDateText.isEmpty());
    // A field with the focus is not overwritten, or a redraw in the background would wipe out what
    // the user is typing.
    if (d.globalCustomerController->text() != m_customerField->text() && !m_customerField->hasFocus())
        m_customerField->setText(d.globalCustomerController->text());
    m_customer->setReloading(m_customersReloading);
    m_checkout->setEnabled(!m_isLoading);
    m_appBar->refresh(m_isLoading);
    // The rows and held sales are made afresh: a control of theirs with the focus goes, and
    // the focus goes back to the scan field.
    QWidget* focus = QApplication::focusWidget();
    // Both questions are settled before the rows are made afresh. Afterwards the focused control
    // may be deleted, so the focus pointer must not be used again below.
    const bool inRows = focus && m_rows->isAncestorOf(focus);
    const bool inHeld = focus && m_heldRow->isAncestorOf(focus);
    updateHeldRow();
    const bool rowsAfresh = m_rows->rebuild(m_basket);
    // The rows report whether they were really replaced; if they were kept, the user's focus
    // inside them stays. The held row is treated as replaced each time.
    const bool focusGoes = (inRows && rowsAfresh) || inHeld;
    updateSummary();
    m_drawer->refresh();
    if (focusGoes) {
        focusScan();
        // A change made while the focus was moving (Tab out of a row's field) may leave it on
        // the control that goes: once that has settled, the scan field takes it.
        QTimer::singleShot(0, this, [this] {
            // The focus is asked for anew, as the earlier pointer may be dead. A control outside
            // the rows and the held row keeps it.
            QWidget* f = QApplication::focusWidget();
            if (!f || m_rows->isAncestorOf(f) || m_heldRow->isAncestorOf(f))
                focusScan();
        });
    }
}

void PosScreen::openOfflineSales()
{
    Navigator* nav = Navigator::of(this);
    // Opens just while the offline mark is set; the later callback redraws the counter, where the
    // mark may have changed.
    if (!appData().globalHasOfflineSales || !nav)
        return;
    nav->push(EnterExitRoute(new OfflineSalesScreen([self = QPointer<PosScreen>(this)] {
        if (self)
            self->refresh();
    })));
}

void PosScreen::updateSummary()
{
    AppData& d = appData();
    // A basket emptied or changed since (a save, a clear) carries no bill discount.
    if (d.globalBasket.isEmpty())
        m_shownDiscount = {};
    const ShownTotals shown = shownTotals(d, m_shownDiscount);
    m_summary->refresh(shown);
    // Without a bill discount the total comes from the basket's own sums, using the tax-inclusive
    // setting. With one it comes from the shown totals, so that it agrees with the summary.
    m_totalText->setText(m_shownDiscount.amount.isZero() ? money(m_basket.totals().billAmount(d.globalTaxInclusivePrice))
                                                         : money(shown.bill));
}

bool PosScreen::refuseWhileSaving()
{
    // The gate in front of actions that change the sale. On true the user has already been told,
    // and the caller must return without changing anything.
    if (!s_saving)
        return false;
    ShowToast::info(this, t("Please wait: the sale is being saved", "يرجى الانتظار: جارٍ حفظ البيع"));
    return true;
}

void PosScreen::chooseCustomer(const CustomerListModel& customer)
{
    if (refuseWhileSaving())
        return;
    const customer_choice::Refusal refusal = customer_choice::choose(appData(), customer);
    // A completed choice ends the reopening. If the old customer were kept, a later Escape with no
    // customer set could bring back the wrong one.
    if (refusal == customer_choice::Refusal::None)
        m_beforeReopen.reset();
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        // For tax-exempt items the focus is left where it is; after the other refusals it goes to
        // the scan field.
        if (refusal == customer_choice::Refusal::TaxExemptItems)
            return;
    } else {
        // Set here because the field usually still has the focus during a choice, and rebuild()
        // would then skip it.
        m_customerField->setText(appData().globalCustomerController->text());
        rebuild();
    }
    focusScan();
}

void PosScreen::reopenCustomer()
{
    if (refuseWhileSaving())
        return;
    // Taken before reopen(), which may clear the customer; afterwards there would be nothing to
    // remember.
    const customer_choice::ChosenCustomer before = customer_choice::chosenCustomer(appData());
    const customer_choice::Refusal refusal = customer_choice::reopen(appData());
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        m_customerField->hideSuggestions();
        // Delayed because the tap that led here is still being handled and could put the focus
        // back into the customer field.
        QTimer::singleShot(0, this, [this] { focusScan(); });
        return;
    }
    // An empty choice does not replace the remembered one. Tap once with customer A and A is kept;
    // tap again with none set and A is still there for Escape.
    if (!before.customerId.isEmpty())
        m_beforeReopen = before;
    m_customerField->setText(QString());
    rebuild();
}

QCoro::Task<> PosScreen::getCustomers()
{
    Mounted mounted(this);
    // Raised and drawn before the wait, so the reload shows at once. If the screen goes away
    // meanwhile, the coroutine ends without touching its members.
    m_customersReloading = true;
    rebuild();
    co_await customer_choice::reloadCustomers();
    if (!mounted)
        co_return;
    m_customersReloading = false;
    rebuild();
}

}  // namespace nv

#include "moc_pos_screen.cpp"
