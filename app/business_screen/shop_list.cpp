/*
 * Lists the account's businesses and carries a tap through a chain of coroutines: onTap() uploads,
 * _conformChangeShop() asks, _clearCurrentShop() empties the local data and _selectShop() makes
 * the request. Each link starts the next without awaiting it, so a link must finish its own work
 * and clear its flags first. AppData is the shared state: it holds the rows, the selected business
 * and everything a change wipes. After each server wait a Mounted guard ends the coroutine if the
 * page has gone, and callbacks kept by dialogs or other pages hold a QPointer for the same reason.
 */
#include "business_screen/shop_list.h"

#include "business_screen/add_first_shop.h"
#include "business_screen/core/business_form_rules.h"
#include "business_screen/edit_shop.h"
#include "business_screen/core/select_business.h"
#include "business_screen/user_role.h"
#include "models/basket_list_model.h"
#include "models/cess_list_model.h"
#include "models/inventory_list_model.h"
#include "models/purchase_invoice_list_model.h"
#include "models/purchase_list_model.h"
#include "models/purchase_model.h"
#include "models/purchase_return_list_model.h"
#include "models/receipt_print_model.h"
#include "models/record_table.h"
#include "models/return_purchase_invoice_model.h"
#include "models/return_sales_invoice_model.h"
#include "models/returned_purchase_list_model.h"
#include "models/returned_sales_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "models/sales_return_list_model.h"
#include "models/vendor_list_model.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/my_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// The literals are UTF-8, which the Arabic text needs to be decoded correctly.
QString tr2(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

using business_screen::isAdmin;

// A row that reports a click anywhere on it.
class TapRow : public QFrame {
public:
    std::function<void()> onTap;
    using QFrame::QFrame;

protected:
    // Labels ignore mouse events, so a release over the row's text travels up to here with its
    // position mapped to the row. A button inside the row takes its own clicks, so the arrow does
    // not also select the business. Dragging off the row before releasing cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

}  // namespace

ShopList::ShopList(QWidget* parent)
    : RowListPage(tr2("Select your business", "اختر نشاطك التجاري"), parent)
{
    setObjectName(QStringLiteral("ShopList"));
    appData().globalOfflineSales.clear();
    // The list shows the new business once it is made.
    addAdminAction(tr2("Add a new shop", "إضافة متجر جديد"), [this] {
        // The form keeps this callback and may outlive the list; the QPointer then turns null and
        // the reload is skipped.
        QPointer<ShopList> self = this;
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new AddNewShop([self] {
                if (self)
                    self->_shopList();
            })));
    });
    // isLoading is still true, so this shows the spinner until the first fetch ends. The call
    // belongs here and not in the base constructor, where rebuild() is still pure virtual.
    rebuild();
}

// The flag is shared by the whole app, so a request started elsewhere also makes this answer
// false.
bool ShopList::onBackPressed()
{
    return !appData().globalIsLoading;
}

void ShopList::showEvent(QShowEvent* event)
{
    RowListPage::showEvent(event);
    // Loads once, on the first show; coming back from another page does not fetch again.
    // _shopList() sets the flag too, so a load asked for before the first show is not repeated.
    if (!m_started) {
        m_started = true;
        _shopList();
    }
}

QCoro::Task<> ShopList::_shopList()
{
    m_started = true;
    Mounted mounted(this);
    // Only isBusy is raised. On the first load isLoading is still true from its initial value and
    // the spinner shows; on a later reload it is false, so the rows stay and only the strip runs.
    m_loading.setLoading({&isBusy});
    const AppData& data = appData();
    ListAnswer<ShopListModel> shops = co_await fetchRecords<ShopListModel>(
        requestBody(data.globalAuth, "user_id", data.globalClientId), QStringLiteral("get-shops"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    // A partly read list is reported as well, yet it can still go on to replace the rows below. An
    // answer that tests false leaves globalShops as it was.
    if (!shops.loaded() || shops.partly()) {
        QPointer<ShopList> self = this;
        tellListStatus(
            this, shops, L10n::pick(QStringLiteral("business list"), QStringLiteral("قائمة الأنشطة التجارية")), [self] {
                if (self)
                    self->_shopList();
            });
    }
    if (!shops)
        co_return;
    appData().globalShops = std::move(shops.records);
    // _setLoadingFalse() ran before globalShops was replaced, so the new records need a redraw of
    // their own.
    rebuild();
}

// Sorts the stop into three cases: a refusal shows the server's own title and text; a problem in
// the result with neither problem nor body in its action means the queue could not be read; the
// rest is shown as a network issue. With both problems set, for example, the network notice
// appears.
void ShopList::reportUploadStop(const OfflineSync::Result& result)
{
    const ActionResult& action = result.action;
    if (action.refused()) {
        globalAlertDialog(this, action.refusalTitle(), action.refusalText());
    } else if (!result.problem.isEmpty() && action.problem.isEmpty() && action.body.isEmpty()) {
        globalAlertDialog(
            this,
            tr2("Offline records", "السجلات غير المتصلة"),
            tr2("The records that wait offline cannot be read, so the business stays as it is.",
                "لا يمكن قراءة السجلات غير المتصلة، لذلك يبقى النشاط التجاري كما هو."));
    } else {
        globalNetworkIssue(this);
    }
}

QCoro::Task<> ShopList::onTap(int index)
{
    const AppData& data = appData();
    // With three shops only 0 to 2 pass. The flags turn away a second tap while the first is still
    // working.
    if (isLoading || isBusy || index < 0 || index >= data.globalShops.size())
        co_return;
    // Copied before the wait, because globalShops may be replaced while the upload runs.
    const QString businessId = data.globalShops[index].businessId;
    Mounted mounted(this);
    m_loading.setLoading({&isBusy});
    // The upload comes before it is known whether the business changes, so even a tap on the
    // current one sends what is queued.
    const OfflineSync::Result uploaded = co_await OfflineSync().uploadAll();
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (!uploaded.done) {
        reportUploadStop(uploaded);
        co_return;
    }

    AppData& d = appData();
    d.globalDataConnected = false;
    // With nothing selected yet there is no local data to clear, so neither the basket check nor
    // the question is needed.
    if (d.globalBusinessId.isEmpty()) {
        _selectShop(businessId, false);
        co_return;
    }
    if (businessId == d.globalBusinessId)
        co_return;
    // Either basket stops the change before the question is asked, because _clearGlobalVariables()
    // empties both.
    if (!d.globalBasket.isEmpty() || !d.globalPurchaseBasket.isEmpty()) {
        ShowToast::info(
            this,
            tr2("ITEMS SELECTED FOR A TAXABLE CUSTOMER. CLEAR THE BASKET",
                "تم اختيار عناصر للعميل الخاضع للضرائب، يرجى تفريغ السلة"));
        co_return;
    }
    _conformChangeShop(businessId);
}

// The id is taken by value: a coroutine that is suspended cannot rely on a reference to its
// caller's string.
QCoro::Task<> ShopList::_conformChangeShop(QString businessId)
{
    QPointer<ShopList> self = this;
    ConfirmDialogOptions options;
    options.title = QStringLiteral("CHANGE SHOP");
    options.message =
        tr2("Would you like to move further activities to your chosen shop?\n\nNote: All the local settings "
            "and the records you have made in the current shop will be cleared!\n\n Are you ready to re-login?",
            "هل ترغب في نقل الأنشطة الأخرى إلى المتجر الذي اخترته؟\n\nملحوظة: سيتم مسح جميع الإعدادات المحلية "
            "والسجلات التي قمت بها في المتجر الحالي!\n\nهل أنت مستعد لإعادة تسجيل الدخول؟");
    // Yes leaves the dialog open, so _clearCurrentShop() has to dismiss it once it knows how the
    // clearing went.
    options.yesCloses = false;
    options.onYes = [self, businessId] {
        if (self)
            self->_clearCurrentShop(businessId);
    };
    co_await confirmDialog(this, options);
}

// Contains no co_await, so it is not suspended between the queue check and the clearing. The order
// matters: the settings store first, then AppData, and the request for the new business last.
QCoro::Task<> ShopList::_clearCurrentShop(QString businessId)
{
    if (isBusy)
        co_return;
    // Something queued since the upload: it would be cleared with the store.
    if (OfflineSync::hasQueued()) {
        // The dialog is dismissed before the notice opens, so that top() finds the question and
        // not the notice.
        if (ModalOverlay* dialog = ModalOverlay::top(this))
            dialog->dismiss();
        globalNetworkIssue(this);
        co_return;
    }
    // When the store cannot be cleared, _clearGlobalVariables() and the selection are both skipped
    // and the store's error text is shown.
    if (!appData().clearSharedPreference()) {
        if (ModalOverlay* dialog = ModalOverlay::top(this))
            dialog->dismiss();
        globalAlertDialog(this, QStringLiteral("CHANGE SHOP"), localStorage().errorString());
        co_return;
    }
    _clearGlobalVariables();
    if (ModalOverlay* dialog = ModalOverlay::top(this))
        dialog->dismiss();
    _selectShop(businessId, true);
}

QCoro::Task<> ShopList::_selectShop(QString businessId, bool change)
{
    Mounted mounted(this);
    // A first selection sets the id ahead of the request and takes it back on failure, so the list
    // again counts as having no business selected. A change does not write the id here.
    if (!change)
        appData().globalBusinessId = businessId;
    m_loading.setLoading({&isBusy});
    const SelectBusinessResult result = co_await selectBusiness(businessId);
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (result.outcome == SelectBusinessOutcome::Failed) {
        // Nothing was selected: the list stays, and Retry asks again for the same business.
        if (!change)
            appData().globalBusinessId.clear();
        QPointer<ShopList> self = this;
        NetworkDialogOptions options;
        // Closing the dialog after a failed first selection just leaves the list usable, so only a
        // change needs onClose.
        if (change)
            options.onClose = [self] {
                // The earlier business is already gone from this device: start again.
                if (self)
                    self->startAgain();
            };
        // Passes the same `change` on, so a retry keeps its kind; for a first selection it also
        // sets the id again.
        const auto retry = [self, businessId, change] {
            if (self)
                self->_selectShop(businessId, change);
        };
        // A result with a status had an answer from the server to show; without one the connection
        // is taken as lost.
        if (result.status)
            statusAnswerDialog(this, *result.status, retry, options);
        else
            noConnectivity(this, retry, options);
        co_return;
    }
    if (change)
        startAgain();
    else
        MyNavigator::goToHomeScreen(this);
}

// Comes last in its callers, because it removes this page along with the others.
void ShopList::startAgain()
{
    // The start over signs in anew.
    CallApi::endSession();
    if (Navigator* nav = Navigator::of(this))
        nav->pushAndRemoveAll(nav->buildRoute(QStringLiteral("/splash")), QStringLiteral("/splash"));
}

// Resets what belongs to the business being left, in memory only. globalAuth, globalClientId and
// globalShops are not touched, as the login and the list still serve the next selection. A field
// added to AppData for one business must be added here too, or its value carries over.
void ShopList::_clearGlobalVariables()
{
    AppData& d = appData();
    d.globalCustomerId.clear();
    d.globalTaxSystem.clear();
    clearBankDetails(d);
    d.globalCampaignName.clear();
    // This and globalAutoPrint return to true, unlike the other switches here.
    d.globalSmartCheckout = true;
    d.globalHasLastPrint = false;
    d.globalAutoPrint = true;
    d.globalDataConnected = false;
    d.globalCessRate = 0.0;
    d.globalSalesTaxTotal = {};
    d.globalTotalCessTaxIncl = {};
    d.globalPurchaseTaxTotal = {};
    d.globalIgstSale = false;
    d.globalSalesSubTotal = {};
    // The loop runs over pointers so that it clears the fields themselves and not copies.
    for (QString* text :
         {&d.globalTaxId, &d.globalVatRate, &d.globalGstRate, &d.globalCgstRate, &d.globalSgstRate, &d.globalStateGst})
        text->clear();
    d.globalProducts.clear();
    d.globalBasket.clear();
    d.globalCustomers.clear();
    d.globalVendors.clear();
    d.globalPurchaseBasket.clear();
    d.globalCessList.clear();
    d.globalHeldBasket.clear();
    d.globalOfflineSales.clear();
    d.globalLastPrint.clear();
    d.globalPeriodSales.clear();
    d.globalSalesInvoice.clear();
    d.globalSalesReturnList.clear();
    d.globalReturnedSales.clear();
    d.globalReturnSalesInvoice.clear();
    d.globalPurchases.clear();
    d.globalPurchaseInvoice.clear();
    d.globalPurchaseReturnList.clear();
    d.globalReturnedPurchases.clear();
    d.globalReturnPurchaseInvoice.clear();
    d.globalInventoryCount = 0;
    d.globalSalesNetAmount = {};
    d.globalSalesGrossTotal = {};
    d.globalSalesDiscount = {};
    d.globalPurchaseNetAmount = {};
    d.globalBasketQuantity = {};
    d.globalPurchaseQuantity = {};
    d.globalSalesId.clear();
    d.globalPurchaseId.clear();
    // The controllers are emptied and not replaced, so whoever holds these pointers keeps a valid
    // one.
    d.globalCustomerController->setText(QString());
    d.globalVendorController->setText(QString());
    d.globalUpiPayload.clear();
}

QWidget* ShopList::makeRow(int index, const ShopListModel& shop)
{
    auto* row = new TapRow(contentWidget());
    row->setObjectName(QStringLiteral("shopRow"));
    row->setCursor(Qt::PointingHandCursor);
    // The selector limits the line to the row. QLabel is a QFrame as well, so a plain QFrame rule
    // would underline each label inside.
    row->setStyleSheet(QStringLiteral("QFrame#shopRow { border-bottom: 1px solid #CFD8DC; }"));
    row->onTap = [this, index] { onTap(index); };
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    const bool selected = shop.businessId == appData().globalBusinessId;
    auto* badge = new QLabel(selected ? QStringLiteral("✔") : QString(), row);
    badge->setObjectName(selected ? QStringLiteral("selectedBadge") : QStringLiteral("badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(36, 36);
    // The radius of 18 is half of the 36-pixel side, which makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 18px; font-weight: bold;")
                             .arg(selected ? business_colors::accent.name() : QStringLiteral("#E0E0E0")));
    line->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(shop.businessName.toUpper(), row);
    title->setObjectName(QStringLiteral("name"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    texts->addWidget(alignedToLayout(title));
    // Left out when empty, so no blank line opens between name and address.
    if (!shop.businessDescription.isEmpty()) {
        auto* description = new QLabel(shop.businessDescription, row);
        description->setWordWrap(true);
        texts->addWidget(alignedToLayout(description));
    }
    auto* address = new QLabel(shop.businessAddress, row);
    address->setWordWrap(true);
    texts->addWidget(alignedToLayout(address));
    texts->addWidget(
        alignedToLayout(new QLabel(tr2("Phone", "الهاتف") + QStringLiteral(": ") + shop.contactNumber, row)));
    line->addLayout(texts, 1);
    // The arrow is missing while a request runs, because the rows are rebuilt as isBusy changes.
    if (isAdmin() && !appData().globalBusinessId.isEmpty() && !isBusy) {
        // The lambda keeps its own copy of the shop, so a later reload of globalShops cannot
        // change what the form opens with.
        line->addWidget(forwardArrow(row, [this, shop] {
            QPointer<ShopList> self = this;
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new EditShop(shop, [self] {
                    if (self)
                        self->_shopList();
                })));
        }));
    }
    return row;
}

void ShopList::rebuild()
{
    const QList<ShopListModel>& shops = appData().globalShops;
    // Capturing the list by reference is sound because showRows() calls the lambda before it
    // returns and does not keep it.
    showRows(isLoading, isBusy, int(shops.size()), [this, &shops](int i) { return makeRow(i, shops[i]); });
}

}  // namespace nv

#include "moc_shop_list.cpp"
