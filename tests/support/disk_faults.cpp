/*
 * Puts a layer between SQLite and its default file system that can refuse writes as if the disk
 * were full, or delay syncs, for files under a chosen folder. Opening a file pairs its path with
 * the wrapped VFS's own handle; writes and syncs then compare that path with the shared settings,
 * and the other file calls are passed on. The settings can change while a database is open, but
 * the layer must be installed before the database is opened, since files opened earlier do not
 * pass through it.
 */
#include "support/disk_faults.h"

#include <QDir>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace nv::test {

namespace {

// Shared by the threads that set faults and those that run SQLite, so the fields are read and
// written under the mutex. An empty folder means that its fault is off.
struct Faults {
    std::mutex mutex;
    std::string fullUnder;
    std::string slowUnder;
    std::chrono::milliseconds slowBy{0};
    std::thread::id quickThread;
};

Faults& faults()
{
    static Faults f;
    return f;
}

// A prefix test that relies on the closing slash from folderOf: "/t/a/" matches "/t/a/x.db" but
// not "/t/ab/x.db". Without the empty check, a fault that is off would match every path.
bool under(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;
sqlite3_io_methods g_methods;

// SQLite allocates this as raw bytes and knows only `base`, which must stay first for the casts to
// hold. No constructor runs, so the path is held by pointer and freed by hand.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    const int rc = shim->real->pMethods ? shim->real->pMethods->xClose(shim->real) : SQLITE_OK;
    delete shim->path;
    shim->path = nullptr;
    return rc;
}

int shimRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
}

// Only writes that would make the file longer fail. In a file of 8192 bytes, 4096 bytes at offset
// 4096 still go through, while the same amount at offset 8192 gives SQLITE_FULL. If the size
// cannot be read, the write is refused too.
int shimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    bool full = false;
    {
        Faults& all = faults();
        const std::lock_guard lock(all.mutex);
        full = under(*shim->path, all.fullUnder);
    }
    if (full) {
        sqlite3_int64 size = 0;
        if (shim->real->pMethods->xFileSize(shim->real, &size) != SQLITE_OK || offset + amount > size)
            return SQLITE_FULL;
    }
    return shim->real->pMethods->xWrite(shim->real, data, amount, offset);
}

int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int shimSync(sqlite3_file* f, int flags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    std::chrono::milliseconds delay{0};
    {
        Faults& all = faults();
        const std::lock_guard lock(all.mutex);
        if (under(*shim->path, all.slowUnder) && std::this_thread::get_id() != all.quickThread)
            delay = all.slowBy;
    }
    // Sleeps after the mutex is released, so that other threads' writes, syncs and setting changes
    // do not wait as well.
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    return shim->real->pMethods->xSync(shim->real, flags);
}

int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // The wrapped VFS's handle lives directly behind this struct, in the extra room that install()
    // asks for through szOsFile.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->path = new std::string(name ? name : "");
    // The name is passed on as the same pointer, because SQLite keeps URI parameters behind its
    // end.
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set, even after a failed open. Without it the path
    // has to be freed here; with it shimClose does so later.
    if (!shim->real->pMethods) {
        delete shim->path;
        shim->path = nullptr;
        f->pMethods = nullptr;
        return rc;
    }
    f->pMethods = &g_methods;
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

// Makes the folder absolute and tidy, so "/t/b/../a" becomes "/t/a/". Empty stays empty, as QDir
// would otherwise take it for the current directory. Links are not resolved.
std::string folderOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).absolutePath()).toStdString() + "/";
}

}  // namespace

void DiskFaults::install()
{
    static std::once_flag once;
    // Must run once only: a second run would find the shim as the default VFS and wrap it in
    // itself, making its calls recurse without end.
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        // The copy keeps the wrapped VFS's remaining methods and its private data for whatever is
        // not replaced below.
        g_shim = *g_real;
        g_shim.zName = "nv-disk-faults";
        g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
        g_shim.xOpen = shimOpen;
        g_shim.xDelete = shimDelete;
        g_shim.xAccess = shimAccess;
        g_shim.xFullPathname = shimFullPathname;
        g_shim.pNext = nullptr;
        std::memset(&g_methods, 0, sizeof(g_methods));
        // Version 3 tells SQLite that the shared memory and page fetch methods are present, so the
        // wrapped files must offer them too.
        g_methods.iVersion = 3;
        g_methods.xClose = shimClose;
        g_methods.xRead = shimRead;
        g_methods.xWrite = shimWrite;
        g_methods.xTruncate = shimTruncate;
        g_methods.xSync = shimSync;
        g_methods.xFileSize = shimFileSize;
        g_methods.xLock = shimLock;
        g_methods.xUnlock = shimUnlock;
        g_methods.xCheckReservedLock = shimCheckReservedLock;
        g_methods.xFileControl = shimFileControl;
        g_methods.xSectorSize = shimSectorSize;
        g_methods.xDeviceCharacteristics = shimDeviceCharacteristics;
        g_methods.xShmMap = shimShmMap;
        g_methods.xShmLock = shimShmLock;
        g_methods.xShmBarrier = shimShmBarrier;
        g_methods.xShmUnmap = shimShmUnmap;
        g_methods.xFetch = shimFetch;
        g_methods.xUnfetch = shimUnfetch;
        // The 1 makes it the default, so connections that name no VFS use it.
        sqlite3_vfs_register(&g_shim, 1);
    });
}

// Replaces the folder set before; an empty one ends the fault.
void DiskFaults::fillDisk(const QString& folder)
{
    install();
    Faults& all = faults();
    const std::lock_guard lock(all.mutex);
    all.fullUnder = folderOf(folder);
}

// The calling thread stays quick and is recorded anew on each call. A delay of zero or less
// switches the fault off.
void DiskFaults::slowSyncsOffThisThread(const QString& folder, std::chrono::milliseconds delay)
{
    install();
    Faults& all = faults();
    const std::lock_guard lock(all.mutex);
    all.slowUnder = delay.count() > 0 ? folderOf(folder) : std::string();
    all.slowBy = delay;
    all.quickThread = std::this_thread::get_id();
}

// Ends both faults but leaves the layer registered, so open files carry on with plain forwarding.
void DiskFaults::clear()
{
    Faults& all = faults();
    const std::lock_guard lock(all.mutex);
    all.fullUnder.clear();
    all.slowUnder.clear();
    all.slowBy = std::chrono::milliseconds(0);
}

}  // namespace nv::test
