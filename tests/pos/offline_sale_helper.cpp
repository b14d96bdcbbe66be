// The program's own steps of saving a sale, run in a process of their own so that a test can
// end it (kill -9, or SIGTERM as the system sends it) while a request waits:
//     offline_sale_helper <data folder>            a sale with the service out of reach: says
//                                                  "SAVED OFFLINE <sales id>" and waits, before
//                                                  the counter's last print and token
//     offline_sale_helper <data folder> sale       a sale posted to the service of NV_BASE_URL
//     offline_sale_helper <data folder> estimate   an estimate queued and posted
//     offline_sale_helper <data folder> restart    the start of the program: an interrupted
//                                                  sale joins the queue, then every queue
//                                                  goes up; exit 0 when nothing waits
// The service is NV_BASE_URL with NV_CA_FILE, the sign-in NV_AUTH, NV_CLIENT, NV_BUSINESS.
// SIGTERM ends the run as it ends the program: from the event loop.
#include "models/product_catalog.h"
#include "platform/signals/quit_signals.h"
#include "pos/core/basket.h"
#include "pos/core/sale_saver.h"
#include "pos_fixture.h"
#include "shell/api/my_http_overrides.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "sync/core/offline_sync.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <chrono>
#include <cstdio>

using namespace nv;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// One product in the basket; its sales id.
QString fillBasket(AppData& d)
{
    SaleSaver::generateSalesId(d);
    d.globalProducts.replaceAll(
        {test::product(QStringLiteral("p1"), QStringLiteral("111"), QStringLiteral("Tea"), 40)});
    Basket(d).addProduct(*d.globalProducts.byProductId(QStringLiteral("p1")));
    return d.globalSalesId;
}

CheckoutValues cash()
{
    CheckoutValues values;
    values.paidText = values.billText = QStringLiteral("40.00");
    values.paymentMethod = QStringLiteral("CASH");
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    ProgramSettings& settings = ProgramSettings::instance();
    settings.setValue(QStringLiteral("storage/data_dir"), QString::fromLocal8Bit(argv[1]));
    // Without a service, port 1 of the loopback: nothing listens there, the connection is refused.
    const QString service = qEnvironmentVariable("NV_BASE_URL", QStringLiteral("https://127.0.0.1:1/"));
    settings.setValue(QStringLiteral("service/base_url"), service);
    settings.setValue(QStringLiteral("service/ca_file"), qEnvironmentVariable("NV_CA_FILE"));
    if (!SharedPreferencesHelper::initialize()
        || (qEnvironmentVariableIsSet("NV_CA_FILE") && !MyHttpOverrides::install()))
        return 3;
    process::quitOnSignals(&app, [] { QCoreApplication::quit(); });

    AppData& d = test::freshCounter(QStringLiteral("GST"));
    d.globalAuth = qEnvironmentVariable("NV_AUTH", QStringLiteral("auth"));
    d.globalClientId = qEnvironmentVariable("NV_CLIENT", QStringLiteral("9000000001"));
    d.globalUserId = d.globalClientId;
    d.globalBusinessId = qEnvironmentVariable("NV_BUSINESS", QStringLiteral("b-1"));
    d.globalApiTimeout = std::chrono::milliseconds(60000);
    // Token numbering as the store has it.
    d.globalTokenNumber = storedInteger(localStorage(), QStringLiteral("token_number")).value_or(0);

    if (mode == QLatin1String("restart")) {
        // Parameters, not captures: the lambda itself is gone once the coroutine first waits.
        []() -> QCoro::Task<> {
            QString problem;
            if (!SaleSaver::recoverInterruptedSale(&problem)) {
                say(QStringLiteral("NOT RECOVERED ") + problem);
                QCoreApplication::exit(4);
                co_return;
            }
            const OfflineSync::Result result = co_await OfflineSync::run(OfflineSync::Options::signOut());
            const bool outboxEmpty =
                localStorage().getString(QStringLiteral("sales_outbox")).value_or(QString()).isEmpty();
            say(QStringLiteral("UPLOADED %1").arg(result.done));
            QCoreApplication::exit(result.done && outboxEmpty && !OfflineSync::hasQueued() ? 0 : 5);
        }();
    } else if (mode == QLatin1String("estimate")) {
        const QString salesId = fillBasket(d);
        [](QString salesId) -> QCoro::Task<> {
            if (SaleSaver::saveEstimate(cash()).result != SaleSaver::Outcome::Result::SavedEstimate) {
                say(QStringLiteral("NOT QUEUED"));
                co_return;
            }
            say(QStringLiteral("QUEUED ") + salesId);
            const OfflineSync::Result result = co_await OfflineSync().updateSavedEstimate();
            say(QStringLiteral("POSTED %1").arg(result.done));
        }(salesId);
    } else {
        const QString salesId = fillBasket(d);
        [](QString salesId) -> QCoro::Task<> {
            const SaleSaver::Outcome outcome = co_await SaleSaver::checkout(cash());
            if (outcome.result == SaleSaver::Outcome::Result::SavedOffline)
                say(QStringLiteral("SAVED OFFLINE ") + salesId);
            else
                say(QStringLiteral("SAVED AS %1").arg(int(outcome.result)));
        }(salesId);
    }
    const int code = app.exec();
    SharedPreferencesHelper::close();
    return code;
}
