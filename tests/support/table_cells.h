#pragma once

#include "shell/global/controls/data_table.h"

#include <QAbstractItemModel>
#include <QFontMetrics>

namespace nv::test {

// The column of a table whose header reads `header`, or -1.
inline int columnNamed(const DataTable* table, const QString& header)
{
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
            return c;
    return -1;
}

// Whether a cell's text shows whole: its column is wide enough for it inside the cell's padding.
inline bool cellShowsWhole(const DataTable* table, int row, int column)
{
    const QString text = table->model()->index(row, column).data(Qt::DisplayRole).toString();
    const QFontMetrics fm(table->font());
    return !text.isEmpty() && fm.elidedText(text, Qt::ElideRight, table->columnWidth(column) - 8) == text;
}

}  // namespace nv::test
