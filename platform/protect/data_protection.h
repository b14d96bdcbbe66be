#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Per-user protection of small secrets kept on disk (a password, an access string).
//
// On Windows this is the system's data protection for the current user. Elsewhere it is
// AES-256-GCM under a random key of the user's own, kept in a file only the user can read
// (created once, atomically, with mode 0600). Every protected value starts with a mark of
// its own, so a value stored in the clear by an earlier version can be told apart.
namespace nv::protect {

// Nothing when no key can be had (the key file cannot be created or read).
std::optional<QByteArray> protect(const QByteArray& plain);

// Nothing when the value carries no mark, was altered, or was protected for another
// user or under another key.
std::optional<QByteArray> unprotect(const QByteArray& sealed);

// Whether the value carries the mark of a protected value.
bool isProtected(const QByteArray& value);

// The per-user key file (unused on Windows). By default
// <generic data folder>/norvado/protect.key, e.g. ~/.local/share/norvado/protect.key.
QString keyFilePath();
// Another key file (empty: the default again); the key in memory is forgotten.
void setKeyFilePath(const QString& path);

}  // namespace nv::protect
