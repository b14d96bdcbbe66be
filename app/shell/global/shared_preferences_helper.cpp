#include "shell/global/shared_preferences_helper.h"

#include "shell/global/program_settings.h"

#include "shell/l10n/app_localizations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sqlite3.h>

namespace nv {

SharedPreferences& localStorage()
{
    static SharedPreferences store;
    return store;
}

QString SharedPreferencesHelper::defaultFilePath()
{
    QString dir = ProgramSettings::instance().dataDir();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("settings.sqlite"));
}

namespace {

QString g_problem;

// True when the file exists but SQLite says it is damaged or not a database.
bool isDamaged(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const int code = rc & 0xFF;
    sqlite3_close(db);
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

bool SharedPreferencesHelper::initialize()
{
    auto& store = localStorage();
    if (store.isOpen())
        return true;
    g_problem.clear();
    const QString path = defaultFilePath();
    if (store.open(path))
        return true;
    const QString reason = store.errorString();

    if (isDamaged(path)) {
        const QString aside = path + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        bool moved = QFile::rename(path, aside);
        for (const char* suffix : {"-wal", "-shm"})
            if (moved && QFile::exists(path + QLatin1String(suffix)))
                QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
        if (moved && store.open(path)) {
            g_problem = L10n::pick(
                QStringLiteral("The saved settings could not be read, so Norvado started with fresh ones. "
                               "The unreadable file was kept as \u2066%1\u2069.").arg(aside),
                QStringLiteral("تعذرت قراءة الإعدادات المحفوظة، لذلك بدأ نورفادو بإعدادات جديدة. "
                               "تم الاحتفاظ بالملف غير المقروء باسم \u2066%1\u2069.").arg(aside));
            return true;
        }
    }
    g_problem = L10n::pick(
        QStringLiteral("Norvado cannot save its settings (%1). Sign-in, print settings and offline sales "
                       "will not be kept until this is fixed.").arg(reason),
        QStringLiteral("لا يستطيع نورفادو حفظ إعداداته (%1). لن يتم الاحتفاظ بتسجيل الدخول وإعدادات الطباعة "
                       "والمبيعات دون اتصال حتى يتم إصلاح ذلك.").arg(reason));
    return false;
}

QString SharedPreferencesHelper::problem()
{
    return g_problem;
}

void SharedPreferencesHelper::close()
{
    localStorage().close();
}

}  // namespace nv
