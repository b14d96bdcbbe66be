/*
 * Sizes a table's columns, measures its rows and draws them with their fills, texts and lines.
 * Column widths come first, because a cell's text wraps to its column and so decides the row's
 * height; the lines come last, from the boxes of the rows already drawn. The same steps serve a
 * table measured, drawn at a fixed place, or flowed down the body over several pages. Cell texts
 * pass through the scratch span m_cellSpans[0], whose content lasts only until the next cell is
 * measured.
 */
#include "platform/pdf/pdf_layout.h"

#include <QRegularExpression>

#include <algorithm>

// Tables: columns, rows, their lines, and rows that flow over pages.

namespace nv::pdf::layout {

// The longest row counts as well as the definitions: three definitions and a row of five cells
// make five columns, the last two sized by their content. `x` moves only the positions, not the
// widths.
Engine::Columns Engine::tableColumns(const Table& t, double width, double x)
{
    std::size_t n = t.columns.size();
    for (const TableRow& r : t.rows)
        n = std::max(n, r.cells.size());
    Columns c;
    c.w.assign(n, 0.0);
    c.x.assign(n, 0.0);
    const double padding = std::max(0.0, finite(t.style.padding)) * 2;
    double fixed = 0;
    double shares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TableColumn column = i < t.columns.size() ? t.columns[i] : TableColumn{};
        if (column.width > 0) {
            c.w[i] = column.width;
            fixed += column.width;
        } else if (column.share > 0) {
            shares += column.share;
        } else {
            double natural = 0;
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                if (i >= t.rows[r].cells.size())
                    continue;
                const TableCell& cell = t.rows[r].cells[i];
                if (!cell.blocks.empty()) {
                    natural = std::max(natural, naturalWidth(cell.blocks));
                } else if (!cell.text.isEmpty()) {
                    m_cellSpans[0].text = cell.text;
                    m_cellSpans[0].style = cellStyle(t, r, cell);
                    natural = std::max(natural, static_cast<double>(m_shaper.naturalWidth(m_cellSpans)));
                }
            }
            // The extra 0.01 keeps rounding from wrapping the widest text: 50 wide with 4 of
            // padding on each side gives 58.01.
            c.w[i] = natural + padding + 0.01;
            fixed += c.w[i];
        }
    }
    if (shares > 0) {
        // Of a width of 500 with 200 taken, shares of 1 and 2 get 100 and 200. Nothing left gives
        // 0, not a negative width.
        const double rest = std::max(0.0, width - fixed);
        for (std::size_t i = 0; i < n; ++i) {
            const TableColumn column = i < t.columns.size() ? t.columns[i] : TableColumn{};
            if (!(column.width > 0) && column.share > 0)
                c.w[i] = rest * column.share / shares;
        }
    }
    double total = 0;
    for (double w : c.w)
        total += w;
    if (t.style.stretch && total > width + kEpsilon && narrowToFit(t, c.w, width)) {
        total = width;
    } else if (t.style.stretch && total > 0) {
        double kept = 0;
        if (t.style.keepFixed)
            for (std::size_t i = 0; i < n; ++i)
                if (i < t.columns.size() && t.columns[i].width > 0)
                    kept += c.w[i];
        // Fixed widths are kept only where they leave room and another column can take up the
        // difference, which also avoids a division by 0. In 500 with 100 kept and 200 in the
        // others, the others double to 400.
        const bool keep = kept > 0 && total - kept > 0 && kept < width;
        const double scale = keep ? (width - kept) / (total - kept) : width / total;
        for (std::size_t i = 0; i < n; ++i)
            if (!keep || !(i < t.columns.size() && t.columns[i].width > 0))
                c.w[i] *= scale;
        total = width;
    }
    c.total = total;
    c.left = t.style.stretch ? x : placeX(t.style.align, x, width, total);
    double cx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Right to left, the first column stands at the right edge: widths 100 and 50 from left 0
        // give x 50 and 0.
        c.x[i] = m_rtl ? c.left + total - cx - c.w[i] : c.left + cx;
        cx += c.w[i];
    }
    return c;
}

// Narrows `w` in place, for widths that add up to more than `width`. Columns that may wrap give
// first, one-line columns only for what is still needed. False leaves the fitting to the caller's
// scaling.
bool Engine::narrowToFit(const Table& t, std::vector<double>& w, double width)
{
    const std::size_t n = w.size();
    auto column = [&](std::size_t i) { return i < t.columns.size() ? t.columns[i] : TableColumn{}; };
    bool anyOneLine = false;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        anyOneLine = anyOneLine || column(i).oneLine;
        total += w[i];
    }
    if (!anyOneLine)
        return false;
    const double padding = std::max(0.0, finite(t.style.padding)) * 2;
    // What each column can give: any but a one-line column down to its widest word, a kept
    // fixed width too (its texts wrap before a figure is set smaller).
    std::vector<double> floor(n, 0.0);
    double give = 0;
    double oneLine = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TableColumn col = column(i);
        if (col.oneLine) {
            floor[i] = w[i];
            if (!(t.style.keepFixed && col.width > 0))
                oneLine += w[i];
        } else if (col.share > 0 && !(col.width > 0)) {
            // Shares were dealt from what the other columns left, which is 0 once those alone are
            // too wide.
            floor[i] = w[i];
        } else {
            floor[i] = std::min(w[i], widestWord(t, i) + padding + 0.01);
        }
        give += w[i] - floor[i];
    }
    double need = total - width;
    if (give > 0) {
        const double taken = std::min(need, give);
        // Each column loses in proportion to what it can give, so none falls below its floor: to
        // save 100 where two can give 150 and 50, they lose 75 and 25.
        for (std::size_t i = 0; i < n; ++i)
            w[i] -= (w[i] - floor[i]) * taken / give;
        need -= taken;
    }
    if (need <= kEpsilon)
        return true;
    // Still too wide: the widest one-line columns narrow, their texts set smaller.
    if (!(oneLine > need))
        return false;
    std::vector<std::size_t> narrowing;
    std::vector<double> widths;
    for (std::size_t i = 0; i < n; ++i) {
        const TableColumn col = column(i);
        if (col.oneLine && !(t.style.keepFixed && col.width > 0)) {
            narrowing.push_back(i);
            widths.push_back(w[i]);
        }
    }
    // One-line widths 120, 80 and 40 with 40 still to save must add up to 200, so the widest is
    // cut to 80 and the others stay.
    widths = narrowedWidths(std::move(widths), oneLine - need);
    for (std::size_t k = 0; k < narrowing.size(); ++k)
        w[narrowing[k]] = widths[k];
    return true;
}

// The inner width below which a word of the column would break. Nested blocks count with their
// whole natural width, so they are not asked to wrap.
double Engine::widestWord(const Table& t, std::size_t column)
{
    double widest = 0;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (column >= t.rows[r].cells.size())
            continue;
        const TableCell& cell = t.rows[r].cells[column];
        if (!cell.blocks.empty()) {
            widest = std::max(widest, naturalWidth(cell.blocks));
            continue;
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        m_cellSpans[0].style = cellStyle(t, r, cell);
        for (const QString& word : cell.text.split(blanks, Qt::SkipEmptyParts)) {
            m_cellSpans[0].text = word;
            widest = std::max(widest, static_cast<double>(m_shaper.naturalWidth(m_cellSpans)));
        }
    }
    return widest;
}

// Makes the text of a one-line column smaller when it is wider than `inner`; `scale` gets the
// factor, 1 when nothing changed. Measuring leaves the unreduced style in m_cellSpans[0], so
// callers fill the span again before laying the text.
TextStyle Engine::cellTextStyle(
    const Table& t, std::size_t row, std::size_t column, const TableCell& cell, double inner, double* scale)
{
    TextStyle style = cellStyle(t, row, cell);
    if (scale)
        *scale = 1;
    if (column >= t.columns.size() || !t.columns[column].oneLine || !(style.size > 0))
        return style;
    m_cellSpans[0].text = cell.text;
    m_cellSpans[0].style = style;
    const double natural = m_shaper.naturalWidth(m_cellSpans);
    if (natural > inner) {
        // The 0.999 keeps rounding from wrapping the smaller text: 120 wide in a cell of 90 gives
        // 0.749, and size 10 becomes 7.49.
        const double factor = inner / natural * 0.999;
        style.size *= factor;
        if (scale)
            *scale = factor;
    }
    return style;
}

TextStyle Engine::cellStyle(const Table& t, std::size_t row, const TableCell& cell) const
{
    if (cell.style)
        return *cell.style;
    if (t.rows[row].style)
        return *t.rows[row].style;
    return static_cast<int>(row) < t.headerRows ? t.style.header : t.style.body;
}

// A column's alignment holds for its header cells too; centring is for headers whose cell and
// column say nothing.
Align Engine::cellAlign(const Table& t, std::size_t row, std::size_t column, const TableCell& cell) const
{
    if (cell.align)
        return *cell.align;
    if (column < t.columns.size() && t.columns[column].align)
        return *t.columns[column].align;
    return static_cast<int>(row) < t.headerRows ? Align::Center : Align::Start;
}

// The tallest cell decides. `inner` has to be worked out as in drawRow, or the text would wrap
// differently from what was measured.
double Engine::rowHeight(const Table& t, const Columns& c, std::size_t row)
{
    const TableRow& r = t.rows[row];
    const double padding = std::max(0.0, finite(t.style.padding));
    double h = 0;
    for (std::size_t i = 0; i < r.cells.size() && i < c.w.size(); ++i) {
        const TableCell& cell = r.cells[i];
        const double inner = std::max(1.0, c.w[i] - 2 * padding);
        if (!cell.blocks.empty()) {
            h = std::max(h, measureBlocks(cell.blocks, inner));
        } else if (!cell.text.isEmpty()) {
            // A text set smaller takes the height it would have had.
            double scale = 1;
            const TextStyle style = cellTextStyle(t, row, i, cell, inner, &scale);
            m_cellSpans[0].text = cell.text;
            m_cellSpans[0].style = style;
            h = std::max(h, layText(&cell, m_cellSpans, inner, 0, 0).height / scale);
        }
    }
    return h + 2 * padding;
}

void Engine::drawRow(const Table& t, const Columns& c, std::size_t row, double y, double h)
{
    const TableRow& r = t.rows[row];
    const double padding = std::max(0.0, finite(t.style.padding));
    std::optional<Color> fill = r.fill;
    if (!fill && static_cast<int>(row) < t.headerRows)
        fill = t.style.headerFill;
    if (fill)
        m_stream->fillRect(c.left, y, c.total, h, *fill);
    for (std::size_t i = 0; i < r.cells.size() && i < c.w.size(); ++i) {
        const TableCell& cell = r.cells[i];
        const double inner = std::max(1.0, c.w[i] - 2 * padding);
        const double x = c.x[i] + padding;
        if (!cell.blocks.empty()) {
            drawBlocks(cell.blocks, x, y + padding, inner);
        } else if (!cell.text.isEmpty()) {
            double scale = 1;
            const TextStyle style = cellTextStyle(t, row, i, cell, inner, &scale);
            m_cellSpans[0].text = cell.text;
            m_cellSpans[0].style = style;
            const LaidText& laid = layText(&cell, m_cellSpans, inner, 0, 0);
            const Align align = cellAlign(t, row, i, cell);
            // The top of the current line. An ascent of 7.5 at scale 0.75 moves the first line
            // down by 2.5, to the baseline at 10 that full size would have.
            double ly = y + padding;
            // A text set smaller stands on the line its row's other texts stand on.
            if (scale < 1 && !laid.lines.empty())
                ly += laid.lines.front().ascent * (1 / scale - 1);
            for (const TextLine& line : laid.lines) {
                drawLine(laid, line, x, inner, ly, align);
                ly += lineHeight(laid, line);
            }
        }
    }
}

// Takes the rows of one page. The outer top and bottom lines go by the first and last box in
// `rows`, so a table split over pages gets them on each page.
void Engine::drawTableLines(const Table& t, const Columns& c, const std::vector<RowBox>& rows)
{
    const TableStyle& s = t.style;
    if (!(s.borderWidth > 0) || rows.empty())
        return;
    const double left = c.left;
    const double right = c.left + c.total;
    // The literal sides of the start and the end.
    const bool leftLine = m_rtl ? s.lines.end : s.lines.start;
    const bool rightLine = m_rtl ? s.lines.start : s.lines.end;
    for (std::size_t i = 0; i < rows.size();) {
        if (!rows[i].bordered) {
            ++i;
            continue;
        }
        // With rows 0, 1 and 3 bordered and 2 not, the runs are 0 to 1 and 3 alone. The line under
        // row 1 and the one over row 3 follow betweenRows, being inside the table.
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].bordered)
            ++j;
        const double top = rows[i].top;
        const double bottom = rows[j].bottom;
        for (std::size_t k = i; k <= j; ++k) {
            const bool first = k == i;
            if (first ? (i == 0 ? s.lines.top : s.lines.betweenRows) : s.lines.betweenRows)
                m_stream->line(left, rows[k].top, right, rows[k].top, s.borderWidth, s.borderColor);
        }
        if (j + 1 == rows.size() ? s.lines.bottom : s.lines.betweenRows)
            m_stream->line(left, bottom, right, bottom, s.borderWidth, s.borderColor);
        if (leftLine)
            m_stream->line(left, top, left, bottom, s.borderWidth, s.borderColor);
        if (s.lines.betweenColumns) {
            for (std::size_t col = 0; col + 1 < c.w.size(); ++col) {
                const double edge = m_rtl ? c.x[col] : c.x[col] + c.w[col];
                m_stream->line(edge, top, edge, bottom, s.borderWidth, s.borderColor);
            }
        }
        if (rightLine)
            m_stream->line(right, top, right, bottom, s.borderWidth, s.borderColor);
        i = j + 1;
    }
}

// Must size columns and rows as drawTable does, or the height reserved would differ from the
// height drawn.
double Engine::measureTable(const Table& t, double width)
{
    const Columns c = tableColumns(t, width, 0);
    double h = 0;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        h += rowHeight(t, c, r);
    return h;
}

void Engine::drawTable(const Table& t, double x, double y, double width)
{
    const Columns c = tableColumns(t, width, x);
    std::vector<RowBox> boxes;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const double h = rowHeight(t, c, r);
        drawRow(t, c, r, y, h);
        boxes.push_back({y, y + h, !t.rows[r].borderless});
        y += h;
    }
    // Each row's fill begins where the row above ends and would cover half of a line drawn there
    // earlier.
    drawTableLines(t, c, boxes);
}

// Draws from m_y downwards and leaves m_y under the last row. Header rows are repeated after each
// break, and a row is drawn whole on one page.
void Engine::flowTable(const Table& t, double tail)
{
    const Columns c = tableColumns(t, m_width, m_left);
    const std::size_t headers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, t.headerRows)), t.rows.size());
    std::vector<double> headerHeights;
    double headerTotal = 0;
    for (std::size_t r = 0; r < headers; ++r) {
        headerHeights.push_back(rowHeight(t, c, r));
        headerTotal += headerHeights.back();
    }
    std::vector<RowBox> boxes;
    auto drawHeaders = [&] {
        for (std::size_t r = 0; r < headers; ++r) {
            drawRow(t, c, r, m_y, headerHeights[r]);
            boxes.push_back({m_y, m_y + headerHeights[r], !t.rows[r].borderless});
            m_y += headerHeights[r];
        }
    };
    // The boxes hold positions on the current page, so their lines must be drawn before it is
    // finished and the boxes dropped before the next one.
    auto breakPage = [&] {
        drawTableLines(t, c, boxes);
        boxes.clear();
        m_stream->flush();
        finishPage();
        startPage();
    };
    // What follows the last row goes with it, where a page can hold them together.
    const std::size_t last = t.rows.size() > headers ? t.rows.size() - 1 : headers;
    // Gives 0 where headers, row and tail exceed the page body, so no break is made in vain: 30,
    // 20 and 60 do not fit 100. In a table of headers alone `last` equals `headers`, so the tail
    // counts with them.
    auto keep = [&](std::size_t row, double h) {
        return row == last && tail > 0 && headerTotal + h + tail <= bodyHeightOf(m_page + 2) + kEpsilon ? tail : 0.0;
    };
    // The header rows go with the first row under them.
    const double firstRow = headers < t.rows.size() ? rowHeight(t, c, headers) : 0;
    if (m_y + headerTotal + firstRow + keep(headers, firstRow) > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon)
        breakPage();
    drawHeaders();
    for (std::size_t r = headers; r < t.rows.size(); ++r) {
        const double h = rowHeight(t, c, r);
        // The second condition wants a body row on the page already. A row too tall for it is
        // drawn right under the headers, as another break would only leave a page of bare headers.
        if (m_y + h + keep(r, h) > m_bodyBottom + kEpsilon && m_y > m_bodyTop + headerTotal + kEpsilon) {
            breakPage();
            drawHeaders();
        }
        drawRow(t, c, r, m_y, h);
        boxes.push_back({m_y, m_y + h, !t.rows[r].borderless});
        m_y += h;
        releaseTexts();
    }
    drawTableLines(t, c, boxes);
}

}  // namespace nv::pdf::layout
