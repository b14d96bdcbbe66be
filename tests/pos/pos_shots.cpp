// Renders the counter with a basket of several lines under each tax system, in English and in
// Arabic, at the smallest window size and maximised, to PNG files: pos_shots <folder>
#include "pos/pos_screen.h"
#include "models/product_catalog.h"
#include "models/product_category_model.h"
#include "pos_fixture.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"

#include <QApplication>
#include <QTest>

using namespace nv;

namespace {

// Fills the shared AppData with twelve products and four categories, varied by index so that one
// basket shows lines with and without discount, HSN code, rack code and image. It expects
// freshCounter() to have run just before, and leaves the IGST flag to the caller.
void seed(AppData& d, const QString& system, bool inclusive)
{
    d.globalTaxSystem = system;
    d.globalTaxInclusivePrice = inclusive;
    // Only the inclusive case gets the business cess, so the shots show it under "gst" alone.
    d.globalCessRate = inclusive ? 1 : 0;
    d.globalUserChangePriceBasket = true;
    d.globalUserAddDiscount = true;
    d.globalUserAddProduct = true;
    QList<InventoryListModel> products;
    const char* names[] = {"Basmati Rice 5kg", "Sunflower Oil 1L", "Green Tea 100 bags", "Dark Chocolate 200g",
                           "Whole Milk 1L", "Brown Bread", "Olive Oil 500ml", "Paper Towels x6", "Dish Soap",
                           "Orange Juice 1L", "Espresso Beans 1kg", "Cheddar 400g"};
    const char* cats[] = {"Grocery", "Grocery", "Drinks", "Snacks", "Dairy", "Bakery", "Grocery", "Home", "Home",
                          "Drinks", "Drinks", "Dairy"};
    // The index drives the mix: p3 costs 40 + 3 * 17.5 = 92.5 with a discount of 5, 12 % GST and
    // the only additional cess. The count has to match the length of both arrays.
    for (int i = 0; i < 12; ++i) {
        InventoryListModel p = test::product(QStringLiteral("p%1").arg(i), QStringLiteral("89001%1").arg(i, 3, 10, QChar('0')),
                                             QString::fromLatin1(names[i]), 40 + i * 17.5, i % 3 == 0 ? 5 : 0, 5,
                                             i % 2 ? 12 : 18, i == 3 ? 2 : 0);
        p.categoryName = QString::fromLatin1(cats[i]);
        p.hsnCode = i % 4 == 0 ? QStringLiteral("1006") : QString();
        p.rackCode = i % 3 == 1 ? QStringLiteral("A%1").arg(i) : QString();
        // The u suffix keeps the sum unsigned; the value is above the largest int and would
        // otherwise risk being written as a negative number.
        p.productImage = i % 2 ? QString::number(0xFF7E57C2u + i * 0x1020) : QString();
        products << p;
    }
    d.globalProducts.replaceAll(products);
    d.globalProductCategories.clear();
    // Snacks and Bakery, the categories of p3 and p5, are not in this list, so the basket also
    // holds products whose category has no entry.
    for (const char* c : {"Grocery", "Drinks", "Dairy", "Home"}) {
        ProductCategoryModel m;
        m.categoryName = QString::fromLatin1(c);
        m.categoryColor = QString::number(0xFF26A69Au);
        d.globalProductCategories << m;
    }
}

}  // namespace

// Goes through two languages, two sizes and four tax cases, each with its own window and freshly
// seeded data. All sixteen give a plain counter shot and the four "gst" ones three more, 28 files
// in all.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    struct Case { const char* tag; const char* system; bool igst; bool inclusive; };
    const Case cases[] = {{"vat", "VAT", false, false}, {"gst", "GST", false, true}, {"igst", "GST", true, false},
                          {"notax", "", false, false}};
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const QSize size : {QSize(1024, 740), QSize(1600, 900)}) {
            for (const Case& c : cases) {
                AppData& d = test::freshCounter(QString::fromLatin1(c.system));
                seed(d, QString::fromLatin1(c.system), c.inclusive);
                // Set before the basket is filled, because a line takes its rates when it is added
                // and keeps them.
                d.globalIgstSale = c.igst;
                d.globalCustomerController->setText(QStringLiteral("CASH CUSTOMER - 1001"));
                test::StackWindow window(size);
                window.root.setLayoutDirection(L10n::layoutDirection());
                auto* screen = new PosScreen;
                window.nav->push(screen);
                QTest::qWait(400);
                // p3 comes twice and a repeat raises the quantity of its line, so six calls make
                // five lines. The discount below goes to index 2, which is p5, a product seeded
                // without one.
                for (int i : {0, 3, 5, 3, 8, 1})
                    screen->basket().addProductId(QStringLiteral("p%1").arg(i));
                screen->basket().setDiscount(2, 4);
                // The lines went in through the basket itself, so the screen is told to show them.
                screen->refresh();
                // The two-string arg() fills %1 and %2 in one go, and the numbers then take %3 and
                // %4, as in gst_ar_1024x740.
                const QString tag = QStringLiteral("%1_%2_%3x%4").arg(QString::fromLatin1(c.tag), lang).arg(size.width()).arg(size.height());
                auto shot = [&](const QString& name) {
                    QTest::qWait(300);
                    window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, tag));
                };
                shot(QStringLiteral("pos"));
                if (QString::fromLatin1(c.tag) == QLatin1String("gst")) {
                    screen->openDrawer();
                    shot(QStringLiteral("pos_drawer"));
                    screen->closeDrawer();
                    screen->displayQtyDialog(1);
                    shot(QStringLiteral("pos_qty_dialog"));
                    while (ModalOverlay* o = ModalOverlay::top(&window.root))
                        o->dismiss();
                    // Two of the seeded names contain "oil": Sunflower Oil 1L and Olive Oil 500ml.
                    screen->searchField()->setText(QStringLiteral("oil"));
                    screen->searchField()->setFocus();
                    screen->searchField()->showSuggestions();
                    shot(QStringLiteral("pos_search"));
                }
                d.globalBasket.clear();
            }
        }
    }
    return 0;
}
