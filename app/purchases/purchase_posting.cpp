/*
 * Takes the filled purchase cart through payment to the service and settles it by the answer.
 * startPurchase opens checkoutDialog, whose result leads to initiateCheckout, directly or by way
 * of refundDialog's balance question; initiateCheckout stamps the cart before _postPurchase sends
 * it. A purchase without a clear answer is found again through PurchaseOutbox and goes out before
 * a new checkout can start. s_posting bars a second post while one is under way, and the purchase
 * id tells whether the cart still holds what was sent.
 */
#include "purchases/purchase_screen.h"

#include "pos/pos_look.h"
#include "purchases/core/purchase_outbox.h"
#include "purchases/core/purchase_supplier.h"
#include "purchases/purchase_checkout_dialog.h"
#include "sales_report/core/screen_clock.h"
#include "sales_report/return_dialogs.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <memory>
#include <utility>

// The Purchase tab's checkout: the amount paid, the balance question, the post, and the
// purchase whose answer did not come.

namespace nv {

using namespace pos_look;

namespace {

// Built at the first call and shared by the whole file, so a clock given to setClock holds for
// every PurchaseScreen.
ScreenClock& screenClock()
{
    static ScreenClock clock;
    return clock;
}

}  // namespace

void PurchaseScreen::setClock(std::function<QDateTime()> clock)
{
    screenClock().fixed = std::move(clock);
}

// True means the caller must drop its change; the user has been told why. The post under way is
// tested first, because a purchase is kept on the device before it is sent, so the outbox could
// already report it and offer a Retry too early.
bool PurchaseScreen::refuseWhilePosting()
{
    if (s_posting) {
        ShowToast::info(this, t("Please wait: the purchase is being saved", "يرجى الانتظار: جارٍ حفظ الشراء"));
        return true;
    }
    if (isInDoubt()) {
        tellInDoubt();
        return true;
    }
    return false;
}

// An unreadable outbox gives no list and counts as false here; _postPurchase reads the outbox
// again and tells that case with its problem text.
bool PurchaseScreen::isInDoubt()
{
    const std::optional<QList<PurchaseModel>> lines = PurchaseOutbox::inDoubt(appData());
    return lines && !lines->isEmpty();
}

// Gives back the dialog already on top instead of stacking a second one over it. The test looks
// for the object name set at the end, so the two strings must stay equal.
NetworkDialog* PurchaseScreen::tellInDoubt()
{
    if (auto* open = ModalOverlay::top(this) ? qobject_cast<NetworkDialog*>(ModalOverlay::top(this)->panel()) : nullptr;
        open && open->objectName() == QLatin1String("purchaseInDoubt"))
        return open;
    NetworkDialogOptions options;
    options.title = t("PURCHASE NOT CONFIRMED", "الشراء غير مؤكد");
    options.message =
        t("The last purchase was sent, but no answer came: it may be saved already. Its items cannot be "
          "changed until the service tells. Retry asks it again; a purchase already saved is not saved twice.",
          "أُرسل الشراء الأخير ولم يصل أي رد، فقد يكون محفوظًا بالفعل. لا يمكن تغيير عناصره حتى تؤكد الخدمة ذلك. "
          "إعادة المحاولة تسألها مرة أخرى؛ ولا يُحفظ الشراء المحفوظ مرتين.");
    // Retry may come after the tab is gone; the QPointer is null by then and nothing is posted.
    QPointer<PurchaseScreen> self = this;
    NetworkDialog* dialog = noConnectivity(
        this,
        [self] {
            if (self)
                self->_postPurchase();
        },
        options);
    dialog->setObjectName(QStringLiteral("purchaseInDoubt"));
    return dialog;
}

void PurchaseScreen::tellOutboxUnreadable(const QString& problem)
{
    globalAlertDialog(
        this,
        t("PURCHASE NOT CONFIRMED", "الشراء غير مؤكد"),
        L10n::pick(
            QStringLiteral("The purchase kept on this device could not be read: %1"),
            QStringLiteral("تعذرت قراءة الشراء المحفوظ على هذا الجهاز: %1"))
            .arg(problem));
}

// --- Checkout -------------------------------------------------------------------------------

QCoro::Task<> PurchaseScreen::startPurchase()
{
    if (m_isLoading || s_posting)
        co_return;
    // The purchase in doubt goes first, as it was sent.
    if (isInDoubt()) {
        tellInDoubt();
        co_return;
    }
    if (m_cart.isEmpty())
        co_return;
    if (appData().globalVendorId.isEmpty()) {
        ShowToast::info(this, t("PLEASE SELECT THE SUPPLIER", "يرجى تحديد المورد"));
        co_return;
    }
    *m_values = purchase_checkout::start(appData().globalPurchaseNetAmount);
    // The amounts are filled in here and not in checkoutDialog, so that the dialog can be opened
    // again with what was already typed.
    co_await checkoutDialog();
}

// Runs the payment dialog and follows the step it ends with: "post" sends with the balance on
// account, "prompt" asks about the balance first. Another result, such as "supplier", ends this
// run without a post.
QCoro::Task<> PurchaseScreen::checkoutDialog()
{
    const Mounted mounted(this);
    auto* panel = new PurchaseCheckoutDialog(m_values, appData().globalVendorId);
    connect(panel, &PurchaseCheckoutDialog::addSupplierClicked, this, [this, panel] {
        Navigator* nav = Navigator::of(this);
        if (!nav)
            return;
        // The page opens over the tab; the dialog, with its amounts, comes back when the tab
        // shows again.
        auto back = std::make_shared<QMetaObject::Connection>();
        *back = connect(nav, &Navigator::pageChanged, this, [this, back](QWidget* page) {
            // Opening the supplier page is a page change too, so a change counts as the return
            // only when the new page is this tab or holds it.
            if (page != this && !(page && page->isAncestorOf(this)))
                return;
            // Without this, each later return to the tab would open the dialog once more. The
            // connection sits in a shared_ptr because the slot is made before connect() returns
            // the handle it has to cut.
            disconnect(*back);
            checkoutDialog();
        });
        // Ends the waiting showDialog with a result that matches neither step below. The listener
        // above has to be in place before openAddVendor changes the page.
        panel->done(QStringLiteral("supplier"));
        openAddVendor();
    });
    const DialogResult result = co_await showDialog(this, panel, {false, true});
    if (!mounted || !result)
        co_return;
    const QString step = result->toString();
    if (step == QLatin1String("post"))
        co_await initiateCheckout(true);
    else if (step == QLatin1String("prompt"))
        co_await refundDialog();
}

// The answer is the index of the button: 0 CANCEL, 1 YES, 2 NO. CANCEL or a closed dialog posts
// nothing and leaves the amounts alone; YES posts with the balance on account; NO clears the
// balance first and passes false.
QCoro::Task<> PurchaseScreen::refundDialog()
{
    const Mounted mounted(this);
    const purchase_checkout::Prompt prompt = purchase_checkout::prompt(m_values->balance);
    const QStringList buttons{t("CANCEL", "إلغاء"), t("YES", "نعم"), t("NO", "لا")};
    const std::optional<int> answer =
        co_await choiceDialog(this, prompt.title, prompt.message, buttons, QStringLiteral("supplierBalanceDialog"), 1);
    if (!mounted || !answer || *answer == 0)
        co_return;
    if (*answer == 2)
        m_values->balance = {};
    co_await initiateCheckout(*answer == 1);
}

QCoro::Task<> PurchaseScreen::initiateCheckout(bool balanceOnAccount)
{
    AppData& d = appData();
    // Checked again because the basket may have been emptied, or another post begun, while the
    // dialogs were open.
    if (d.globalPurchaseBasket.isEmpty() || s_posting)
        co_return;
    // Must come before the post, which reads the purchase id and the supplier from the basket's
    // first line.
    purchase_checkout::stamp(d, *m_values, balanceOnAccount, screenClock().now());
    co_await _postPurchase();
}

QCoro::Task<> PurchaseScreen::_postPurchase()
{
    AppData& d = appData();
    if (s_posting)
        co_return;
    // The purchase in doubt is posted as it was the first time; else the stamped cart.
    QString problem;
    const std::optional<QList<PurchaseModel>> doubt = PurchaseOutbox::inDoubt(d, &problem);
    // No list means the outbox could not be read; an empty list means nothing is in doubt. Only
    // the second may go on to the basket, or an earlier unconfirmed purchase could be passed over.
    if (!doubt) {
        tellOutboxUnreadable(problem);
        co_return;
    }
    // A copy of the list, so that savedText can still read its first line after the cart has been
    // reset.
    const QList<PurchaseModel> lines = doubt->isEmpty() ? d.globalPurchaseBasket : *doubt;
    if (lines.isEmpty())
        co_return;
    const Mounted mounted(this);
    const QString purchaseId = lines.first().purchaseID;
    const QString vendorId = lines.first().vendorId;
    s_posting = true;
    m_loading.setLoading({&m_isLoading});
    const purchase_checkout::Posted posted = co_await purchase_checkout::post(lines);
    // Whether the cart holds the purchase that was posted.
    bool ofTheCart = appData().globalPurchaseId == purchaseId;
    if (posted.kind == purchase_checkout::Posted::Kind::Saved) {
        // The suppliers' balances as the purchase left them, then a cart for the next one; the
        // purchase is saved whether or not the tab is still shown.
        if (!purchase_checkout::isCashSupplier(vendorId))
            co_await purchase_supplier::reloadVendors();
        // Asked again after the wait for reloadVendors: the cart may have moved on to another
        // purchase meanwhile, and that one must not be reset.
        ofTheCart = appData().globalPurchaseId == purchaseId;
        if (ofTheCart)
            PurchaseCart(appData()).reset();
    } else if (posted.refused() && ofTheCart) {
        // The lines stay for the user to correct, and the next try goes out under a new id, apart
        // from the refused one.
        PurchaseCart(appData()).renewPurchaseId();
    }
    // Cleared before the mounted check; a tab closed during the wait would otherwise leave the
    // flag set and block later posts.
    s_posting = false;
    if (!mounted)
        co_return;
    _setLoadingFalse();
    QPointer<PurchaseScreen> self = this;
    // The dialogs may call this after the coroutine has ended, so it holds the guarded pointer and
    // nothing from this frame.
    auto retry = [self] {
        if (self)
            self->_postPurchase();
    };
    switch (posted.kind) {
    case purchase_checkout::Posted::Kind::Saved:
        // A cart that has moved on to another purchase keeps the supplier shown in the field.
        if (ofTheCart)
            supplierField()->setText(QString());
        rebuild();
        focusScan();
        ShowToast::info(this, purchase_checkout::savedText(appData(), lines.first()));
        break;
    case purchase_checkout::Posted::Kind::NotKept:
        rebuild();
        co_await globalAlertDialog(
            this,
            t("PURCHASE NOT SENT", "لم يُرسل الشراء"),
            L10n::pick(
                QStringLiteral("The purchase could not be kept on this device, so it was not sent: %1"),
                QStringLiteral("تعذر الاحتفاظ بالشراء على هذا الجهاز، لذلك لم يُرسل: %1"))
                .arg(posted.problem));
        break;
    case purchase_checkout::Posted::Kind::Refused:
        co_await globalAlertDialog(this, posted.answer.response, posted.answer.message);
        break;
    case purchase_checkout::Posted::Kind::OtherStatus:
        // A fault leaves the purchase in doubt, to be sent again; a refusal is said and the
        // cart is the user's again.
        if (NetworkDialog* dialog = statusAnswerDialog(
                this, posted.statusAnswer, posted.inDoubt() ? std::function<void()>(retry) : nullptr))
            co_await dialog->closed();
        break;
    case purchase_checkout::Posted::Kind::Unreadable: {
        NetworkDialogOptions options;
        options.title = t("UNREADABLE ANSWER", "رد غير مقروء");
        options.message =
            t("The service's answer to the purchase could not be read. Retry sends it again; "
              "a purchase already saved is not saved twice.",
              "تعذرت قراءة رد الخدمة على الشراء. إعادة المحاولة ترسله مرة أخرى؛ ولا يُحفظ الشراء المحفوظ مرتين.");
        noConnectivity(this, retry, options);
        break;
    }
    case purchase_checkout::Posted::Kind::NoConnection:
        co_await globalNoConnectivity(this, retry);
        break;
    }
}

}  // namespace nv
