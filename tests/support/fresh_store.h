#pragma once

#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"

#include <QTemporaryDir>

namespace nv::test {

// The program's settings store, opened empty in a folder of its own for each test.
class FreshStore {
public:
    ~FreshStore() { SharedPreferencesHelper::close(); }

    // Closes the store and opens a new, empty one; false when it cannot be opened.
    bool open()
    {
        SharedPreferencesHelper::close();
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), m_dir.filePath(QString::number(++m_count)));
        return SharedPreferencesHelper::initialize();
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

}  // namespace nv::test
