#pragma once

#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/core/item_return_entry.h"
#include "shell/global/app_data.h"
#include "shell/l10n/left_to_right.h"

#include <QAbstractTableModel>
#include <QColor>

namespace nv {

// The line table of one document (a sale's or an estimate's lines in AppData), with the
// return entry's picks: a tick box before each position while lines can be picked.
template<class Line>
class DocumentLinesModel : public QAbstractTableModel {
public:
    using Lines = QList<Line> AppData::*;

    DocumentLinesModel(const ItemReturnEntry& entry, Lines lines, QObject* parent = nullptr)
        : QAbstractTableModel(parent)
        , m_entry(entry)
        , m_lines(lines)
    {
    }
    void reload()
    {
        beginResetModel();
        m_columns = InvoiceDetailsRules::lineColumns(lines(), appData().globalUserRole, appData().globalTaxSystem);
        m_figures = InvoiceTotals::of(lines(), appData().globalTaxSystem).figures;
        endResetModel();
    }
    const QList<LineColumn>& columns() const { return m_columns; }
    const QList<Line>& lines() const { return appData().*m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines().size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= lines().size() || index.column() >= m_columns.size())
            return {};
        const LineColumn column = m_columns.at(index.column());
        const Line& line = lines().at(index.row());
        if (role == Qt::DisplayRole) {
            const std::size_t row = std::size_t(index.row());
            const SaleLineFigures share = row < m_figures.lines.size() ? m_figures.lines[row] : SaleLineFigures{};
            QString text = InvoiceDetailsRules::lineCell(line, share, column);
            if (column == LineColumn::Item && !showFullItemNames && text.size() > 16)
                text = text.left(15) + QChar(0x2026);
            // A figure keeps its order (a minus before it) in an Arabic table.
            return column == LineColumn::Item ? text : leftToRight(text);
        }
        if (role == Qt::ToolTipRole && column == LineColumn::Item)
            return line.item;
        if (role == Qt::ForegroundRole && column == LineColumn::Item)
            return QColor(0x1E88E5);
        if (role == Qt::BackgroundRole && m_entry.isPicked(index.row()))
            return QColor(0xFFF3E0);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical) {
            const QString number = QString::number(section + 1);
            if (!m_entry.returnMode)
                return number;
            return (m_entry.isPicked(section) ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + number;
        }
        return section < m_columns.size() ? InvoiceDetailsRules::lineHeader(m_columns.at(section), lines()) : QVariant();
    }

    bool showFullItemNames = false;

private:
    const ItemReturnEntry& m_entry;
    Lines m_lines;
    QList<LineColumn> m_columns;
    // The lines' shares of the document's figures, as its papers print them.
    SaleFigures m_figures;
};

}  // namespace nv
