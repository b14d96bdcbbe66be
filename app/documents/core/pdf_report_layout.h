#pragma once

#include "platform/pdf/document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace nv {

// What the business block of a report prints: the business profile in AppData.
struct ReportBusiness {
    QString name;
    QString description;
    QString address;
    QString taxSystem;  // "VAT", "GST" or ""
    QString taxId;
    QString countryCode;
    QString contactNumber;
    QString email;
    QString website;
};

// A text table of a report: its header row, its rows, and per column an alignment (none:
// the header cell centred, body cells at the top left) and a fixed width (0: its content's).
// All widths are then scaled to the page, or with `keepFixed` only those of the other columns.
struct ReportTable {
    QStringList header;
    QList<QStringList> rows;
    std::vector<std::optional<pdf::Align>> align;
    std::vector<double> widths;
    bool keepFixed = false;
    // In place of the report style's 9.6 pt text and 5 pt padding.
    std::optional<double> textSize;
    std::optional<double> padding;
};

// One A4 list report or statement: what each report chooses; the frame does the rest.
struct PdfReport {
    enum class Profile { None, Report, Statement };

    QString fileName;  // also the share subject
    bool landscape = false;
    Profile profile = Profile::Report;
    QString title;
    QString startDate;  // "yyyy/MM/dd", as the host's fields show them
    QString endDate;
    double titleScale = 1.1;
    // In place of the title row, for a report whose title block is its own.
    std::optional<pdf::Blocks> titleBlock;
    std::vector<ReportTable> tables;
    std::optional<ReportTable> totals;
    QString declaration;
    // Above the declaration in place of the profile's 20 pt (30 pt for a statement).
    std::optional<double> declarationGap;
    // The declaration's text size and alignment.
    double declarationSize = 10;
    pdf::Align declarationAlign = pdf::Align::Justify;
    // In place of the frame's margins (1 cm, 2 cm at the top).
    std::optional<pdf::Edges> margins;
    // The header of page 2 and later.
    QString headerTitle;
    // At the end of the header line in place of the range, when not empty.
    QString headerEnd;
    double headerScale = 1.1;
    bool headerWithRange = true;
    // The title at the end of the header line (without the range).
    bool headerAtEnd = false;
    double headerBorder = 0.5;
    pdf::Color headerBorderColor = pdf::Color::rgb(0x9E9E9E);
    // In place of the business's contact lines at the right of the business block: each line
    // with its text scale.
    std::optional<std::vector<std::pair<QString, double>>> businessRight;
    // "Powered by " + the program's name, or the business's second footer text.
    QString footerText;
};

// The shared frame of the A4 list reports: page, business block, title, tables in the report
// style, totals, declaration, closing block, the boxed header of later pages and the footer.
class PdfReportLayout {
public:
    static constexpr double kBase = 12.0;
    static constexpr pdf::Color kGrey = pdf::Color::rgb(0x9E9E9E);

    static pdf::Document document(const PdfReport& report, const ReportBusiness& business);

    // "TRN: ", "GSTNO: " or "GSTIN: " and the tax id; empty without a tax id or tax system.
    static QString taxLine(const ReportBusiness& business);
    // Every pair of blanks made one, in one pass from the left (three blanks become two).
    static QString singleBlanks(QString text);
    static QString range(const QString& startDate, const QString& endDate);
    static QString poweredBy(const QString& appName);
    // Two texts at the two ends of a line.
    static pdf::Row ends(pdf::Paragraph start, pdf::Paragraph end);
    // The footer of every page: the text at the left, "Page n of N" at the right.
    static pdf::Blocks pageFooter(const QString& text, const pdf::PageContext& page);
    // A table in the report style: 1 pt black lines, 5 pt padding, the header row bold, all
    // at 9.6 pt, widths scaled to the page.
    static pdf::Table table(const ReportTable& table);
    // The totals table of a list report: an empty corner over "TOTAL", then each header over
    // its value, the values right-aligned.
    static ReportTable totalsTable(const QStringList& headers, const QStringList& values);
};

}  // namespace nv
