#pragma once

#include "shell/global/controls/fit_text.h"

#include <QFont>
#include <QHash>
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
    // is widened to its header's text where that is wider, and to the texts of its cells (of
    // the first rows and a spread of the rest) as far as the room the columns leave in the view
    // and the room that columns wider than their own texts can give allow: a text is cut only
    // where the column cannot widen.
    void setColumnWidths(const QList<int>& widths);
    // Columns whose texts always show whole: they widen to their widest text, the table
    // scrolling sideways where it must.
    void setWholeTextColumns(const QList<int>& columns);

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
    // The widest cell (text or icon) of each column among the measured rows, with the cell's
    // padding.
    void measureContent();
    void contentChanged();

    FitText* m_corner = nullptr;
    QList<int> m_columnWidths;
    QList<int> m_wholeTextColumns;
    QList<int> m_contentWidths;  // empty until measured
    QHash<QString, int> m_textWidths;
    QFont m_textWidthsFont;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_keyboardTaps = false;
};

}  // namespace nv
