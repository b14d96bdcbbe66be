// The list reports and the collection slips. Golden cases: tests/data/reports/<case>.json (the
// rows as the service sends them, the business and the list's settings) beside <case>.txt:
// the file name, the page count and sizes, and pdftotext -layout of every page. The totals
// are the program's own sums of the rows. Every case is also checked for its page size, its
// embedded fonts and a sound file, and read back with the document checker's pieces: every
// amount column sums to its total, a purchase's bill is its cost and taxes, a slip's TO BANK
// A/C is what was paid to the bank.
#include "documents/core/collection_slip_pdf.h"
#include "documents/core/estimate_reports.h"
#include "documents/core/purchase_report.h"
#include "documents/core/sales_reports.h"
#include "models/record_table.h"
#include "platform/pdf/pdf_render.h"
#include "support/document_checker.h"
#include "support/golden_files.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace nv;
using nv::test::GoldenFiles;
namespace tools = nv::test::pdf;
using Case = nlohmann::json;

namespace {

QString dataDir()
{
    // NV_TEST_DATA_DIR has to be defined by the build as a string literal; the compiler joins it
    // with "/reports".
    return QStringLiteral(NV_TEST_DATA_DIR "/reports");
}

QString str(const Case& o, const char* key)
{
    // A missing key, a value that is no string and a parent that is no object all give an empty
    // string. A number written without quotes in a case is therefore read as empty, not converted.
    return o.is_object() && o.contains(key) && o[key].is_string() ? QString::fromStdString(o[key].get<std::string>())
                                                                  : QString();
}

// The rows of a case; a row with "repeat" stands that many times, "{n}" in its texts counting.
QByteArray rowsOf(const Case& c, const char* key = "rows")
{
    // A case without the key gives an empty array, so the models then read "[]".
    Case out = Case::array();
    for (const Case& row : c.value(key, Case::array())) {
        const int times = row.value("repeat", 1);
        for (int n = 1; n <= times; ++n) {
            Case r = row;
            // "repeat" belongs to the case file and not to the service's rows, so it is taken out
            // before the models read them.
            r.erase("repeat");
            for (auto& [k, v] : r.items())
                if (v.is_string()) {
                    std::string text = v.get<std::string>();
                    // Replaces every "{n}" in the text. With "repeat" 3, "INV-{n}" becomes INV-1,
                    // INV-2 and INV-3; without "repeat" the number is 1. Only digits are put in,
                    // so the search comes to an end.
                    for (std::size_t at; (at = text.find("{n}")) != std::string::npos;)
                        text.replace(at, 3, std::to_string(n));
                    v = text;
                }
            out.push_back(r);
        }
    }
    // Back to JSON text, because models::readList() is handed bytes, like a reply of the service.
    return QByteArray::fromStdString(out.dump());
}

ReportBusiness businessOf(const Case& c)
{
    const Case b = c.value("business", Case::object());
    // Filled by position: these values must stay in the order in which ReportBusiness declares its
    // members.
    return ReportBusiness{
        str(b, "name"),
        str(b, "description"),
        str(b, "address"),
        str(b, "tax_system"),
        str(b, "tax_id"),
        str(b, "country_code"),
        str(b, "contact_number"),
        str(b, "email"),
        str(b, "website")};
}

const QString kFooter = PdfReportLayout::poweredBy(QStringLiteral("Norvado"));

// Only two names are told apart; anything else, an empty name too, gives TopSellingProducts.
Ranking rankingOf(const QString& name)
{
    if (name == QLatin1String("high_profiting"))
        return Ranking::HighProfitingProducts;
    if (name == QLatin1String("top_sellers"))
        return Ranking::TopPerformingSellers;
    return Ranking::TopSellingProducts;
}

// A row whose bill is not its price less discount plus its taxes and rounding: an input that
// does not add up by itself.
QString unsound(const Case& c)
{
    const QString report = str(c, "report");
    // The rows carry amounts as strings. A missing amount counts as 0, while one written as a bare
    // JSON number makes value() throw.
    const auto num = [](const Case& row, const char* key) {
        return QString::fromStdString(row.value(key, std::string("0"))).toDouble();
    };
    // Goes through the rows as the case file has them, before "repeat" multiplies them, so a
    // repeated row is checked once.
    for (const Case& row : c.value("rows", Case::array())) {
        double sum = 0;
        // A purchase has neither discount nor rounding in its sum: a cost of 100.00 and a GST of
        // 18.00 need a bill of 118.00. For sales, estimates and slips below, a price of 100.00
        // less 10.00, plus 4.50 GST and 0.50 rounding, needs 95.00. Other reports, such as the
        // rankings, have no such sum and are passed over.
        if (report == QLatin1String("purchase"))
            sum = num(row, "total_cost") + num(row, "total_gst") + num(row, "total_igst") + num(row, "total_vat")
                + num(row, "total_addl_cess");
        else if (
            report.startsWith(QLatin1String("sales")) || report.startsWith(QLatin1String("estimate"))
            || report.startsWith(QLatin1String("slip")))
            sum = num(row, "total_price") - num(row, "total_discount") + num(row, "total_gst") + num(row, "total_igst")
                + num(row, "total_vat") + num(row, "total_cess") + num(row, "total_addl_cess")
                + num(row, "rounding_off");
        else
            continue;
        // Sums of doubles are not exact, so half of the last printed place is allowed; a bill
        // wrong by 0.01 is still found.
        if (std::abs(sum - num(row, "bill_amount")) > 0.005)
            return QString::fromStdString(row.dump());
    }
    return {};
}

// The document with what the checks need to know about it. The report is kept only for the A4
// lists; the slips leave it empty and set roll, and golden() picks the checks for amounts and page
// size by these two.
struct Made {
    pdf::Document document;
    QString fileName;
    bool roll = false;
    std::optional<PdfReport> report;
};

std::optional<qint64> amountIn(const QString& token)
{
    // Exactly two decimals are asked for, which keeps serial numbers ("12") and dates
    // ("2024/05/01") out of the amounts. A number with grouping commas does not match either.
    // Amounts go on as whole numbers, so the sums are compared exactly.
    static const QRegularExpression amount(QStringLiteral("^[+-]?\\d+\\.\\d{2}$"));
    return amount.match(token).hasMatch() ? test::DocumentChecker::paiseOf(token) : std::nullopt;
}

// The amount columns of a report's table against its totals row, as the printed text says
// them: a row is a line that begins with its SL#, the totals the line that begins "TOTAL".
test::Ledger checkReport(const QString& layout, const PdfReport& r)
{
    test::Ledger ledger;
    // The report must have a table, and its align list must be as long as its header, as both are
    // indexed together below.
    const ReportTable& t = r.tables.front();
    QStringList amounts;  // the headers of the columns that hold amounts, in order
    // Amount columns are known by their right alignment; the quantities are aligned the same way
    // and have to be left out by name.
    for (int i = 0; i < t.header.size(); ++i)
        if (t.align[std::size_t(i)] == pdf::Align::Right && t.header[i] != QLatin1String("QUANTITY")
            && t.header[i] != QLatin1String("QTY"))
            amounts << t.header[i];
    // One list for each amount column, in the order of amounts: the i-th amount of a printed row
    // goes to the i-th list.
    QList<QList<qint64>> columns(amounts.size());
    std::optional<QList<qint64>> totals;
    // Applies to a table that has COST but no PRICE, as for purchases, and does nothing for
    // others. BILL is taken out and the rest must make it up: 100.00, 9.00 and 9.00 against
    // 118.00. Such a table must have a BILL column, or takeAt() gets the index -1.
    const auto billIsCostAndTaxes = [&](const QString& what, const QList<qint64>& values) {
        if (!amounts.contains(QLatin1String("COST")) || amounts.contains(QLatin1String("PRICE"))
            || values.size() != amounts.size())
            return;
        QList<qint64> parts = values;
        const qint64 bill = parts.takeAt(amounts.indexOf(QLatin1String("BILL")));
        ledger.sumsTo(what + QStringLiteral(": COST and taxes make the BILL"), parts, bill);
    };
    for (const QString& line : layout.split(QLatin1Char('\n'))) {
        // simplified() also removes a form feed, so the first line of a later page still begins
        // with its own first word.
        const QStringList tokens = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        QList<qint64> values;
        for (const QString& token : tokens)
            if (const std::optional<qint64> v = amountIn(token))
                values << *v;
        // Tested before the serial number, since the totals must not be added to the columns.
        // Should several lines begin so, the last one counts.
        if (tokens.first() == QLatin1String("TOTAL")) {
            totals = values;
            continue;
        }
        bool serial = false;
        const int number = tokens.first().toInt(&serial);
        // Titles, headers and footers do not begin with a number. A line that does but holds no
        // amount, such as an address with a house number, is not a row either.
        if (!serial || values.isEmpty())
            continue;
        // With an amount too few or too many, the rest would fall into the wrong columns, so the
        // row is reported and kept out of the sums.
        if (values.size() != amounts.size()) {
            ledger.problem(QStringLiteral("row %1 has %2 amounts for %3 columns")
                               .arg(number)
                               .arg(values.size())
                               .arg(amounts.size()));
            continue;
        }
        for (int i = 0; i < values.size(); ++i)
            columns[i] << values[i];
        billIsCostAndTaxes(QStringLiteral("row %1").arg(number), values);
    }
    // A report without totals has had its rows checked by now, and there is nothing to sum
    // against.
    if (!r.totals)
        return ledger;
    // The first cell of the totals header stands over the label, so a totals row of five cells
    // must show four amounts.
    if (!totals || totals->size() != r.totals->header.size() - 1) {
        ledger.problem(QStringLiteral("the TOTAL row does not read"));
        return ledger;
    }
    QList<qint64> sameColumns;
    for (int j = 1; j < r.totals->header.size(); ++j) {
        const QString name = r.totals->header[j];
        // The totals are matched to the columns by header text, not by position, and a total with
        // no column of that name is not summed. j - 1 skips the label's cell.
        const qsizetype at = amounts.indexOf(name);
        if (at >= 0) {
            ledger.sumsTo(name, columns[at], totals->at(j - 1));
            sameColumns << totals->at(j - 1);
        }
    }
    // Needs one total for each amount column, in the same order; with fewer, the check returns
    // without a word.
    billIsCostAndTaxes(QStringLiteral("TOTAL"), sameColumns);
    return ledger;
}

// A slip's TO BANK A/C is UPI, CARD, NETBANK, CHEQUE and DD together, on every page.
test::Ledger checkSlip(const QString& layout)
{
    test::Ledger ledger;
    int page = 0;
    // pdftotext ends a page with a form feed, so each piece is one page.
    for (const QString& text : layout.split(QLatin1Char('\f'))) {
        ++page;
        // Made anew for each page, so that an amount missing on one slip is not filled from the
        // slip before.
        QHash<QString, qint64> figures;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // "UPI: 250.00" is cut at its first colon into a name and an amount. Lines with
            // anything but one amount after the colon, such as a date, are passed over.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            if (const std::optional<qint64> v = amountIn(line.mid(colon + 1).trimmed()))
                figures.insert(line.left(colon).trimmed(), *v);
        }
        // The piece after the last form feed is empty, and a page without amounts has nothing to
        // add up.
        if (figures.isEmpty())
            continue;
        QList<qint64> bank;
        // A mode that was not found is entered as -1, because 0 is a proper amount for a mode
        // nobody paid with.
        for (const char* mode : {"UPI", "CARD", "NETBANK", "CHEQUE", "DD"})
            bank << figures.value(QLatin1String(mode), -1);
        if (bank.contains(-1) || !figures.contains(QStringLiteral("TO BANK A/C"))
            || !figures.contains(QStringLiteral("TOTAL")))
            ledger.problem(QStringLiteral("page %1: an amount of the slip does not read").arg(page));
        else
            ledger.sumsTo(
                QStringLiteral("page %1: TO BANK A/C").arg(page),
                bank,
                figures.value(QStringLiteral("TO BANK A/C")));
    }
    return ledger;
}

// What the sales and the estimate reports take alike from a case.
template <typename Input>
void fillCommon(Input& in, const Case& c, const ReportBusiness& business, double cess)
{
    // The template asks only for members of these names, which lets one function serve both input
    // types. The rows and their totals are set by the caller.
    in.customerName = str(c, "customer_name");
    in.startDate = str(c, "start");
    in.endDate = str(c, "end");
    in.taxSystem = business.taxSystem;
    in.cessRate = cess;
    in.footerText = kFooter;
}

// Builds the document for the case's "report" through the program's own report code. An unknown
// name gives nullopt, which golden() reports as "no such report".
std::optional<Made> make(const Case& c)
{
    const QString report = str(c, "report");
    const ReportBusiness business = businessOf(c);
    const double cess = c.value("cess_rate", 0.0);
    // Keeps the report beside its document, because checkReport() needs its headers and alignments
    // to read the printed columns.
    const auto a4 = [&](const PdfReport& r) {
        return Made{PdfReportLayout::document(r, business), r.fileName, false, r};
    };
    if (report == QLatin1String("sales") || report == QLatin1String("sales_profit")) {
        SalesReportInput in;
        in.sales = models::readList<SalesListModel>(rowsOf(c));
        in.totals = SalesListTotals::of(in.sales);
        fillCommon(in, c, business, cess);
        // The plain and the profit report take the same input, so a pair of cases can differ in
        // the report's name alone.
        return a4(report == QLatin1String("sales") ? sales_reports::salesReport(in) : sales_reports::profitReport(in));
    }
    if (report == QLatin1String("estimate") || report == QLatin1String("estimate_profit")) {
        EstimateReportInput in;
        in.estimates = models::readList<EstimateListModel>(rowsOf(c));
        in.totals = EstimateListTotals::of(in.estimates);
        fillCommon(in, c, business, cess);
        return a4(
            report == QLatin1String("estimate") ? estimate_reports::estimateReport(in)
                                                : estimate_reports::profitReport(in));
    }
    if (report == QLatin1String("ranking")) {
        RankingReportInput in;
        in.ranking = rankingOf(str(c, "ranking"));
        // Sellers and products are different models, so the ranking decides which list is read and
        // the other stays empty. The list is sorted here, before rankingReport() gets it.
        if (in.ranking == Ranking::TopPerformingSellers) {
            in.sellers = models::readList<TopSalesPerformerModel>(rowsOf(c));
            RankingRules::sort(in.sellers);
        } else {
            in.products = models::readList<TopSellingProductList>(rowsOf(c));
            RankingRules::sort(in.products, in.ranking);
        }
        in.role = str(c, "role");
        in.displayName = str(c, "display_name");
        in.startDate = str(c, "start");
        in.endDate = str(c, "end");
        // Unlike the sales, estimate and purchase reports, a ranking takes its footer from the
        // case, as the slips do.
        in.footerText = str(c, "footer_text2");
        return a4(sales_reports::rankingReport(in));
    }
    if (report == QLatin1String("purchase")) {
        PurchaseReportInput in;
        in.purchases = models::readList<PurchaseListModel>(rowsOf(c));
        in.totals = PurchaseListTotals::of(in.purchases);
        in.vendorName = str(c, "vendor_name");
        in.startDate = str(c, "start");
        in.endDate = str(c, "end");
        in.taxSystem = business.taxSystem;
        in.footerText = kFooter;
        return a4(purchase_report::purchaseReport(in));
    }
    if (report == QLatin1String("slip_summary") || report == QLatin1String("slip_user_based")) {
        const QList<SalesListModel> sales = models::readList<SalesListModel>(rowsOf(c));
        // The period comes from the sales themselves; "start" and "end" of a slip case are not
        // read.
        const SlipPeriod period = SlipPeriod::of(sales);
        const QString footer = str(c, "footer_text2");
        if (report == QLatin1String("slip_summary"))
            return Made{
                collection_slip_pdf::summary(CollectionSlipTotals::of(sales), period, footer),
                QString::fromLatin1(CollectionSlipRules::kSummaryFile),
                true,
                std::nullopt};
        // Only the mobile number and the display name are filled in; the other members keep their
        // defaults.
        QList<UserListModel> users;
        for (const Case& u : c.value("users", Case::array())) {
            UserListModel user;
            user.mobile = str(u, "mobile");
            user.displayName = str(u, "display_name");
            users << user;
        }
        return Made{
            collection_slip_pdf::userBased(CollectionSlipRules::userSlips(sales, users), period, footer),
            QString::fromLatin1(CollectionSlipRules::kUserBasedFile),
            true,
            std::nullopt};
    }
    return std::nullopt;
}

}  // namespace

class TestReportsGolden : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds a row for each case, with the paths that golden() fetches as input and expected.
    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QByteArray bytes = GoldenFiles::read(input);
        // The text is handed over as a range of bytes. Malformed JSON makes parse() throw.
        const Case c = Case::parse(bytes.constData(), bytes.constData() + bytes.size());
        // Comes before the rendering, so that a slip in the case file is named as such and not
        // taken for a wrong sum in the report.
        const QString wrong = unsound(c);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("does not add up: ") + wrong));
        const std::optional<Made> made = make(c);
        QVERIFY2(made, "no such report");
        const pdf::RenderResult r = pdf::render(made->document);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // NV_PDF_OUT names a folder to keep the documents in, to be looked at.
        if (const QString out = qEnvironmentVariable("NV_PDF_OUT"); !out.isEmpty()) {
            // The case's own name with .pdf in place of .json. The folder must already exist, as
            // QFile does not create it.
            QFile keep(QDir(out).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf")));
            QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write(r.bytes) == r.bytes.size());
        }
        QVERIFY2(tools::checkFile(r.bytes).isEmpty(), qPrintable(tools::checkFile(r.bytes)));
        const QStringList fonts = tools::fonts(r.bytes);
        // Without this the loop below would pass for a document in which no font was found.
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QLatin1String("emb=yes")), qPrintable(font));

        const QList<tools::Page> pages = tools::words(r.bytes);
        // The pages read back must be as many as the renderer counted; with the same check on the
        // boxes, boxes[i] below stays in range.
        QCOMPARE(pages.size(), r.pageCount);
        const QList<tools::PageBox> boxes = tools::pageBoxes(r.bytes);
        QCOMPARE(boxes.size(), r.pageCount);
        // The golden text begins with the file name and page count, then has a size line for each
        // page and last the pages' text.
        QString actual = QStringLiteral("file: %1\npages: %2\n").arg(made->fileName).arg(r.pageCount);
        for (int i = 0; i < pages.size(); ++i) {
            const tools::Page& p = pages[i];
            // 80 mm are 80 / 25.4 * 72 = 226.77 points.
            if (made->roll) {
                // 80 mm wide, and as high as what it holds: its last line just above the margin.
                QVERIFY(std::abs(p.width - 226.77) < 0.01);
                // The lowest edge of all words, as the last word read need not be the lowest;
                // positions grow downwards from the top.
                double bottom = 0;
                for (const tools::Word& w : p.words)
                    bottom = std::max(bottom, w.box.bottom());
                // The margin of 5 mm is 14.17 points, so the space under the last line must lie
                // between 12.17 and 26.17. A roll page cut too short or left too long falls
                // outside.
                QVERIFY2(
                    p.height - bottom > pdf::mm(5) - 2 && p.height - bottom < pdf::mm(5) + 12,
                    qPrintable(QStringLiteral("page %1: %2 below the last line").arg(i + 1).arg(p.height - bottom)));
            } else {
                // A4 as pdfinfo reads it: a landscape report on a page a viewer shows wide and
                // upright, unturned.
                const tools::PageBox& b = boxes[i];
                const bool landscape = made->document.format.landscape;
                // Width and height change places for landscape, and the rotation must be 0: a
                // portrait page merely turned by 90 degrees would not do.
                QVERIFY2(std::abs(b.width - (landscape ? 841.89 : 595.28)) < 0.01
                             && std::abs(b.height - (landscape ? 595.28 : 841.89)) < 0.01 && b.rotate == 0,
                         qPrintable(QStringLiteral("page %1: %2 x %3, turned %4")
                                        .arg(i + 1)
                                        .arg(b.width)
                                        .arg(b.height)
                                        .arg(b.rotate)));
                QCOMPARE(b.landscape(), landscape);
            }
            actual += QStringLiteral("size %1: %2 x %3\n").arg(i + 1).arg(p.width, 0, 'f', 2).arg(p.height, 0, 'f', 2);
        }
        const QString layout = tools::normalised(tools::text(r.bytes, true));
        // A4 lists are checked column by column, slips by their bank sum. The report is absent
        // only for slips.
        const test::Ledger ledger = made->report ? checkReport(layout, *made->report) : checkSlip(layout);
        QVERIFY2(ledger.ok(), qPrintable(ledger.report()));

        // Read again page by page for the golden text, while the sums above work on the text of
        // the whole document.
        const QStringList text = tools::layoutPages(r.bytes);
        for (int i = 0; i < text.size(); ++i)
            actual += QStringLiteral("--- page %1\n%2\n").arg(i + 1).arg(text[i]);
        // Comes last, so sums that do not agree are reported before any difference from the stored
        // text.
        NV_VERIFY_GOLDEN(actual, expected);
    }
};

QTEST_MAIN(TestReportsGolden)
#include "test_reports_golden.moc"
