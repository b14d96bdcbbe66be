// A program that runs the upload chain once on a settings store, so that a test can kill it
// while a step waits: sync_runner <store folder>, with NV_BASE_URL, NV_CA_FILE, NV_AUTH,
// NV_CLIENT and NV_BUSINESS in the environment. Exit 0 when everything went up.
#include "shell/api/my_http_overrides.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "sync/core/offline_sync.h"
#include "support/wait_for.h"

#include <QCoreApplication>

#include <cstdio>

using namespace nv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 3;
    ProgramSettings& settings = ProgramSettings::instance();
    settings.setValue(QStringLiteral("storage/data_dir"), QString::fromLocal8Bit(argv[1]));
    settings.setValue(QStringLiteral("service/base_url"), qEnvironmentVariable("NV_BASE_URL"));
    settings.setValue(QStringLiteral("service/ca_file"), qEnvironmentVariable("NV_CA_FILE"));
    if (!SharedPreferencesHelper::initialize() || !MyHttpOverrides::install())
        return 3;
    AppData& data = appData();
    data.globalAuth = qEnvironmentVariable("NV_AUTH");
    data.globalClientId = qEnvironmentVariable("NV_CLIENT");
    data.globalUserId = data.globalClientId;
    data.globalBusinessId = qEnvironmentVariable("NV_BUSINESS");
    std::puts("started");
    std::fflush(stdout);
    const OfflineSync::Result result = test::waitFor(OfflineSync::run(OfflineSync::Options::mainFrame()));
    std::printf("step %d done %d\n", int(result.step), int(result.done));
    SharedPreferencesHelper::close();
    return result.done && !OfflineSync::hasQueued() ? 0 : 2;
}
