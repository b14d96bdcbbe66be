#pragma once

#include <QString>

#include <chrono>

namespace nv::test {

// SQLite's files as a test wants its disk: full, or slow to sync, for the files under one folder.
// It stands between SQLite and the system's file layer (the default one once installed), so
// the program's own code runs unchanged above it.
class DiskFaults {
public:
    // Once per process, before the files are opened.
    static void install();
    // Every write that would grow a file under the folder fails as on a full disk (SQLite says
    // SQLITE_FULL); an empty folder ends it.
    static void fillDisk(const QString& folder);
    // Every sync of a file under the folder from a thread other than the one that calls this
    // takes this long (the store's writer thread on a slow disk); zero ends it.
    static void slowSyncsOffThisThread(const QString& folder, std::chrono::milliseconds delay);
    static void clear();
};

}  // namespace nv::test
