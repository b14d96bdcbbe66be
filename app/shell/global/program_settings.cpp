/*
 * Reads INI text into one table in memory, keyed "section/key", and answers the getters from that
 * table on each call. Files add up: a later loadFile() replaces the keys it names and leaves the
 * rest until reset(). A getter therefore gives its default until a load or setValue() has run, and
 * a change shows at the next call. The table has no lock, so loading belongs before other threads
 * start to read.
 */
#include "shell/global/program_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace nv {

ProgramSettings& ProgramSettings::instance()
{
    static ProgramSettings settings;
    return settings;
}

// A variable that is set but empty counts as not set. The second way needs a QCoreApplication
// object, which knows the program's folder.
QString ProgramSettings::defaultConfigPath()
{
    const QString env = qEnvironmentVariable("NORVADO_CONFIG");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("norvado.conf"));
}

// The result of loadFile() is dropped: without a readable file the getters give their defaults,
// and baseUrlProblem() then reports the missing address.
void ProgramSettings::loadDefault()
{
    loadFile(defaultConfigPath());
}

bool ProgramSettings::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Set once the file is open, so a failed load keeps the earlier path and values.
    m_path = path;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // The first "=" parts key and value, so "a = b=c" gives "a" and "b=c". A line without "=",
        // or with nothing before it, is passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // One pair of quotes goes after the trim, so blanks inside them stay. The size test spares
        // a lone quote mark, which would match both ends.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A key met twice keeps its last value.
        m_values.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
    }
    return true;
}

void ProgramSettings::reset()
{
    m_values.clear();
    m_path.clear();
}

// A setting with nothing after its "=" counts as missing and gives the fallback.
QString ProgramSettings::value(const QString& key, const QString& fallback) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() || it->isEmpty() ? fallback : *it;
}

// Changes the table in memory, not the file; a later load that names the key replaces the value.
void ProgramSettings::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

QString ProgramSettings::baseUrl() const
{
    QString url = value(QStringLiteral("service/base_url"));
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// Checks the setting as written, not baseUrl(), so a missing final "/" is reported although
// baseUrl() would add it.
QString ProgramSettings::baseUrlProblem() const
{
    return baseUrlProblem(value(QStringLiteral("service/base_url")), m_path.isEmpty() ? defaultConfigPath() : m_path);
}

QString ProgramSettings::baseUrlProblem(const QString& url, const QString& configPath)
{
    const QString setting = QStringLiteral("\"[service] base_url\" in %1").arg(QDir::toNativeSeparators(configPath));
    if (url.isEmpty())
        return QStringLiteral("The address of the web service is not set: %1 is missing. "
                              "It must be an absolute https address ending in \"/\".")
            .arg(setting);
    const QUrl parsed(url, QUrl::StrictMode);
    const bool sound = parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
                       && parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment()
                       && url.endsWith(QLatin1Char('/')) && !url.contains(QLatin1Char(' '));
    if (sound)
        return {};
    // A user name or password in the address is not repeated.
    const QString shown = parsed.isValid() && !parsed.userInfo().isEmpty()
                              ? parsed.toDisplayString(QUrl::RemoveUserInfo)
                              : url;
    // Both places are filled in one pass, so a "%2" inside the path or the address is not taken
    // for a place.
    return QStringLiteral("The address of the web service is not usable: %1 is \"%2\". "
                          "It must be an absolute https address ending in \"/\", for example "
                          "\"https://service.example/api/\".")
        .arg(setting, shown);
}

QString ProgramSettings::imageStoreUrl() const { return value(QStringLiteral("service/image_store_url")); }

QString ProgramSettings::caFile() const
{
    return value(QStringLiteral("service/ca_file"), QStringLiteral(":/assets/ca/lets-encrypt-r3.pem"));
}

QString ProgramSettings::authKey() const { return value(QStringLiteral("auth/key")); }
QString ProgramSettings::authIv() const { return value(QStringLiteral("auth/iv")); }

QString ProgramSettings::website() const
{
    QString url = value(QStringLiteral("links/website"));
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString ProgramSettings::downloadPage() const
{
    // Ends in "/" or is empty, so the page name can follow directly; without a website there is no
    // default page.
    const QString site = website();
    return value(QStringLiteral("links/download_page"),
                 site.isEmpty() ? QString() : site + QStringLiteral("download.html"));
}

QString ProgramSettings::ewayBillPortal() const
{
    return value(QStringLiteral("links/eway_bill_portal"), QStringLiteral("https://ewaybillgst.gov.in/login.aspx"));
}

QString ProgramSettings::chatLink() const
{
    return value(QStringLiteral("links/chat_link"), QStringLiteral("https://wa.me"));
}

QString ProgramSettings::dataDir() const { return value(QStringLiteral("storage/data_dir")); }

QString ProgramSettings::supportFolder() const
{
    const QString dir = dataDir();
    return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dir;
}

}  // namespace nv
