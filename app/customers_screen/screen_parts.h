#pragma once

#include "customers_screen/core/customer_rules.h"
#include "documents/pdf_report_export.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace nv {

class FormField;
class LoadingState;
class Page;
class Spinner;
class TextField;
class TileList;

// Pieces the customer screens share, and the supplier screens with them.
namespace customer_screen {

// The search row of the account lists: the field (75 characters, a search icon in front), its
// clear button and its reload button. Typing assigns the search (customer_rules::assign);
// Enter with 4 characters or more assigns it and runs `load`; the clear button empties the
// field and the search, loads and takes the focus away; the reload button empties the search
// when the field is empty, then loads with the search as it stands and takes the focus away.
struct SearchRow {
    QWidget* row = nullptr;
    TextField* field = nullptr;
    QToolButton* clear = nullptr;
    QToolButton* reload = nullptr;
};
SearchRow searchRow(QWidget* page, customer_rules::Search* search, std::function<void()> load);

// The top of the account lists (customers, suppliers) under the app bar: the add button in
// the bar (only with an `addTip`), the progress strip, the title band, the search row, and a
// spinner over the tile list, which share the rest of the page.
struct AccountListParts {
    QToolButton* add = nullptr;
    QProgressBar* progress = nullptr;
    SearchRow search;
    Spinner* spinner = nullptr;
    TileList* tiles = nullptr;
};
AccountListParts accountListParts(
    Page* page, QVBoxLayout* layout, const QString& title, const QString& addTip, customer_rules::Search* search,
    std::function<void()> load, int tileHeight, std::function<QWidget*(int index, QWidget* parent)> makeTile);

// A tile of an account list: its frame and row, the round avatar at the start (`avatar`'s
// colour), and the column for its lines, which the caller fills and adds to the row.
struct AccountTile {
    QFrame* frame = nullptr;
    QLabel* avatar = nullptr;
    QVBoxLayout* column = nullptr;
};
AccountTile accountTile(QWidget* parent, const char* name, const QString& letter, const QString& colour);
// The two balances of a tile on one line: a label and amount in green, another in red.
QLabel* balancesLine(const QString& greenLabel, double green, const QString& redLabel, double red, QWidget* parent);

// The red "PAYMENT" button of a tile, and its forward arrow to the edit form (with a tooltip
// when one is given).
QPushButton* paymentButton(const QString& text, QWidget* tile);
QToolButton* editArrow(QWidget* tile, const QString& tooltip);

// A small coloured button of a tile with one or two letters ("S", "R", "P").
QToolButton* letterButton(const QString& text, const QString& colour, QWidget* parent);
// A value of a tile line (an address, a phone number) in an isolate of its own, so a Latin
// address keeps its order after an Arabic label ("12 Market Road", not "Market Road 12").
QString isolated(const QString& value);
// A plain-text line of a tile on the reading side of the layout, named when a name is given.
QLabel* tileLine(const QString& text, QWidget* parent, const char* name = nullptr);

// A report host that sets the screen's busy flag with AppData.globalIsLoading while the
// screen is shown.
ReportHost busyHost(QWidget* screen, LoadingState* loading, bool* busy);

// The bottom strip: "Export" at the start, a one-row summary at the end.
QFrame* bottomStrip(QWidget* page, QPushButton** exportButton, QLabel** summary);

// The calendar on today; a picked day goes into the field as "yyyy/MM/dd".
QCoro::Task<> pickDateInto(QWidget* screen, QPointer<FormField> field);

}  // namespace customer_screen

}  // namespace nv
