/*
 * Keeps a built-in table of countries and lets the user pick one from a modal sheet. The table is
 * turned once into a sorted list, which the search and the ISO lookup both scan. The sheet filters
 * that list again as the user types and remembers the rows it shows, so a row number leads back to
 * a country. Choosing one closes the overlay with just the ISO code, and the waiting coroutine
 * turns the code back into a country for its caller.
 */
#include "business_screen/country_picker.h"

#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

// ISO code, telephone code, English name.
const char* const kCountries[][3] = {
    {"AF", "93", "Afghanistan"}, {"AL", "355", "Albania"}, {"DZ", "213", "Algeria"}, {"AD", "376", "Andorra"},
    {"AO", "244", "Angola"}, {"AG", "1268", "Antigua and Barbuda"}, {"AR", "54", "Argentina"},
    {"AM", "374", "Armenia"}, {"AU", "61", "Australia"}, {"AT", "43", "Austria"}, {"AZ", "994", "Azerbaijan"},
    {"BS", "1242", "Bahamas"}, {"BH", "973", "Bahrain"}, {"BD", "880", "Bangladesh"}, {"BB", "1246", "Barbados"},
    {"BY", "375", "Belarus"}, {"BE", "32", "Belgium"}, {"BZ", "501", "Belize"}, {"BJ", "229", "Benin"},
    {"BT", "975", "Bhutan"}, {"BO", "591", "Bolivia"}, {"BA", "387", "Bosnia and Herzegovina"},
    {"BW", "267", "Botswana"}, {"BR", "55", "Brazil"}, {"BN", "673", "Brunei"}, {"BG", "359", "Bulgaria"},
    {"BF", "226", "Burkina Faso"}, {"BI", "257", "Burundi"}, {"KH", "855", "Cambodia"}, {"CM", "237", "Cameroon"},
    {"CA", "1", "Canada"}, {"CV", "238", "Cape Verde"}, {"CF", "236", "Central African Republic"},
    {"TD", "235", "Chad"}, {"CL", "56", "Chile"}, {"CN", "86", "China"}, {"CO", "57", "Colombia"},
    {"KM", "269", "Comoros"}, {"CG", "242", "Congo"}, {"CD", "243", "Congo, Democratic Republic"},
    {"CR", "506", "Costa Rica"}, {"CI", "225", "Côte d'Ivoire"}, {"HR", "385", "Croatia"}, {"CU", "53", "Cuba"},
    {"CY", "357", "Cyprus"}, {"CZ", "420", "Czech Republic"}, {"DK", "45", "Denmark"}, {"DJ", "253", "Djibouti"},
    {"DM", "1767", "Dominica"}, {"DO", "1809", "Dominican Republic"}, {"EC", "593", "Ecuador"},
    {"EG", "20", "Egypt"}, {"SV", "503", "El Salvador"}, {"GQ", "240", "Equatorial Guinea"},
    {"ER", "291", "Eritrea"}, {"EE", "372", "Estonia"}, {"SZ", "268", "Eswatini"}, {"ET", "251", "Ethiopia"},
    {"FJ", "679", "Fiji"}, {"FI", "358", "Finland"}, {"FR", "33", "France"}, {"GA", "241", "Gabon"},
    {"GM", "220", "Gambia"}, {"GE", "995", "Georgia"}, {"DE", "49", "Germany"}, {"GH", "233", "Ghana"},
    {"GR", "30", "Greece"}, {"GD", "1473", "Grenada"}, {"GT", "502", "Guatemala"}, {"GN", "224", "Guinea"},
    {"GW", "245", "Guinea-Bissau"}, {"GY", "592", "Guyana"}, {"HT", "509", "Haiti"}, {"HN", "504", "Honduras"},
    {"HK", "852", "Hong Kong"}, {"HU", "36", "Hungary"}, {"IS", "354", "Iceland"}, {"IN", "91", "India"},
    {"ID", "62", "Indonesia"}, {"IR", "98", "Iran"}, {"IQ", "964", "Iraq"}, {"IE", "353", "Ireland"},
    {"IL", "972", "Israel"}, {"IT", "39", "Italy"}, {"JM", "1876", "Jamaica"}, {"JP", "81", "Japan"},
    {"JO", "962", "Jordan"}, {"KZ", "7", "Kazakhstan"}, {"KE", "254", "Kenya"}, {"KI", "686", "Kiribati"},
    {"KW", "965", "Kuwait"}, {"KG", "996", "Kyrgyzstan"}, {"LA", "856", "Laos"}, {"LV", "371", "Latvia"},
    {"LB", "961", "Lebanon"}, {"LS", "266", "Lesotho"}, {"LR", "231", "Liberia"}, {"LY", "218", "Libya"},
    {"LI", "423", "Liechtenstein"}, {"LT", "370", "Lithuania"}, {"LU", "352", "Luxembourg"}, {"MO", "853", "Macao"},
    {"MG", "261", "Madagascar"}, {"MW", "265", "Malawi"}, {"MY", "60", "Malaysia"}, {"MV", "960", "Maldives"},
    {"ML", "223", "Mali"}, {"MT", "356", "Malta"}, {"MH", "692", "Marshall Islands"}, {"MR", "222", "Mauritania"},
    {"MU", "230", "Mauritius"}, {"MX", "52", "Mexico"}, {"FM", "691", "Micronesia"}, {"MD", "373", "Moldova"},
    {"MC", "377", "Monaco"}, {"MN", "976", "Mongolia"}, {"ME", "382", "Montenegro"}, {"MA", "212", "Morocco"},
    {"MZ", "258", "Mozambique"}, {"MM", "95", "Myanmar"}, {"NA", "264", "Namibia"}, {"NR", "674", "Nauru"},
    {"NP", "977", "Nepal"}, {"NL", "31", "Netherlands"}, {"NZ", "64", "New Zealand"}, {"NI", "505", "Nicaragua"},
    {"NE", "227", "Niger"}, {"NG", "234", "Nigeria"}, {"KP", "850", "North Korea"}, {"MK", "389", "North Macedonia"},
    {"NO", "47", "Norway"}, {"OM", "968", "Oman"}, {"PK", "92", "Pakistan"}, {"PW", "680", "Palau"},
    {"PS", "970", "Palestine"}, {"PA", "507", "Panama"}, {"PG", "675", "Papua New Guinea"}, {"PY", "595", "Paraguay"},
    {"PE", "51", "Peru"}, {"PH", "63", "Philippines"}, {"PL", "48", "Poland"}, {"PT", "351", "Portugal"},
    {"QA", "974", "Qatar"}, {"RO", "40", "Romania"}, {"RU", "7", "Russia"}, {"RW", "250", "Rwanda"},
    {"KN", "1869", "Saint Kitts and Nevis"}, {"LC", "1758", "Saint Lucia"},
    {"VC", "1784", "Saint Vincent and the Grenadines"}, {"WS", "685", "Samoa"}, {"SM", "378", "San Marino"},
    {"ST", "239", "Sao Tome and Principe"}, {"SA", "966", "Saudi Arabia"}, {"SN", "221", "Senegal"},
    {"RS", "381", "Serbia"}, {"SC", "248", "Seychelles"}, {"SL", "232", "Sierra Leone"}, {"SG", "65", "Singapore"},
    {"SK", "421", "Slovakia"}, {"SI", "386", "Slovenia"}, {"SB", "677", "Solomon Islands"}, {"SO", "252", "Somalia"},
    {"ZA", "27", "South Africa"}, {"KR", "82", "South Korea"}, {"SS", "211", "South Sudan"}, {"ES", "34", "Spain"},
    {"LK", "94", "Sri Lanka"}, {"SD", "249", "Sudan"}, {"SR", "597", "Suriname"}, {"SE", "46", "Sweden"},
    {"CH", "41", "Switzerland"}, {"SY", "963", "Syria"}, {"TW", "886", "Taiwan"}, {"TJ", "992", "Tajikistan"},
    {"TZ", "255", "Tanzania"}, {"TH", "66", "Thailand"}, {"TL", "670", "Timor-Leste"}, {"TG", "228", "Togo"},
    {"TO", "676", "Tonga"}, {"TT", "1868", "Trinidad and Tobago"}, {"TN", "216", "Tunisia"}, {"TR", "90", "Turkey"},
    {"TM", "993", "Turkmenistan"}, {"TV", "688", "Tuvalu"}, {"UG", "256", "Uganda"}, {"UA", "380", "Ukraine"},
    {"AE", "971", "United Arab Emirates"}, {"GB", "44", "United Kingdom"}, {"US", "1", "United States"},
    {"UY", "598", "Uruguay"}, {"UZ", "998", "Uzbekistan"}, {"VU", "678", "Vanuatu"}, {"VA", "379", "Vatican City"},
    {"VE", "58", "Venezuela"}, {"VN", "84", "Vietnam"}, {"YE", "967", "Yemen"}, {"ZM", "260", "Zambia"},
    {"ZW", "263", "Zimbabwe"},
};

}  // namespace

QString Country::flag() const
{
    QString flag;
    for (const QChar letter : isoCode.toUpper()) {
        const char32_t indicator = 0x1F1E6 + char32_t(letter.unicode() - u'A');
        // These code points lie above U+FFFF, so each becomes two QChars and a flag has four; a
        // single QChar could not hold one.
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

// The lambda runs on the first call and the static list then lives until the program ends, so
// callers may hold the reference.
const QList<Country>& allCountries()
{
    static const QList<Country> countries = [] {
        QList<Country> list;
        for (const auto& row : kCountries)
            list.append({QString::fromUtf8(row[2]), QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
        // The India test decides only when exactly one side is India; otherwise the names do.
        // Equal elements must compare false both ways, as std::stable_sort requires.
        std::stable_sort(list.begin(), list.end(), [](const Country& a, const Country& b) {
            const bool aIndia = a.isoCode == QLatin1String("IN");
            const bool bIndia = b.isoCode == QLatin1String("IN");
            if (aIndia != bIndia)
                return aIndia;
            return a.name < b.name;
        });
        return list;
    }();
    return countries;
}

// Matches by a part of the name, the whole ISO code or the start of the telephone code. Plus signs
// are dropped for the last test, so "+91" finds India by "91", while "1" finds Canada as well as
// Barbados with 1246. Blank text lists the whole table in its usual order.
QList<Country> searchCountries(const QString& text)
{
    const QString needle = text.trimmed();
    QList<Country> found;
    for (const Country& c : allCountries())
        if (needle.isEmpty() || c.name.contains(needle, Qt::CaseInsensitive)
            || c.isoCode.compare(needle, Qt::CaseInsensitive) == 0 || c.phoneCode.startsWith(QString(needle).remove(QLatin1Char('+'))))
            found.append(c);
    // A country named by its ISO code comes first.
    std::stable_partition(found.begin(), found.end(),
                          [&](const Country& c) { return c.isoCode.compare(needle, Qt::CaseInsensitive) == 0; });
    // For "us" the partition puts the United States ahead of Australia and Austria, which match by
    // name; the rest keep their order because it is stable.
    return found;
}

// Scans the list without regard to case and returns a copy, or nullopt when no code matches, as
// with an empty string.
std::optional<Country> countryByIso(const QString& isoCode)
{
    for (const Country& c : allCountries())
        if (c.isoCode.compare(isoCode, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

QFont flagFont(int pixelSize)
{
    QFont font;
    // Letters and digits keep the usual face; only the flags fall back to the emoji face.
    font.setFamilies({font.family(), QStringLiteral("Noto Color Emoji")});
    font.setPixelSize(pixelSize);
    return font;
}

// Builds the widgets before connecting them, then calls fill() by hand, because an untouched
// search field sends no textChanged and the list would start empty.
CountryPickerSheet::CountryPickerSheet(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("countrySheet"));
    setStyleSheet(QStringLiteral("QFrame#countrySheet { background: white; border-radius: 8px; }"));
    setFixedSize(420, 520);
    auto* column = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(L10n::pick(QStringLiteral("Search Country"), QStringLiteral("البحث عن الدولة")));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(34);
    column->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setFont(flagFont(15));
    column->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, this, &CountryPickerSheet::fill);
    // A click or Enter on a row takes it; Enter in the search takes the first country found.
    const auto choose = [this](int row) {
        // One click can raise both itemClicked and itemActivated where the platform activates on a
        // single click, so m_chosen lets the first through and stops the second. The range check
        // also covers Enter on an empty result, where row 0 does not exist.
        if (m_chosen || row < 0 || row >= m_shown.size())
            return;
        // The flag is set only when an overlay is there to close, so without one the sheet can
        // still be answered later.
        if (ModalOverlay* overlay = ModalOverlay::of(this)) {
            m_chosen = true;
            overlay->done(m_shown[row].isoCode);
        }
    };
    connect(
        m_list, &QListWidget::itemClicked, this, [this, choose](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this, choose](QListWidgetItem* item) {
        choose(m_list->row(item));
    });
    connect(m_search, &QLineEdit::returnPressed, this, [choose] { choose(0); });
    fill(QString());
}

// m_shown and the rows are rebuilt together in one order; the choose lambda indexes m_shown by row
// and would pick the wrong country if they differed. India's row reads as its flag, the name and
// (+91).
void CountryPickerSheet::fill(const QString& text)
{
    m_shown = searchCountries(text);
    m_list->clear();
    // Passing three strings to one arg() call fills the markers in a single pass, so a percent
    // sign in a value would not be taken for a marker.
    for (const Country& c : m_shown)
        m_list->addItem(QStringLiteral("%1  %2  (+%3)").arg(c.flag(), c.name, c.phoneCode));
}

QCoro::Task<std::optional<Country>> showCountryPicker(QWidget* context)
{
    // Taken before the await, because the context widget may be destroyed while the sheet is open.
    Mounted mounted = Mounted::orNoScreen(context);
    ModalOverlay* overlay = ModalOverlay::open(context, new CountryPickerSheet);
    auto awaiter = overlay->result();
    const DialogResult result = co_await awaiter;
    // A vanished context counts as no choice, so the caller gets nullopt in that case too.
    if (!mounted || !result)
        co_return std::nullopt;
    co_return countryByIso(result->toString());
}

}  // namespace nv

#include "moc_country_picker.cpp"
