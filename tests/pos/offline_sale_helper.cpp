// Saves one sale with the web service out of reach (the offline queue), says so on its
// output, then waits to be killed: the queue must be on disk by the time the line is out.
//     offline_sale_helper <data folder>
#include "models/product_catalog.h"
#include "pos/core/basket.h"
#include "pos/core/sale_saver.h"
#include "pos_fixture.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

using namespace nv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProgramSettings& settings = ProgramSettings::instance();
    settings.setValue(QStringLiteral("storage/data_dir"), QString::fromLocal8Bit(argv[1]));
    // Nothing listens on port 1 of the loopback: the connection is refused.
    settings.setValue(QStringLiteral("service/base_url"), QStringLiteral("https://127.0.0.1:1/"));
    if (!SharedPreferencesHelper::initialize())
        return 3;
    AppData& d = test::freshCounter(QStringLiteral("GST"));
    d.globalAuth = QStringLiteral("auth");
    d.globalClientId = QStringLiteral("9000000001");
    d.globalBusinessId = QStringLiteral("b-1");
    SaleSaver::generateSalesId(d);
    d.globalProducts.replaceAll({test::product(QStringLiteral("p1"), QStringLiteral("111"), QStringLiteral("Tea"), 40)});
    Basket(d).addProduct(*d.globalProducts.byProductId(QStringLiteral("p1")));
    CheckoutValues values;
    values.paidText = values.billText = QStringLiteral("40.00");
    values.paymentMethod = QStringLiteral("CASH");
    const QString salesId = d.globalSalesId;
    [](QString salesId, CheckoutValues values) -> QCoro::Task<> {
        const SaleSaver::Outcome outcome = co_await SaleSaver::checkout(values);
        if (outcome.result == SaleSaver::Outcome::Result::SavedOffline)
            std::printf("SAVED OFFLINE %s\n", qPrintable(salesId));
        else
            std::printf("NOT OFFLINE %d\n", int(outcome.result));
        std::fflush(stdout);
    }(salesId, values);
    return app.exec();
}
