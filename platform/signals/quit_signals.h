#pragma once

#include <QObject>

#include <functional>

namespace nv::process {

// SIGTERM, SIGINT and SIGHUP run `quit` from the event loop of `owner`'s thread, as closing
// the window does, instead of ending the process where it stands. The handler only writes a
// byte; the event loop does the rest. Once per process.
void quitOnSignals(QObject* owner, std::function<void()> quit);

}  // namespace nv::process
