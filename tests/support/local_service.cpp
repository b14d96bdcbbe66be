#include "local_service.h"

#include "shell/api/my_http_overrides.h"
#include "shell/global/program_settings.h"

#include <stdexcept>

namespace nv::test {

LocalService::LocalService(LocalServiceOptions options)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for the local service");
    m_service = std::make_unique<nv::service::Service>(
        nv::service::ServiceOptions{.dataDir = m_dir.filePath(QStringLiteral("service")).toStdString(),
                                    .port = 0,
                                    .requireSessions = options.sessions,
                                    .seedItems = options.seedItems});
    m_service->start();
    if (options.trustedByClient)
        makeClientUseIt();
}

LocalService::~LocalService()
{
    m_service->stop();
}

QString LocalService::baseUrl() const
{
    return QString::fromStdString(m_service->baseUrl());
}

QString LocalService::caFile() const
{
    return QString::fromStdString(m_service->caFile().string());
}

void LocalService::makeClientUseIt()
{
    auto& settings = ProgramSettings::instance();
    const auto config = m_service->config();
    settings.setValue(QStringLiteral("service/base_url"), baseUrl());
    settings.setValue(QStringLiteral("service/ca_file"), caFile());
    settings.setValue(QStringLiteral("auth/key"), QString::fromStdString(config.cipherKey));
    settings.setValue(QStringLiteral("auth/iv"), QString::fromStdString(config.cipherIv));
    if (!MyHttpOverrides::install())
        throw std::runtime_error("the local service's authority could not be trusted");
}

std::unique_ptr<LocalService> startLocalService(LocalServiceOptions options)
{
    return std::make_unique<LocalService>(options);
}

}  // namespace nv::test
