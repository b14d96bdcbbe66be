// Renders the purchase screens against the local service, in English and in Arabic, at the
// smallest window size, at 1366x800 and at 1920x1080, to PNG files: purchase_shots <folder>
// The Purchase tab with a cart (GST and VAT), its supplier list, the checkout with a balance,
// the post under way and refused, the purchase list, an invoice in return mode, the returns
// list and a return's lines; then the demo business's supplier accounts, the payment entry
// with its message, the supplier payments, and the add form with its checks and a taken phone.
#include "business_screen/sample_shop.h"
#include "customers_screen/account_payment_entry.h"
#include "customers_screen/tile_list.h"
#include "models/vendor_list_model.h"
#include "purchases/purchase_checkout_dialog.h"
#include "purchases/purchase_invoice_list.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_returned_list.h"
#include "purchases/purchase_screen.h"
#include "purchases/return_purchase_invoice_details.h"
#include "purchases/vendor_screen/vendor_forms.h"
#include "purchases/vendor_screen/vendor_list.h"
#include "purchases/vendor_screen/vendor_payments.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/l10n/app_localizations.h"
#include "home/my_app.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/stack_window.h"

#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/state_db.h"

#include <QApplication>
#include <QTest>

using namespace nv;
using nv::service::Fault;

namespace {

// The seeded records, the business signed in for the first loop and the delete that ends its
// passes all use this id, so the screens find the seeded data only while the three agree.
const std::string kBusiness = "b-shots";

// Builds one line of a purchase as the service stores it. Lines given the same `id` make up one
// purchase, and the caller puts each under its own record key.
json::Json line(
    const std::string& id, const std::string& productId, const std::string& item, double qty, double cost, double gst,
    const std::string& vendorId, const std::string& date)
{
    json::Json l = json::Json::object();
    l["purchase_id"] = id;
    l["client_id"] = "9000000001";
    l["business_id"] = kBusiness;
    l["vendor_id"] = vendorId;
    // Fixed figures, the same on each line whatever its quantity and cost: 500 paid on a bill of
    // 590 leaves 500 - 590 = -90.
    l["paid_amount"] = 500.0;
    l["bill_amount"] = 590.0;
    l["balance_amount"] = -90.0;
    l["product_id"] = productId;
    l["item"] = item;
    l["hsn_code"] = "1006";
    l["item_qty"] = qty;
    l["unit_cost"] = cost;
    l["unit_price"] = cost * 1.4;
    l["gst_rate"] = gst;
    // Only p3 carries additional cess, as in the product list given to the screens below.
    l["addl_cess_rate"] = productId == "p3" ? 1.0 : 0.0;
    l["purchase_date"] = date;
    return l;
}

// The panel of the dialog on top, when it is the one named.
template<typename T>
T* topPanel(QWidget& root, const char* name)
{
    // Gives null when no overlay is open, when its panel is of another type, or when it has
    // another object name. The waits below rely on that to mean "not there yet".
    ModalOverlay* top = ModalOverlay::top(&root);
    T* panel = top ? qobject_cast<T*>(top->panel()) : nullptr;
    return panel && panel->objectName() == QLatin1String(name) ? panel : nullptr;
}

// Waits for `ready`; says so when it does not come, as the picture after it would then be wrong.
template<typename Ready>
void awaitState(Ready ready, const char* what, int ms = 5000)
{
    // qWaitFor keeps the event loop running, so replies and timers still arrive while it waits.
    // Running out of time only warns, and the remaining pictures are still taken.
    if (!QTest::qWaitFor(ready, ms))
        qWarning("purchase_shots: no %s after %d ms", what, ms);
}

// The folder must already exist, as QPixmap::save creates none. An older picture of the same name
// is overwritten.
void save(QWidget& root, const QString& folder, const QString& name)
{
    // Lets pending layout, paint and timer events run first, so the picture shows the state after
    // the last call and not the one before it.
    QTest::qWait(150);
    root.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Declared after the application object, so the service is destroyed before it.
    auto local = test::startLocalService();
    service::Service& svc = local->service();
    // Both loops sign in with this account: the first to the business put here, the second to the
    // demo business.
    const std::string account = svc.config().demoMobile;
    service::putBusiness(svc.db(), test::sampleShop(account, kBusiness, "Shots Shop"));
    // Writes straight into the record store under account, business, kind and id, without going
    // through a request.
    const auto put = [&](const char* kind, const std::string& id, const json::Json& r) {
        svc.db().records().put({account, kBusiness, kind, id}, r);
    };
    // The same id, name, phone and due amount as the supplier placed in the app data for each
    // pass; change the two together.
    put("vendors",
        "v-1",
        json::Json{
            {"vendor_id", "v-1"},
            {"name", "COASTAL DAIRY FARMS"},
            {"contact_no", "9845078901"},
            {"due_amount", "860.50"}});
    // The products of the cart, as the service must know them to take a purchase of them.
    for (int i = 0; i < 6; ++i) {
        const std::string id = "p" + std::to_string(i + 1);
        // p5 is stored with no stock and the others with 12.00 to 17.00 by position, matching the
        // quantities of the screens' own product list.
        put("inventory", id, json::Json{{"product_id", id}, {"item_qty", i == 4 ? "0.00" : std::to_string(12 + i) + ".00"}});
    }
    // Dates the purchases on the day of the run. The invoice page further down is opened with this
    // same date and time text, so the format must stay the same in both places.
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    // P1 has three lines, at 5, 18 and 12 percent, so its invoice shows several rates and has more
    // than one row to select in return mode.
    put("purchases", "P1/0", line("P1", "p1", "Basmati Rice 5kg", 4, 420, 5, "v-1", today + " 09:15:00 AM"));
    put("purchases", "P1/1", line("P1", "p2", "Sunflower Oil 1L", 6, 135.5, 18, "v-1", today + " 09:15:00 AM"));
    put("purchases", "P1/2", line("P1", "p3", "Green Tea 100 bags", 3, 210, 12, "v-1", today + " 09:15:00 AM"));
    put("purchases", "P2/0", line("P2", "p1", "Basmati Rice 5kg", 2, 415, 5, "1001", today + " 11:40:00 AM"));
    // A return starts as a purchase line with quantity 0 and no purchase date, then gets its own
    // quantity, refund and date.
    json::Json back = line("P1", "p2", "Sunflower Oil 1L", 0, 135.5, 18, "v-1", "");
    back["rtnd_qty"] = 2.0;
    // Two units at 135.50 with 18% GST: 2 x 135.50 x 1.18 = 319.78.
    back["refund_amount"] = 319.78;
    back["return_date"] = today + " 03:05:00 PM";
    put("purchase_returns", "r1/0", back);

    test::FreshStore store;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        // Comes before the texts, the file tag and the layout direction, which are all taken from
        // the loaded language.
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const QSize size : {QSize(1024, 740), QSize(1366, 800), QSize(1920, 1080)}) {
            // The width alone tells the three sizes apart in a file name, for example en_1366.
            const QString tag = lang + QStringLiteral("_%1").arg(size.width());
            for (const char* system : {"GST", "VAT"}) {
                // The app data is shared by the whole process, so each pass reopens the store and
                // resets the data; otherwise the cart and sign-in of the pass before would carry
                // over.
                store.open();
                AppData& d = appData();
                d.reset();
                // The texts the splash screen sets for the connection dialogs.
                d.globalNoInternetTitle = L10n::pick(QStringLiteral("NO INTERNET"), QStringLiteral("لا يوجد اتصال بالإنترنت"));
                d.globalNoInternetMessage = L10n::pick(
                    QStringLiteral("We faced a network issue. Please check your internet connection or try again later."),
                    QStringLiteral("واجهنا مشكلة في الاتصال، يرجى التحقق من اتصال الإنترنت الخاص بك أو المحاولة مرة أخرى لاحقًا"));
                d.globalNetworkIssueTitle = L10n::pick(QStringLiteral("NETWORK ISSUE"), QStringLiteral("مشكلة في الشبكة"));
                d.globalNetworkIssueMessage = d.globalNoInternetMessage;
                d.globalAuth = QString::fromStdString(svc.config().accessString);
                d.globalClientId = QString::fromStdString(account);
                d.globalUserId = d.globalClientId;
                d.globalBusinessId = QString::fromStdString(kBusiness);
                // Must be set before products are chosen: a cart line takes its rates by the tax
                // system at the moment it is added.
                d.globalTaxSystem = QString::fromLatin1(system);
                d.globalUserRole = QStringLiteral("Admin");
                d.globalUserAddDiscount = d.globalUserAddProduct = d.globalUserAddSupplier = true;
                d.globalUserReportPurchaseInvoices = d.globalUserReturnPurchaseInvoices = true;
                d.globalUserDeleteSalesInvoice = true;
                QList<InventoryListModel> products;
                const char* names[] = {
                    "Basmati Rice 5kg",
                    "Sunflower Oil 1L",
                    "Green Tea 100 bags",
                    "Dark Chocolate 200g",
                    "Whole Milk 1L",
                    "Brown Bread"};
                // The items differ on purpose in what they show: the HSN code is on every second
                // one, the rack code on p2 and p5, the image on p2, p4 and p6. Costs run from 40
                // in steps of 37.50, so p3 costs 115.
                for (int i = 0; i < 6; ++i) {
                    InventoryListModel p;
                    p.businessId = d.globalBusinessId;
                    p.productId = QStringLiteral("p%1").arg(i + 1);
                    p.barcode = QStringLiteral("890100%1").arg(i + 1);
                    p.item = QString::fromLatin1(names[i]);
                    p.hsnCode = i % 2 ? QString() : QStringLiteral("1006");
                    p.rackCode = i % 3 == 1 ? QStringLiteral("A%1").arg(i) : QString();
                    p.productImage = i % 2 ? QString::number(0xFF7E57C2u + i * 0x1020) : QString();
                    p.unitCost = 40 + i * 37.5;
                    p.unitPrice = p.unitCost * 1.4;
                    p.gstRate = i % 2 ? 12 : 18;
                    p.vatRate = 5;
                    p.addlCessRate = i == 2 ? 1 : 0;
                    // p5 is the item out of stock, and it is also one of those put in the cart
                    // below.
                    p.itemQty = i == 4 ? 0 : 12 + i;
                    products << p;
                }
                d.globalProducts.replaceAll(products);
                VendorListModel v;
                v.vendorId = QStringLiteral("v-1");
                v.name = QStringLiteral("COASTAL DAIRY FARMS");
                v.contactNo = QStringLiteral("9845078901");
                v.dueAmount = 860.5;
                d.globalVendors = {v};

                test::StackWindow window(size);
                // Set before the first page is pushed, so the page is laid out right to left from
                // the start in Arabic.
                window.root.setLayoutDirection(L10n::layoutDirection());
                auto* screen = new PurchaseScreen;
                window.nav->push(screen);
                QTest::qWait(200);
                const QString name = tag + QStringLiteral("_") + QString::fromLatin1(system).toLower();
                save(window.root, folder, QStringLiteral("tab_empty_") + name);
                screen->chooseSupplier(QStringLiteral("v-1"));
                // Five picks of four products: p1 comes twice, which raises its quantity to 2
                // instead of adding a line.
                for (int i : {1, 3, 1, 5, 2})
                    screen->chooseProduct(QStringLiteral("p%1").arg(i));
                screen->updateCostChange(2, 199.5);
                save(window.root, folder, QStringLiteral("tab_cart_") + name);
                // The VAT pass ends with its cart picture. The pictures after this are named by
                // `tag` alone, so taking them under both systems would overwrite the first set.
                if (QString::fromLatin1(system) != QLatin1String("GST"))
                    continue;

                // A supplier is already chosen at this point, so the field is reopened before its
                // suggestions are shown. The supplier is then chosen again, as the checkout
                // follows.
                screen->reopenSupplier();
                screen->supplierField()->setFocus();
                screen->supplierField()->showSuggestions();
                save(window.root, folder, QStringLiteral("tab_suppliers_") + tag);
                screen->chooseSupplier(QStringLiteral("v-1"));
                screen->startPurchase();
                QTest::qWait(100);
                if (auto* dialog = qobject_cast<PurchaseCheckoutDialog*>(ModalOverlay::top(&window.root)->panel())) {
                    // Less than the bill, to show an amount still owed. The lines come to 94.40
                    // (p1), 136.85 (p3), 235.41 (p5 at its changed cost) and 86.80 (p2), together
                    // 553.46, so 53.46 remains.
                    dialog->paidField()->setText(QStringLiteral("500"));
                    dialog->computeBalance();
                }
                save(window.root, folder, QStringLiteral("checkout_") + tag);
                // Holds back the next purchase post for 1.5 seconds, long enough for the picture
                // of the post under way. It applies once, so the later post is not delayed by it.
                svc.faults().set("nv-add-purchase", [] {
                    Fault x = Fault::delayed(std::chrono::milliseconds(1500));
                    x.times = 1;
                    return x;
                }());
                if (auto* dialog = qobject_cast<PurchaseCheckoutDialog*>(ModalOverlay::top(&window.root)->panel())) {
                    // More than the bill of 553.46 this time, so there is change of 46.54 and the
                    // balance question comes up.
                    dialog->paidField()->setText(QStringLiteral("600"));
                    dialog->checkout();
                }
                // The change goes on the supplier's account: YES to "DEBIT ON SUPPLIER A/C?".
                awaitState([&] { return topPanel<DialogPanel>(window.root, "supplierBalanceDialog"); }, "balance question");
                if (DialogPanel* question = topPanel<DialogPanel>(window.root, "supplierBalanceDialog"))
                    question->buttons().at(1)->click();
                awaitState([] { return PurchaseScreen::isPosting(); }, "post under way");
                save(window.root, folder, QStringLiteral("posting_") + tag);
                // Waits for the post and also for the loading after it, since a picture taken
                // between the two would show a half-refreshed screen. The longer limit leaves room
                // for the delay set above.
                awaitState([&] { return !PurchaseScreen::isPosting() && !screen->isLoading(); }, "saved purchase", 10000);
                save(window.root, folder, QStringLiteral("saved_") + tag);

                // A saved purchase empties the cart and clears the supplier, so both are chosen
                // again for the refused post.
                screen->chooseSupplier(QStringLiteral("v-1"));
                screen->chooseProduct(QStringLiteral("p2"));
                // The next post is answered with 503, once, which brings up the notice awaited
                // below.
                svc.faults().set("nv-add-purchase", [] {
                    Fault x = Fault::answering(503);
                    x.times = 1;
                    return x;
                }());
                screen->startPurchase();
                QTest::qWait(100);
                if (auto* dialog = qobject_cast<PurchaseCheckoutDialog*>(ModalOverlay::top(&window.root)->panel())) {
                    // Taps the bill before checking out, unlike the first checkout: here the
                    // refusal notice should come next, with no balance question before it.
                    dialog->billField()->tapped();
                    dialog->checkout();
                }
                awaitState([&] { return topPanel<DialogPanel>(window.root, "AlertDialog"); }, "refusal notice");
                save(window.root, folder, QStringLiteral("network_issue_") + tag);
                // The notice would otherwise lie over the pages pushed next and appear in their
                // pictures.
                if (ModalOverlay* top = ModalOverlay::top(&window.root))
                    top->dismiss();
                QTest::qWait(200);

                window.nav->push(new PurchaseList(QString(), QString()));
                // Ends the page change at once, so the wait that follows is left for the service's
                // answer and no picture catches a page in motion.
                window.nav->finishTransition();
                QTest::qWait(800);
                save(window.root, folder, QStringLiteral("list_") + tag);
                auto* details =
                    new PurchaseInvoiceList(QStringLiteral("P1"), QString::fromStdString(today + " 09:15:00 AM"), {});
                window.nav->push(details);
                window.nav->finishTransition();
                QTest::qWait(800);
                save(window.root, folder, QStringLiteral("details_") + tag);
                // Return mode has to be on before the row is tapped, as the tap is then what opens
                // the quantity dialog. That dialog is closed again before all rows are selected.
                details->toggleReturnMode();
                details->tapRow(0);
                QTest::qWait(200);
                save(window.root, folder, QStringLiteral("details_quantity_") + tag);
                if (ModalOverlay* top = ModalOverlay::top(&window.root))
                    top->dismiss();
                details->tapSelectAll();
                QTest::qWait(100);
                save(window.root, folder, QStringLiteral("details_return_") + tag);
                // One pop for the invoice and one for the list under it, which leads back to the
                // purchase screen.
                window.nav->pop();
                window.nav->pop();
                window.nav->finishTransition();
                auto* returns = new PurchaseReturnedList(QString(), QString());
                window.nav->push(returns);
                window.nav->finishTransition();
                QTest::qWait(800);
                save(window.root, folder, QStringLiteral("returns_") + tag);
                // Row 0 is the return r1/0, the only one put for this business.
                returns->openReturn(0);
                window.nav->finishTransition();
                QTest::qWait(800);
                save(window.root, folder, QStringLiteral("returned_lines_") + tag);
                // Fails the next purchase list request once, to show how the list looks when it
                // cannot load.
                svc.faults().set("nv-get-purchase", [] {
                    Fault x = Fault::answering(500);
                    x.times = 1;
                    return x;
                }());
                window.nav->push(new PurchaseList(QString(), QString()));
                window.nav->finishTransition();
                QTest::qWait(800);
                save(window.root, folder, QStringLiteral("list_failed_") + tag);
                // Faults belong to the service, which outlives the pass, so one left unused would
                // hit the next size or language.
                svc.clearFaults();
                if (ModalOverlay* top = ModalOverlay::top(&window.root))
                    top->dismiss();
                QTest::qWait(100);
                // The records also outlive the pass; those of this kind are removed so that they
                // don't build up from one pass to the next.
                svc.db().execute(
                    "DELETE FROM records WHERE business_id = ? AND kind = 'deleted_purchases'", {kBusiness});
            }
        }
    }
    // The second loop shows the demo business, whose suppliers come from the service. Nothing is
    // placed in the app data's supplier list here, so the screens must load it themselves.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const QSize size : {QSize(1366, 800), QSize(1920, 1080)}) {
            const QString tag = lang + QStringLiteral("_%1").arg(size.width());
            store.open();
            AppData& d = appData();
            d.reset();
            d.globalAppName = L10n::pick(QStringLiteral("Norvado"), QStringLiteral("نورفادو"));
            d.globalAuth = QString::fromStdString(svc.config().accessString);
            d.globalClientId = QString::fromStdString(account);
            d.globalUserId = d.globalClientId;
            d.globalBusinessId = QString::fromLatin1(service::kDemoBusinessId);
            d.globalUserRole = QStringLiteral("Admin");
            d.globalUserAddSupplier = d.globalUserEditSupplier = d.globalUserRecordSupplierPayments = true;
            d.globalUserReportPurchaseInvoices = d.globalUserReportReturnPurchaseInvoices = true;
            test::StackWindow window(size);
            window.root.setLayoutDirection(L10n::layoutDirection());
            auto* list = new VendorList;
            window.nav->push(list);
            window.nav->finishTransition();
            // Both conditions are needed: the rows used below by index exist only after the first
            // load, and the list must not be busy with another request.
            awaitState([&] { return !list->isFirstLoad() && !list->isBusy(); }, "supplier list");
            save(window.root, folder, QStringLiteral("suppliers_") + tag);
            list->openPayment(0);
            // The entry has a dialog only if the payment was really opened; without one, its two
            // pictures are left out.
            if (AccountPaymentEntry* e = list->paymentEntry(); e->dialog()) {
                QTest::qWait(50);
                // Pressed with the amount still empty, so that the entry shows its message.
                e->actionButton()->click();
                save(window.root, folder, QStringLiteral("supplier_payment_empty_") + tag);
                e->amountField()->setText(QStringLiteral("250.50"));
                save(window.root, folder, QStringLiteral("supplier_payment_") + tag);
                // Closed without pressing the button again, so the 250.50 is never recorded and
                // the next pass finds the same balance.
                e->dialog()->dismiss();
            }
            QTest::qWait(100);
            list->openPayments(0);
            window.nav->finishTransition();
            QTest::qWait(800);
            save(window.root, folder, QStringLiteral("supplier_payments_") + tag);
            window.nav->pop();
            window.nav->finishTransition();
            list->openAdd();
            window.nav->finishTransition();
            // openAdd() pushes the form as a page, so it is fetched from the navigator once the
            // transition is over. The cast gives null if another page is on top.
            if (auto* add = qobject_cast<AddVendor*>(window.nav->currentPage())) {
                // Pressed on a blank form, to show the checks of its fields.
                add->bottomButton()->click();
                save(window.root, folder, QStringLiteral("add_supplier_checks_") + tag);
                add->field(vendor_form::Name)->setText(QStringLiteral("Second Name"));
                add->field(vendor_form::Address)->setText(QStringLiteral("Road"));
                // The phone of the second supplier in the loaded list, so the form meets a number
                // already in use. With fewer than two suppliers, value(1) gives a default one
                // instead of failing.
                add->field(vendor_form::Phone)->setText(d.globalVendors.value(1).contactNo);
                save(window.root, folder, QStringLiteral("add_supplier_filled_") + tag);
                add->bottomButton()->click();
                // Gives the form time to respond to the taken number before the picture.
                QTest::qWait(400);
                save(window.root, folder, QStringLiteral("add_supplier_taken_") + tag);
                window.nav->pop();
                window.nav->finishTransition();
            }
        }
    }
    // Called while the application object still exists and before the service is destroyed on
    // return.
    local->settle();
    return 0;
}
