#pragma once

#include "shell/l10n/app_localization_texts.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

class QWidget;

namespace nv {

// The message set in force: English or Arabic, chosen from the system language. It carries
// the named texts of the forms; every other screen text is a pair picked with L10n::pick.
class AppLocalizations {
public:
    enum class Key {
#define NV_L10N_KEY(key, en, ar) key,
        NV_APP_LOCALIZATION_TEXTS(NV_L10N_KEY)
#undef NV_L10N_KEY
    };
    static constexpr int keyCount = 0
#define NV_L10N_COUNT(key, en, ar) +1
        NV_APP_LOCALIZATION_TEXTS(NV_L10N_COUNT)
#undef NV_L10N_COUNT
        ;

    virtual ~AppLocalizations() = default;

    virtual QString localeName() const = 0;
    virtual QString text(Key key) const = 0;
    bool isEnglish() const
    {
        return localeName() == QLatin1String("en");
    }

    // Sets are interchangeable: two are equal when they are of the same language.
    bool operator==(const AppLocalizations& other) const
    {
        return localeName() == other.localeName();
    }

#define NV_L10N_MEMBER(key, en, ar)                                                                                    \
    QString key() const                                                                                                \
    {                                                                                                                  \
        return text(Key::key);                                                                                         \
    }
    NV_APP_LOCALIZATION_TEXTS(NV_L10N_MEMBER)
#undef NV_L10N_MEMBER

    static QList<Key> keys();
    static QString keyName(Key key);

    // The set in force for the whole program (always loaded; English until L10n::load).
    static const AppLocalizations& of();
    static const AppLocalizations& of(const QWidget* context);
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
    QString text(Key key) const override;
};

class AppLocalizationsAr : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
    QString text(Key key) const override;
};

// Throws std::invalid_argument naming the locale for any language but "en" and "ar".
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// How the program's sets are loaded for a locale; the sets are built in, so a load
// completes at once.
class AppLocalizationsDelegate {
public:
    // True for English and Arabic, whatever the country or script.
    bool isSupported(const QLocale& locale) const;
    std::unique_ptr<AppLocalizations> load(const QLocale& locale) const;
    bool shouldReload(const AppLocalizationsDelegate&) const { return false; }
};

struct L10n {
    static const AppLocalizationsDelegate delegate;

    // The supported locales, English first; the first is the fallback.
    static QList<QLocale> all();
    static bool isSupported(const QLocale& locale);
    // The supported locale for a system locale: Arabic for Arabic, English otherwise.
    static QLocale resolve(const QLocale& system);
    // Loads the set for the locale (resolved first) and makes it current. The screens'
    // direction follows with nv::loadLanguage.
    static void load(const QLocale& system);
    static bool isArabic();
    static Qt::LayoutDirection layoutDirection();
    // The side the reading starts at, whatever the direction of the text itself: a Latin
    // name in an Arabic screen stands at the right.
    static Qt::Alignment readingStart() { return Qt::AlignAbsolute | (isArabic() ? Qt::AlignRight : Qt::AlignLeft); }
    // Put first in a text, it reads in the screen's direction whatever its first word: a Latin
    // name then an Arabic label still reads from the right under Arabic.
    static QChar readingMark() { return QChar(isArabic() ? 0x200F : 0x200E); }
    // The locale that dates and month names are shown in.
    static QLocale displayLocale();

    // A screen's own text: the English one under the English set, else the Arabic one.
    static QString pick(const QString& en, const QString& ar) { return isArabic() ? ar : en; }
    // The same for two UTF-8 texts, as the screens hold them.
    static QString pick(const char* en, const char* ar)
    {
        return isArabic() ? QString::fromUtf8(ar) : QString::fromUtf8(en);
    }
};

// A screen text held in both languages, for tables of texts.
struct TextPair {
    const char* en;
    const char* ar;
    QString text() const { return L10n::pick(en, ar); }
    operator QString() const { return text(); }
};

}  // namespace nv
