#include "pos/pos_screen.h"

#include "customers_screen/customer_forms.h"
#include "models/product_catalog.h"
#include "pos/basket_rows.h"
#include "pos/core/customer_choice.h"
#include "pos/core/inventory_loader.h"
#include "pos/customer_field.h"
#include "pos/pos_app_bar.h"
#include "pos/pos_look.h"
#include "pos/product_suggestions.h"
#include "pos/product_drawer.h"
#include "pos/summary_strip.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "sales_report/sales_list.h"
#include "inventory_screen/add_inventory.h"
#include "platform/timing/time_scale.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "shell/utils/date_picker.h"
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
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

using namespace pos_look;

namespace {

// A small calendar page: the sale-date icon.
QIcon calendarIcon(const QColor& ink)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 4));
    p.drawRoundedRect(QRectF(6, 10, 36, 32), 5, 5);
    p.fillRect(QRectF(6, 10, 36, 9), ink);
    p.drawLine(QPointF(16, 5), QPointF(16, 13));
    p.drawLine(QPointF(32, 5), QPointF(32, 13));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(QRectF(13 + c * 9, 24 + r * 8, 5, 5), ink);
    return QIcon(pm);
}

}  // namespace

PosScreen::PosScreen(QWidget* parent)
    : Page(parent),
      m_basket(appData()),
      m_lookup(m_basket),
      m_loading(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("posScreen"));
    m_lastPrint.setBusyHandler([self = QPointer<PosScreen>(this)](bool busy) {
        if (self)
            self->setLoading(busy);
    });
    m_queue = new ScanQueue(m_lookup, this);
    connect(m_queue, &ScanQueue::handled, this, &PosScreen::onScanHandled);
    m_searchRefocus.setSingleShot(true);
    connect(&m_searchRefocus, &QTimer::timeout, this, [this] {
        // Another field the user went to keeps the focus.
        QWidget* f = QApplication::focusWidget();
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
        Mounted mounted(self);
        QCoro::Task<inventory_loader::Saved> read = inventory_loader::loadSavedOnce();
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
            products.from = products.to = OfflineSync::Step::Products;
            co_await OfflineSync::run(products);
        }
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
            if (loaded)
                self->setDrawerProducts();
        }
        co_await inventory_loader::fetchCategories();
        if (!mounted)
            co_return;
        self->rebuild();
        bool onlyWalkIns = true;
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId != QLatin1String(customer_choice::kCashCustomerId)
                && c.customerId != QLatin1String(customer_choice::kExemptCashCustomerId))
                onlyWalkIns = false;
        if (!onlyWalkIns)
            co_return;
        co_await self->getCustomers();
        if (!mounted)
            co_return;
        // The start-up offers the walk-in parties with the loaded list.
        customer_choice::addCashCustomers(appData());
    }(this);
}

PosScreen::~PosScreen() = default;

void PosScreen::buildLayout()
{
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
        "#rowButton:focus, #heldSale:focus { border: 2px solid #3FC6F3; }"
        "#checkout:focus { border: 3px solid #263238; }"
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

    BasketRows::Actions actions;
    actions.select = [this](int i) { onSelected(i); };
    actions.editName = [this](int i) { displayProductNameDialog(i); };
    actions.setPrice = [this](int i, double price) { return updatePriceChange(i, price); };
    actions.editDiscount = [this](int i) { displayPriceDiscountDialog(i); };
    actions.setQuantity = [this](int i, const QString& text) { return updateQuantity(i, text); };
    actions.quantityDialog = [this](int i) { displayQtyDialog(i); };
    actions.remove = [this](int i) { initRemove(i); };
    m_rows = new BasketRows(std::move(actions), this);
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

    m_drawer = new ProductDrawer(this);
    wireDrawer();
}

QWidget* PosScreen::buildSearchArea(QWidget* fields)
{
    m_searchArea = new QWidget(fields);
    auto* sl = new QHBoxLayout(m_searchArea);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(2);
    m_searchField = new TypeAheadField(m_searchArea);
    m_searchField->setObjectName(QStringLiteral("posField"));
    m_searchField->setPlaceholderText(t("SEARCH ITEM / BARCODE", "البحث عن العنصر / الباركود"));
    m_searchField->setNoMatchText(t("Not found in products", "غير موجود في المنتجات"));
    m_searchField->setRowHeight(0);
    m_searchField->setSource(productSuggestions);
    m_searchField->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        const InventoryListModel* p = appData().globalProducts.byProductId(v.toString());
        if (!p)
            return row;
        row.icon = QIcon(homeIcon(QStringLiteral("cart_plus"), 28, p->itemQty > 0 ? QColor(0xFF1E88E5u) : kRed));
        const QString cat = appData().globalCustomerWholesaleCategory;
        QString price;
        if (cat == QLatin1String("na"))
            price = money(p->unitPrice);
        else if (cat == QLatin1String("general"))
            price = money(p->wPrice);
        else if (cat == QLatin1String("c1"))
            price = money(p->wPriceC1);
        else if (cat == QLatin1String("c2"))
            price = money(p->wPriceC2);
        else if (cat == QLatin1String("c3"))
            price = money(p->wPriceC3);
        QString second = t("Price", "سعر") + QStringLiteral(": ") + price;
        if (!p->rackCode.isEmpty())
            second +=
                QStringLiteral("&nbsp;&nbsp;") + t("Rack", "رف") + QStringLiteral(": ") + p->rackCode.toHtmlEscaped();
        row.text =
            QStringLiteral("<b>%1</b>&nbsp;&nbsp;<span style='color:#607D8B'>%2: %3</span><br>"
                           "<span style='color:#455A64'>%4</span>&nbsp;&nbsp;<span style='color:%5'>%6: %7</span>")
                .arg(
                    p->item.toHtmlEscaped(),
                    t("Code", "الشفرة"),
                    p->barcode.toHtmlEscaped(),
                    second,
                    p->itemQty > 0 ? QStringLiteral("#455A64") : QStringLiteral("#E53935"),
                    t("Stock", "المخزون"),
                    qty(p->itemQty));
        return row;
    });
    connect(m_searchField, &TypeAheadField::suggestionSelected, this, [this](const QVariant& v) {
        chooseProduct(v.toString());
    });
    connect(m_searchField, &TextField::tapped, this, [this] {
        appData().globalProducts.showAllInDrawer();
        m_drawer->reload();
        m_searchField->clear();
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (m_searchField->suggestionsVisible())
            return;
        ProductCatalog& c = appData().globalProducts;
        const std::vector<ProductSlot> hits = c.searchHits(m_searchField->text());
        c.setStockList(hits);
        if (!hits.empty())
            m_queue->push(c.at(hits.front()).barcode);
    });
    m_searchField->installEventFilter(this);
    sl->addWidget(m_searchField, 1);
    m_dateText = new QLabel(m_searchArea);
    m_dateText->setStyleSheet(QStringLiteral("color: #465866; font-weight: bold;"));
    sl->addWidget(m_dateText);
    auto* calendar = iconButton(QStringLiteral("dashboard"), t("Sale date", "تاريخ البيع"), kPrimary, 22, m_searchArea);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setIcon(calendarIcon(kPrimary));
    connect(calendar, &QToolButton::clicked, this, [this] { pickSaleDate(); });
    sl->addWidget(calendar);
    m_addProductButton =
        iconButton(QStringLiteral("cart_plus"), t("Add Product", "إضافة منتج"), kPrimary, 22, m_searchArea);
    connect(m_addProductButton, &QToolButton::clicked, this, [this] { openAddProduct(); });
    sl->addWidget(m_addProductButton);
    auto* clearSearch = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, m_searchArea);
    connect(clearSearch, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_searchField->clear();
            focusScan();
        });
    });
    sl->addWidget(clearSearch);
    return m_searchArea;
}

void PosScreen::wireAppBar()
{
    connect(m_appBar, &PosAppBar::menuClicked, this, [this] { openDrawer(); });
    connect(m_appBar, &PosAppBar::offlineSalesClicked, this, [this] { openOfflineSales(); });
    connect(m_appBar, &PosAppBar::lastReceiptClicked, this, [this] { m_lastPrint.printReceiptDialog(0.0); });
    connect(m_appBar, &PosAppBar::printClicked, this, [this] {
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
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId == id) {
                chooseCustomer(c);
                return;
            }
    });
    connect(m_customer, &CustomerField::tapped, this, [this] { reopenCustomer(); });
    connect(m_customer, &CustomerField::enterWithoutChoice, this, [this] { focusScan(); });
    connect(m_customer, &CustomerField::reloadClicked, this, [this] {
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
    m_customerField->installEventFilter(this);
}

void PosScreen::wireDrawer()
{
    connect(m_drawer, &ProductDrawer::tileTapped, this, &PosScreen::tapTile);
    connect(m_drawer, &ProductDrawer::addProductClicked, this, [this] {
        m_customerField->clearFocus();
        closeDrawer();
        afterWhileMounted(this, std::chrono::milliseconds(500), [this] { openAddProduct(); });
    });
    connect(m_drawer, &ProductDrawer::searchEdited, this, &PosScreen::filterDrawer);
    connect(m_drawer, &ProductDrawer::categoryChosen, this, &PosScreen::filterDrawerCategory);
    connect(m_drawer, &ProductDrawer::searchCleared, this, [this] { rebuild(); });
}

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
    QTimer::singleShot(0, this, [this] { focusScan(); });
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_customerField && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Taken here, before the window's back key and the list's own Escape.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            restoreCustomer();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab moves on to the next control on purpose; the scan field does not take it back.
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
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
    if (ModalOverlay::top(this))
        return Page::focusNextPrevChild(next);
    // The control with the focus is going (its row is made afresh): the scan field takes it.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f) && !f->isVisible() && m_scanField->isVisible()) {
        m_scanField->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return focusInReadingOrder(isDrawerOpen() ? static_cast<QWidget*>(m_drawer) : outermostPage(this), next);
}

void PosScreen::restoreCustomer()
{
    AppData& d = appData();
    if (m_beforeReopen && d.globalCustomerId.isEmpty())
        customer_choice::restoreChosen(d, *m_beforeReopen);
    m_beforeReopen.reset();
    m_customerField->hideSuggestions();
    m_customerField->setText(d.globalCustomerController->text());
    rebuild();
    focusScan();
}

void PosScreen::focusScan()
{
    // An open dialog keeps the focus; it comes back here when the dialog closes.
    if (ModalOverlay::top(this))
        return;
    if (m_scanField && !m_scanField->hasFocus() && isVisible())
        m_scanField->setFocus(Qt::OtherFocusReason);
}

void PosScreen::toggleIgst()
{
    const customer_choice::IgstSwitch state = customer_choice::toggleIgst(appData());
    if (state != customer_choice::IgstSwitch::Allowed)
        ShowToast::info(this, customer_choice::igstSwitchText(state));
    rebuild();
}

void PosScreen::refresh()
{
    if (Navigator::isMounted(this) || !Navigator::of(this))
        rebuild();
}

void PosScreen::setLoading(bool loading)
{
    if (loading)
        m_loading.setLoading({&m_isLoading});
    else
        m_loading.setLoadingFalse({&m_isLoading});
}

void PosScreen::rebuild()
{
    ++m_rebuilds;
    AppData& d = appData();
    m_progress->setVisible(m_isLoading);
    const bool chosen = !d.globalCustomerId.isEmpty();
    m_searchArea->setVisible(chosen || !d.globalBasket.isEmpty());
    m_addProductButton->setVisible(d.globalUserAddProduct);
    m_dateText->setText(d.globalSalesDateText);
    m_dateText->setVisible(!d.globalSalesDateText.isEmpty());
    if (d.globalCustomerController->text() != m_customerField->text() && !m_customerField->hasFocus())
        m_customerField->setText(d.globalCustomerController->text());
    m_customer->setReloading(m_customersReloading);
    m_checkout->setEnabled(!m_isLoading);
    m_appBar->refresh(m_isLoading);
    // The rows and held sales are made afresh: a control of theirs with the focus goes, and
    // the focus goes back to the scan field.
    QWidget* focus = QApplication::focusWidget();
    const bool inRows = focus && m_rows->isAncestorOf(focus);
    const bool inHeld = focus && m_heldRow->isAncestorOf(focus);
    updateHeldRow();
    const bool rowsAfresh = m_rows->rebuild(m_basket);
    const bool focusGoes = (inRows && rowsAfresh) || inHeld;
    updateSummary();
    m_drawer->refresh();
    if (focusGoes) {
        focusScan();
        // A change made while the focus was moving (Tab out of a row's field) may leave it on
        // the control that goes: once that has settled, the scan field takes it.
        QTimer::singleShot(0, this, [this] {
            QWidget* f = QApplication::focusWidget();
            if (!f || m_rows->isAncestorOf(f) || m_heldRow->isAncestorOf(f))
                focusScan();
        });
    }
}

void PosScreen::openOfflineSales()
{
    Navigator* nav = Navigator::of(this);
    if (!appData().globalHasOfflineSales || !nav)
        return;
    nav->push(EnterExitRoute(new OfflineSalesScreen([self = QPointer<PosScreen>(this)] {
        if (self)
            self->refresh();
    })));
}

void PosScreen::updateSummary()
{
    m_summary->refresh();
    m_totalText->setText(money(m_basket.totals().billAmount(appData().globalTaxInclusivePrice)));
}

void PosScreen::onSelected(int index)
{
    m_basket.select(index);
    m_rows->markSelected(index);
}

bool PosScreen::refuseWhileSaving()
{
    if (!s_saving)
        return false;
    ShowToast::info(this, t("Please wait: the sale is being saved", "يرجى الانتظار: جارٍ حفظ البيع"));
    return true;
}

void PosScreen::submitScan(const QString& text)
{
    if (refuseWhileSaving())
        return;
    if (appData().globalCustomerId.isEmpty()) {
        ShowToast::info(this, t("PLEASE SELECT THE CUSTOMER", "يرجى تحديد العميل"));
        return;
    }
    m_queue->push(text);
}

void PosScreen::onScanHandled(const ScanOutcome& outcome)
{
    if (outcome.kind == ScanOutcome::Kind::Ignored)
        return;
    focusScan();
    m_searchField->setText(outcome.code);
    if (outcome.kind == ScanOutcome::Kind::NotFound)
        ShowToast::error(this, t("COULDN'T FIND THIS ITEM", "تعذر العثور على هذا العنصر"));
    else if (outcome.kind == ScanOutcome::Kind::ListUnreadable)
        ShowToast::error(
            this,
            t("THE PRODUCT LIST IS MISSING: THE SAVED ONE COULD NOT BE READ",
              "قائمة المنتجات غير متوفرة: تعذرت قراءة القائمة المحفوظة"));
    else if (outcome.kind == ScanOutcome::Kind::ListMissing)
        ShowToast::error(this, t("THE PRODUCT LIST IS NOT LOADED YET", "لم يتم تحميل قائمة المنتجات بعد"));
    m_searchField->setCursorPosition(int(m_searchField->text().size()));
    m_searchField->hideSuggestions();
    rebuild();
    if (outcome.kind == ScanOutcome::Kind::Added)
        m_rows->scrollToLine(int(outcome.lineIndex));
}

void PosScreen::chooseProduct(const QString& productId)
{
    if (refuseWhileSaving())
        return;
    const qsizetype index = m_basket.addProductId(productId);
    rebuild();
    if (index >= 0)
        m_rows->scrollToLine(int(index));
    QTimer::singleShot(0, this, [this] {
        m_searchField->clear();
        focusScan();
    });
}

void PosScreen::tapTile(int index)
{
    if (refuseWhileSaving())
        return;
    const ProductView& view = appData().globalProducts.drawerProducts();
    if (index < 0 || index >= view.size())
        return;
    const ScanOutcome outcome = m_lookup.findBarcodeItem(view.at(index).barcode);
    playBarcodeBeep();
    rebuild();
    if (outcome.kind == ScanOutcome::Kind::Added)
        m_rows->scrollToLine(int(outcome.lineIndex));
}

void PosScreen::setDrawerProducts()
{
    if (m_drawerRefreshPending)
        return;
    m_drawerRefreshPending = true;
    afterWhileMounted(this, std::chrono::milliseconds(250), [this] {
        ProductCatalog& c = appData().globalProducts;
        c.sortByItem();
        c.showAllInDrawer();
        m_drawer->search()->clear();
        m_drawerRefreshPending = false;
        m_drawer->reload();
        rebuild();
    });
}

void PosScreen::filterDrawer(const QString& text)
{
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.drawerMatches(text));
    m_drawer->reload();
    rebuild();
}

void PosScreen::filterDrawerCategory(const QString& text)
{
    m_drawer->search()->setText(text);
    m_drawer->search()->setCursorPosition(int(text.size()));
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.categoryMatches(text));
    m_drawer->reload();
    rebuild();
}

void PosScreen::chooseCustomer(const CustomerListModel& customer)
{
    if (refuseWhileSaving())
        return;
    const customer_choice::Refusal refusal = customer_choice::choose(appData(), customer);
    if (refusal == customer_choice::Refusal::None)
        m_beforeReopen.reset();
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        if (refusal == customer_choice::Refusal::TaxExemptItems)
            return;
    } else {
        m_customerField->setText(appData().globalCustomerController->text());
        rebuild();
    }
    focusScan();
}

void PosScreen::reopenCustomer()
{
    if (refuseWhileSaving())
        return;
    const customer_choice::ChosenCustomer before = customer_choice::chosenCustomer(appData());
    const customer_choice::Refusal refusal = customer_choice::reopen(appData());
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        m_customerField->hideSuggestions();
        QTimer::singleShot(0, this, [this] { focusScan(); });
        return;
    }
    if (!before.customerId.isEmpty())
        m_beforeReopen = before;
    m_customerField->setText(QString());
    rebuild();
}

QCoro::Task<> PosScreen::getCustomers()
{
    Mounted mounted(this);
    m_customersReloading = true;
    rebuild();
    co_await customer_choice::reloadCustomers();
    if (!mounted)
        co_return;
    m_customersReloading = false;
    rebuild();
}

bool PosScreen::updatePriceChange(int index, double price)
{
    if (refuseWhileSaving())
        return false;
    if (!appData().globalUserChangePriceBasket)
        return false;
    const bool done = m_basket.setPrice(index, price);
    rebuild();
    return done;
}

bool PosScreen::updateQuantity(int index, const QString& text)
{
    if (refuseWhileSaving())
        return false;
    const bool done = m_basket.setQuantityText(index, text);
    rebuild();
    return done;
}

DialogPanel* PosScreen::displayQtyDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    if (index < 0 || index >= m_basket.size())
        return nullptr;
    const BasketListModel& line = m_basket.lines()[index];
    const double net = line.unitPrice - line.unitPrice * line.priceDiscount / 100;
    auto* panel = new DialogPanel;
    panel->setTitle(t("Edit Quantity", "تحرير الكمية"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* quantity = dialogField(t("Enter Quantity", "أدخل الكمية"), body);
    quantity->setProperty("role", QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignRight);
    quantity->addInputFilter(qtyFilter());
    quantity->setText(qty(line.itemQty));
    auto* amount = dialogField(t("Enter Amount", "أدخل المبلغ"), body);
    amount->setProperty("role", QStringLiteral("amount"));
    amount->setAlignment(Qt::AlignRight);
    amount->addInputFilter(moneyFilter());
    auto* message = messageLine(body);
    l->addWidget(quantity);
    l->addWidget(amount);
    l->addWidget(message);
    panel->addBody(body);
    for (TextField* f : {quantity, amount})
        connect(f, &TextField::tapped, panel, [quantity, amount, message] {
            quantity->clear();
            amount->clear();
            message->clear();
        });
    connect(amount, &QLineEdit::textChanged, panel, [quantity, net](const QString& text) {
        bool ok = false;
        const double a = text.toDouble(&ok);
        if (ok && net > 0)
            quantity->setText(qty(a / net));
    });
    auto valid = [](const QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok && v > 0;
    };
    const QString invalid = t("Enter a valid quantity", "أدخل كمية صحيحة");
    connect(quantity, &QLineEdit::returnPressed, panel, [this, index, quantity, message, valid, invalid] {
        if (valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(invalid);
    });
    connect(amount, &QLineEdit::returnPressed, panel, [this, index, quantity, amount, message, valid, net] {
        if (valid(amount->text()) && net > 0 && valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
    });
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, [this, panel, index, quantity, message, valid, invalid] {
        if (!valid(quantity->text())) {
            message->setText(invalid);
            return;
        }
        updateQuantity(index, quantity->text());
        panel->done(true);
    });
    ModalOverlay::open(this, panel);
    quantity->setFocus();
    quantity->selectAll();
    return panel;
}

DialogPanel* PosScreen::displayPriceDiscountDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    AppData& d = appData();
    if (index < 0 || index >= m_basket.size() || !d.globalUserAddDiscount
        || d.globalCustomerType != QLatin1String("retail"))
        return nullptr;
    const double unitPrice = m_basket.lines()[index].unitPrice;
    auto* panel = new DialogPanel;
    panel->setTitle(t("ENTER DISCOUNT", "إدخال الخصم"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = dialogField(QString(), body);
    field->setAlignment(Qt::AlignRight);
    field->addInputFilter(moneyFilter());
    field->setText(QStringLiteral("0.00"));
    auto* message = messageLine(body);
    l->addWidget(field);
    l->addWidget(message);
    panel->addBody(body);
    connect(field, &TextField::tapped, panel, [field, message] {
        field->clear();
        message->clear();
    });
    auto apply = [this, panel, field, message, index, unitPrice] {
        if (field->text().isEmpty()) {
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
            return;
        }
        const double amount = field->text().toDouble();
        if (amount > unitPrice) {
            message->setText(t("Discount is too high!", "الخصم مرتفع جدًا!"));
            return;
        }
        m_basket.setDiscount(index, amount);
        rebuild();
        panel->done(true);
    };
    connect(field, &QLineEdit::returnPressed, panel, apply);
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, apply);
    ModalOverlay::open(this, panel);
    field->setFocus();
    field->selectAll();
    return panel;
}

DialogPanel* PosScreen::displayProductNameDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    if (index < 0 || index >= m_basket.size() || !appData().globalUserChangeProductNameBasket)
        return nullptr;
    auto* panel = new DialogPanel;
    panel->setTitle(t("NAME & DESCRIPTION", "الاسم والوصف"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = dialogField(t("Product Name & Description", "اسم المنتج والوصف"), body);
    field->setText(m_basket.lines()[index].item);
    auto* message = messageLine(body);
    l->addWidget(field);
    l->addWidget(message);
    panel->addBody(body);
    connect(field, &TextField::tapped, panel, [message] { message->clear(); });
    auto apply = [this, panel, field, message, index](bool onEnter) {
        if (field->text().isEmpty()) {
            message->setText(
                onEnter ? t("Enter a valid name", "أدخل اسمًا صحيحًا") : t("Enter a valid name", "أدخل اسمًا صالحًا"));
            return;
        }
        m_basket.setName(index, field->text());
        rebuild();
        panel->done(true);
    };
    connect(field, &QLineEdit::returnPressed, panel, [apply] { apply(true); });
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, [apply] { apply(false); });
    ModalOverlay::open(this, panel);
    field->setFocus();
    return panel;
}

void PosScreen::initRemove(int index)
{
    if (refuseWhileSaving())
        return;
    confirmRemove(index);
}

QCoro::Task<> PosScreen::confirmRemove(int index)
{
    Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = t("DELETE ITEM", "حذف العنصر");
    options.message =
        t("Do you really want to remove this item from the sales basket?",
          "هل ترغب حقًا في إزالة هذا العنصر من سلة المبيعات؟");
    options.yesText = QStringLiteral("  ") + t("YES", "نعم") + QStringLiteral("  ");
    options.noText = QStringLiteral("  ") + t("NO", "لا") + QStringLiteral("  ");
    options.onYes = [this, index] {
        if (m_isLoading)
            return;
        m_basket.removeLine(index);
        if (m_basket.isEmpty())
            setDrawerProducts();
        rebuild();
    };
    co_await confirmDialog(this, options);
    if (!mounted)
        co_return;
    focusScan();
}

QCoro::Task<> PosScreen::pickSaleDate()
{
    Mounted mounted(this);
    QList<QDate> initial{QDate::currentDate()};
    const std::optional<QDateTime> day = co_await datePicker(this, initial);
    if (!mounted || !day)
        co_return;
    const QString format = QStringLiteral("yyyy/MM/dd hh:mm:ss AP");
    appData().globalSalesDateText = day->toString(format);
    appData().globalSalesDate = day->toString(format);
    rebuild();
}

void PosScreen::openAddProduct()
{
    m_customerField->clearFocus();
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new AddInventory(m_lookup.notFoundBarcode(), [self = QPointer<PosScreen>(this)] {
            if (self)
                self->refresh();
        })));
}

}  // namespace nv
