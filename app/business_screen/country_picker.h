#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QListWidget;

namespace nv {

// One country as the business forms need it.
struct Country {
    QString name;       // English
    QString isoCode;    // two letters
    QString phoneCode;  // digits only, e.g. "91"

    // The regional-indicator pair of the ISO code, which the emoji font shows as the flag.
    QString flag() const;
};

// Every country, India first (the favourite), the rest by English name.
const QList<Country>& allCountries();
// The countries whose name, ISO code or telephone code holds the text (any case).
QList<Country> searchCountries(const QString& text);
std::optional<Country> countryByIso(const QString& isoCode);

// The sheet the country button opens: a search field "Search Country" over the list of flags,
// names and telephone codes. A tap on a row closes it with that country.
class CountryPickerSheet : public QFrame {
    Q_OBJECT
public:
    explicit CountryPickerSheet(QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    // The countries listed now, in row order.
    const QList<Country>& shown() const { return m_shown; }

private:
    void fill(const QString& text);

    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QList<Country> m_shown;
    bool m_chosen = false;  // the sheet gives one answer
};

// Opens the sheet; nothing when it is closed without a choice.
QCoro::Task<std::optional<Country>> showCountryPicker(QWidget* context);

// The font that shows flags in colour, for labels that show one.
QFont flagFont(int pixelSize);

}  // namespace nv
