/*
 * Turns a report's data and its business into a PDF document description. The body is filled in
 * reading order: the business block, the title, the report's tables, then one closing group with
 * totals, declaration and signature. Tables and totals go through the same conversion, so they
 * share borders and default sizes. The page header and footer are not in the body: they are
 * functions stored in the document that build their blocks from a page's number and the page
 * count. They hold copies of the texts they print, so the report need not outlive the call.
 */
#include "documents/core/pdf_report_layout.h"

namespace nv {

using namespace pdf;

namespace {

// Text scales multiply this size, so a scale of 2.0 prints at twice the base.
constexpr double kBase = PdfReportLayout::kBase;

Paragraph
scaledText(const QString& t, double scale, Align align = Align::Start, bool bold = false, Color color = kBlack)
{
    return Paragraph(t, TextStyle(kBase * scale, bold, color), align);
}

// A statement splits the row 6 to 4 and has smaller contact lines; other profiles split it 5 to 5.
// Empty business fields still add their paragraph.
Blocks businessBlock(const ReportBusiness& b, const PdfReport& report)
{
    const bool statement = report.profile == PdfReport::Profile::Statement;
    Blocks out;
    out.push_back(scaledText(b.name, 2.0, Align::Start, true));
    Row row;
    row.columns.resize(2);
    row.columns[0].share = statement ? 6 : 5;
    row.columns[1].share = statement ? 4 : 5;
    // This reference and the one for the right column point into the row's columns, so the resize
    // must come before them and the move into the result after their last use.
    Blocks& left = row.columns[0].blocks;
    left.push_back(scaledText(b.description, 1.4));
    left.push_back(scaledText(PdfReportLayout::singleBlanks(b.address), 1.1));
    left.push_back(scaledText(PdfReportLayout::taxLine(b), 1.1, Align::Start, true));
    Blocks& right = row.columns[1].blocks;
    // The report's own lines, each with its scale, replace the contact number, email and website
    // altogether.
    if (report.businessRight) {
        for (const auto& [line, scale] : *report.businessRight)
            right.push_back(scaledText(line, scale, Align::End));
    } else {
        right.push_back(scaledText(b.contactNumber, statement ? 1.4 : 1.5, Align::End));
        right.push_back(scaledText(b.email, statement ? 1.1 : 1.25, Align::End));
        right.push_back(scaledText(b.website, statement ? 1.1 : 1.25, Align::End));
    }
    out.push_back(std::move(row));
    out.push_back(Spacer{statement ? 10.0 : 20.0});
    return out;
}

}  // namespace

// Aligns nothing itself: the caller gives the end paragraph Align::End to set it against the right
// edge.
Row PdfReportLayout::ends(Paragraph start, Paragraph end)
{
    Row row;
    row.columns.resize(2);
    row.columns[0].blocks.push_back(std::move(start));
    row.columns[1].blocks.push_back(std::move(end));
    return row;
}

// The label follows the tax system, and for GST the country code: "91" gives "GSTIN: ", any other
// code "GSTNO: ". Without a tax id, or under another system, the line is empty.
QString PdfReportLayout::taxLine(const ReportBusiness& b)
{
    if (b.taxId.isEmpty())
        return {};
    if (b.taxSystem == QLatin1String("VAT"))
        return QStringLiteral("TRN: ") + b.taxId;
    if (b.taxSystem == QLatin1String("GST"))
        return (b.countryCode == QLatin1String("91") ? QStringLiteral("GSTIN: ") : QStringLiteral("GSTNO: ")) + b.taxId;
    return {};
}

QString PdfReportLayout::singleBlanks(QString t)
{
    return t.replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString PdfReportLayout::range(const QString& startDate, const QString& endDate)
{
    return QStringLiteral("From ") + startDate + QStringLiteral(" To ") + endDate;
}

QString PdfReportLayout::poweredBy(const QString& appName)
{
    return QStringLiteral("Powered by ") + appName;
}

Blocks PdfReportLayout::pageFooter(const QString& footerText, const PageContext& page)
{
    const QString count = QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount);
    return {
        ends(scaledText(footerText, 1.0, Align::Start, false, kGrey), scaledText(count, 1.0, Align::End, false, kGrey)),
        Spacer{cm(1)}};
}

Table PdfReportLayout::table(const ReportTable& source)
{
    Table t;
    // The longest of header, alignments and widths sets the column count, so a short list is never
    // read past its end. With 4 headers, 2 widths and no alignments there are 4 columns: the last
    // two get width 0 and none has an alignment. Data rows do not count here.
    const std::size_t n = std::max<std::size_t>(
        static_cast<std::size_t>(source.header.size()), std::max(source.align.size(), source.widths.size()));
    for (std::size_t i = 0; i < n; ++i) {
        TableColumn c;
        c.width = i < source.widths.size() ? source.widths[i] : 0.0;
        c.align = i < source.align.size() ? source.align[i] : std::nullopt;
        t.columns.push_back(c);
    }
    t.style.borderWidth = 1;
    t.style.borderColor = kBlack;
    t.style.padding = source.padding.value_or(5);
    t.style.keepFixed = source.keepFixed;
    t.style.header = TextStyle(source.textSize.value_or(kBase * 0.8), true);
    t.style.body = TextStyle(source.textSize.value_or(kBase * 0.8), false);
    t.headerRows = 1;
    t.rows.reserve(static_cast<std::size_t>(source.rows.size()) + 1);
    auto row = [](const QStringList& cells) {
        TableRow r;
        r.cells.reserve(static_cast<std::size_t>(cells.size()));
        for (const QString& c : cells)
            r.cells.emplace_back(c);
        return r;
    };
    // The header goes in first because headerRows = 1 marks the first row as the heading.
    t.rows.push_back(row(source.header));
    for (const QStringList& cells : source.rows)
        t.rows.push_back(row(cells));
    return t;
}

// Both lists are shifted one cell to the right to make room for the label: headers Qty, Amount
// with values 3, 250 give the rows "", Qty, Amount and TOTAL, 3, 250. The added cell also means
// the first alignment exists even when the headers are empty.
ReportTable PdfReportLayout::totalsTable(const QStringList& headers, const QStringList& values)
{
    ReportTable t;
    t.header = QStringList{QString()} + headers;
    t.rows.append(QStringList{QStringLiteral("TOTAL")} + values);
    t.align.assign(static_cast<std::size_t>(t.header.size()), Align::Right);
    t.align[0] = Align::Center;
    return t;
}

Document PdfReportLayout::document(const PdfReport& report, const ReportBusiness& business)
{
    Document d;
    d.title = report.fileName;
    d.format.width = kA4Width;
    d.format.height = kA4Height;
    d.format.margins = report.margins.value_or(Edges{cm(1), cm(2), cm(1), cm(1)});
    d.format.landscape = report.landscape;
    const bool statement = report.profile == PdfReport::Profile::Statement;
    // The call is qualified because the local variable hides the function of the same name.
    const QString range = PdfReportLayout::range(report.startDate, report.endDate);

    if (report.profile != PdfReport::Profile::None)
        d.body = businessBlock(business, report);
    // A title block replaces both the title row and the gap of 5 below it, so it has to bring its
    // own spacing.
    if (report.titleBlock) {
        d.body.insert(d.body.end(), report.titleBlock->begin(), report.titleBlock->end());
    } else {
        d.body.push_back(
            ends(scaledText(report.title, report.titleScale), scaledText(range, report.titleScale, Align::End)));
        d.body.push_back(Spacer{5});
    }
    for (const ReportTable& t : report.tables)
        d.body.push_back(table(t));
    // The totals, the declaration and the closing block stand on the page of the last rows.
    KeepWithLast end;
    if (report.totals) {
        end.blocks.push_back(Spacer{20});
        end.blocks.push_back(table(*report.totals));
    }
    // This gap is added even when there is no declaration, and then parts the signature from what
    // stands above it.
    end.blocks.push_back(Spacer{report.declarationGap.value_or(statement ? 30.0 : 20.0)});
    if (!report.declaration.isEmpty()) {
        Paragraph declaration(report.declaration, TextStyle(report.declarationSize), report.declarationAlign);
        declaration.lineSpacing = 1;
        end.blocks.push_back(std::move(declaration));
        end.blocks.push_back(Spacer{cm(0.5)});
    }
    Box closing;
    closing.blocks.push_back(Spacer{mm(2)});
    Paragraph name = scaledText(QStringLiteral("For ") + business.name, 1.3, Align::End);
    name.outlineLevel = 3;
    closing.blocks.push_back(std::move(name));
    closing.blocks.push_back(Spacer{mm(4) + 20});
    closing.blocks.push_back(scaledText(QStringLiteral("Authorised Signatory"), 1.1, Align::End));
    end.blocks.push_back(std::move(closing));
    d.body.push_back(std::move(end));

    const QString headerTitle = report.headerTitle;
    const double headerScale = report.headerScale;
    // An explicit end text wins over the date range; with neither, the right side stays empty.
    const QString headerRange = !report.headerEnd.isEmpty() ? report.headerEnd
        : report.headerWithRange                            ? range
                                                            : QString();
    const bool headerAtEnd = report.headerAtEnd;
    const double border = report.headerBorder;
    const Color borderColor = report.headerBorderColor;
    // Captures by value, since the header is built after this function has returned; the locals
    // above keep the report reference itself out of the capture.
    d.header = [=](const PageContext& page) -> Blocks {
        // The first page already opens with the body's own title, so the running header starts on
        // page 2.
        if (page.pageNumber == 1)
            return {};
        Box box;
        box.border = border;
        box.borderColor = borderColor;
        if (headerAtEnd)
            box.blocks.push_back(scaledText(headerTitle, headerScale, Align::End, false, kGrey));
        else
            box.blocks.push_back(PdfReportLayout::ends(
                scaledText(headerTitle, headerScale, Align::Start, false, kGrey),
                scaledText(headerRange, headerScale, Align::End, false, kGrey)));
        return {box, Spacer{cm(1)}};
    };
    const QString footerText = report.footerText;
    d.footer = [footerText](const PageContext& page) { return pageFooter(footerText, page); };
    return d;
}

}  // namespace nv
