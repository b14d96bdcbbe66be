/*
 * Builds the stock list's printed report as data: a title block, one table of products, a table of
 * totals, a note and the page header and footer. report() walks the shown products once for the
 * rows but takes the totals ready-made, so the caller must pass totals of the same view. Nothing
 * is drawn or saved here; the returned PdfReport holds texts and layout values only.
 */
#include "inventory_screen/core/stock_report.h"

#include "models/inventory_list_model.h"
#include "models/product_catalog.h"
#include "platform/decimal/number_format.h"

#include <QLocale>

namespace nv::stock_report {

using namespace pdf;

namespace {

const QString kTitle = QStringLiteral("PRODUCT REPORTS");
constexpr double kTableText = 7.5;
constexpr double kTablePadding = 3;

// `scale` is a factor on the layout's base size, so the title lines keep their proportions when
// that base changes.
Paragraph line(const QString& t, double scale, Align align = Align::Start, bool bold = false)
{
    return Paragraph(t, TextStyle(PdfReportLayout::kBase * scale, bold), align);
}

QString money(double v)
{
    return NumberFormat::money(v);
}

}  // namespace

// The English locale is fixed, so digits and AM/PM do not follow the system's language. With AP in
// the pattern the hours run to 12: 14:07 on 5 March 2024 gives "2024-03-05 02:07 PM".
QString stamp(const QDateTime& when)
{
    return QLocale(QLocale::English).toString(when, QStringLiteral("yyyy-MM-dd hh:mm AP"));
}

PdfReport report(const ProductView& shown, const stock_rules::Totals& totals, const Heading& heading)
{
    PdfReport r;
    r.fileName = QStringLiteral("Product-Reports.pdf");
    r.landscape = true;
    r.profile = PdfReport::Profile::None;
    r.title = kTitle;
    r.margins = Edges{cm(0.5), cm(1), cm(0.5), cm(0.5)};
    // Made once and used in the title block and the page header, so both show the same time.
    const QString date = QStringLiteral("Date: ") + stamp(heading.when);

    Blocks title;
    title.push_back(line(heading.businessName, 2.0, Align::Start, true));
    Row row;
    row.columns.resize(3);
    row.columns[0].blocks.push_back(line(heading.businessDescription, 1.4));
    row.columns[1].blocks.push_back(line(kTitle, 1.4, Align::Center, true));
    row.columns[2].blocks.push_back(line(date, 1.4, Align::End));
    title.push_back(std::move(row));
    title.push_back(Spacer{20});
    r.titleBlock = std::move(title);

    ReportTable t;
    // The header, alignments, widths and each row are matched by position, thirteen entries each.
    // A new column has to be added at the same place in all four.
    t.header = {QStringLiteral("SL#"),          QStringLiteral("CODE"),         QStringLiteral("DESCRIPTION"),
                QStringLiteral("CATEGORY"),     QStringLiteral("EXPIRY"),       QStringLiteral("RACK / BATCH NO"),
                QStringLiteral("ON-HAND QTY"),  QStringLiteral("UNIT COST"),    QStringLiteral("COST AMOUNT"),
                QStringLiteral("UNIT PRICE"),   QStringLiteral("PRICE AMOUNT"), QStringLiteral("UNIT PROFIT"),
                QStringLiteral("ESTIMATED PROFIT")};
    t.align = {Align::Center, Align::Left,  Align::Left,  Align::Center, Align::Center, Align::Center, Align::Right,
               Align::Right,  Align::Right, Align::Right, Align::Right,  Align::Right,  Align::Right};
    t.widths = {350, 600, 1000, 550, 550, 550, 550, 550, 550, 550, 550, 550, 550};
    // Thirteen columns across the page: a 13-digit code stays on one line.
    t.textSize = kTableText;
    t.padding = kTablePadding;
    t.rows.reserve(shown.size());
    int n = 0;
    for (const InventoryListModel& p : shown) {
        // With cost 6, price 10 and quantity 5 the row shows 30.00 cost, 50.00 price, 4.00 unit
        // profit and 20.00 estimated profit. Products are rounded only when written, so printed
        // rows may not add up to the total: three amounts of 0.333 print as 0.33 each, but their
        // sum prints as 1.00.
        const double profit = p.unitPrice - p.unitCost;
        // A quantity of -2 is printed as "-2.00*" and its amounts are negative too. The star
        // refers to the note below the totals, which leave such rows out.
        t.rows.append({QString::number(++n), p.barcode, p.item, p.categoryName, p.expiryDate, p.rackCode,
                       money(p.itemQty) + (p.itemQty < 0 ? QStringLiteral("*") : QString()), money(p.unitCost),
                       money(p.itemQty * p.unitCost), money(p.unitPrice), money(p.itemQty * p.unitPrice), money(profit),
                       money(p.itemQty * profit)});
    }
    r.tables.push_back(std::move(t));

    ReportTable sums;
    sums.header = {QString(), QStringLiteral("ITEMS"), QStringLiteral("COST"), QStringLiteral("PRICE"),
                   QStringLiteral("PROFIT")};
    sums.textSize = kTableText;
    sums.padding = kTablePadding;
    sums.align = {Align::Center, Align::Center, Align::Right, Align::Right, Align::Right};
    // The empty first heading stands above the "TOTAL" label, so five headings match five values.
    // `totals.items` also counts the starred products; only their amounts are missing.
    sums.rows.append({QStringLiteral("TOTAL"), QString::number(totals.items), money(totals.cost), money(totals.price),
                      money(totals.price - totals.cost)});
    r.totals = std::move(sums);

    r.declaration = QStringLiteral("* Negative quantity items are not included in total");
    r.declarationSize = PdfReportLayout::kBase * 1.1;
    r.declarationAlign = Align::Start;

    r.headerTitle = kTitle;
    r.headerEnd = date;
    r.headerScale = 1.1;
    r.headerBorder = 0.5;
    r.footerText = PdfReportLayout::poweredBy(heading.appName);
    return r;
}

}  // namespace nv::stock_report
