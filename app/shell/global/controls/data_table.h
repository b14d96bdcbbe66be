#pragma once

#include "shell/global/controls/fit_text.h"

#include <QTableView>

namespace nv {

// The lists' table: a header row and a first column (the row headers, such as line numbers)
// that stay in place while the body scrolls both ways, with a corner text ("SL#"). It shows
// any QAbstractTableModel and paints only the cells in view, so a model of 100 000 rows
// makes no widget per row.
//
// What the model gives, by role: DisplayRole the text; DecorationRole an icon, drawn above
// the text; ForegroundRole and BackgroundRole colours; TextAlignmentRole (centred by
// default); FontRole. The same roles of headerData() draw the header row (Horizontal) and
// the row headers (Vertical).
class DataTable : public QTableView {
    Q_OBJECT
public:
    explicit DataTable(QWidget* parent = nullptr);

    void setCornerText(const QString& text);
    QString cornerText() const;
    FitText* corner() const { return m_corner; }

    void setRowHeaderWidth(int width);
    void setRowHeight(int height);
    void setHeaderHeight(int height);
    void setDefaultColumnWidth(int width);
    // Widths of the model's columns, in order; columns past the list keep the default. A column
    // is widened to its header's text where that is wider, and, where the columns leave room in
    // the view, to the texts of its cells (of the first rows), so that nothing is cut short
    // while the table has space to spare.
    void setColumnWidths(const QList<int>& widths);

    void setModel(QAbstractItemModel* model) override;

    // The keyboard reaches the table: arrows move the cell in focus, Enter taps it, Space taps
    // its row header and Ctrl+A the corner.
    void setKeyboardTaps(bool on);

Q_SIGNALS:
    void cellTapped(int row, int column);
    void rowHeaderTapped(int row);
    void cornerKeyed();

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnWidths();
    int headerTextWidth(int column) const;
    // The widest cell text of a column among the first rows, with the cell's padding.
    int contentWidth(int column) const;

    FitText* m_corner = nullptr;
    QList<int> m_columnWidths;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_keyboardTaps = false;
};

}  // namespace nv
