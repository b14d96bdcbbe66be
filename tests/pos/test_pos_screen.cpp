// The counter screen against the local service's demo business: scans, the row dialogs within the
// user's rights, the customer choice, the drawer's badges, the queues at start, and a screen that
// goes while it loads.
#include "inventory_screen/add_inventory.h"
#include "models/product_catalog.h"
#include "models/product_category_model.h"
#include "models/receipt_print_model.h"
#include "platform/decimal/number_format.h"
#include "pos/core/inventory_loader.h"
#include "pos/checkout_dialog.h"
#include "platform/decimal/number_format.h"
#include "pos/pos_screen.h"
#include "pos/product_drawer.h"
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/language.h"
#include "shell/utils/reading_order.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/key_driver.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "sync/core/offline_sync.h"
#include "sync/sync_queues.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace nv;
using namespace std::chrono_literals;

namespace {

const QString kBusiness = QStringLiteral("0006123a4b5c6d7e8f90a1b2c3d40001");
const QString kExempt = QStringLiteral("c0006123a4b5c6d7e8f900000000005");

// What a bill text owes: its NET, in whole units where bills are rounded (as they are here).
QString netOf(const QString& bill)
{
    return NumberFormat::money(Checkout(appData()).netOf(Decimal::parse(bill.toStdString()).value()));
}
const QString kOutOfState = QStringLiteral("c0006123a4b5c6d7e8f900000000004");
const QString kWholesale = QStringLiteral("c0006123a4b5c6d7e8f900000000002");

template <typename W>
W* roleIn(QWidget* parent, const char* role)
{
    for (W* w : parent->findChildren<W*>())
        if (w->property("role").toString() == QLatin1String(role))
            return w;
    return nullptr;
}

}  // namespace

class TestPosScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalService> m_service;
    test::FreshStore m_store;

    // A counter over the demo business with the products and customers loaded, the cash
    // customer chosen.
    struct Counter : test::ScreenFixture<PosScreen> {
        Counter()
            : test::ScreenFixture<PosScreen>(new PosScreen)
        {
            root.show();
        }
        bool loaded()
        {
            return QTest::qWaitFor(
                [&] {
                    return appData().globalProducts.size() > 100 && appData().globalCustomers.size() > 2
                        && !screen->customersReloading();
                },
                20000);
        }
    };

    const InventoryListModel& product(int n) { return appData().globalProducts.inventoryList().at(n); }

    CustomerListModel customer(const QString& id)
    {
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId == id)
                return c;
        return {};
    }

    void scan(PosScreen* s, const QString& code)
    {
        s->scanField()->setFocus();
        QTest::keyClicks(s->scanField(), code);
        QTest::keyClick(s->scanField(), Qt::Key_Enter);
    }

private Q_SLOTS:
    void initTestCase() { m_service = test::startLocalService(); }

    // No request outlives its test function.
    void cleanup() { QVERIFY(m_service->settle()); }
    void init()
    {
        QVERIFY(m_store.open());
        AppData& d = appData();
        d.reset();
        d.globalClientId = QString::fromStdString(m_service->service().config().demoMobile);
        d.globalAuth = QString::fromStdString(m_service->service().config().accessString);
        d.globalBusinessId = kBusiness;
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalUserChangePriceBasket = true;
        d.globalUserAddDiscount = true;
        d.globalUserChangeProductNameBasket = true;
        m_service->service().clearFaults();
    }

    void scannedCodesAreFoundAndAdded()
    {
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        const QString a = product(0).barcode;
        const QString b = product(7).barcode;
        const double stock = product(0).itemQty;
        scan(s, a);
        // Two quick scans: both are handled, in order.
        scan(s, b);
        scan(s, a);
        QCOMPARE(s->scanField()->text(), QString());
        QTRY_COMPARE(appData().globalBasket.size(), qsizetype(2));
        QTRY_COMPARE(s->scanQueue()->pending(), 0);
        QCOMPARE(appData().globalBasket[0].barcode, a);
        QCOMPARE(appData().globalBasket[0].itemQty, 2.0);
        QCOMPARE(appData().globalBasket[1].barcode, b);
        QCOMPARE(product(0).itemQty, stock - 2);
        QCOMPARE(s->rowCount(), 2);
        QCOMPARE(s->searchField()->text(), a);
        QVERIFY(s->scanField()->hasFocus());
        QVERIFY(appData().globalSalesNetAmount.sign() > 0);
        QCOMPARE(s->totalText()->text(), NumberFormat::money(appData().globalSalesNetAmount));
    }

    void unknownCodeIsReportedAndKept()
    {
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        scan(s, QStringLiteral("0000000000000"));
        QTRY_COMPARE(s->lookup().notFoundBarcode(), QStringLiteral("0000000000000"));
        QVERIFY(appData().globalBasket.isEmpty());
        ToastHost* host = ToastHost::of(&f.root);
        QVERIFY(host && !host->notices().isEmpty());
        // The add-product screen gets the code.
        s->openAddProduct();
        f.nav->finishTransition();
        auto* add = f.root.findChild<AddInventory*>();
        QVERIFY(add);
        QCOMPARE(add->barcode(), QStringLiteral("0000000000000"));
    }

    void noCustomerNoScan()
    {
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(!s->searchArea()->isVisible());
        QVERIFY(!s->menuButton()->isVisible());
        scan(s, product(0).barcode);
        QTest::qWait(200);
        QCOMPARE(s->scanQueue()->pending(), 0);
        QVERIFY(appData().globalBasket.isEmpty());
    }

    void rowDialogsWithinRights_data()
    {
        QTest::addColumn<bool>("rights");
        QTest::newRow("rights given") << true;
        QTest::newRow("rights withheld") << false;
    }
    void rowDialogsWithinRights()
    {
        QFETCH(bool, rights);
        AppData& d = appData();
        d.globalUserChangePriceBasket = rights;
        d.globalUserAddDiscount = rights;
        d.globalUserChangeProductNameBasket = rights;
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(0);
        const BasketListModel& line = d.globalBasket[0];
        const double price = line.unitPrice;
        const double net1 = d.globalSalesNetAmount.toDouble();

        // The quantity dialog is for everyone; an amount gives the quantity.
        DialogPanel* qty = s->displayQtyDialog(0);
        QVERIFY(qty);
        auto* amount = roleIn<TextField>(qty, "amount");
        auto* quantity = roleIn<TextField>(qty, "quantity");
        const double net = price - price * line.priceDiscount / 100;
        amount->setText(QString::number(net * 2.5, 'f', 2));
        QCOMPARE(quantity->text(), QStringLiteral("2.500"));
        qty->buttons().last()->click();
        QCOMPARE(d.globalBasket[0].itemQty, 2.5);
        QVERIFY(qAbs(d.globalSalesNetAmount.toDouble() - net1 * 2.5) < 1e-6);

        // Plus on the row.
        roleIn<QToolButton>(s->row(0), "plus")->click();
        QCOMPARE(d.globalBasket[0].itemQty, 3.5);

        // Price, discount and name follow the rights.
        auto* priceField = roleIn<TextField>(s->row(0), "price");
        QCOMPARE(priceField->isReadOnly(), !rights);
        QCOMPARE(roleIn<QToolButton>(s->row(0), "discount")->isEnabled(), rights);
        QCOMPARE(s->updatePriceChange(0, price + 10), rights);
        QCOMPARE(d.globalBasket[0].unitPrice, rights ? price + 10 : price);
        const double unit = d.globalBasket[0].unitPrice;
        DialogPanel* disc = s->displayPriceDiscountDialog(0);
        QCOMPARE(disc != nullptr, rights);
        if (disc) {
            auto* field = disc->findChild<TextField*>(QStringLiteral("dialogField"));
            auto* message = disc->findChild<QLabel*>(QStringLiteral("dialogMessage"));
            field->setText(QString::number(unit + 0.01, 'f', 2));
            disc->buttons().last()->click();
            QCOMPARE(message->text(), QStringLiteral("Discount is too high!"));
            const Decimal before = d.globalSalesSubTotal;
            field->setText(QStringLiteral("5.00"));
            disc->buttons().last()->click();
            QVERIFY(qAbs(d.globalBasket[0].priceDiscount - 500 / unit) < 1e-9);
            QCOMPARE(before - d.globalSalesSubTotal, Decimal::scaled(175, 1));
        }
        DialogPanel* name = s->displayProductNameDialog(0);
        QCOMPARE(name != nullptr, rights);
        if (name) {
            auto* field = name->findChild<TextField*>(QStringLiteral("dialogField"));
            field->clear();
            name->buttons().last()->click();
            QCOMPARE(
                name->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
                QStringLiteral("Enter a valid name"));
            field->setText(QStringLiteral("GIFT PACK"));
            name->buttons().last()->click();
            QCOMPARE(d.globalBasket[0].item, QStringLiteral("GIFT PACK"));
        }
        while (ModalOverlay* o = ModalOverlay::top(&f.root))
            o->dismiss();
    }

    // A row's price and quantity show their whole figures, also the largest the fields take:
    // a field that showed only the tail of 99999.000 would read 999.000.
    void rowFiguresShownWhole()
    {
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(QTest::qWaitForWindowExposed(&f.root));
        // Whatever the screen's font: a large one here.
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
        QFont large(QStringLiteral("Roboto"));
        large.setPixelSize(17);
        QApplication::setFont(large);
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(0);
        QVERIFY(s->updatePriceChange(0, 999999999.0));
        QVERIFY(s->updateQuantity(0, QStringLiteral("99999")));
        for (const char* role : {"price", "quantity"}) {
            auto* field = roleIn<TextField>(s->row(0), role);
            QVERIFY2(field, role);
            QCOMPARE(field->text(), QString::fromLatin1(qstrcmp(role, "price") ? "99999.000" : "999999999.00"));
            field->grab();  // lays the text out as it is shown
            const QRect inside = field->contentsRect().adjusted(9, 0, -9, 0);
            QCOMPARE(field->cursorPositionAt(QPoint(inside.left(), inside.center().y())), 0);
            QCOMPARE(field->cursorPositionAt(QPoint(inside.right(), inside.center().y())), int(field->text().size()));
        }
    }

    // Passing through a row's price field (Tab in and out, Enter on it untouched) keeps the
    // line as it is, its discount too; a typed price is taken.
    void passingThroughThePriceChangesNothing()
    {
        AppData& d = appData();
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(0);
        s->basket().setDiscount(0, 2.0);
        s->refresh();
        const BasketListModel before = d.globalBasket[0];
        const Decimal net = d.globalSalesNetAmount;
        QVERIFY(before.priceDiscount > 0);
        for (int key : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
            auto* price = roleIn<TextField>(s->row(0), "price");
            price->setFocus(Qt::TabFocusReason);
            QVERIFY(price->hasFocus());
            QTest::keyClick(price, Qt::Key(key));
            QCOMPARE(d.globalBasket[0].priceDiscount, before.priceDiscount);
            QCOMPARE(d.globalBasket[0].unitPrice, before.unitPrice);
            QCOMPARE(d.globalSalesNetAmount, net);
        }
        // A tap empties the field; leaving it puts the price back.
        auto* price = roleIn<TextField>(s->row(0), "price");
        QTest::mouseClick(price, Qt::LeftButton);
        QCOMPARE(price->text(), QString());
        QTest::keyClick(price, Qt::Key_Tab);
        QCOMPARE(price->text(), QString::number(before.unitPrice, 'f', 2));
        QCOMPARE(d.globalBasket[0].priceDiscount, before.priceDiscount);
        // Typed: the new price, without the old discount, and the focus back in the scan field.
        price->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(price, QStringLiteral("99"));
        QTest::keyClick(price, Qt::Key_Tab);
        QCOMPARE(d.globalBasket[0].unitPrice, 99.0);
        QCOMPARE(d.globalBasket[0].priceDiscount, 0.0);
        QTRY_VERIFY(s->scanField()->hasFocus());
    }

    // Tab follows the reading order of the counter: left to right in English, right to left in
    // Arabic, row by row, the Checkout button included.
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void tabFollowsReadingOrder()
    {
        QFETCH(bool, rtl);
        QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const auto back = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        Counter f;
        f.root.resize(1280, 800);
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(0);
        s->tapTile(1);
        QTest::qWait(50);
        const QList<QWidget*> order = readingOrder(s);
        QVERIFY(order.contains(s->checkoutButton()));
        QVERIFY(order.indexOf(s->searchField()) < order.indexOf(s->customerField()));
        QVERIFY(order.indexOf(s->customerField()) < order.indexOf(roleIn<TextField>(s->row(0), "price")));
        QVERIFY(order.indexOf(roleIn<TextField>(s->row(1), "quantity")) < order.indexOf(s->scanField()));
        QVERIFY(order.indexOf(s->scanField()) < order.indexOf(s->checkoutButton()));
        // Side by side, each next control stands further along the line.
        for (qsizetype i = 1; i < order.size(); ++i) {
            const QRect a(order[i - 1]->mapTo(s, QPoint()), order[i - 1]->size());
            const QRect b(order[i]->mapTo(s, QPoint()), order[i]->size());
            if (a.top() >= b.bottom() || b.top() >= a.bottom())
                continue;
            QVERIFY2(
                rtl ? b.center().x() < a.center().x() : b.center().x() > a.center().x(),
                qPrintable(order[i - 1]->objectName() + QStringLiteral(" then ") + order[i]->objectName()));
        }
        // Tab itself walks that order, round.
        s->scanField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s->scanField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->checkoutButton());
        QTest::keyClick(s->checkoutButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.first());
    }

    // A whole sale from the keyboard alone: the cash customer, three products scanned, a
    // quantity changed, checkout and payment.
    void keyboardAloneMakesASale()
    {
        AppData& d = appData();
        d.globalSmartCheckout = false;
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        QTRY_VERIFY(s->scanField()->hasFocus());
        using namespace test::keys;

        QVERIFY(tabTo([&](QWidget* w) { return w == s->customerField(); }, false));
        type(QStringLiteral("cash"));
        QTRY_VERIFY(s->customerField()->suggestionsVisible());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(d.globalCustomerId, QStringLiteral("1001"));
        QVERIFY(s->scanField()->hasFocus());

        for (int n : {0, 7, 12}) {
            type(product(n).barcode);
            press(Qt::Key_Return);
        }
        QTRY_COMPARE(d.globalBasket.size(), qsizetype(3));
        QTRY_COMPARE(s->scanQueue()->pending(), 0);
        QVERIFY(s->scanField()->hasFocus());

        // Focus moves the scans deferred may still be pending: tab again until a quantity has it.
        QTRY_VERIFY(
            tabTo([](QWidget* w) { return w && w->property("role").toString() == QLatin1String("quantity"); }, false));
        const int line = focus()->parentWidget()->property("lineIndex").toInt();
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        QCOMPARE(d.globalBasket[line].itemQty, 3.0);
        QVERIFY(s->scanField()->hasFocus());

        QVERIFY(tabTo([&](QWidget* w) { return w == s->checkoutButton(); }, true));
        const size_t posts = m_service->service().log().count("nv-post-sales");
        test::NoticeLog shown;
        press(Qt::Key_Return);
        auto* payment = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(payment);
        QCOMPARE(focus(), payment->chips().first());  // CASH
        press(Qt::Key_Space);
        QCOMPARE(d.globalPaymentMethodIndex, 0);
        press(Qt::Key_Return);  // CONTINUE
        QTRY_VERIFY(ModalOverlay::top(&f.root) && qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel()));
        auto* checkout = qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel());
        QCOMPARE(focus(), checkout->paidField());
        type(netOf(checkout->billField()->text()));
        press(Qt::Key_Return);  // CHECKOUT
        QTRY_VERIFY(d.globalBasket.isEmpty());
        QTRY_COMPARE(m_service->service().log().count("nv-post-sales"), posts + 1);
        // No printer is chosen: the sale is said to be saved under its number, with nothing printed.
        QTRY_VERIFY(!shown.texts().filter(QStringLiteral("Nothing was printed")).isEmpty());
        QVERIFY(LastPrint::readLastPrint());
        const QString number = d.globalLastPrint.first().invoiceNo;
        QVERIFY(number.contains(QStringLiteral("/ON/")));
        QVERIFY2(!shown.texts().filter(QStringLiteral("Sale saved, invoice \u2066") + number + QStringLiteral("\u2069.")).isEmpty(),
                 qPrintable(shown.texts().join(QLatin1Char('|'))));
        // The receipt's own dialog, if any, goes with the back key; the focus is back in the scan field.
        while (ModalOverlay::top(&f.root))
            press(Qt::Key_Escape);
        QTRY_VERIFY(s->scanField()->hasFocus());
    }

    // However a sale ends, the next one finds the walk-in parties from the keyboard alone (no
    // tap into the field): "cash" offers "CASH CUSTOMER" first and "TAX EXEMPT (CASH)" second,
    // and so do "نقد" and the word of the Arabic hint. A sale paid with change reloads the
    // customers, and the list the service sends holds no walk-in party.
    void walkInsAfterEveryEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("arabic");
        for (const char* end : {"checkout dialog", "smart checkout", "estimate", "refused", "offline"})
            QTest::newRow(end) << QString::fromLatin1(end) << false;
        QTest::newRow("checkout dialog, Arabic") << QStringLiteral("checkout dialog") << true;
    }
    void walkInsAfterEveryEnd()
    {
        QFETCH(QString, end);
        QFETCH(bool, arabic);
        loadLanguage(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        const auto english = qScopeGuard([] { loadLanguage(QLocale(QLocale::English)); });
        AppData& d = appData();
        d.globalSmartCheckout = end == QLatin1String("smart checkout");
        if (end == QLatin1String("refused"))
            m_service->service().faults().set(
                "nv-post-sales", service::Fault::rawBody(R"({"response":"failed","message":"Closed"})"));
        if (end == QLatin1String("offline"))
            m_service->service().faults().set("nv-post-sales", service::Fault::dropped());
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(1);
        QCOMPARE(d.globalBasket.size(), qsizetype(1));

        s->startCheckout();
        auto* payment = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(payment);
        payment->choose(0);
        payment->proceedButton()->click();
        if (!d.globalSmartCheckout) {
            QTRY_VERIFY(
                ModalOverlay::top(&f.root) && qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel()));
            auto* checkout = qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel());
            if (end == QLatin1String("estimate")) {
                checkout->estimate();
            } else {
                // Paid with change: the balance is not 0.
                checkout->paidField()->setText(QStringLiteral("5000"));
                checkout->checkout();
            }
        }
        if (end == QLatin1String("refused"))
            QTRY_VERIFY(
                ModalOverlay::top(&f.root)
                && ModalOverlay::top(&f.root)->panel()->objectName() == QLatin1String("AlertDialog"));
        else
            QTRY_VERIFY_WITH_TIMEOUT(d.globalBasket.isEmpty(), 20000);
        QTRY_VERIFY(!PosScreen::isSaving());
        QVERIFY(m_service->settle());
        while (ModalOverlay* top = ModalOverlay::top(&f.root))
            top->dismiss();
        // The reload after a sale with change has brought the service's list.
        if (end == QLatin1String("checkout dialog"))
            QTRY_VERIFY(
                std::none_of(d.globalCustomers.cbegin(), d.globalCustomers.cend(), [](const CustomerListModel& c) {
                    return c.isCashParty(c.customerId);
                }));

        TypeAheadField* field = s->customerField();
        const QString hintWord = field->placeholderText().section(QLatin1Char('/'), -1).trimmed();
        for (const QString& typed : {QStringLiteral("cash"), QStringLiteral("نقد"), hintWord}) {
            field->setFocus(Qt::BacktabFocusReason);
            field->hideSuggestions();
            field->clear();
            test::keys::typeInto(field, typed);
            QTRY_VERIFY2(field->suggestionsVisible(), qPrintable(typed));
            QVERIFY2(field->suggestions().size() >= 2, qPrintable(typed));
            QCOMPARE(field->suggestions().at(0).toString(), QStringLiteral("1001"));
            QCOMPARE(field->suggestions().at(1).toString(), QStringLiteral("1002"));
        }
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(d.globalCustomerId, QStringLiteral("1001"));
        QCOMPARE(field->text(), QStringLiteral("CASH CUSTOMER - 1001"));
    }

    // A bill discount shows in the running totals as soon as it is typed, and the counter's total
    // is the dialog's bill, also while the sale is being saved; given up, the totals go back.
    void runningTotalFollowsBillDiscount_data()
    {
        QTest::addColumn<bool>("included");
        QTest::addColumn<bool>("byPercent");
        QTest::newRow("tax excluded, amount") << false << false;
        QTest::newRow("tax excluded, percent") << false << true;
        QTest::newRow("tax included, amount") << true << false;
        QTest::newRow("tax included, percent") << true << true;
    }
    void runningTotalFollowsBillDiscount()
    {
        QFETCH(bool, included);
        QFETCH(bool, byPercent);
        AppData& d = appData();
        d.globalSmartCheckout = false;
        d.globalTaxInclusivePrice = included;
        m_service->service().faults().set("nv-post-sales", service::Fault::delayed(std::chrono::milliseconds(600)));
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        s->tapTile(1);
        s->tapTile(2);
        QCOMPARE(d.globalBasket.size(), qsizetype(2));
        const QString before = s->totalText()->text();
        const QString noDiscount = s->summaryText()->text();
        const Decimal lines = d.globalSalesDiscount;

        s->startCheckout();
        auto* payment = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(payment);
        payment->choose(0);
        payment->proceedButton()->click();
        QTRY_VERIFY(ModalOverlay::top(&f.root) && qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel()));
        auto* checkout = qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel());
        QCOMPARE(s->summaryText()->text(), noDiscount);
        TextField* typedInto = byPercent ? checkout->discountPercentField() : checkout->discountAmountField();
        typedInto->setFocus();
        typedInto->selectAll();
        QTest::keyClicks(typedInto, QStringLiteral("10"));
        const QString bill = checkout->billField()->text();
        QVERIFY(bill != before);
        QCOMPARE(s->totalText()->text(), bill);
        const QString discount = checkout->discountAmountField()->text();
        const QString withDiscount = QStringLiteral(" - ") + NumberFormat::money(lines + Decimal::parse(discount.toStdString()).value()) + QLatin1Char(' ');
        QVERIFY2(s->summaryText()->text().contains(withDiscount), qPrintable(s->summaryText()->text() + QStringLiteral(" / ") + discount));

        // Given up: the totals are the basket's again.
        ModalOverlay::top(&f.root)->dismiss();
        QTRY_COMPARE(s->totalText()->text(), before);
        QCOMPARE(s->summaryText()->text(), noDiscount);

        // Taken: the same bill while the sale is on its way, and what the counter showed is what was booked.
        s->startCheckout();
        payment = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(&f.root)->panel());
        QVERIFY(payment);
        payment->choose(0);
        payment->proceedButton()->click();
        QTRY_VERIFY(ModalOverlay::top(&f.root) && qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel()));
        checkout = qobject_cast<CheckoutDialog*>(ModalOverlay::top(&f.root)->panel());
        typedInto = byPercent ? checkout->discountPercentField() : checkout->discountAmountField();
        typedInto->setFocus();
        typedInto->selectAll();
        QTest::keyClicks(typedInto, QStringLiteral("10"));
        QCOMPARE(checkout->billField()->text(), bill);
        checkout->paidField()->setText(netOf(bill));
        const QString summary = s->summaryText()->text();
        checkout->checkout();
        QTRY_VERIFY(PosScreen::isSaving());
        QCOMPARE(s->totalText()->text(), bill);
        QCOMPARE(s->summaryText()->text(), summary);
        QTRY_VERIFY_WITH_TIMEOUT(d.globalBasket.isEmpty(), 20000);
        QTRY_VERIFY(!PosScreen::isSaving());
        QCOMPARE(NumberFormat::money(d.globalLastPrint.isEmpty() ? -1.0 : d.globalLastPrint.first().billAmt), bill);
    }

    // Escape in a reopened customer field brings the chosen customer back.
    void escapeRestoresTheCustomer()
    {
        AppData& d = appData();
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        QVERIFY(QTest::qWaitForWindowActive(&f.root));
        s->chooseCustomer(customer(kOutOfState));
        const QString text = s->customerField()->text();
        QTest::mouseClick(s->customerField(), Qt::LeftButton);
        QVERIFY(d.globalCustomerId.isEmpty());
        QVERIFY(s->customerField()->hasFocus());
        QTest::keyClicks(s->customerField(), QStringLiteral("gr"));
        QTRY_VERIFY(s->customerField()->suggestionsVisible());
        QTest::keyClick(s->customerField(), Qt::Key_Escape);
        QCOMPARE(d.globalCustomerId, kOutOfState);
        QCOMPARE(s->customerField()->text(), text);
        QVERIFY(!s->customerField()->suggestionsVisible());
        QVERIFY(s->scanField()->hasFocus());
        // Typed over without a tap: Escape puts the text back.
        s->customerField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(s->customerField(), QStringLiteral("x"));
        QTest::keyClick(s->customerField(), Qt::Key_Escape);
        QCOMPARE(s->customerField()->text(), text);
        QCOMPARE(d.globalCustomerId, kOutOfState);
    }

    void customerDecidesLaterLines()
    {
        AppData& d = appData();
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        // Inter-state: the sale goes to IGST and the switch stays as chosen once lines are in.
        s->chooseCustomer(customer(kOutOfState));
        QVERIFY(d.globalIgstSale);
        QVERIFY(s->igstSwitch()->isChecked());
        s->tapTile(1);
        QVERIFY(d.globalBasket[0].iGstRate > 0);
        QVERIFY(!s->igstSwitch()->isEnabled());
        // A wholesale customer is refused while lines are in the basket.
        s->chooseCustomer(customer(kWholesale));
        QCOMPARE(d.globalCustomerId, kOutOfState);
        // An exempt customer: later lines carry no tax.
        d.globalBasket.clear();
        s->basket().setLines({});
        s->chooseCustomer(customer(kExempt));
        QCOMPARE(d.globalCustomerTaxPreference, QStringLiteral("exempt"));
        s->tapTile(2);
        QCOMPARE(d.globalBasket[0].gstRate, 0.0);
        QVERIFY(d.globalSalesTaxTotal.isZero());
        // The customer field shows the choice.
        QVERIFY(s->customerField()->text().startsWith(QStringLiteral("Green Valley School - ")));
    }

    void drawerShowsBasketQuantities()
    {
        Counter f;
        QVERIFY(f.loaded());
        PosScreen* s = f.screen;
        s->chooseCustomer(customer(QStringLiteral("1001")));
        QTRY_COMPARE(appData().globalProducts.drawerProducts().size(), appData().globalProducts.size());
        s->openDrawer();
        QVERIFY(s->isDrawerOpen());
        QCOMPARE(s->drawerGrid()->model()->rowCount(), int(appData().globalProducts.size()));
        s->tapTile(3);
        s->tapTile(3);
        const ProductView& view = appData().globalProducts.drawerProducts();
        QCOMPARE(view.at(3).pickedQty, 2.0);
        roleIn<QToolButton>(s->row(0), "minus")->click();
        QCOMPARE(view.at(3).pickedQty, 1.0);
        // A filter keeps the badges: they live on the products.
        const QString item = view.at(3).item;
        s->filterDrawer(item);
        QVERIFY(view.size() >= 1);
        QCOMPARE(view.at(0).pickedQty, 1.0);
        // A press on the panel that none of its parts takes leaves the drawer open; one on the
        // shade beside it closes it.
        ProductDrawer* drawer = s->drawer();
        const QRect panel = drawer->panel()->geometry();
        QVERIFY(panel.right() + 20 < drawer->width());
        QTest::mouseClick(drawer, Qt::LeftButton, {}, panel.center());
        QVERIFY(s->isDrawerOpen());
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(panel.right() + 20, panel.center().y()));
        QVERIFY(!s->isDrawerOpen());
        s->openDrawer();
        QVERIFY(!s->onBackPressed());
        s->closeDrawer();
        QVERIFY(!s->isDrawerOpen());
    }

    // The last-receipt buttons: shown at start once a last print is stored; the fourth action
    // by the UPI id and the sales right; the print button by the printer state.
    void lastReceiptButtons_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<bool>("salesRight");
        QTest::addColumn<bool>("qr");
        QTest::addColumn<bool>("salesToday");
        QTest::newRow("stored, UPI id") << true << "shop@bank" << true << true << false;
        QTest::newRow("stored, no UPI id, right") << true << "" << true << false << true;
        QTest::newRow("nothing stored, neither") << false << "" << false << false << false;
    }
    void lastReceiptButtons()
    {
        QFETCH(bool, stored);
        QFETCH(QString, upiId);
        QFETCH(bool, salesRight);
        appData().globalBusinessUpiId = upiId;
        appData().globalUserReportSalesInvoices = salesRight;
        if (stored)
            QVERIFY(
                localStorage().setString(QStringLiteral("last_print"), QStringLiteral("[{\"invoice_no\": \"7\"}]")));
        GlobalPrinters& printers = globalPrinters();
        printers.reset();
        Counter f;
        PosScreen* s = f.screen;
        QCOMPARE(appData().globalHasLastPrint, stored);
        QCOMPARE(s->lastReceiptButton()->isVisibleTo(s), stored);
        QCOMPARE(s->printButton()->isVisibleTo(s), stored);
        QTEST(s->upiQrButton()->isVisibleTo(s), "qr");
        QTEST(s->salesTodayButton()->isVisibleTo(s), "salesToday");
        if (!stored)
            return;
        QCOMPARE(s->printButton()->toolTip(), QStringLiteral("Select the Printer"));
        printers.globalPrinterDevices.append(
            BluetoothPrinter{QStringLiteral("POS-80"), {}, {}, {}, false, PrinterType::Usb});
        s->refresh();
        QCOMPARE(s->printButton()->toolTip(), QStringLiteral("Print Last Invoice"));
        // Without a connected printer the button opens the printer list.
        s->printButton()->click();
        QTRY_VERIFY(qobject_cast<PrinterList*>(f.nav->currentPage()));
        f.nav->finishTransition();
        f.nav->pop();
        f.nav->finishTransition();
        s->lastReceiptButton()->click();
        ModalOverlay* top = ModalOverlay::top(s);
        QVERIFY(top);
        QCOMPARE(top->panel()->objectName(), QStringLiteral("printReceiptDialog"));
        top->dismiss();
        printers.reset();
    }

    // At start the products made offline go up, and sales still queued show the offline mark;
    // the mark goes when they are uploaded elsewhere.
    void startUploadsProductsAndMarksSales()
    {
        const test::QueueOwner owner{appData().globalAuth, appData().globalClientId, kBusiness};
        QVERIFY(test::storeQueue(
            QStringLiteral("new_offline_inventory"),
            QList<OfflineNewInventoryList>{test::newItem(owner, QStringLiteral("start-n1"))}));
        QVERIFY(test::storeQueue(
            QStringLiteral("last_offline_sales"),
            QList<OfflineSalesModel>{test::saleLine(owner, QStringLiteral("START-SALE"), QStringLiteral("p1"))}));
        const size_t posts = m_service->service().log().count("nv-add-offline-inventory");
        const size_t salesPosts = m_service->service().log().count("nv-post-sales");
        // The later rows load the demo list as it was.
        const auto removeItem = qScopeGuard([this] {
            m_service->service().db().records().remove(
                {appData().globalClientId.toStdString(), kBusiness.toStdString(), "inventory", "start-n1"});
        });
        Counter f;
        QTRY_VERIFY(appData().globalHasOfflineSales);
        QTRY_COMPARE(m_service->service().log().count("nv-add-offline-inventory"), posts + 1);
        QTRY_COMPARE(localStorage().getString(QStringLiteral("new_offline_inventory")).value_or(QString()), QString());
        QTRY_VERIFY(!appData().globalHasNewOfflineInventory);
        // The counter shows its offline mark, and does not upload the sales itself.
        QCOMPARE(m_service->service().log().count("nv-post-sales"), salesPosts);
        auto* mark = f.screen->findChild<QToolButton*>(QStringLiteral("offlineSalesButton"));
        QVERIFY(mark);
        QTRY_VERIFY(mark->isVisibleTo(f.screen));

        const OfflineSync::Result sent = test::waitFor(OfflineSync().uploadOfflineSales());
        QVERIFY(sent.done);
        QTRY_VERIFY(!mark->isVisibleTo(f.screen));
        QVERIFY(f.loaded());
        // The item made offline comes back in the service's item list, which still reads.
        QVERIFY(test::waitFor(inventory_loader::fetch()));
        QVERIFY(appData().globalProducts.byProductId(QStringLiteral("start-n1")));
    }

    // An item or category list that comes after a sign-out or a change of business is not the
    // device's any more: it is neither taken nor stored.
    void lateListsAreDropped_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out") << true;
        QTest::newRow("another business") << false;
    }
    void lateListsAreDropped()
    {
        QFETCH(bool, signOut);
        m_service->service().faults().set("get-inventory", service::Fault::delayed(500ms));
        m_service->service().faults().set("nv-get-product-category", service::Fault::delayed(500ms));
        QVERIFY(localStorage().remove(QStringLiteral("inventory")));
        QVERIFY(localStorage().remove(QStringLiteral("product_categories")));
        appData().globalProducts.replaceAll({});
        QCoro::Task<inventory_loader::Fetched> items = inventory_loader::fetch();
        QCoro::Task<bool> categories = inventory_loader::fetchCategories();
        if (signOut)
            appData().globalAuth.clear();
        else
            appData().globalBusinessId = QStringLiteral("another-business");
        QVERIFY(!test::waitFor(std::move(items)));
        QVERIFY(!test::waitFor(std::move(categories)));
        QVERIFY(appData().globalProducts.isEmpty());
        QVERIFY(appData().globalProductCategories.isEmpty());
        QVERIFY(!localStorage().getString(QStringLiteral("inventory")));
        QVERIFY(!localStorage().getString(QStringLiteral("product_categories")));
    }

    // Two loads of the item list at once (the counter's and the main frame's) never read two
    // lists: the second waits for the first and shares its outcome, list or none.
    void oneItemListAtATime_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("answered") << 200;
        QTest::newRow("refused") << 500;
    }
    void oneItemListAtATime()
    {
        QFETCH(int, status);
        service::FaultTable& faults = m_service->service().faults();
        faults.set("get-inventory", status == 200 ? service::Fault::delayed(300ms) : service::Fault::answering(status));
        const size_t asked = m_service->service().log().count("get-inventory");
        QCoro::Task<inventory_loader::Fetched> first = inventory_loader::fetch();
        QCoro::Task<inventory_loader::Fetched> second = inventory_loader::fetch();
        QCOMPARE(bool(test::waitFor(std::move(second))), status == 200);
        QCOMPARE(bool(test::waitFor(std::move(first))), status == 200);
        const size_t requests = 1;
        QCOMPARE(m_service->service().log().count("get-inventory"), asked + requests);
        // Once it has come, the next load asks anew.
        faults.clear("get-inventory");
        QVERIFY(test::waitFor(inventory_loader::fetch()));
        QCOMPARE(m_service->service().log().count("get-inventory"), asked + requests + 1);
        QVERIFY(!appData().globalProducts.isEmpty());
    }

    void goneWhileLoading_data() { test::addLeaveRows(); }
    void goneWhileLoading()
    {
        QFETCH(test::Leave, leave);
        m_service->service().faults().set("get-inventory", service::Fault::delayed(3s));
        m_service->service().faults().set("nv-get-customers", service::Fault::delayed(3s));
        auto* f = new Counter;
        QPointer<PosScreen> screen = f->screen;
        const int rebuilds = screen->rebuilds();
        f->leave(leave);
        QTest::qWait(50);
        const bool alive = screen;
        m_service->service().clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(appData().globalProducts.size() > 100, 20000);
        QTest::qWait(300);
        if (alive && screen)
            QCOMPARE(screen->rebuilds(), rebuilds);
        delete f;
    }
};

QTEST_MAIN(TestPosScreen)
#include "test_pos_screen.moc"
