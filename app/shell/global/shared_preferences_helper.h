#pragma once

#include "shell/global/shared_preferences.h"

#include <functional>

namespace nv {

// Opens the program's settings store once; the store is reached everywhere through
// localStorage().
class SharedPreferencesHelper {
public:
    // Opens the store in defaultFilePath() unless it is open already (then returns at
    // once). False when it cannot be opened: localStorage().errorString() says why, the
    // store stays closed (reads give none, writes return false) and a later call tries again.
    // A damaged file (or a folder in its place) is moved aside under a dated name and what
    // could still be read of it is carried into a fresh store (SharedPreferences::open);
    // problem() then tells the user what was kept and where the old file went, and what was
    // set aside and why. When it cannot be opened, problem() names the cause (a full disk, a
    // folder that cannot be written).
    static bool initialize();
    // What went wrong at the last initialize() or the last recovery of the open store,
    // for the user; empty when all went well.
    static QString problem();
    // Called with problem() when the open store was found damaged and recovered by a
    // later write, from the event loop after that write has returned.
    static void setProblemListener(std::function<void(const QString&)> listener);
    // What the user is told of a recovery, in the current language.
    static QString recoveryText(const StoreRecovery& recovery);
    // What the user is told of values that cannot be opened and could not be set aside (the keys).
    static QString unreadableText(const QStringList& keys);
    // What the user is told of values and records set aside when the store was opened, and where.
    static QString setAsideText(const QList<SetAsideValue>& values, const QString& path);
    // What the user is told of a failure of the store (the disk is full, the folder cannot be
    // written, a damaged file), with SQLite's words for any other.
    static QString failureText(SharedPreferences::Failure failure, const QString& detail);
    static QString listsLostText();
    // Why the store's last write failed, for the user: the cause in words ("the disk is full")
    // when it is known, else the store's own.
    static QString problemOf(const SharedPreferences& store);
    // What the user is told of the store just opened: a recovery, what was set aside, what
    // cannot be read, lost lists; empty when all was well.
    static QString openedText();
    // settings.sqlite in ProgramSettings' data folder when one is set, else in the
    // platform's application data folder.
    static QString defaultFilePath();
    // Closes the store, so that the next initialize() opens it anew (tests point the data
    // folder elsewhere in between).
    static void close();
};

// The program-wide settings store. Always the same object; closed until
// SharedPreferencesHelper::initialize() has opened it.
SharedPreferences& localStorage();

}  // namespace nv
