#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

namespace nv {

// The message set in force: English or Arabic, chosen from the system language.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    virtual QString localeName() const = 0;
    bool isEnglish() const { return localeName() == QLatin1String("en"); }

    // The set in force for the whole program.
    static const AppLocalizations& of();
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
};

class AppLocalizationsAr : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
};

// Throws std::invalid_argument naming the locale for any language but "en" and "ar".
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

struct L10n {
    // The supported locales; the first is the fallback.
    static QList<QLocale> all();
    static bool isSupported(const QLocale& locale);
    // The supported locale for a system locale: Arabic for Arabic, English otherwise.
    static QLocale resolve(const QLocale& system);
    // Loads the set for the locale (resolved first) and makes it current.
    static void load(const QLocale& system);
    static bool isArabic();
};

}  // namespace nv
