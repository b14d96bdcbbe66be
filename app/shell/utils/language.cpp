/*
 * Loads the messages first, then applies the layout direction L10n reports, unless no
 * QGuiApplication exists.
 */
#include "shell/utils/language.h"

#include "shell/l10n/app_localizations.h"

#include <QGuiApplication>

namespace nv {

void loadLanguage(const QLocale& system)
{
    L10n::load(system);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(L10n::layoutDirection());
}

}  // namespace nv
