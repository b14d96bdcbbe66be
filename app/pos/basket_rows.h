#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace nv {

class Basket;

// The basket's lines, a row each: the product's picture with the line's number, its name
// (a tap selects the line and, with the right, edits the name), the tax, cess, discount,
// stock, rack and code line, the price (editable with the right), the discount button (with
// the right, for retail customers), the quantity with − and +, the quantity dialog and the
// removal. An empty basket shows a hint.
class BasketRows : public QScrollArea {
    Q_OBJECT
public:
    // What a row's controls ask of the counter, by line index. The setters answer whether
    // the change was taken; a refused one puts the field back.
    struct Actions {
        std::function<void(int)> select;
        std::function<void(int)> editName;
        std::function<bool(int, double)> setPrice;
        std::function<void(int)> editDiscount;
        std::function<bool(int, const QString&)> setQuantity;
        std::function<void(int)> quantityDialog;
        std::function<void(int)> remove;
    };

    explicit BasketRows(Actions actions, QWidget* parent = nullptr);

    // The rows made afresh from the basket and the user's rights in AppData; rows that would
    // show the same are kept. True when they were made afresh.
    bool rebuild(const Basket& basket);
    // Marks the row of the line as the selected one.
    void markSelected(int index);
    void scrollToLine(int index);

    QWidget* row(int index) const;
    int rowCount() const { return int(m_rows.size()); }

private:
    QWidget* makeRow(const Basket& basket, int index);

    Actions m_actions;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_emptyHint = nullptr;
    QList<QWidget*> m_rows;
    QString m_signature;
};

}  // namespace nv
