#pragma once

#include "pos/core/scan_lookup.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace nv {

class InventoryListModel;
class TypeAheadField;

// The item search above the lines of the counter and of the Purchase tab, and what a scan
// does there: the product type-ahead, the sale or purchase date with its calendar, the
// add-product icon and the clear icon; a scan's code is shown in the search, with a notice when
// it found nothing. Each screen gives its own suggestion rows and what follows a change.
class ItemSearch : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString calendarIcon;
        QString calendarTip;
        // With its own picture, drawn over the icon's.
        QIcon calendarPicture;
        bool addProduct = true;
    };
    // What a scan or a chosen product asks of the screen, in this order: the scan field takes
    // the focus, the lines are shown anew, the line is scrolled into view.
    struct Hooks {
        std::function<void()> focusScan;
        std::function<void()> rebuild;
        std::function<void(int)> scrollToLine;
    };

    // The notices of a scan stand over `screen`.
    ItemSearch(ScanHandler& handler, const Options& options, QWidget* screen, QWidget* parent);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    TypeAheadField* field() const { return m_field; }
    QLabel* dateText() const { return m_dateText; }
    QToolButton* calendarButton() const { return m_calendar; }
    // Null when made without it.
    QToolButton* addProductButton() const { return m_addProduct; }
    QToolButton* clearButton() const { return m_clear; }
    ScanQueue* queue() const { return m_queue; }

    // A product the search list or the screen added at `index` (-1: none was): shown, and the
    // search emptied once the list has closed.
    void showChosen(qsizetype index);

Q_SIGNALS:
    void productChosen(const QString& productId);
    void calendarClicked();
    void addProductClicked();

private:
    void onHandled(const ScanOutcome& outcome);

    QWidget* m_screen;
    Hooks m_hooks;
    ScanQueue* m_queue = nullptr;
    TypeAheadField* m_field = nullptr;
    QLabel* m_dateText = nullptr;
    QToolButton* m_calendar = nullptr;
    QToolButton* m_addProduct = nullptr;
    QToolButton* m_clear = nullptr;
};

// The text of a product's suggestion row: its name and code, `price` (the price or cost with
// its label, and the rack), its stock. `plain` wraps each figure and code (left to right
// under Arabic, or as it is).
QString productSuggestionText(const InventoryListModel& product, const QString& price,
                              QString (*plain)(const QString&));
// The price part of it: "<label>: <amount>", and the rack when the product has one.
QString productPriceText(const InventoryListModel& product, const QString& label, const QString& amount,
                         QString (*plain)(const QString&));

}  // namespace nv
