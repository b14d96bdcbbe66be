#pragma once

#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/details_screen.h"

namespace nv {

// The line table of a sale or an estimate (its lines in AppData): the invoice details'
// columns, each line's discount, taxes, amount and profit its share of the document's figures.
template <class Line>
class DocumentLinesModel : public RuledLinesModel<Line, LineColumn> {
    using Base = RuledLinesModel<Line, LineColumn>;

public:
    DocumentLinesModel(const ItemReturnEntry& entry, typename Base::Lines lines, QObject* parent = nullptr)
        : Base(entry, lines, LineColumn::Item, {true, true, true, false}, {}, parent)
    {
        Base::setRules(
            {[this] {
                 const AppData& data = appData();
                 m_figures = InvoiceTotals::of(this->lines(), data.globalTaxSystem).figures;
                 return InvoiceDetailsRules::lineColumns(this->lines(), data.globalUserRole, data.globalTaxSystem);
             },
             [this](const Line& line, int row, LineColumn column) {
                 const std::size_t at = std::size_t(row);
                 const SaleLineFigures share = at < m_figures.lines.size() ? m_figures.lines[at] : SaleLineFigures{};
                 return InvoiceDetailsRules::lineCell(line, share, column);
             },
             [this](LineColumn column) { return InvoiceDetailsRules::lineHeader(column, this->lines()); }});
    }

private:
    // The lines' shares of the document's figures, as its papers print them.
    SaleFigures m_figures;
};

}  // namespace nv
