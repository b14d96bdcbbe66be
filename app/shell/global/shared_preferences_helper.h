#pragma once

#include "shell/global/shared_preferences.h"

namespace nv {

// Opens the program's settings store once; the store is reached everywhere through
// localStorage().
class SharedPreferencesHelper {
public:
    // Opens the store in defaultFilePath() unless it is open already (then returns at
    // once). False when it cannot be opened: localStorage().errorString() says why, the
    // store stays closed (reads give none, writes return false) and a later call tries again.
    // A file that is not a readable store (damaged, or not a database at all) is moved
    // aside under a dated name and a fresh store is opened in its place; problem() then
    // tells where the old file went.
    static bool initialize();
    // What went wrong at the last initialize(), for the user; empty when all went well.
    static QString problem();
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
