/*
 * Builds the fixed input of the report benchmark: the seller's details and one sales table whose
 * rows are computed from their number alone, so the same row count gives the same table on every
 * run. The caller hands the results of report() and business() together to
 * PdfReportLayout::document(), and the outcome goes to the renderer.
 */
#pragma once

// The 100-page report of the PDF benchmark (the texts tcpdf_report.php and reportlab_report.py
// write), for bench_pdf and for pdf_report_once, which makes it in a process of its own.

#include "documents/core/pdf_report_layout.h"

#include <QStringList>

#include <cstdio>

namespace nv::bench {

// Rows that fill 100 pages of the report.
inline constexpr int kRows = 2690;

inline ReportBusiness business()
{
    return ReportBusiness{
        QStringLiteral("Sri Lakshmi Traders"),
        QStringLiteral("Wholesale and retail"),
        QStringLiteral("Shop 4, Market Yard, Nagpur 440001"),
        QStringLiteral("GST"),
        QStringLiteral("27AAACS1234K1Z2"),
        QStringLiteral("91"),
        QStringLiteral("+91 9123456780"),
        QStringLiteral("accounts@srilakshmi.example"),
        QStringLiteral("www.srilakshmi.example")};
}

// The texts tcpdf_report.php writes.
inline PdfReport report(int rows)
{
    PdfReport r;
    r.fileName = QStringLiteral("Sales-Report.pdf");
    r.title = QStringLiteral("SALES REPORT");
    r.headerTitle = r.title;
    r.startDate = QStringLiteral("2024/04/01");
    r.endDate = QStringLiteral("2025/03/31");
    r.footerText = PdfReportLayout::poweredBy(QStringLiteral("Norvado"));
    r.declaration = QStringLiteral("DECLARATION: We declare that this report shows the actual sales of the period and "
                                   "that all particulars are true and correct (E&OE).");
    ReportTable t;
    t.header = {
        QStringLiteral("SL#"),
        QStringLiteral("INVOICE#"),
        QStringLiteral("DATE"),
        QStringLiteral("CUSTOMER"),
        QStringLiteral("PRICE"),
        QStringLiteral("TAX"),
        QStringLiteral("BILL")};
    using pdf::Align;
    // One entry per header column, in the same order; the cells appended to each row below follow
    // it too, so a column added or moved must change in all three places.
    t.align = {Align::Center, Align::Center, Align::Center, Align::Left, Align::Right, Align::Right, Align::Right};
    char buf[64];
    for (int i = 1; i <= rows; ++i) {
        const double price = i * 12.5;
        QStringList row;
        row << QString::number(i);
        std::snprintf(buf, sizeof buf, "%05d/ON/B2C/2024-25", i);
        row << QString::fromLatin1(buf);
        // The remainder keeps the day between 01 and 28: row 27 gets 28, row 28 starts again at
        // 01.
        std::snprintf(buf, sizeof buf, "2024/05/%02d", 1 + i % 28);
        row << QString::fromLatin1(buf);
        row << QStringLiteral("Customer %1").arg(i % 97);
        // Price, 18% tax and their sum, rounded only when printed: row 1 gives 12.50, 2.25 and
        // 14.75.
        for (double v : {price, price * 0.18, price * 1.18}) {
            std::snprintf(buf, sizeof buf, "%.2f", v);
            row << QString::fromLatin1(buf);
        }
        t.rows.append(row);
    }
    r.tables.push_back(std::move(t));
    return r;
}

}  // namespace nv::bench
