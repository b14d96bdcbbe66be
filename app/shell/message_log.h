#pragma once

#include <QString>

namespace nv::messageLog {

// The exit code of a start ended by a fatal message (the display not opened, say).
constexpr int kFatalExit = 3;
// The log's size before it is started again, the previous one kept as "norvado.log.1".
constexpr qint64 kMaxBytes = 256 * 1024;

// Takes the toolkit's messages: debug and info lines are dropped; warnings and criticals are
// kept in memory until `openIn` names the folder, then written to "norvado.log" there; a fatal
// message goes to stderr and the log, and ends the process with kFatalExit rather than an abort.
void install();
// Opens (creates, owner only) the log in `folder` and writes what was kept meanwhile.
bool openIn(const QString& folder);
// The file of the log, or empty while none is open.
QString filePath();
// Closes the file; later messages are kept in memory again.
void close();

}  // namespace nv::messageLog
