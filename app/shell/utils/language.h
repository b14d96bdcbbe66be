#pragma once

#include <QLocale>

namespace nv {

// Loads the message set for the system locale (L10n::load) and, when the application has
// a window system, lays it out right to left under Arabic.
void loadLanguage(const QLocale& system);

}  // namespace nv
