// Renders the offline sales screen in English and in Arabic: waiting for the test, ready,
// uploading, and after a failed upload: offline_sales_shots <folder>.
#include "sync/sync_queues.h"

#include "business_screen/sample_shop.h"
#include "models/customer_list_model.h"
#include "service/lib/routes/routes.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "support/fresh_store.h"
#include "support/local_service.h"
#include "support/stack_window.h"
#include "sync/offline_sales_screen.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::service::Fault;

// Exits 0 once both languages have gone through the four states, which makes eight pictures named
// like offline_sales_busy_ar.png. Everything runs on this one thread, so timers, requests and
// repaints move on only inside the QTest::qWait calls.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    auto local = test::startLocalService();
    service::Service& svc = local->service();
    svc.db().putAccount("9000000072", "Meera", "secret-72");
    service::putBusiness(svc.db(), test::sampleShop("9000000072", "b-shots", "Shots Shop"));
    // The same account and business ids as in the two calls above, with the service's own access
    // string as the sign-in.
    const test::QueueOwner owner{QString::fromStdString(svc.config().accessString), "9000000072", "b-shots"};
    test::FreshStore store;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const char* state : {"waiting", "ready", "busy", "error"}) {
            // Opened again for each state, since an upload changes the queue; if it fails, the run
            // stops and the pictures already saved stay.
            if (!store.open())
                return 1;
            svc.clearFaults();
            AppData& data = appData();
            data.reset();
            data.globalAuth = owner.auth;
            data.globalClientId = owner.clientId;
            data.globalBusinessId = owner.businessId;
            data.globalTaxSystem = QStringLiteral("GST");
            CustomerListModel customer;
            // C7 is the one customer listed; lines for 1001 find no entry in this list.
            customer.customerId = "C7";
            customer.name = L10n::isArabic() ? QStringLiteral("أحمد التجاري") : QStringLiteral("Anand Traders");
            data.globalCustomers = {customer};
            QList<OfflineSalesModel> lines;
            for (int i = 0; i < 14; ++i) {
                // Two lines per sale: 14 lines make S0 to S6. The customer goes by line, not by
                // sale, so S0 has C7 on its first line and 1001 on its second.
                OfflineSalesModel line = test::saleLine(owner, QStringLiteral("S%1").arg(i / 2), QStringLiteral("p%1").arg(i),
                                                        i % 3 ? QStringLiteral("1001") : QStringLiteral("C7"));
                line.item = QStringList{"Basmati Rice 5kg", "Toor Dal 1kg", "Sunflower Oil 1L", "Cola 750ml"}[i % 4];
                line.itemQty = 1 + i % 3;
                line.unitPrice = 45.0 + 10 * i;
                line.priceDiscount = i % 4 == 1 ? 5 : 0;
                line.gstRate = 18;
                line.cessRate = i % 4 == 3 ? 12 : 0;
                line.taxInclusive = i % 2 ? "true" : "false";
                line.billAmt = line.unitPrice * line.itemQty;
                lines << line;
            }
            // Must come before the screen is built, because the screen shows the queue found in
            // the store.
            test::storeQueue(QStringLiteral("last_offline_sales"), lines);
            test::StackWindow window(QSize(1024, 740));
            window.root.setLayoutDirection(L10n::layoutDirection());
            window.nav->push(new Page);
            auto* screen = new OfflineSalesScreen([] {});
            window.nav->push(screen);
            const QString name = QStringLiteral("%1/offline_sales_%2_%3.png").arg(folder, QLatin1String(state), lang);
            if (QByteArray(state) == "waiting") {
                QTest::qWait(300);
                window.root.grab().save(name);
                continue;
            }
            QTest::qWait(16000 * 0 + 100);
            // Faults are set only after this loop, so they meet the upload and not the wait for
            // permission.
            while (!screen->uploadPermitted())
                QTest::qWait(100);
            // The 5 s delay far outlasts the 300 ms wait after the click, so the picture catches
            // the upload still under way.
            if (QByteArray(state) == "busy")
                svc.faults().set("get-last-sales-invoice-no", Fault::delayed(std::chrono::seconds(5)));
            if (QByteArray(state) == "error")
                svc.faults().set("get-last-sales-invoice-no", Fault::answering(502));
            if (QByteArray(state) != "ready") {
                screen->updateButton()->click();
                // A failed upload gets longer, so that the 502 has arrived and been shown before
                // the picture is taken.
                QTest::qWait(QByteArray(state) == "error" ? 1500 : 300);
            }
            window.root.grab().save(name);
            // Lets a held request go on, and the wait below gives it time to end while the window
            // still exists.
            svc.clearFaults();
            QTest::qWait(200);
        }
    }
    return 0;
}
