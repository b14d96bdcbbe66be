#include "shell/global/shared_preferences_helper.h"

#include "shell/global/program_settings.h"

#include <QDir>
#include <QStandardPaths>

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

bool SharedPreferencesHelper::initialize()
{
    auto& store = localStorage();
    if (store.isOpen())
        return true;
    return store.open(defaultFilePath());
}

void SharedPreferencesHelper::close()
{
    localStorage().close();
}

}  // namespace nv
