/*
 * Checks the English and Arabic text sets, and that the language chosen for a locale governs the
 * texts, the layout direction and the text pairs together. The list macro
 * NV_APP_LOCALIZATION_TEXTS is expanded into a table of getters, so the named members can be
 * compared with lookup by key. loadLanguage() changes state shared by the whole process, so the
 * tests that read the set in force load a language first or count on cleanup() having restored
 * English.
 */
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <functional>
#include <map>
#include <stdexcept>

using namespace nv;

namespace {

using Getter = std::function<QString(const AppLocalizations&)>;

// Every named member, by its name, so rows below can call them.
const std::map<QString, Getter>& members()
{
    // Built once, on the first call. For each row of the macro, #key turns the member's name into
    // the map key and s.key() calls that member, so a text added to the list is covered without a
    // change here.
    static const std::map<QString, Getter> all = {
#define NV_TEST_MEMBER(key, en, ar) {QStringLiteral(#key), [](const AppLocalizations& s) { return s.key(); }},
        NV_APP_LOCALIZATION_TEXTS(NV_TEST_MEMBER)
#undef NV_TEST_MEMBER
    };
    return all;
}

// One letter is enough, so a mixed text such as "C1 بالجملة" counts as Arabic. Digits and
// punctuation of the Arabic script do not count, since they are not letters.
bool hasArabicLetter(const QString& text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    return false;
}

}  // namespace

class TestAppLocalizations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Later tests expect English, and a failed test may have left Arabic in force.
    void cleanup() { loadLanguage(QLocale(QLocale::English)); }

    // Only the language part of the locale decides, not the country. Languages other than the two
    // fall back to English.
    void setFollowsSystemLanguage_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<bool>("english");
        QTest::newRow("English of the US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("English of India") << QLocale(QLocale::English, QLocale::India) << true;
        QTest::newRow("Arabic of Saudi Arabia") << QLocale(QLocale::Arabic, QLocale::SaudiArabia) << false;
        QTest::newRow("Arabic of Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << false;
        QTest::newRow("French falls back") << QLocale(QLocale::French, QLocale::France) << true;
        QTest::newRow("German falls back") << QLocale(QLocale::German, QLocale::Germany) << true;
    }
    void setFollowsSystemLanguage()
    {
        QFETCH(QLocale, system);
        QFETCH(bool, english);
        // One call must switch three things together: the set in force, the Arabic flag and the
        // application's layout direction.
        loadLanguage(system);
        QCOMPARE(AppLocalizations::of().isEnglish(), english);
        QCOMPARE(L10n::isArabic(), !english);
        QCOMPARE(QGuiApplication::layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);

        // A layout built under the set in force runs right to left under Arabic.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* first = new QLabel(QStringLiteral("1"));
        auto* second = new QLabel(QStringLiteral("2"));
        layout->addWidget(first);
        layout->addWidget(second);
        row.resize(300, 40);
        row.show();
        // The layout places the labels only once the row is shown, so their x positions mean
        // nothing before this.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // In English the first label lies to the left, so the comparison gives false, which equals
        // !true. In Arabic the order is turned round.
        QCOMPARE(first->x() > second->x(), !english);
    }

    void everyTextIsOfTheSetInForce_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Jordan);
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::Canada);
    }
    // Goes through the keys and compares the named member with the lookup by key, then checks that
    // the text belongs to the language in force. French must give exactly the English texts.
    void everyTextIsOfTheSetInForce()
    {
        QFETCH(QLocale, system);
        loadLanguage(system);
        const AppLocalizations& set = AppLocalizations::of();
        const AppLocalizationsEn en;
        // The number of texts is fixed on purpose in three places here; adding or removing a row
        // in the list means changing them all.
        QCOMPARE(AppLocalizations::keys().size(), 87);
        QCOMPARE(int(members().size()), 87);
        QSet<QString> names;
        for (AppLocalizations::Key key : AppLocalizations::keys()) {
            const QString name = AppLocalizations::keyName(key);
            names << name;
            // at() throws if keyName() gives a name that the macro list does not have, so a
            // mismatch ends the test instead of passing unseen.
            const QString shown = members().at(name)(set);
            QCOMPARE(shown, set.text(key));
            QVERIFY2(!shown.isEmpty(), qPrintable(name));
            if (L10n::isArabic()) {
                QVERIFY2(hasArabicLetter(shown), qPrintable(name));
                // An Arabic text equal to the English one would be a row left untranslated.
                QVERIFY2(shown != en.text(key), qPrintable(name));
            } else {
                QVERIFY2(!hasArabicLetter(shown), qPrintable(name));
                QCOMPARE(shown, en.text(key));
            }
        }
        // A set drops duplicates, so 87 names here mean that no two keys share one.
        QCOMPARE(names.size(), 87);
    }

    void rowsGiveTheirTwoTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("first") << "billing_details" << "Billing details" << "تفاصيل الفواتير";
        QTest::newRow("tax number") << "lbl_trn_gstin" << "TRN / GSTIN" << "رقم التسجيل الضريبي";
        QTest::newRow("category") << "w_c1" << "W.C1" << "C1 بالجملة";
        QTest::newRow("ampersand") << "cost_retail_pricing" << "Cost & Retail (R) Pricing" << "التكلفة وتسعير التجزئة (R)";
        QTest::newRow("two lines") << "wholesale_general_description"
                                   << "*W.General = Wholesale General\n*W.C = Wholesale Category"
                                   << "* W.General = جملة عامة\n* W.C = فئة الجملة";
        QTest::newRow("not shown: date") << "date" << "Date" << "تاريخ";
        QTest::newRow("not shown: barcode") << "barcode" << "BARCODE" << "الباركود";
        QTest::newRow("not shown: item, last") << "item" << "ITEM" << "العنصر";
    }
    // Asks both sets directly, so the result does not depend on the language in force.
    void rowsGiveTheirTwoTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(members().at(key)(AppLocalizationsEn()), english);
        QCOMPARE(members().at(key)(AppLocalizationsAr()), arabic);
        // Both texts must break into the same number of lines; the wholesale description has one
        // line break in each.
        QCOMPARE(english.count(QLatin1Char('\n')), arabic.count(QLatin1Char('\n')));
        // Pins the order of the keys as well: "item" has to stay the last row of the list.
        QCOMPARE(AppLocalizations::keyName(AppLocalizations::keys().last()), QStringLiteral("item"));
    }

    // Support goes by language alone: India is accepted with English and refused with Hindi.
    void isSupported_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en") << QLocale(QLocale::English) << true;
        QTest::newRow("en_IN") << QLocale(QLocale::English, QLocale::India) << true;
        QTest::newRow("ar") << QLocale(QLocale::Arabic) << true;
        QTest::newRow("ar_AE") << QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates) << true;
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << false;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false;
        QTest::newRow("hi_IN") << QLocale(QLocale::Hindi, QLocale::India) << false;
    }
    void isSupported()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, supported);
        QCOMPARE(L10n::delegate.isSupported(locale), supported);
        // load() is tried only for supported locales; the lookup of an unsupported one raises an
        // error, as the next test shows.
        if (supported) {
            auto set = L10n::delegate.load(locale);
            QVERIFY(set);
            QCOMPARE(set->isEnglish(), locale.language() == QLocale::English);
        }
    }

    void lookupForGermanNamesTheLocale()
    {
        // Unlike loadLanguage(), the lookup has no fallback. It must throw, and the message must
        // name the locale so that the cause can be read from it.
        try {
            lookupAppLocalizations(QLocale(QLocale::German, QLocale::Germany));
            QFAIL("no error raised");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("de_DE")), e.what());
        }
        // The returned object lives until the end of the statement, long enough for the cast,
        // which gives null if the set is of the other class.
        QVERIFY(dynamic_cast<AppLocalizationsAr*>(lookupAppLocalizations(QLocale(QLocale::Arabic, QLocale::Egypt)).get()));
        QVERIFY(dynamic_cast<AppLocalizationsEn*>(lookupAppLocalizations(QLocale(QLocale::English, QLocale::India)).get()));
    }

    // Two sets built separately are equal when they are of the same language, and a delegate never
    // asks for a reload, not even against a newly made one.
    void setsCompareByKindAndNeverReload()
    {
        QVERIFY(*lookupAppLocalizations(QLocale(QLocale::Arabic)) == AppLocalizationsAr());
        QVERIFY(!(AppLocalizationsEn() == AppLocalizationsAr()));
        QVERIFY(!L10n::delegate.shouldReload(L10n::delegate));
        QVERIFY(!L10n::delegate.shouldReload(AppLocalizationsDelegate()));
        const QList<QLocale> all = L10n::all();
        QCOMPARE(all.size(), 2);
        // English comes first in the list of languages, and the order is part of the check.
        QCOMPARE(all[0].language(), QLocale::English);
        QCOMPARE(all[1].language(), QLocale::Arabic);
    }

    // A pair holds both texts and chooses when it is read, so the same constant object follows
    // each change of language. The first checks need English in force, which cleanup() restores
    // after each earlier test.
    void screenTextPairs()
    {
        const TextPair retry{"Retry", "حاول مجددا"};
        QCOMPARE(retry.text(), QStringLiteral("Retry"));
        QCOMPARE(L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق")), QStringLiteral("OK"));
        loadLanguage(QLocale(QLocale::Arabic));
        QCOMPARE(QString(retry), QStringLiteral("حاول مجددا"));
        QCOMPARE(L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق")), QStringLiteral("موافق"));
        // Spanish has no set, so the choice goes back to English instead of staying with the
        // Arabic loaded before.
        loadLanguage(QLocale(QLocale::Spanish));
        QCOMPARE(retry.text(), QStringLiteral("Retry"));
    }
};

// Needs the full application object, since one test shows a widget and reads the layout direction.
QTEST_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
