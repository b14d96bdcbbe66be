// The counter's checkout, saving, held sales and the clearing of the basket.
#include "pos/pos_screen.h"

#include "platform/decimal/number_format.h"
#include "platform/timing/time_scale.h"
#include "pos/checkout_dialog.h"
#include "pos/core/customer_choice.h"
#include "pos/core/held_sales.h"
#include "pos/core/sale_saver.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "sync/core/offline_sync.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>

namespace nv {

namespace {

// After a save: the estimates that wait go up (with whatever else waits before them).
QCoro::Task<> uploadEstimates(QPointer<PosScreen> screen)
{
    // A missing entry and an empty one both mean that no estimate waits; the loading state is then
    // not touched.
    if (storedText(localStorage(), QStringLiteral("last_estimate")).value_or(QString()).isEmpty())
        co_return;
    // The screen may go before or during the upload, so the pointer is tested on both sides of the
    // wait. The upload itself does not need the screen.
    if (screen)
        screen->setLoading(true);
    OfflineSync::Options options;
    options.bound = appData().globalApiTimeout;
    co_await OfflineSync(options).updateSavedEstimate();
    if (screen)
        screen->setLoading(false);
}

}  // namespace

void PosScreen::startSale()
{
    AppData& d = appData();
    // An id that is already there is kept, so a basket in progress stays under the same sale.
    if (d.globalSalesId.isEmpty())
        SaleSaver::generateSalesId(d);
    // Only raises the flag: an empty queue leaves it as it stands.
    if (OfflineSync::hasQueuedSales())
        d.globalHasOfflineSales = true;
}

void PosScreen::wireCheckoutButton()
{
    // A long press holds the basket; the click that ends it does not check out.
    m_longPress.setSingleShot(true);
    // Runs only if the button is still held when the time is up, since a release stops the timer.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        holdBasket();
    });
    connect(m_checkout, &QPushButton::pressed, this, [this] {
        m_longPressed = false;
        m_longPress.start(scaledMs(600));
    });
    connect(m_checkout, &QPushButton::released, this, [this] { m_longPress.stop(); });
    connect(m_checkout, &QPushButton::clicked, this, [this] {
        // The click comes after the release, so the flag still tells that the basket was held. It
        // is read and reset in one step, and the next click checks out again.
        if (std::exchange(m_longPressed, false))
            return;
        startCheckout();
    });
}

// A busy screen, a save under way or an empty basket ends this silently; only the missing customer
// is told to the user.
void PosScreen::startCheckout()
{
    if (m_isLoading || s_saving)
        return;
    AppData& d = appData();
    if (m_basket.isEmpty())
        return;
    if (d.globalCustomerId.isEmpty()) {
        ShowToast::info(this, L10n::pick("PLEASE SELECT THE CUSTOMER", "يرجى تحديد العميل"));
        return;
    }
    // Puts back what an earlier checkout left in the shared values: the bill is taken from the
    // totals as they stand, nothing is paid, nothing is owed and no payment method is chosen.
    CheckoutValues& v = *m_values;
    v.billText = NumberFormat::money(Checkout(d).billTotal());
    v.balance = {};
    v.paidText = QStringLiteral("0.00");
    v.balanceMessage.clear();
    d.globalPaymentMethodIndex = -1;
    // Not awaited: this returns at the coroutine's first wait, and the checkout goes on from the
    // event loop.
    runCheckout();
}

// The payment dialog has three ways out. Dismissed, it ends the checkout; "checkout" saves the
// bill at once; any other answer goes on to the full checkout dialog.
QCoro::Task<> PosScreen::runCheckout()
{
    Mounted mounted(this);
    AppData& d = appData();
    auto* dialog = new PaymentMethodDialog(d, paymentModes(d.globalCustomerId));
    connect(dialog, &PaymentMethodDialog::chosen, this, [this](const QString& label) {
        m_lastPrint.setSelectedPaymentMethod(label);
        // The receipt keeps the label as chosen, while the sale's method loses its spaces: a label
        // "CREDIT CARD" would become "CREDITCARD", which the comparison with "CREDIT" below does
        // not match.
        m_values->paymentMethod = QString(label).remove(QLatin1Char(' '));
    });
    const DialogResult result = co_await showDialog(this, dialog, {false, true});
    // Loading is tested again because it may have begun while the dialog was open.
    if (!mounted || !result || m_isLoading)
        co_return;
    if (result->toString() != QLatin1String("checkout")) {
        co_await openCheckoutDialog();
        co_return;
    }
    // Smart checkout: the bill paid as it stands, without a bill discount: its NET, in whole
    // units where bills are rounded.
    CheckoutValues& v = *m_values;
    Checkout sums(d);
    v.paidText = NumberFormat::money(sums.netOf(v.bill()));
    sums.rebuildPaymentLink(v.bill());
    v.billDiscountAmount = {};
    v.billDiscountPercent = {};
    v.balance = {};
    if (v.paymentMethod == QLatin1String("CREDIT")) {
        // All of it owed: the NET, in whole units where bills are rounded.
        v.paidText = QStringLiteral("0.00");
        // An amount owed is a negative balance: a NET of 250.00 is kept as -250.00 beside 0.00
        // paid.
        v.balance = -sums.netOf(v.bill());
    }
    co_await saveSale(false);
}

QCoro::Task<> PosScreen::openCheckoutDialog()
{
    Mounted mounted(this);
    AppData& d = appData();
    Checkout sums(d);
    sums.rebuildPaymentLink(sums.billTotal());
    // The dialog gets the screen's own values and not a copy, so what it leaves in them is read
    // from m_values after it closes.
    auto* dialog = new CheckoutDialog(d, m_values);
    connect(dialog, &CheckoutDialog::billChanged, this, [this] { refresh(); });
    connect(dialog, &CheckoutDialog::billDiscountTyped, this, [this](Decimal amount) {
        // false marks a discount still being typed; once the dialog is taken, the discount is set
        // again below with true.
        m_shownDiscount = {amount, false};
        refresh();
    });
    const DialogResult result = co_await showDialog(this, dialog, {false, true});
    if (!mounted)
        co_return;
    CheckoutValues& v = *m_values;
    // Given up: the running total without the discount; taken: as the totals now hold it.
    m_shownDiscount = {};
    if (result && !m_isLoading)
        m_shownDiscount = {v.billDiscountAmount, true};
    // Also needed when the dialog was given up, or the typed discount would stay on show.
    rebuild();
    if (!result || m_isLoading)
        co_return;
    // An estimate is saved before the question about the balance, which is asked for sales only.
    if (result->toString() == QLatin1String("estimate")) {
        co_await saveSale(true);
        co_return;
    }
    // Asked only for a named customer whose balance is not zero. Answer 0 takes the bill discount
    // back and saves nothing, 2 drops the balance and saves, and any other answer saves with the
    // balance as it is.
    if (!isCashCustomer(d.globalCustomerId) && !v.balance.isZero()) {
        const int answer = co_await refundDialog(this, v.balance);
        if (!mounted)
            co_return;
        if (answer == 0) {
            Checkout(d).undoBillDiscount();
            m_shownDiscount = {};
            rebuild();
            co_return;
        }
        if (answer == 2)
            v.balance = {};
    }
    co_await saveSale(false);
}

QCoro::Task<> PosScreen::saveSale(bool estimate)
{
    // The save runs to its end when the screen goes meanwhile: the sale lives in AppData and
    // the store, and only what is shown needs the screen.
    QPointer<PosScreen> self(this);
    // The two guards do different work: self tells whether the object still exists, and mounted
    // whether dialogs, messages and the focus may still be used on it.
    Mounted mounted(this);
    AppData& d = appData();
    // A copy, because m_values belongs to the screen and the save may outlast it.
    const CheckoutValues values = *m_values;
    // Static, so it also holds for another screen opened meanwhile. It stays set through the
    // hand-off of the receipt, and startCheckout refuses until it is cleared.
    s_saving = true;
    // Cleared on every way out, also when the screen has gone meanwhile.
    const auto saving = qScopeGuard([] { s_saving = false; });
    setLoading(true);
    SaleSaver::Outcome outcome;
    if (estimate)
        outcome = SaleSaver::saveEstimate(values);
    else
        outcome = co_await SaleSaver::checkout(values);
    if (self)
        self->setLoading(false);

    using Result = SaleSaver::Outcome::Result;
    if (!outcome.saved()) {
        // Done before the screen is tested, since the basket in AppData is kept after a failed
        // save and must not keep the discount of this attempt.
        Checkout(d).undoBillDiscount();
        if (!self)
            co_return;
        self->m_shownDiscount = {};
        self->rebuild();
        if (!mounted)
            co_return;
        switch (outcome.result) {
        case Result::Refused:
        case Result::InvoiceRefused:
        case Result::OtherStatus:
            globalAlertDialog(self, outcome.title, outcome.message);
            break;
        case Result::NotSaved:
            globalAlertDialog(
                self,
                L10n::pick("NOT SAVED", "لم يتم الحفظ"),
                L10n::pick("The sale could not be kept on this device: ", "تعذر حفظ البيع على هذا الجهاز: ")
                    + outcome.message);
            break;
        default:
            break;
        }
        co_return;
    }

    if (outcome.result == Result::SavedOnline) {
        d.globalEstimateInBasket = false;
        // Only a sale saved online with a balance reloads the customers; one kept offline does
        // not.
        if (!values.balance.isZero())
            customer_choice::reloadCustomers();
    }
    QString problem;
    // The receipt and the bill's amount are both read from AppData, so they have to be taken
    // before resetAfterSave ends this sale there.
    const bool stored = SaleSaver::savePrint(d, &problem);
    const double bill = d.globalBasket.isEmpty() ? 0.0 : d.globalBasket.first().billAmt;
    if (stored && self && mounted)
        co_await self->m_lastPrint.handOff(bill);
    // The hand-off above is a wait, so the screen is tested anew. Without one the flag is set
    // directly, and the bar of the next screen then shows the last receipt.
    if (self)
        self->m_lastPrint.checkLastPrint();
    else if (stored)
        d.globalHasLastPrint = true;
    // Not awaited: the reset below does not wait for the upload, which sets and clears the loading
    // state by itself.
    uploadEstimates(self);
    SaleSaver::resetAfterSave(d);
    if (!self)
        co_return;
    // AppData has been reset by now; from here on the screen's own copies follow it, and rebuild
    // comes last so that it shows them all.
    self->m_values->billDiscountAmount = {};
    self->m_values->billDiscountPercent = {};
    self->m_shownDiscount = {};
    self->m_customerField->setText(QString());
    self->m_basket.select(0);
    self->rebuild();
    if (!mounted)
        co_return;
    self->focusScan();
    // The sale itself is saved at this point, so a receipt that could not be kept is reported and
    // nothing is undone.
    if (!stored)
        ShowToast::error(
            self, L10n::pick("The receipt of this sale could not be kept: ", "تعذر حفظ إيصال هذا البيع: ") + problem);
    if (outcome.result == Result::SavedOffline)
        ShowToast::warning(
            self,
            outcome.message.isEmpty() ? QStringLiteral("SAVED OFFLINE")
                                      : QStringLiteral("SAVED OFFLINE") + QLatin1Char('\n') + outcome.message);
}

// --- Held sales and clearing ---------------------------------------------------------------

QWidget* PosScreen::buildHeldRow()
{
    m_heldRow = new QScrollArea(this);
    m_heldRow->setObjectName(QStringLiteral("heldRow"));
    m_heldRow->setFrameShape(QFrame::NoFrame);
    m_heldRow->setWidgetResizable(true);
    m_heldRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_heldRow->setFixedHeight(46);
    m_heldRow->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #F3F5F7; }"));
    auto* box = new QWidget;
    m_heldLayout = new QHBoxLayout(box);
    m_heldLayout->setContentsMargins(10, 4, 10, 4);
    m_heldLayout->setSpacing(8);
    // Has to stay the last item: updateHeldRow clears the row down to this one and puts the
    // buttons in front of it.
    m_heldLayout->addStretch(1);
    m_heldRow->setWidget(box);
    m_heldRow->hide();
    return m_heldRow;
}

void PosScreen::updateHeldRow()
{
    // Stops at the stretch. Deleting a layout item does not delete its widget, so the button goes
    // separately, and with deleteLater because its own click, through restoreHeld and its rebuild,
    // may be what is running.
    while (m_heldLayout->count() > 1) {
        QLayoutItem* item = m_heldLayout->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<HeldSales::Button> buttons = HeldSales(appData()).buttons();
    m_heldRow->setVisible(!buttons.isEmpty());
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons[i].label, m_heldLayout->parentWidget());
        b->setObjectName(QStringLiteral("heldSale"));
        b->setProperty("salesId", buttons[i].salesId);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        b->setEnabled(!m_isLoading);
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #465866; border: 1px solid #465866;"
                                        " border-radius: 6px; padding: 6px 14px; font-weight: bold; }"
                                        "QPushButton:disabled { color: #B0BEC5; border-color: #CFD8DC; }"));
        // Copied for the click, as the list of buttons ends with this call.
        const QString id = buttons[i].salesId;
        connect(b, &QPushButton::clicked, this, [this, id] { restoreHeld(id); });
        m_heldLayout->insertWidget(i, b);
    }
}

void PosScreen::holdBasket()
{
    if (m_isLoading || refuseWhileSaving())
        return;
    // The customer and the discount are cleared only when the basket was really put aside; after a
    // refusal they still belong to the sale on show.
    if (HeldSales(appData()).hold()) {
        m_values->billDiscountAmount = {};
        m_customerField->setText(QString());
        m_basket.select(0);
    }
    rebuild();
}

void PosScreen::restoreHeld(const QString& salesId)
{
    if (m_isLoading || refuseWhileSaving())
        return;
    // Two sales are never mixed. YES in this dialog only empties the basket, and another tap on
    // the held sale's button then restores it.
    if (!m_basket.isEmpty()) {
        confirmClear(true);
        return;
    }
    if (!HeldSales(appData()).restore(salesId))
        return;
    // restore() works on AppData, so the basket's index, the choice (the last line) and the
    // customer field are brought in line with it here.
    m_basket.reindex();
    m_basket.select(m_basket.size() - 1);
    m_customerField->setText(appData().globalCustomerController->text());
    rebuild();
    focusScan();
}

void PosScreen::initClearBasket()
{
    if (m_isLoading || m_basket.isEmpty() || refuseWhileSaving())
        return;
    confirmClear(false);
}

QCoro::Task<> PosScreen::confirmClear(bool forHeldSale)
{
    Mounted mounted(this);
    ConfirmDialogOptions options;
    if (forHeldSale) {
        options.title = L10n::pick("Clear Current Items", "مسح العناصر الحالية");
        options.message = L10n::pick(
            "Are you sure you want to empty the basket to add held items?",
            "هل أنت متأكد من رغبتك في تفريغ السلة لإضافة العناصر المحتجزة؟");
    } else {
        options.title = L10n::pick("Clear Basket", "سلة واضحة");
        options.message = L10n::pick(
            "Do you really want to clear all items from the sales basket?",
            "هل ترغب حقًا في مسح جميع العناصر من سلة المبيعات؟");
    }
    options.yesText = QStringLiteral("  ") + L10n::pick("YES", "نعم") + QStringLiteral("  ");
    options.noText = QStringLiteral("  ") + L10n::pick("NO", "لا") + QStringLiteral("  ");
    options.onYes = [this] {
        // Tested when YES comes and not only before the dialog, since loading may have begun in
        // between.
        if (m_isLoading)
            return;
        HeldSales(appData()).clearBasket();
        m_values->billDiscountAmount = {};
        m_customerField->setText(QString());
        m_basket.select(0);
        rebuild();
    };
    co_await confirmDialog(this, options);
    if (!mounted)
        co_return;
    // Reached after YES and NO alike, so that scanning can go on at once.
    focusScan();
}

}  // namespace nv
