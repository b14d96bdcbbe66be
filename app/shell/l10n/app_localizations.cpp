/*
 * Holds the built-in English and Arabic texts and the one set in force. Each text goes from its
 * key to a row of a constant table, and the set's class picks the column. L10n::load resolves a
 * system locale to a supported one, has the delegate make the set and swaps it in; the direction,
 * the display locale and the text pairs all follow from that set.
 */
#include "shell/l10n/app_localizations.h"

#include <array>
#include <stdexcept>

namespace nv {
namespace {

struct Row {
    const char* name;
    const char* en;
    const char* ar;
};

// Rows come from the same macro list as the Key enumerators and keyCount, so a key's number is its
// row index. Reordering the list moves both together.
constexpr std::array<Row, AppLocalizations::keyCount> kRows{{
#define NV_L10N_ROW(key, en, ar) {#key, en, ar},
    NV_APP_LOCALIZATION_TEXTS(NV_L10N_ROW)
#undef NV_L10N_ROW
}};

const Row& row(AppLocalizations::Key key)
{
    return kRows[static_cast<size_t>(key)];
}

// Made at first use, so a caller that runs during static initialisation already finds the English
// set.
std::unique_ptr<AppLocalizations>& current()
{
    static std::unique_ptr<AppLocalizations> set = std::make_unique<AppLocalizationsEn>();
    return set;
}

}  // namespace

// Counting from 0 works because the enumerators have no explicit values and so run without gaps.
QList<AppLocalizations::Key> AppLocalizations::keys()
{
    QList<Key> all;
    all.reserve(keyCount);
    for (int i = 0; i < keyCount; ++i)
        all << static_cast<Key>(i);
    return all;
}

QString AppLocalizations::keyName(Key key)
{
    return QString::fromLatin1(row(key).name);
}

const AppLocalizations& AppLocalizations::of()
{
    return *current();
}

// The widget plays no part in the choice; the set is the same for the whole program.
const AppLocalizations& AppLocalizations::of(const QWidget*)
{
    return *current();
}

QString AppLocalizationsEn::text(Key key) const
{
    return QString::fromUtf8(row(key).en);
}

QString AppLocalizationsAr::text(Key key) const
{
    return QString::fromUtf8(row(key).ar);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    // Takes the language alone, so ar_EG and ar_SA both give "ar".
    const QString code = QLocale::languageToCode(locale.language());
    if (code == QLatin1String("ar"))
        return std::make_unique<AppLocalizationsAr>();
    if (code == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    throw std::invalid_argument(
        ("AppLocalizations.delegate failed to load unsupported locale \"" + locale.name() + "\".").toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const
{
    return L10n::isSupported(locale);
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

const AppLocalizationsDelegate L10n::delegate;

QList<QLocale> L10n::all()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Arabic)};
}

bool L10n::isSupported(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Arabic;
}

// Any language but Arabic becomes English, French for example, so load below never reaches the
// throw in lookupAppLocalizations.
QLocale L10n::resolve(const QLocale& system)
{
    return system.language() == QLocale::Arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English);
}

// The assignment destroys the previous set, so a reference from AppLocalizations::of() must not be
// kept across this call.
void L10n::load(const QLocale& system)
{
    current() = delegate.load(resolve(system));
}

bool L10n::isArabic()
{
    return !AppLocalizations::of().isEnglish();
}

Qt::LayoutDirection L10n::layoutDirection()
{
    return isArabic() ? Qt::RightToLeft : Qt::LeftToRight;
}

// The country comes from the set, not from the system: under ar_EG dates are shown as for ar_SA,
// under en_GB as for en_US.
QLocale L10n::displayLocale()
{
    return isArabic() ? QLocale(QLocale::Arabic, QLocale::SaudiArabia) : QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace nv
