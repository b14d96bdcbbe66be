// Renders the counter's checkout in English and Arabic at the smallest window size to PNG files:
// the payment modes, the checkout dialog with a bill discount and with a refusal, the balance
// prompt, a save waiting for the service, the held sales and the "Clear Basket" confirmation:
//     checkout_shots <folder>
#include "models/customer_list_model.h"
#include "models/product_catalog.h"
#include "pos/checkout_dialog.h"
#include "pos/pos_screen.h"
#include "pos_fixture.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

// Fills the counter's shared data with four products and one named customer. main() refers to them
// by the ids p0 to p3 and c-1, so a change here must be made there too.
void seed(AppData& d)
{
    d.globalUserAddDiscount = true;
    QList<InventoryListModel> products;
    const char* names[] = {"Basmati Rice 5kg", "Sunflower Oil 1L", "Green Tea 100 bags", "Dark Chocolate 200g"};
    // The amounts come to 120, 155.5, 191 and 226.5.
    for (int i = 0; i < 4; ++i)
        products << test::product(QStringLiteral("p%1").arg(i), QStringLiteral("89001%1").arg(i), QString::fromLatin1(names[i]),
                                  120 + i * 35.5, 0, 15, 0);
    d.globalProducts.replaceAll(products);
    CustomerListModel named;
    named.customerId = QStringLiteral("c-1");
    named.name = QStringLiteral("Asha Traders");
    named.contactNo = QStringLiteral("9876543210");
    named.customerType = QStringLiteral("retail");
    d.globalCustomers = {named};
}

// Dismisses the overlays from the top down, asking for the top one anew each time. The loop ends
// only when none is left, so dismiss() has to take the overlay off before it returns.
void closeDialogs(QWidget* w)
{
    while (ModalOverlay* o = ModalOverlay::top(w))
        o->dismiss();
    QTest::qWait(50);
}

// Finds the first button with exactly this text, so the caller must pass the label in the language
// shown. Returns null when there is none.
QPushButton* buttonIn(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // A service that takes requests and never answers: the counter stays busy.
    QTcpServer silent;
    // No port is given, so the system picks a free one; serverPort() below is valid only after
    // this call.
    silent.listen(QHostAddress::LocalHost);
    QTemporaryDir store;
    // The data folder and the service address are set before the store and the screens come up, so
    // that the temporary folder and the silent server are there to be found.
    ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), store.path());
    ProgramSettings::instance().setValue(QStringLiteral("service/base_url"),
                                         QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    SharedPreferencesHelper::initialize();
    // Each language goes through the whole scene with a new counter and window. The language is
    // loaded first, because the layout direction and the labels depend on it.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        AppData& d = test::freshCounter(QStringLiteral("VAT"));
        seed(d);
        d.globalSmartCheckout = false;
        d.globalCustomerController->setText(QStringLiteral("CASH CUSTOMER - 1001"));
        test::StackWindow window(QSize(1024, 740));
        window.root.setLayoutDirection(L10n::layoutDirection());
        auto* screen = new PosScreen;
        window.nav->push(screen);
        QTest::qWait(400);
        // p1 is added twice, the other two once.
        for (int i : {0, 1, 2, 1})
            screen->basket().addProductId(QStringLiteral("p%1").arg(i));
        // The basket was filled directly and not through the screen's own input, so the screen is
        // told to show it.
        screen->refresh();
        // Waits for painting to settle, then saves the whole window, overlays included, under a
        // name such as checkout_held_ar.png. The target folder must exist, since saving does not
        // create it.
        auto shot = [&](const QString& name) {
            QTest::qWait(300);
            window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, lang));
        };

        screen->startCheckout();
        // The casts in this scene depend on which overlay is on top: the payment modes after
        // startCheckout(), the checkout dialog after the proceed button. A step that leaves
        // another panel there yields a null pointer.
        auto* modes = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(screen)->panel());
        modes->choose(0);
        shot(QStringLiteral("checkout_modes"));
        QTest::mouseClick(modes->proceedButton(), Qt::LeftButton);
        QTest::qWait(200);
        auto* dialog = qobject_cast<CheckoutDialog*>(ModalOverlay::top(screen)->panel());
        // Cleared first, or the typed digits would join what the field already holds.
        dialog->discountPercentField()->clear();
        QTest::keyClicks(dialog->discountPercentField(), QStringLiteral("10"));
        shot(QStringLiteral("checkout_discount"));
        // This payment is meant to be refused, which leaves the dialog open for the picture; it is
        // then closed without a sale, and the basket serves the next scene.
        dialog->paidField()->setText(QStringLiteral("100"));
        dialog->checkout();
        shot(QStringLiteral("checkout_refused"));
        closeDialogs(screen);

        // A named customer paying short: the balance prompt.
        d.globalCustomerId = QStringLiteral("c-1");
        // The id and the text shown are separate values, so both are set to the same customer.
        d.globalCustomerController->setText(QStringLiteral("Asha Traders - 9876543210"));
        screen->refresh();
        screen->startCheckout();
        modes = qobject_cast<PaymentMethodDialog*>(ModalOverlay::top(screen)->panel());
        modes->choose(1);
        QTest::mouseClick(modes->proceedButton(), Qt::LeftButton);
        QTest::qWait(200);
        dialog = qobject_cast<CheckoutDialog*>(ModalOverlay::top(screen)->panel());
        dialog->paidField()->setText(QStringLiteral("200"));
        dialog->checkout();
        QTest::qWait(200);
        shot(QStringLiteral("checkout_balance_prompt"));
        // Answering NO lets the save go on to the silent service. The label is picked by language,
        // and the click is skipped if no button carries it.
        if (QPushButton* no = buttonIn(ModalOverlay::top(screen)->panel(), L10n::pick(QStringLiteral("NO"), QStringLiteral("لا"))))
            QTest::mouseClick(no, Qt::LeftButton);
        QTest::qWait(300);
        shot(QStringLiteral("checkout_busy"));
        // Let the save give up on the silent service (the queue takes it).
        QTest::qWait(16000);
        // The wait before this must outlast the time the save allows the service, or the picture
        // would still show the busy counter.
        shot(QStringLiteral("checkout_saved_offline"));

        // Two held sales and the clearing confirmation.
        d.globalCustomerId = QStringLiteral("1001");
        for (int i : {0, 3})
            screen->basket().addProductId(QStringLiteral("p%1").arg(i));
        screen->holdBasket();
        // The customer changes only after the first basket is held, so the two held sales are made
        // under different customers.
        d.globalCustomerId = QStringLiteral("c-1");
        screen->basket().addProductId(QStringLiteral("p2"));
        screen->holdBasket();
        d.globalCustomerId = QStringLiteral("1001");
        // Puts something in the current basket, so there is a sale to clear.
        screen->basket().addProductId(QStringLiteral("p1"));
        screen->refresh();
        shot(QStringLiteral("checkout_held"));
        screen->initClearBasket();
        shot(QStringLiteral("checkout_clear_basket"));
        // The confirmation is dismissed, not accepted, so the basket and the held sales are
        // emptied by hand for the next language.
        closeDialogs(screen);
        d.globalBasket.clear();
        d.globalHeldBasket.clear();
    }
    // Closed while the temporary folder still exists; it is deleted when main() returns.
    SharedPreferencesHelper::close();
    return 0;
}
