#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace nv {

class PurchaseCart;

// The purchase cart's lines, a row each, made only for the lines in view: a long cart costs
// what a short one does. A row shows the product's picture with the line's number, its name
// and HSN code, the unit cost (editable), the discount button (with the right), the quantity
// with − and +, the quantity dialog, the code and the removal; under them the tax rate, the
// additional cess, the stock the line was made with and the rack. An empty cart shows a hint.
class PurchaseRows : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What a row's controls ask of the Purchase tab, by line index. The setters answer whether
    // the change was taken; a refused one puts the field back.
    struct Actions {
        std::function<void(int)> select;
        std::function<void(int)> picture;
        std::function<bool(int, double)> setCost;
        std::function<void(int)> discount;
        std::function<bool(int, const QString&)> setQuantity;
        std::function<void(int)> quantityDialog;
        std::function<void(int)> remove;
    };

    static constexpr int kRowHeight = 92;

    PurchaseRows(const PurchaseCart& cart, Actions actions, QWidget* parent = nullptr);

    // The rows in view made again where their line or AppData's settings changed; rows that
    // would show the same are kept. True when one was made afresh.
    bool rebuild();
    void markSelected(int index);
    // Scrolls the line into view.
    void scrollToLine(int index);

    // The row of a line while it is in view, else null.
    QWidget* row(int index) const;
    // The lines that have a row now.
    int firstBuilt() const { return m_first; }
    int builtCount() const { return int(m_rows.size()); }

    // Tab out of the last row in view (or Shift+Tab out of the first) brings the next line into
    // view and its first (or last) control takes the focus. False when there is no such line.
    bool stepFocus(QWidget* from, bool forward);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Built {
        QWidget* widget = nullptr;
        QString signature;
    };
    QString signatureOf(int index) const;
    QWidget* makeRow(int index);
    bool layoutRows(bool force);
    void updateRange();

    const PurchaseCart& m_cart;
    Actions m_actions;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_emptyHint = nullptr;
    QHash<int, Built> m_rows;
    int m_first = 0;
};

}  // namespace nv
