/*
 * Lets the user pick a supplier, fill a purchase cart by scan or search and edit its lines, with
 * the cart and choices held in AppData. A signal or row callback leads into a method that changes
 * the cart or AppData and then calls rebuild(), which writes that state back into the widgets.
 * Changes to the lines are turned away while a post is under way. The coroutines take a Mounted
 * guard before they wait and test it before going on with the screen afterwards. Construction has
 * a fixed order: widgets, outbox, cart, then the first rebuild().
 */
#include "purchases/purchase_screen.h"

#include "inventory_screen/add_inventory.h"
#include "models/product_catalog.h"
#include "models/vendor_list_model.h"
#include "pos/item_search.h"
#include "pos/line_controls.h"
#include "pos/pos_look.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_look.h"
#include "purchases/purchase_rows.h"
#include "purchases/purchase_supplier_field.h"
#include "purchases/vendor_screen/vendor_forms.h"
#include "purchases/core/purchase_outbox.h"
#include "purchases/core/purchase_supplier.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/fit_text.h"
#include "shell/global/controls/network_image.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/app_images.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "shell/utils/reading_order.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace nv {

using namespace pos_look;

namespace {

using purchase_look::kBlue;

// A number field of a dialog, right-aligned.
TextField* numberField(const QString& hint, QWidget* parent)
{
    TextField* f = dialogField(hint, parent);
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint only steers on-screen keyboards and stops no typed letter. The limits come from the
    // input filter that each dialog adds to its field.
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return f;
}

// Widens a short button word with two blanks on each side, so "NO" takes six characters instead of
// two.
QString blanks(const QString& text)
{
    return QStringLiteral("  ") + text + QStringLiteral("  ");
}

}  // namespace

PurchaseScreen::PurchaseScreen(QWidget* parent)
    : Page(parent),
      m_cart(appData()),
      m_loading(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("purchaseScreen"));
    buildLayout();
    // Has to follow buildLayout(), since m_scanField is null until the bottom strip is built.
    setRestingFocus(this, m_scanField);

    AppData& d = appData();
    // A purchase whose post went unanswered, here or before a restart, is the cart again.
    QString problem;
    // Three outcomes: true means a purchase in doubt was found, false means there is none, and no
    // value means the outbox could not be read and problem says why. Both messages are only noted
    // here and shown by showEvent(), as the screen is not yet on display. This runs before
    // m_cart.open() so that the cart opens on what was restored.
    const std::optional<bool> restored = PurchaseOutbox::restore(d, &problem);
    m_tellInDoubt = restored.value_or(false);
    if (!restored)
        m_outboxProblem = problem;
    m_cart.open();
    // The flag starts as true and has to fall before the rebuild() below, or the purchase and cart
    // buttons would stay disabled until some later rebuild.
    m_isLoading = false;
    d.globalProducts.sortByItem();
    rebuild();
    // Comes after rebuild(), which makes the rows that are scrolled to.
    m_rows->scrollToLine(int(m_cart.selectedLineIndex()));
}

PurchaseScreen::~PurchaseScreen() = default;

void PurchaseScreen::buildLayout()
{
    // The selectors match object names set in the builders and the rows, so renaming a widget
    // silently drops its style. The rule for a selected row hangs on a dynamic property, and Qt
    // does not apply such a rule again by itself when the property changes: the widget has to be
    // polished anew.
    setStyleSheet(QStringLiteral(
        "#purchaseScreen { background: #F3F5F7; }"
        "#purchaseBar { background: #465866; }"
        "#purchaseBar QLabel { color: white; }"
        "#purchaseRow { background: white; border: 1px solid #DDE3E8; border-radius: 8px; }"
        "#purchaseRow[selected=\"true\"] { background: #E1F5FD; border: 1px solid #3FC6F3; }"
        "#rowName { color: #263238; font-weight: bold; font-size: 15px; }"
        "#rowInfo { color: #546E7A; }"
        "#rowButton { background: #ECEFF1; border: none; border-radius: 6px; min-width: 30px; min-height: 30px;"
        " font-weight: bold; color: #465866; }"
        "#rowButton:hover { background: #CFD8DC; }"
        "#rowButton:disabled { color: #B0BEC5; background: #F5F7F8; }"
        "#rowNumber { background: #465866; color: white; border-radius: 4px; padding: 0 4px; font-size: 11px; }"
        "#taxStrip { background: #E3E8EB; }"
        "#taxStrip QLabel, #taxStrip QCheckBox { color: #263238; font-weight: bold; }"
        "#bottomStrip { background: white; border-top: 1px solid #DDE3E8; }"
        "#purchaseButton { background: #3FC6F3; color: white; font-weight: bold; font-size: 16px; border-radius: 8px;"
        " padding: 10px 28px; }"
        "#purchaseButton:disabled { background: #B0BEC5; }"
        "#posField { background: white; border: 1px solid #CFD8DC; border-radius: 8px; padding: 6px 8px;"
        " font-size: 14px; }"
        "#posField:focus { border: 2px solid #3FC6F3; }"
        "#rowField { background: #F8FAFB; border: 1px solid #CFD8DC; border-radius: 6px; padding: 3px 6px; }"
        "#rowField:focus { border: 1px solid #3FC6F3; background: white; }"
        "#emptyHint { color: #90A4AE; font-size: 16px; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    QWidget* progressBox = nullptr;
    // busyBar() returns the bar and hands out the box around it. The box goes into the column and
    // stays there, while rebuild() shows and hides only the bar.
    m_progress = busyBar(this, &progressBox);
    column->addWidget(progressBox);

    // The item search (three fifths) and the supplier field (two fifths).
    auto* fields = new QWidget(this);
    auto* fl = new QHBoxLayout(fields);
    fl->setContentsMargins(10, 8, 10, 6);
    fl->setSpacing(10);
    fl->addWidget(buildSearchArea(fields), 3);
    m_supplier = new PurchaseSupplierField(fields);
    wireSupplierField();
    fl->addWidget(m_supplier, 2);
    column->addWidget(fields);

    PurchaseRows::Actions actions;
    // The rows change nothing themselves but call back with a line index. The callbacks for cost
    // and quantity return whether the cart took the value.
    actions.select = [this](int i) { onSelected(i); };
    actions.picture = [this](int i) { productImageDialog(i); };
    actions.setCost = [this](int i, double cost) { return updateCostChange(i, cost); };
    actions.discount = [this](int i) { displayCostDiscountDialog(i); };
    actions.setQuantity = [this](int i, const QString& text) { return updateQuantity(i, text); };
    actions.quantityDialog = [this](int i) { displayQtyDialog(i); };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    actions.remove = [this](int i) { initRemove(i); };
    m_rows = new PurchaseRows(m_cart, std::move(actions), this);
    // The rows alone have a stretch factor in this column, so they take the height the other
    // strips leave.
    column->addWidget(m_rows, 1);

    m_taxStrip = new QFrame(this);
    m_taxStrip->setObjectName(QStringLiteral("taxStrip"));
    m_taxStrip->setFixedHeight(35);
    auto* tl = new QHBoxLayout(m_taxStrip);
    tl->setContentsMargins(10, 0, 10, 0);
    m_igst = new QCheckBox(t("IGST Purchase", "شراء الضريبة الكلية"), m_taxStrip);
    m_igst->setObjectName(QStringLiteral("igstPurchase"));
    // With Tab focus only, a mouse click on the switch does not take the focus from the scan
    // field.
    m_igst->setFocusPolicy(Qt::TabFocus);
    // The filter sees the events before the check box does, which lets eventFilter() decide
    // whether the switch may turn.
    m_igst->installEventFilter(this);
    tl->addWidget(m_igst);
    tl->addStretch(1);
    m_taxText = new QLabel(m_taxStrip);
    m_taxText->setObjectName(QStringLiteral("taxText"));
    tl->addWidget(m_taxText);
    column->addWidget(m_taxStrip);
    column->addWidget(buildBottomStrip());
}

QWidget* PurchaseScreen::buildAppBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("purchaseBar"));
    bar->setFixedHeight(56);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(12, 0, 8, 0);
    l->addLayout(brandColumn(bar, appData().globalAppName));
    l->addStretch(1);
    // Only for those who may see the purchase invoices: the list behind it is theirs.
    if (appData().globalUserReportPurchaseInvoices) {
        // The right is read once, while the bar is built. Without it the pointer stays null, so
        // code using the button has to test for that.
        m_purchaseToday =
            iconButton(QStringLiteral("dashboard"), t("Purchase today", "المشتريات اليوم"), Qt::white, 26, bar);
        m_purchaseToday->setObjectName(QStringLiteral("purchaseToday"));
        styleBarButton(m_purchaseToday);
        connect(m_purchaseToday, &QToolButton::clicked, this, &PurchaseScreen::openPurchaseList);
        l->addWidget(m_purchaseToday);
    }
    auto* badgeBox = new QWidget(bar);
    badgeBox->setFixedSize(72, 48);
    m_cartButton = iconButton(
        QStringLiteral("cart_plus"),
        t("Total quantity in the purchase cart", "إجمالي الكمية في سلة الشراء"),
        Qt::white,
        28,
        badgeBox);
    m_cartButton->setObjectName(QStringLiteral("cartButton"));
    m_cartButton->setGeometry(4, 6, 40, 40);
    styleBarButton(m_cartButton);
    connect(m_cartButton, &QToolButton::clicked, this, [this] { initClearBasket(); });
    m_badge = new FitText(QString(), badgeBox);
    m_badge->setObjectName(QStringLiteral("cartBadge"));
    m_badge->setSizes({14, 12, 11});
    m_badge->setBold(true);
    m_badge->setColor(Qt::white);
    m_badge->setAlignment(Qt::AlignCenter);
    // Lets the widget paint the background given by its style sheet, which a plain QWidget
    // subclass does not do by itself.
    m_badge->setAttribute(Qt::WA_StyledBackground);
    m_badge->setStyleSheet(QStringLiteral("background: #E53935; border-radius: 8px;"));
    m_badge->setGeometry(26, 2, 46, 18);
    // The badge lies over the right part of the button: the button spans x 4 to 44 and the badge
    // begins at 26. Clicks on the shared part must pass through to the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(badgeBox);
    return bar;
}

QWidget* PurchaseScreen::buildSearchArea(QWidget* parent)
{
    ItemSearch::Options options;
    options.calendarIcon = QStringLiteral("calendar");
    options.calendarTip = t("Purchase date", "تاريخ الشراء");
    options.addProduct = appData().globalUserAddProduct;
    m_search = new ItemSearch(m_cart, options, this, parent);
    // These hooks are set before m_rows and m_scanField exist. That works because the lambdas hold
    // only the screen and read the members when called, so none of them may run before
    // buildLayout() has finished.
    m_search->setHooks({[this] { focusScan(); }, [this] { rebuild(); }, [this](int i) { m_rows->scrollToLine(i); }});
    // The queue, field, date label and buttons are parts of m_search. The members are shortcuts
    // into it, not separately owned objects.
    m_queue = m_search->queue();
    m_searchArea = m_search;
    m_searchField = m_search->field();
    m_searchField->addAction(QIcon(homeIcon(QStringLiteral("grid"), 18, kPrimary)), QLineEdit::LeadingPosition);
    m_searchField->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        // The product is looked up afresh for each row, as the suggestion carries only its id. An
        // id no longer in the list gives an empty row.
        const InventoryListModel* p = appData().globalProducts.byProductId(v.toString());
        if (!p)
            return row;
        const QImage picture =
            p->productImage.contains(QLatin1String("http")) ? NetworkImage::cached(p->productImage) : QImage();
        // Without a cached picture the cart icon stands in, and its colour tells the stock: a
        // quantity of 3 gives blue, while 0 or less gives red.
        row.icon = picture.isNull() ? QIcon(homeIcon(QStringLiteral("cart_plus"), 28, p->itemQty > 0 ? kBlue : kRed))
                                    : QIcon(QPixmap::fromImage(picture));
        row.text = productSuggestionText(
            *p, productPriceText(*p, t("Cost", "كلفة"), money(p->unitCost), leftToRight), leftToRight);
        return row;
    });
    connect(m_search, &ItemSearch::productChosen, this, &PurchaseScreen::chooseProduct);
    m_dateText = m_search->dateText();
    m_dateText->setObjectName(QStringLiteral("purchaseDateText"));
    connect(m_search, &ItemSearch::calendarClicked, this, [this] { pickPurchaseDate(); });
    m_addProduct = m_search->addProductButton();
    // The button is there only when the option above asked for it, so it may be null.
    if (m_addProduct) {
        m_addProduct->setObjectName(QStringLiteral("addProduct"));
        connect(m_search, &ItemSearch::addProductClicked, this, &PurchaseScreen::openAddProduct);
    }
    m_search->clearButton()->setObjectName(QStringLiteral("clearSearch"));
    return m_searchArea;
}

QWidget* PurchaseScreen::buildBottomStrip()
{
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottomStrip"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(10, 8, 10, 8);
    bl->setSpacing(12);
    bl->addWidget(barCode(bottom));
    m_scanField = new TextField(bottom);
    m_scanField->setObjectName(QStringLiteral("posField"));
    m_scanField->setPlaceholderText(t("Barcode Scan", "مسح الباركود"));
    m_scanField->setFixedWidth(400);
    m_scanField->setInputLimit(60);
    QAction* clear =
        m_scanField->addAction(QIcon(homeIcon(QStringLiteral("clear"), 18, kPrimary)), QLineEdit::TrailingPosition);
    // The text is cleared on the next turn of the event loop, once the click on the icon has been
    // dealt with. The screen is the timer's context, so the call is dropped if the screen goes
    // first.
    connect(clear, &QAction::triggered, this, [this] {
        if (!m_scanField->text().isEmpty())
            QTimer::singleShot(0, this, [this] { m_scanField->clear(); });
    });
    connect(m_scanField, &QLineEdit::returnPressed, this, [this] {
        if (appData().globalVendorId.isEmpty()) {
            // The code stays in the field for after the choice.
            ShowToast::info(this, t("PLEASE SELECT THE SUPPLIER", "يرجى تحديد المورد"));
            return;
        }
        // The text is copied before the field is emptied, so the field is ready for the next scan
        // before this one is worked on.
        const QString text = m_scanField->text();
        m_scanField->clear();
        submitScan(text);
    });
    bl->addWidget(m_scanField);
    m_total = new FitText(QString(), bottom);
    m_total->setObjectName(QStringLiteral("billTotal"));
    m_total->setBold(true);
    m_total->setColor(kPrimary);
    m_total->setAlignment(Qt::AlignCenter);
    m_total->setMinimumWidth(80);
    bl->addWidget(m_total, 1);
    m_purchase = new QPushButton(t("Purchase", "شراء"), bottom);
    m_purchase->setObjectName(QStringLiteral("purchaseButton"));
    m_purchase->setCursor(Qt::PointingHandCursor);
    // Keeps a mouse click from moving the focus here, as with the IGST switch.
    m_purchase->setFocusPolicy(Qt::TabFocus);
    m_purchase->setAutoDefault(true);
    connect(m_purchase, &QPushButton::clicked, this, [this] { startPurchase(); });
    bl->addWidget(m_purchase);
    return bottom;
}

void PurchaseScreen::wireSupplierField()
{
    connect(m_supplier, &PurchaseSupplierField::supplierChosen, this, &PurchaseScreen::chooseSupplier);
    connect(m_supplier, &PurchaseSupplierField::tapped, this, &PurchaseScreen::reopenSupplier);
    connect(m_supplier, &PurchaseSupplierField::enterWithoutChoice, this, [this] { focusScan(); });
    connect(m_supplier, &PurchaseSupplierField::cleared, this, [this] { focusScan(); });
    connect(m_supplier, &PurchaseSupplierField::addClicked, this, [this] {
        // rebuild() leaves a focused supplier field alone, so the focus is given up first and the
        // field can follow AppData again.
        supplierField()->clearFocus();
        focusScan();
        openAddVendor();
    });
    connect(m_supplier, &PurchaseSupplierField::reloadClicked, this, [this] {
        supplierField()->clearFocus();
        getVendors();
    });
    // Lets eventFilter() notice the focus coming in, by mouse or by keyboard.
    supplierField()->installEventFilter(this);
}

TypeAheadField* PurchaseScreen::supplierField() const
{
    return m_supplier->field();
}

void PurchaseScreen::refresh()
{
    // Skips the work when the screen has a navigator but is not mounted in it. A screen without
    // any navigator is rebuilt too, as it could never count as mounted.
    if (Navigator::isMounted(this) || !Navigator::of(this))
        rebuild();
}

// Carries the state one way, from AppData and the cart into the widgets. Callers change the state
// first and call this afterwards; a value written only into a widget here is overwritten by the
// next call.
void PurchaseScreen::rebuild()
{
    AppData& d = appData();
    // s_posting is shared by all screens of this class, so a post begun on one screen also keeps a
    // newly made one busy.
    const bool busy = m_isLoading || s_posting;
    m_progress->setVisible(busy);
    // The search appears once a supplier is chosen. It also stays while the cart has lines, even
    // if the supplier is being chosen anew.
    m_searchArea->setVisible(!d.globalVendorId.isEmpty() || !m_cart.isEmpty());
    m_dateText->setText(d.globalPurchaseDateText);
    m_dateText->setVisible(!d.globalPurchaseDateText.isEmpty());
    // A focused field is skipped, so a rebuild in the middle of typing does not wipe what the user
    // has entered.
    if (d.globalVendorController->text() != supplierField()->text() && !supplierField()->hasFocus())
        supplierField()->setText(d.globalVendorController->text());
    m_supplier->setReloading(m_vendorsReloading);
    m_purchase->setEnabled(!busy);
    m_cartButton->setEnabled(!busy);
    m_badge->setVisible(!d.globalPurchaseQuantity.isZero());
    m_badge->setText(qty(d.globalPurchaseQuantity));
    const QString system = d.globalTaxSystem;
    // Under GST the strip shows both the switch and the total, under VAT the total alone, and
    // under any other tax system it is hidden.
    m_taxStrip->setVisible(system == QLatin1String("GST") || system == QLatin1String("VAT"));
    m_igst->setVisible(system == QLatin1String("GST"));
    m_igst->setChecked(d.globalIgstPurchase);
    // The switch is only marked as locked and not disabled, since a disabled check box could not
    // answer a touch with the notice from toggleIgst().
    m_igst->setProperty("locked", !m_cart.isEmpty());
    m_taxText->setText(
        (system == QLatin1String("VAT") ? t("Total VAT", "إجمالي ضريبة القيمة المضافة")
                                        : t("Total Tax", "إجمالي الضريبة"))
        + QStringLiteral(": ") + money(d.globalPurchaseTaxTotal));
    const Decimal net = d.globalPurchaseNetAmount;
    // A positive total gets five sizes, from 27 down to 18, so that a long amount can still fit.
    // Zero or a negative total keeps the one size.
    m_total->setSizes(net.sign() > 0 ? QList<int>{27, 25, 22, 20, 18} : QList<int>{27});
    m_total->setText(QStringLiteral("₹ ") + money(net));
    // A row being made afresh takes its controls away: the scan field takes the focus back.
    QWidget* focus = QApplication::focusWidget();
    // Has to be found out before m_rows->rebuild(), because removing a row's controls moves or
    // clears the focus.
    const bool inRows = focus && m_rows->isAncestorOf(focus);
    if (m_rows->rebuild() && inRows)
        QTimer::singleShot(0, this, [this] {
            // Looked up again one event loop turn later, when the focus has settled. The scan
            // field takes it only if nothing visible holds it, so a control that rightly has the
            // focus keeps it.
            QWidget* f = QApplication::focusWidget();
            if (!f || !f->isVisible() || (m_rows->isAncestorOf(f) && !f->isVisibleTo(m_rows)))
                focusScan();
        });
}

void PurchaseScreen::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_isLoading});
}

void PurchaseScreen::focusScan()
{
    line_controls::focusScanField(this, m_scanField);
}

void PurchaseScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Waits for the event loop, so that the focus and the dialogs come after the show event has
    // been handled.
    QTimer::singleShot(0, this, [this] {
        focusScan();
        // The exchange resets the flag as it is read, so showing the screen again does not repeat
        // the message. The outbox problem below works the same way.
        if (std::exchange(m_tellInDoubt, false))
            tellInDoubt();
        if (const QString problem = std::exchange(m_outboxProblem, QString()); !problem.isEmpty())
            tellOutboxUnreadable(problem);
    });
}

bool PurchaseScreen::eventFilter(QObject* watched, QEvent* event)
{
    // From the keyboard too the cash supplier is among the suggestions.
    if (watched == supplierField() && event->type() == QEvent::FocusIn)
        purchase_supplier::addCashVendor(appData());
    // The IGST switch turns only while the cart is empty; a touch otherwise says so.
    if (watched == m_igst) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The press is swallowed, so the check box never turns itself. toggleIgst() changes
            // AppData, and rebuild() then sets the tick from there.
            toggleIgst();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Qt sends a double-click event in place of the second press, so a quick double click
            // turns the switch once, not twice.
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only the keys that would turn the switch are taken. Others, Tab among them, go on to
            // the usual handling, so the switch can still be left.
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) {
                // Auto-repeat is left out, otherwise a held Space would flip the switch over and
                // over.
                if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                    toggleIgst();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return Page::eventFilter(watched, event);
}

bool PurchaseScreen::focusNextPrevChild(bool next)
{
    // With a dialog open, Tab is left to the base class and does not walk the controls of this
    // screen.
    if (ModalOverlay::top(this))
        return Page::focusNextPrevChild(next);
    QWidget* f = QApplication::focusWidget();
    // The control with the focus went with its row: the scan field takes it.
    if (f && isAncestorOf(f) && !f->isVisible()) {
        // Handled before the reading order is used, because a hidden control gives no sensible
        // place to step on from.
        m_scanField->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Rows are made only for the lines in view: Tab out of the last one brings the next line.
    if (f && m_rows->isAncestorOf(f)) {
        const QList<QWidget*> order = readingOrder(this);
        const qsizetype at = order.indexOf(f);
        const qsizetype to = at + (next ? 1 : -1);
        // With ten controls and the last row control at index 7, Tab leads to index 8, outside the
        // rows, and so leaves them. Stepping before the first or past the last control counts as
        // leaving too. If the focused control is not in the order, the index is -1 and the test is
        // false.
        const bool leavesRows = at >= 0 && (to < 0 || to >= order.size() || !m_rows->isAncestorOf(order.at(to)));
        // When stepFocus() finds no further line it returns false, and the focus moves on to the
        // neighbouring control below.
        if (leavesRows && m_rows->stepFocus(f, next))
            return true;
    }
    return focusInReadingOrder(outermostPage(this), next);
}

// --- Supplier -------------------------------------------------------------------------------

void PurchaseScreen::chooseSupplier(const QString& vendorId)
{
    AppData& d = appData();
    for (const VendorListModel& v : d.globalVendors)
        if (v.vendorId == vendorId) {
            // The first supplier with this id is taken. An id not in the list changes nothing, and
            // the field then shows the earlier choice again.
            purchase_supplier::choose(d, v);
            break;
        }
    // Written directly, as rebuild() would pass over the field while it still has the focus.
    supplierField()->setText(d.globalVendorController->text());
    focusScan();
    rebuild();
}

void PurchaseScreen::reopenSupplier()
{
    purchase_supplier::reopen(appData());
    // Emptied here for the same reason: the tap that leads here may have left the focus in the
    // field.
    supplierField()->setText(QString());
    rebuild();
}

QCoro::Task<> PurchaseScreen::getVendors()
{
    // Made before the wait. The screen may be gone when the answer comes, and then no member may
    // be touched.
    const Mounted mounted(this);
    m_vendorsReloading = true;
    // Shows the reloading state before the wait; the second rebuild() below shows the new state
    // and ends it.
    rebuild();
    co_await purchase_supplier::reloadVendors();
    if (!mounted)
        co_return;
    m_vendorsReloading = false;
    rebuild();
}

void PurchaseScreen::openAddVendor()
{
    // Tested before AddVendor is created, so that no page is made without a navigator to take it.
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // A supplier added is offered after the list's reload; it is not chosen by itself.
    nav->push(EnterExitRoute(new AddVendor([self = QPointer<PurchaseScreen>(this)] {
        if (self)
            self->getVendors();
    })));
}

// --- Items ----------------------------------------------------------------------------------

void PurchaseScreen::submitScan(const QString& text)
{
    // Refused before the queue is touched, so a scan made during a post is not kept and added
    // later.
    if (refuseWhilePosting())
        return;
    m_queue->push(text);
}

void PurchaseScreen::chooseProduct(const QString& productId)
{
    if (refuseWhilePosting())
        return;
    m_search->showChosen(m_cart.addProductId(productId));
}

void PurchaseScreen::onSelected(int index)
{
    m_cart.select(index);
    // No full rebuild() here: a selection changes no total, so moving the mark is enough.
    m_rows->markSelected(index);
}

bool PurchaseScreen::updateQuantity(int index, const QString& text)
{
    if (refuseWhilePosting())
        return false;
    const bool done = m_cart.setQuantityText(index, text);
    // Runs whether or not the cart took the text, so after a refusal the screen is again drawn
    // from the cart's quantity.
    rebuild();
    return done;
}

bool PurchaseScreen::updateCostChange(int index, double cost)
{
    if (refuseWhilePosting())
        return false;
    const bool done = m_cart.setCost(index, cost);
    // A refused cost leaves the rows as they are, and the result tells the caller about it.
    if (done)
        rebuild();
    return done;
}

DialogPanel* PurchaseScreen::displayQtyDialog(int index)
{
    // Callers get null when no dialog opens, either because the cart takes no changes or because
    // the index points at no line.
    if (refuseWhilePosting() || index < 0 || index >= m_cart.size())
        return nullptr;
    const line_controls::FieldDialog dialog =
        line_controls::fieldDialog(t("Edit Quantity", "تحرير الكمية"), [](QWidget* body) {
            return numberField(t("Enter Quantity", "أدخل الكمية"), body);
        });
    DialogPanel* panel = dialog.panel;
    TextField* field = dialog.field;
    QLabel* message = dialog.message;
    panel->setObjectName(QStringLiteral("quantityDialog"));
    field->addInputFilter(qtyFilter());
    field->setText(qty(m_cart.lines()[index].itemQty));
    line_controls::openFieldDialog(
        this,
        dialog,
        [this, panel, field, message, index](bool) {
            bool ok = false;
            const double value = field->text().toDouble(&ok);
            // Written as a negation so that "nan", which converts without an error, is refused as
            // well. "0" and "-1" are turned away, while "2.5" passes.
            if (!ok || !(value > 0)) {
                message->setText(t("Enter a valid quantity", "أدخل كمية صحيحة"));
                return;
            }
            // The text is handed on, not the double, so the cart reads the digits as typed. The
            // number above serves only as a check.
            updateQuantity(index, field->text());
            panel->done(true);
        },
        {true, true, true});
    return panel;
}

DialogPanel* PurchaseScreen::displayCostDiscountDialog(int index)
{
    // Also null for a user without the right to give discounts, so the row control need not test
    // for it.
    if (refuseWhilePosting() || index < 0 || index >= m_cart.size() || !appData().globalUserAddDiscount)
        return nullptr;
    onSelected(index);
    const line_controls::FieldDialog dialog = line_controls::fieldDialog(
        t("ENTER DISCOUNT", "إدخال الخصم"), [](QWidget* body) { return numberField(QString(), body); });
    DialogPanel* panel = dialog.panel;
    TextField* field = dialog.field;
    QLabel* message = dialog.message;
    panel->setObjectName(QStringLiteral("discountDialog"));
    field->addInputFilter(moneyFilter());
    field->setText(QStringLiteral("0.00"));
    line_controls::openFieldDialog(
        this,
        dialog,
        [this, panel, field, message, index](bool) {
            // Tested again, because a post may have begun since the dialog was opened.
            if (refuseWhilePosting())
                return;
            // Only a discount that is too high keeps the dialog open for another try. With any
            // other result the rows are drawn anew and the dialog closes.
            if (m_cart.takeDiscount(index, field->text()) == PurchaseCart::Discount::TooHigh) {
                message->setText(t("Discount is too high!", "الخصم مرتفع جدًا!"));
                return;
            }
            rebuild();
            panel->done(true);
        },
        {true, true, true});
    return panel;
}

DialogPanel* PurchaseScreen::productImageDialog(int index)
{
    if (index < 0 || index >= m_cart.size())
        return nullptr;
    onSelected(index);
    // The reference points into the cart's lines and is used only within this call. The image
    // callback below captures the label alone, as the line may be gone by then.
    const PurchaseModel& line = m_cart.lines()[index];
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("pictureDialog"));
    panel->setPanelWidth(320);
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(body);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedSize(256, 256);
    // Set first as a placeholder. It stays when the picture cannot be fetched or arrives empty;
    // otherwise the picture replaces it, scaled to fit, so 512 by 256 becomes 256 by 128.
    picture->setPixmap(homeIcon(QStringLiteral("grid"), 96, QColor(0xFFB0BEC5u)));
    if (NetworkImage::fetchable(line.productImage))
        NetworkImage::load(line.productImage, picture, [picture](const QImage& image) {
            if (!image.isNull())
                picture->setPixmap(
                    QPixmap::fromImage(image).scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
    l->addWidget(picture, 0, Qt::AlignCenter);
    if (!line.rackCode.isEmpty()) {
        auto* rack = new QLabel(t("Rack", "رف") + QStringLiteral(": ") + line.rackCode, body);
        rack->setAlignment(Qt::AlignCenter);
        l->addWidget(rack);
    }
    panel->addBody(body);
    ModalOverlay::open(this, panel);
    return panel;
}

QCoro::Task<> PurchaseScreen::initRemove(int index)
{
    if (refuseWhilePosting())
        co_return;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = t("DELETE ITEM", "حذف العنصر");
    options.yesText = blanks(t("YES", "نعم"));
    options.noText = blanks(t("NO", "لا"));
    // The line it was opened for, even when lines before it go meanwhile.
    const QString productId = index >= 0 && index < m_cart.size() ? m_cart.lines()[index].productId : QString();
    options.onYes = [this, productId] {
        // The question may stay open for a while, so a post can have begun since the first check.
        // Here the answer is dropped without a notice.
        if (s_posting)
            return;
        const qsizetype at = m_cart.indexOfProduct(productId);
        if (at < 0)
            return;
        m_cart.removeLine(at);
        rebuild();
    };
    co_await confirmDialog(this, options);
    // Runs after either answer, so scanning can go on at once.
    if (mounted)
        focusScan();
}

QCoro::Task<> PurchaseScreen::initClearBasket()
{
    // The empty cart is tested first, so a tap then does nothing and brings no notice about a
    // post.
    if (m_cart.isEmpty() || m_isLoading || refuseWhilePosting())
        co_return;
    const Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = t("Clear Basket", "سلة واضحة");
    options.message =
        t("Do you really want to clear all items from the basket?", "هل تريد حقًا مسح كافة العناصر من السلة؟");
    options.onYes = [this] {
        if (s_posting)
            return;
        m_cart.clear();
        // Emptied directly, since rebuild() skips the field while it has the focus.
        supplierField()->setText(QString());
        rebuild();
    };
    co_await confirmDialog(this, options);
    if (mounted)
        focusScan();
}

QCoro::Task<> PurchaseScreen::pickPurchaseDate()
{
    const Mounted mounted(this);
    const QList<QDate> today{QDate::currentDate()};
    const std::optional<QDateTime> day = co_await datePicker(this, today);
    // An empty result means no date was picked, and the earlier one stays.
    if (!mounted || !day)
        co_return;
    AppData& d = appData();
    // Both values get the same stamp: rebuild() shows the text, so the two must be set together to
    // agree.
    d.globalPurchaseDateText = purchaseStamp(*day);
    d.globalPurchaseDate = d.globalPurchaseDateText;
    rebuild();
}

void PurchaseScreen::toggleIgst()
{
    // The cart decides whether the tax kind may still change. When it refuses, the notice appears
    // and the rebuild() below leaves the tick as AppData has it.
    if (!m_cart.setIgst(!appData().globalIgstPurchase))
        ShowToast::info(this, t("OPT BEFORE ADDING ITEMS", "قم بتحديد الخيارات قبل إضافة العناصر"));
    rebuild();
}

void PurchaseScreen::openAddProduct()
{
    supplierField()->clearFocus();
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new AddInventory(QString(), [self = QPointer<PurchaseScreen>(this)] {
            // The new page may outlive this screen, hence the QPointer. refresh() then also checks
            // that the screen is mounted before it draws.
            if (self)
                self->refresh();
        })));
}

void PurchaseScreen::openPurchaseList()
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new PurchaseList(QString(), QString())));
}

}  // namespace nv

#include "moc_purchase_screen.cpp"
