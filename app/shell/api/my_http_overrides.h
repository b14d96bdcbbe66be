#pragma once

#include <QString>

namespace nv {

// The program-wide HTTPS trust: the system's roots plus the certificate authority of
// ProgramSettings::caFile() (a Qt resource such as ":/assets/ca/..." or a plain path),
// put into QSslConfiguration's default, which every request of the program starts from.
// A server certificate that chains to neither fails its request.
class MyHttpOverrides {
public:
    // Run by the entry routine before the first request. False when the file could not be
    // read or held no certificate; the system's roots are trusted either way.
    static bool install();
    static bool install(const QString& caFile);
};

}  // namespace nv
