// Renders the business screens in English and in Arabic to PNG files for looking at them:
// business_shots <folder>
#include "business_screen/add_first_shop.h"
#include "business_screen/cess_screen/cess_form.h"
#include "business_screen/cess_screen/cess_list.h"
#include "business_screen/edit_shop.h"
#include "business_screen/core/select_business.h"
#include "business_screen/shop_list.h"
#include "business_screen/tax_screen/sales_tax_screen.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/stack_window.h"
#include "support/wait_for.h"
#include "sample_shop.h"

#include "service/lib/routes/routes.h"

#include <QApplication>
#include <QTest>

using namespace nv;

// Seeds one account with two businesses in a local service, then goes through the whole set of
// screens twice, once per language. The service and the store are set up once and shared by both
// rounds, while the app data is reset for each. The order of the shots matters: faults and the tax
// system are set between them and hold for the shots that follow until they are changed or
// cleared.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    auto service = test::startLocalService();
    const char* account = "9000000011";
    service->service().db().putAccount(account, "Asha", "secret-11");
    test::FreshStore store;
    store.open();
    for (const char* id : {"b-kochi", "b-dubai"}) {
        json::Json s = test::sampleShop(account, id, std::string(id) == "b-kochi" ? "Spice Corner" : "متجر النور");
        service::putBusiness(service->service().db(), s);
    }
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        AppData& data = appData();
        // Drops what the previous language left in the app data. The fields set below must
        // therefore come after it, and the selection further down after them, since it is made for
        // this account.
        data.reset();
        // What the splash screen sets for the network dialogs.
        data.globalNoInternetTitle = L10n::pick(QStringLiteral("NO INTERNET"), QStringLiteral("لا يوجد اتصال بالإنترنت"));
        data.globalNoInternetMessage =
            L10n::pick(QStringLiteral("We faced a network issue. Please check your internet connection or try again later."),
                       QStringLiteral("واجهنا مشكلة في الشبكة. يرجى التحقق من اتصالك بالإنترنت أو المحاولة لاحقًا."));
        data.globalUserRole = QStringLiteral("Admin");
        data.globalAuth = QString::fromStdString(service->service().config().accessString);
        data.globalClientId = account;
        test::waitFor(selectBusiness("b-kochi"));
        CessListModel a{"c1", account, "b-kochi", "KRISHI KALYAN", 2.5};
        CessListModel b{"c2", account, "b-kochi", "", 1.25};
        data.globalCessList = {a, b};
        test::StackWindow window(QSize(1024, 740));
        window.root.setLayoutDirection(L10n::layoutDirection());
        window.nav->push(new Page);
        // Takes one picture: pushes the page, gives it half a second to load, lets `prepare` bring
        // it into the wanted state, waits for the repaint and saves the grab as, for example,
        // business_list_en.png. The transition is finished first so that `prepare` finds the new
        // page as currentPage(). Pages are not popped, so each one lies on top of the earlier
        // ones.
        auto shot = [&](Page* page, const QString& name, const std::function<void()>& prepare = {}) {
            window.nav->push(EnterExitRoute(page));
            window.nav->finishTransition();
            QTest::qWait(500);
            if (prepare)
                prepare();
            QTest::qWait(300);
            window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, lang));
            // Dialogs and sheets lie on the window root rather than on the page, so one left open
            // would show in the next picture.
            while (ModalOverlay* o = ModalOverlay::top(&window.root))
                o->dismiss();
            QTest::qWait(50);
        };
        shot(new ShopList, QStringLiteral("business_list"));
        shot(new AddFirstShop, QStringLiteral("business_first_form"), [&] {
            auto* f = qobject_cast<BusinessForm*>(window.nav->currentPage());
            f->chooseCountry(*countryByIso("IN"));
            f->nameField()->setText("SPICE CORNER");
            f->validate();
        });
        shot(new AddNewShop([] {}), QStringLiteral("business_country_picker"), [&] {
            qobject_cast<BusinessForm*>(window.nav->currentPage())->pickCountry();
        });
        shot(new EditShop(data.globalShops.value(0), [] {}), QStringLiteral("business_profile"), [&] {
            auto* f = qobject_cast<EditShop*>(window.nav->currentPage());
            f->field("business_upi_id")->setText("spice@upi");
        });
        // Saving the profile: busy while the service holds the answer, then the failure.
        service->service().faults().set("nv-edit-shop", service::Fault::delayed(std::chrono::milliseconds(1500)));
        // submit() runs about 500 ms after the push and the grab follows 300 ms later, well inside
        // the 1500 ms the answer is held.
        shot(new EditShop(data.globalShops.value(0), [] {}), QStringLiteral("business_profile_busy"), [&] {
            qobject_cast<EditShop*>(window.nav->currentPage())->submit();
        });
        // With the 350 ms already waited inside shot(), this passes the 1500 ms delay, so the held
        // answer is out before the fault changes.
        QTest::qWait(1700);
        service->service().faults().set("nv-edit-shop", service::Fault::dropped());
        shot(new EditShop(data.globalShops.value(0), [] {}), QStringLiteral("business_profile_error"), [&] {
            qobject_cast<EditShop*>(window.nav->currentPage())->submit();
            QTest::qWait(1500);
        });
        service->service().clearFaults();
        data.globalTaxSystem = QStringLiteral("GST");
        shot(new SalesTaxScreen, QStringLiteral("business_sales_tax"), [&] {
            auto* s = qobject_cast<SalesTaxScreen*>(window.nav->currentPage());
            s->stateChosen("Delhi");
            s->schemeChosen("Regular");
        });
        // The cess screens are pictured without a tax system, so the GST set for the previous shot
        // is taken back.
        data.globalTaxSystem.clear();
        shot(new CessList, QStringLiteral("business_cess_list"));
        shot(new EditCess(a, [] {}), QStringLiteral("business_cess_edit"));
    }
    return 0;
}
