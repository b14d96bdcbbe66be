#include "shell/api/my_http_overrides.h"

#include "shell/global/program_settings.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace nv {

namespace {

// The system's roots stay as they are while the program runs; reading them takes some 100 ms.
const QList<QSslCertificate>& systemRoots()
{
    static const QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    return roots;
}

}  // namespace

bool MyHttpOverrides::install()
{
    return install(ProgramSettings::instance().caFile());
}

bool MyHttpOverrides::install(const QString& caFile)
{
    QList<QSslCertificate> extra;
    QFile file(caFile);
    if (file.open(QIODevice::ReadOnly))
        extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (extra.isEmpty())
        qDebug("no certificate authority read from %s", qPrintable(caFile));

    // Setting a list turns off Qt's loading of the system's roots on demand, so they go in
    // the list as well.
    QList<QSslCertificate> trusted = systemRoots();
    trusted += extra;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(config);
    return !extra.isEmpty();
}

}  // namespace nv
