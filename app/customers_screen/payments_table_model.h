/*
 * Adapts a payment list held in AppData to a Qt table, for whichever payment type the template is
 * given. The model stores which list to read, a function that makes the cell texts, and the
 * headings, but no rows. After the list changes, reload() must be called before a view asks again.
 */
#pragma once

#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QAbstractTableModel>

#include <utility>
#include <vector>

namespace nv {

// The table of the payments in AppData, received from customers or made to suppliers: one row
// per payment, numbered from 1, each cell centred text by the side's rule.
template <class Payment>
class PaymentsTableModel : public QAbstractTableModel {
public:
    using List = QList<Payment> AppData::*;
    using Cell = QString (*)(const Payment&, int column);

    // The number of headings is the number of columns. With six of them, cell must handle columns
    // 0 to 5.
    PaymentsTableModel(List list, Cell cell, std::vector<TextPair> heads, QObject* parent = nullptr)
        : QAbstractTableModel(parent),
          m_list(list),
          m_cell(cell),
          m_heads(std::move(heads))
    {}

    void reload()
    {
        // The list has already changed by now, so exact row signals are not possible. A full reset
        // makes views drop their old indexes and ask for everything again, which also loses
        // selection.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int((appData().*m_list).size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_heads.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QList<Payment>& list = appData().*m_list;
        // The shared list can shrink before reload() has run, so an index a view still holds may
        // lie past its end.
        if (!index.isValid() || index.row() >= list.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_cell(list[index.row()], index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return QString::number(section + 1);
        return section >= 0 && section < int(m_heads.size()) ? m_heads[std::size_t(section)].text() : QString();
    }

private:
    List m_list;
    Cell m_cell;
    std::vector<TextPair> m_heads;
};

}  // namespace nv
