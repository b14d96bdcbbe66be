/*
 * Hands out one replaceable launcher: the one that was set, or else a built-in one made on first
 * use.
 */
#include "shell/utils/url_launcher.h"

#include <QDesktopServices>

namespace nv {
namespace {
UrlLauncher* g_current = nullptr;
}

bool UrlLauncher::canLaunch(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool UrlLauncher::launch(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

UrlLauncher& UrlLauncher::current()
{
    static UrlLauncher system;
    return g_current ? *g_current : system;
}

// The launcher is not owned; it has to live until another one or null is set.
void UrlLauncher::setCurrent(UrlLauncher* launcher)
{
    g_current = launcher;
}

}  // namespace nv
