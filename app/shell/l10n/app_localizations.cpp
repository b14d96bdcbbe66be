#include "shell/l10n/app_localizations.h"

#include <stdexcept>

namespace nv {
namespace {
std::unique_ptr<AppLocalizations>& current()
{
    static std::unique_ptr<AppLocalizations> set = std::make_unique<AppLocalizationsEn>();
    return set;
}
}  // namespace

const AppLocalizations& AppLocalizations::of()
{
    return *current();
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    const QString code = QLocale::languageToCode(locale.language());
    if (code == QLatin1String("ar"))
        return std::make_unique<AppLocalizationsAr>();
    if (code == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    throw std::invalid_argument(
        ("AppLocalizations.delegate failed to load unsupported locale \"" + locale.name() + "\".").toStdString());
}

QList<QLocale> L10n::all()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Arabic)};
}

bool L10n::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Arabic;
}

QLocale L10n::resolve(const QLocale& system)
{
    return system.language() == QLocale::Arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English);
}

void L10n::load(const QLocale& system)
{
    current() = lookupAppLocalizations(resolve(system));
}

bool L10n::isArabic()
{
    return !AppLocalizations::of().isEnglish();
}

}  // namespace nv
