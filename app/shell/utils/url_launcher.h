#pragma once

#include <QUrl>

namespace nv {

// Opens web addresses in the system's browser. Only http and https addresses with a host are
// opened, so a changed settings file cannot start a program or open a local file.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl& url) const;
    virtual bool launch(const QUrl& url);

    static UrlLauncher& current();
    // Tests put a fake in place; null restores the system's own.
    static void setCurrent(UrlLauncher* launcher);
};

}  // namespace nv
