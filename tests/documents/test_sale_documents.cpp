// One sale on every paper: its receipt, its 80 mm invoice and its A4 invoice each add up
// (support/document_checker.h) and print the same GST, halves, IGST, cess, rounding, NET and
// previous due with it, their UPI codes ask for that NET, and the invoice number keeps its
// order under Arabic.
#include "documents/core/invoice_80mm.h"
#include "documents/core/invoice_document_input.h"
#include "documents/core/pdf_invoice_document.h"
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "platform/escpos/escpos_decoder.h"
#include "platform/pdf/pdf_render.h"
#include "printing/core/india_gst_receipt.h"
#include "printing/core/payment_link.h"
#include "printing/core/non_tax_receipt.h"
#include "printing/core/receipt_layout.h"
#include "printing/core/receipt_line.h"
#include "printing/core/receipt_settings.h"
#include "printing/core/vat_receipt.h"
#include "models/sales_return_list_model.h"
#include "sales_report/core/invoice_details_rules.h"
#include "sales_report/core/item_return_entry.h"
#include "sales_report/core/sales_list_rules.h"
#include "service/printer/paper_picture.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "support/document_checker.h"
#include "support/exact_sums.h"
#include "support/local_service.h"
#include "support/wait_for.h"
#include "support/pdf_tools.h"
#include "support/sale_case.h"

#include <QRegularExpression>
#include <QTest>

using namespace nv;
using namespace std::chrono_literals;
namespace tools = nv::test::pdf;
using test::DocumentChecker;
using test::Ledger;

namespace {

struct Papers {
    Ledger receipt;
    Ledger reprint;
    Ledger invoice80mm;
    Ledger invoiceA4;
    QString receiptText;
    QString reprintText;
    QString invoice80mmText;
    QString invoiceA4Text;
    // The jobs of both papers and the two invoices, for their layout.
    double billCharged = 0;  // what the checkout stamped
    QByteArray receipt58;
    QByteArray receipt80;
    QByteArray pdf80;
    QByteArray pdfA4;
    QStringList codes80mm;            // the QR texts of the 80 mm invoice
    QHash<QString, QString> details;  // the details screen's totals: header -> value
};

void setUpBusiness(bool arabic)
{
    AppData& d = appData();
    d.reset();
    d.globalBusinessName = QStringLiteral("Sri Lakshmi Traders");
    d.globalTaxSystem = QStringLiteral("GST");
    d.globalBusinessCountryCode = QStringLiteral("91");
    d.globalStateGst = QStringLiteral("SGST");
    d.globalTaxId = QStringLiteral("27AAACS1234K1Z2");
    d.globalBusinessUpiId = QStringLiteral("lakshmi@okbank");
    d.globalCurrency = QStringLiteral("INR");
    d.globalEnableRoundingOff = true;
    d.globalPrintUPIQrCodeInThermalBill = true;
    d.globalPrintQrCodeInInvoice = true;
    d.globalIsArabic = arabic;
    L10n::load(QLocale(arabic ? QLocale::Arabic : QLocale::English));
}

// The business's cess rate, as its settings and its cess list hold it.
void useCess(double rate)
{
    AppData& d = appData();
    d.globalCessRate = rate;
    if (rate > 0) {
        CessListModel entry;
        entry.cessName = QStringLiteral("CESS");
        entry.cessRate = rate;
        d.globalCessList = {entry};
    }
}

// The sale of `lines` paid by UPI; `saleKeys` adds keys of the sale.
test::SaleCase
saleOf(const nlohmann::json& lines, const QString& invoiceNo, nlohmann::json saleKeys = nlohmann::json::object())
{
    saleKeys["invoice_no"] = invoiceNo.toStdString();
    if (!saleKeys.contains("payment_method"))
        saleKeys["payment_method"] = "UPI";
    if (!saleKeys.contains("customer_id"))
        saleKeys["customer_id"] = "1001";
    saleKeys["lines"] = lines;
    return test::SaleCase::make(saleKeys);
}

// The receipt of the lines in the layout the program picks for them.
QByteArray receiptJob(ReceiptSource source, const QList<ReceiptLine>& lines, escpos::Paper paper)
{
    const AppData& d = appData();
    const ReceiptSettings settings =
        ReceiptSettings::fromAppData(paper == escpos::Paper::Mm58 ? QStringLiteral("58mm") : QStringLiteral("80mm"));
    const std::optional<ReceiptLayout> layout =
        receiptLayoutFor(lines.first().taxPreference, d.globalTaxSystem, d.globalBusinessCountryCode);
    if (!layout)
        return {};
    const QString mode = QStringLiteral("UPI");
    switch (*layout) {
    case ReceiptLayout::Vat:
        return VatReceipt(VatReceipt::Tax::Vat, source, settings).build(lines, paper, mode);
    case ReceiptLayout::OverseasGst:
        return VatReceipt(VatReceipt::Tax::Gst, source, settings).build(lines, paper, mode);
    case ReceiptLayout::IndiaGst:
        return IndiaGstReceipt(source, settings).build(lines, paper, mode);
    case ReceiptLayout::NonTax:
        return NonTaxReceipt(source, settings).build(lines, paper, mode);
    }
    return {};
}

// The sale on every paper: the receipt from its last print, the reprint, the A4 and the
// details screen from its listed lines. The receipts' codes are read from their pictures, or,
// without `scanReceipts`, from the codes the jobs print.
Papers papersOf(const test::SaleCase& sale, const QString& invoiceNo, bool scanReceipts = true)
{
    const auto receiptCodes = [scanReceipts](const QByteArray& job) {
        return scanReceipts ? DocumentChecker::qrCodesIn(service::paperPicture(job)) : QStringList();
    };
    AppData& d = appData();
    Papers p;
    p.billCharged = sale.basket.first().billAmt;

    // The receipt the counter prints after the checkout, which made the payment link.
    d.globalUpiPayload = paymentLink(sale.basket.first().billAmt, invoiceNo);
    const QList<ReceiptLine> receiptLines = ReceiptLine::fromList(sale.receiptLines);
    p.receipt58 = receiptJob(ReceiptSource::Counter, receiptLines, escpos::Paper::Mm58);
    p.receipt80 = receiptJob(ReceiptSource::Counter, receiptLines, escpos::Paper::Mm80);
    const QByteArray& job = p.receipt80;
    p.receiptText = escpos::decodeToText(job);
    p.receipt = DocumentChecker::receipt(p.receiptText, receiptCodes(job));

    // The reprint of the sale as the service lists its lines.
    const QByteArray again =
        receiptJob(ReceiptSource::Reprint, ReceiptLine::fromList(sale.listedLines), escpos::Paper::Mm80);
    p.reprintText = escpos::decodeToText(again);
    p.reprint = DocumentChecker::receipt(p.reprintText, receiptCodes(again));

    // The 80 mm invoice SHARE makes of the last print.
    Invoice80mmSettings s80 = Invoice80mmSettings::fromAppData(QStringLiteral("UPI"));
    const Invoice80mmFigures figures = Invoice80mmFigures::of(sale.receiptLines, s80);
    s80.upiPayload = paymentLink(figures.netAmount(), invoiceNo);
    const std::optional<pdf::Document> strip = Invoice80mm::document(sale.receiptLines, figures, s80, nullptr);
    p.pdf80 = strip ? pdf::render(*strip).bytes : QByteArray();
    const QByteArray& pdf80 = p.pdf80;
    p.invoice80mmText = tools::text(pdf80, true);
    p.codes80mm = tools::qrCodes(pdf80, 1, 150);
    p.invoice80mm = DocumentChecker::invoice80mm(p.invoice80mmText, p.codes80mm);

    // The A4 invoice of the sale as the invoice details load it.
    const InvoiceDocumentInput input = InvoiceDocumentSource::saleInvoice(sale.header, sale.listedLines);
    const InvoiceDocumentBytes a4 = PdfInvoiceDocument::make(input);
    p.pdfA4 = a4.bytes;
    p.invoiceA4Text = tools::text(a4.bytes, true);
    p.invoiceA4 = DocumentChecker::invoiceA4(p.invoiceA4Text, tools::qrCodes(a4.bytes, a4.pageCount, 200));

    // The invoice details screen's totals row.
    const QString system = d.globalTaxSystem;
    for (const SummaryCell& cell : InvoiceDetailsRules::totalsRow(
             sale.listedLines, InvoiceTotals::of(sale.listedLines, system), QStringLiteral("Admin"), system))
        p.details.insert(cell.header, cell.value);
    return p;
}

Papers
papersOf(const nlohmann::json& lines, const QString& invoiceNo, nlohmann::json saleKeys = nlohmann::json::object())
{
    return papersOf(saleOf(lines, invoiceNo, std::move(saleKeys)), invoiceNo);
}

// Lines of a receipt that the printer would break: wider than its paper in their font and
// size.
QStringList overlongLines(const QByteArray& job, escpos::Paper paper)
{
    QStringList out;
    for (const escpos::DecodedItem& item : escpos::decode(job)) {
        if (item.kind != escpos::DecodedItem::Kind::Line)
            continue;
        const int room = escpos::charsPerLine(paper, item.style.font.value_or(escpos::Font::A)) / item.style.width;
        if (item.text.size() > room)
            out.append(QStringLiteral("%1 > %2: %3").arg(item.text.size()).arg(room).arg(item.text));
    }
    return out;
}

// The figure as a whole number in `text`: no digit or point beside it.
bool standsWhole(const QString& text, const QString& figure)
{
    const QRegularExpression whole(
        QStringLiteral("(^|[^0-9.])") + QRegularExpression::escape(figure) + QStringLiteral("($|[^0-9.])"),
        QRegularExpression::MultilineOption);
    return whole.match(text).hasMatch();
}

// Words of a PDF that are pieces of a broken figure: digits ending or starting in a point (an
// item's number, "001.", is none).
QStringList brokenNumbers(const QList<tools::Page>& pages)
{
    static const QRegularExpression piece(QStringLiteral("^(\\d{4,}\\.|\\.\\d+)$"));
    QStringList out;
    for (const tools::Page& page : pages)
        for (const tools::Word& w : page.words)
            if (piece.match(w.text).hasMatch())
                out.append(w.text);
    return out;
}

// What each paper of a sale prints of its money, under its own labels: the receipt and its
// reprint, the 80 mm (which names the GST a price holds "GST (INCL)") and the A4.
struct PaperFigures {
    QString name;
    const Ledger* ledger;
    const QString* text;
    std::optional<qint64> net, rounding, discount, gst, cess;

    QString why() const { return name + QLatin1Char('\n') + ledger->report() + QLatin1Char('\n') + *text; }
};

QList<PaperFigures> figuresOf(const Papers& p)
{
    const struct {
        const char* name;
        const Ledger& ledger;
        const QString& text;
        QStringList labels;  // NET, ROUNDING OFF, DISCOUNT, GST, CESS
    } papers[] = {
        {"receipt", p.receipt, p.receiptText, {"NET", "ROUNDING OFF:", "DISCOUNT:", "GST", "CESS"}},
        {"reprint", p.reprint, p.reprintText, {"NET", "ROUNDING OFF:", "DISCOUNT:", "GST", "CESS"}},
        {"80 mm", p.invoice80mm, p.invoice80mmText, {"NET AMT", "ROUNDING OFF", "DISCOUNT", "GST", "CESS"}},
        {"A4", p.invoiceA4, p.invoiceA4Text, {"NET", "ROUNDING OFF", "total DISC", "total GST", "total CESS"}}};
    QList<PaperFigures> out;
    for (const auto& paper : papers) {
        const Ledger& l = paper.ledger;
        const std::optional<qint64> gst = l.figure(paper.labels[3]);
        out.append(
            {QString::fromLatin1(paper.name),
             &l,
             &paper.text,
             l.figure(paper.labels[0]),
             l.figure(paper.labels[1]),
             l.figure(paper.labels[2]),
             gst ? gst : l.figure(paper.labels[3] + QStringLiteral(" (INCL)")),
             l.figure(paper.labels[4])});
    }
    return out;
}

QString money(std::optional<qint64> paise)
{
    if (!paise)
        return QStringLiteral("(none)");
    return QString::number(double(*paise) / 100.0, 'f', 2);
}

// The five fields of a VAT invoice QR code (seller, VAT number, time, total, VAT); none when
// the text is no such code.
QStringList vatQrFields(const QString& code)
{
    const QByteArray bytes = QByteArray::fromBase64(code.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QStringList out;
    for (qsizetype at = 0; at + 1 < bytes.size();) {
        const int tag = static_cast<unsigned char>(bytes[at]);
        const int length = static_cast<unsigned char>(bytes[at + 1]);
        if (tag != out.size() + 1 || at + 2 + length > bytes.size())
            return {};
        out.append(QString::fromUtf8(bytes.mid(at + 2, length)));
        at += 2 + length;
    }
    return out.size() == 5 ? out : QStringList();
}

// The tax a paper prints, by whatever names its layout gives it.
std::optional<qint64> taxOf(const Ledger& ledger, const QStringList& names)
{
    std::optional<qint64> sum;
    for (const QString& name : names)
        if (const std::optional<qint64> v = ledger.figure(name))
            sum = sum.value_or(0) + *v;
    return sum;
}
}  // namespace

class TestSaleDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_service;  // started by the tests that post
    int m_posted = 0;

    // The service's answer, as a text to show.
    static QString answerOf(const std::optional<ApiResponse>& answer)
    {
        if (!answer)
            return QStringLiteral("(no answer)");
        const nlohmann::json body = nlohmann::json::parse(answer->body.toStdString(), nullptr, false);
        return body.is_object() ? QString::fromStdString(body.value("response", "") + ": " + body.value("message", ""))
                                : QString::number(answer->status);
    }

    // A session of the demo business on the local service, started once.
    void useTheService()
    {
        if (!m_service)
            m_service = test::startLocalService();
        AppData& d = appData();
        d.globalClientId = QString::fromStdString(m_service->service().config().demoMobile);
        d.globalUserId = d.globalClientId;
        d.globalAuth = QString::fromStdString(m_service->service().config().accessString);
        d.globalBusinessId = QStringLiteral("0006123a4b5c6d7e8f90a1b2c3d40001");  // the demo business
    }

    // The sale posted as the counter posts its stamped lines, and its lines as the service
    // lists them back; the service's refusal when it takes none.
    QString postAndList(test::SaleCase& sale)
    {
        const std::optional<ApiResponse> posted =
            test::waitFor(CallApi().postText(sale.lastPrint, QStringLiteral("nv-post-sales")), 20s);
        if (!answerOf(posted).startsWith(QLatin1String("success")))
            return answerOf(posted);
        const std::optional<ApiResponse> listed = test::waitFor(
            CallApi().postData(
                SalesListRules::salesByIdBody(sale.basket.first().salesId), QStringLiteral("nv-get-sales-id")),
            20s);
        if (!listed || listed->status != 200)
            return QStringLiteral("no listing");
        sale.listedLines = models::readList<SalesInvoiceListModel>(listed->body);
        return sale.listedLines.size() == sale.basket.size() ? QString() : QStringLiteral("lines missing");
    }

private Q_SLOTS:
    void cleanup()
    {
        if (m_service)
            QVERIFY(m_service->settle());
    }

    // The figures worked by hand from the lines, against what each paper prints: every tax is
    // its lines' exact sum rounded once (so 124.29, 10.09 and 20.09 at 5 % pay 7.72, not the
    // 7.71 of three taxes rounded apart), the halves split it by the larger remainder (GST 7.05
    // is CGST 3.53 and SGST 3.52), the NET is the bill the sale stored, rounded where bills are
    // rounded, and the parts make the bill: a paisa the parts' roundings leave over goes by the
    // largest remainder (10.10 + GST 0.505 + cess 0.505 is 11.11: GST 0.51, CESS 0.50). The
    // figures, in order: GST, CGST, SGST, IGST, CESS, ROUNDING OFF, NET, INCLUDING PREV DUE (or
    // none).
    void sameFigures_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("cess");
        QTest::addColumn<double>("due");
        QTest::addColumn<QStringList>("figures");
        const auto row = [](const char* name,
                            const char* lines,
                            bool rounding,
                            double cess,
                            double due,
                            const QStringList& figures) {
            QTest::newRow(name) << QByteArray(lines) << rounding << cess << due << figures;
        };
        row("7.05",
            R"([{"item": "Rice 1 kg", "unit_price": 141, "gst_rate": 5}])",
            true,
            0,
            0,
            {"7.05", "3.53", "3.52", "0.00", "0.00", "-0.05", "148.00", "(none)"});
        row("76.29",
            R"([{"item": "Mixer jar", "unit_price": 423.83, "gst_rate": 18}])",
            true,
            0,
            0,
            {"76.29", "38.15", "38.14", "0.00", "0.00", "-0.12", "500.00", "(none)"});
        row("56.21",
            R"([{"item": "Basmati rice 5 kg", "unit_price": 500, "item_qty": 2, "gst_rate": 5},
                {"item": "Tea powder 250 g", "unit_price": 124.29, "gst_rate": 5}])",
            true,
            0,
            0,
            {"56.21", "28.11", "28.10", "0.00", "0.00", "0.50", "1181.00", "(none)"});
        row("56.22, even",
            R"([{"item": "Tea", "unit_price": 1124.40, "gst_rate": 5}])",
            true,
            0,
            0,
            {"56.22", "28.11", "28.11", "0.00", "0.00", "0.38", "1181.00", "(none)"});
        row("124.29, 10.09, 20.09",
            R"([{"item": "Tea powder 250 g", "unit_price": 124.29, "gst_rate": 5},
                {"item": "Salt 1 kg", "unit_price": 10.09, "gst_rate": 5},
                {"item": "Sugar 500 g", "unit_price": 20.09, "gst_rate": 5}])",
            false,
            0,
            0,
            {"7.72", "3.86", "3.86", "0.00", "0.00", "0.00", "162.19", "(none)"});
        row("seven lines of 10.09",
            R"([{"item": "Salt 1 kg", "unit_price": 10.09, "gst_rate": 5, "repeat": 7}])",
            false,
            0,
            0,
            {"3.53", "1.77", "1.76", "0.00", "0.00", "0.00", "74.16", "(none)"});
        row("10.10 with cess, not rounded",
            R"([{"item": "Pan masala", "unit_price": 10.10, "gst_rate": 5}])",
            false,
            5,
            0,
            {"0.51", "0.26", "0.25", "0.00", "0.50", "0.00", "11.11", "(none)"});
        row("10.10 with cess, rounded",
            R"([{"item": "Pan masala", "unit_price": 10.10, "gst_rate": 5}])",
            true,
            5,
            0,
            {"0.51", "0.26", "0.25", "0.00", "0.50", "-0.11", "11.00", "(none)"});
        row("intra- and inter-state",
            R"([{"item": "Steel tumbler", "unit_price": 118.05, "gst_rate": 18},
                {"item": "Steel plate", "unit_price": 100.03, "gst_rate": 18, "inter_state": true}])",
            false,
            0,
            0,
            {"21.25", "10.63", "10.62", "18.00", "0.00", "0.00", "257.33", "(none)"});
        row("intra- and inter-state, rounded",
            R"([{"item": "Steel tumbler", "unit_price": 118.05, "gst_rate": 18},
                {"item": "Steel plate", "unit_price": 100.03, "gst_rate": 18, "inter_state": true}])",
            true,
            0,
            0,
            {"21.25", "10.63", "10.62", "18.00", "0.00", "-0.33", "257.00", "(none)"});
        row("previous due, rounded",
            R"([{"item": "Ghee 1 l", "unit_price": 265.29, "gst_rate": 5}])",
            true,
            0,
            50,
            {"13.26", "6.63", "6.63", "0.00", "0.00", "0.45", "279.00", "329.00"});
    }
    void sameFigures()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, rounding);
        QFETCH(double, cess);
        QFETCH(double, due);
        QFETCH(QStringList, figures);
        setUpBusiness(false);
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        useCess(cess);
        if (due > 0) {
            CustomerListModel c;
            c.customerId = QStringLiteral("1001");
            c.name = QStringLiteral("Ravi Kumar");
            c.dueAmount = due;
            d.globalCustomers = {c};
            d.globalCustomerById = {c};
        }
        const Papers p = papersOf(nlohmann::json::parse(lines.toStdString()), QStringLiteral("00865/ON//2026-27"));
        QVERIFY2(p.receipt.ok(), qPrintable(p.receipt.report() + QLatin1Char('\n') + p.receiptText));
        QVERIFY2(p.invoice80mm.ok(), qPrintable(p.invoice80mm.report() + QLatin1Char('\n') + p.invoice80mmText));
        QVERIFY2(p.invoiceA4.ok(), qPrintable(p.invoiceA4.report() + QLatin1Char('\n') + p.invoiceA4Text));

        const struct {
            const Ledger& ledger;
            const QString& text;
            QStringList names;
        } papers[] = {
            {p.receipt, p.receiptText, {"GST", "CGST:", "SGST:", "IGST:", "CESS", "ROUNDING OFF:", "NET"}},
            {p.reprint, p.reprintText, {"GST", "CGST:", "SGST:", "IGST:", "CESS", "ROUNDING OFF:", "NET"}},
            {p.invoice80mm, p.invoice80mmText, {"GST", "CGST", "SGST", "IGST", "CESS", "ROUNDING OFF", "NET AMT"}},
            {p.invoiceA4,
             p.invoiceA4Text,
             {"total GST", "total CGST", "total SGST", "total IGST", "total CESS", "ROUNDING OFF", "NET"}}};
        for (const auto& paper : papers) {
            const QString why = paper.ledger.report() + QLatin1Char('\n') + paper.text;
            for (int i = 0; i < paper.names.size(); ++i) {
                const std::optional<qint64> figure = paper.ledger.figure(paper.names[i]);
                // The receipt names its GST on the item count line, which names the IGST instead
                // when the sale has some.
                if (!figure && i == 0 && (&paper.ledger == &p.receipt || &paper.ledger == &p.reprint)
                    && figures[3] != QLatin1String("0.00"))
                    continue;
                QVERIFY2(
                    money(figure.value_or(0)) == figures[i],
                    qPrintable(paper.names[i] + QStringLiteral(" reads ") + money(figure) + QLatin1Char('\n') + why));
            }
            QVERIFY2(money(paper.ledger.figure(QStringLiteral("INCLUDING PREV DUE"))) == figures[7], qPrintable(why));
            // Each paper carries one code, and it asks for the NET.
            QVERIFY2(money(paper.ledger.figure(QStringLiteral("UPI am="))) == figures[6], qPrintable(why));
        }
    }

    // Sales whose exact sums end in half paise over many lines, lines at cess rates of their
    // own, discounts given in money: on the receipt, its reprint from the service's listing,
    // the 80 mm, the A4 and the details screen, the NET is the lines' exact value rounded half up once (in whole
    // units where bills are rounded), the rounding row is there only then, the DISCOUNT is the
    // exact price less the exact amount, each rounded once, and the GST and CESS stand within a
    // paisa of their exact sums; all worked here in fractions (support/exact_sums.h). Lines as
    // "PRICE xQTY gst= cess= disc= (money off each unit) n= (that many lines)".
    void exactFiguresOnEveryPaper_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("inclusive");
        for (const bool rounding : {false, true}) {
            const auto row = [rounding](const char* name, const char* lines, bool inclusive = false) {
                QTest::addRow("%s, %s", name, rounding ? "rounded" : "not rounded")
                    << QString::fromLatin1(lines) << inclusive;
            };
            row("45 x 10.10 at 5 %", "10.10 gst=5 n=45");
            row("41 x 10.30 at 5 %", "10.30 gst=5 n=41");
            row("9 x 10.50 at 5 %", "10.50 gst=5 n=9");
            row("9 x 20.10 at 5 %", "20.10 gst=5 n=9");
            row("cess on some lines", "999 gst=18 cess=1; 499 gst=5; 10.10 gst=5 cess=5 n=3; 124.29 gst=12 cess=1.5");
            row("333.33 off 1.5 units", "1299 x1.5 gst=18 disc=333.33");
            row("99.01 off 25 units", "999 x25 gst=18 disc=99.01");
            row("prices hold the tax, with cess", "999 gst=18 cess=1; 10.10 gst=5 cess=1 n=7", true);
        }
    }
    void exactFiguresOnEveryPaper()
    {
        QFETCH(QString, lines);
        QFETCH(bool, inclusive);
        const bool rounding = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String(", rounded"));
        setUpBusiness(false);
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        const QList<test::RowLine> rows = test::rowLines(lines);
        nlohmann::json caseLines = nlohmann::json::array();
        for (const test::RowLine& l : rows) {
            caseLines.push_back(
                {{"item", "Item"},
                 {"unit_price", l.price.toDouble()},
                 {"item_qty", l.quantity.toDouble()},
                 {"discount", l.discount.toDouble()},
                 {"gst_rate", l.gst.toDouble()},
                 {"cess_rate", l.cess.toDouble()},
                 {"repeat", l.repeat}});
            if (l.cess.toDouble() > 0)
                useCess(l.cess.toDouble());
        }
        const Papers p = papersOf(caseLines, QStringLiteral("00866/ON//2026-27"), {{"tax_inclusive", inclusive}});

        const test::OwnSums own = test::ownSums(rows, false, inclusive);
        const qint64 value = own.value.paise();
        const qint64 net = rounding ? (value >= 0 ? (value + 50) / 100 : (value - 50) / 100) * 100 : value;
        const qint64 discount = own.gross.paise() - own.amount.paise();
        const auto withinAPaisa = [](std::optional<qint64> printed, const test::Fraction& exact) {
            return test::withinAPaisa(printed.value_or(0), exact);
        };
        for (const PaperFigures& paper : figuresOf(p)) {
            const QString why = paper.why();
            QVERIFY2(paper.ledger->ok(), qPrintable(why));
            QVERIFY2(paper.net == net, qPrintable(QStringLiteral("NET ") + money(net) + QLatin1Char('\n') + why));
            QVERIFY2(
                paper.rounding.value_or(0) == net - value,
                qPrintable(QStringLiteral("ROUNDING OFF ") + money(net - value) + QLatin1Char('\n') + why));
            if (!rounding)
                QVERIFY2(!paper.text->contains(QLatin1String("ROUNDING OFF")), qPrintable(why));
            QVERIFY2(
                paper.discount.value_or(0) == discount,
                qPrintable(QStringLiteral("DISCOUNT ") + money(discount) + QLatin1Char('\n') + why));
            QVERIFY2(withinAPaisa(paper.gst, own.gst), qPrintable(QStringLiteral("GST\n") + why));
            QVERIFY2(withinAPaisa(paper.cess, own.cess), qPrintable(QStringLiteral("CESS\n") + why));
            QVERIFY2(paper.ledger->figure(QStringLiteral("UPI am=")) == net, qPrintable(why));
        }
        // The details screen: the bill before rounding, the discount, the GST and cess.
        const QString details = QStringList(p.details.keys()).join(QLatin1Char(' ')) + QLatin1Char('\n')
            + QStringList(p.details.values()).join(QLatin1Char(' '));
        QVERIFY2(p.details.value(QStringLiteral("BILL")) == money(value), qPrintable(details));
        QVERIFY2(p.details.value(QStringLiteral("DISC")) == money(discount), qPrintable(details));
        const auto detailsFigure = [&p](const char* header) {
            return std::optional<qint64>(qRound64(p.details.value(QString::fromLatin1(header)).toDouble() * 100));
        };
        QVERIFY2(withinAPaisa(detailsFigure("GST"), own.gst), qPrintable(details));
        QVERIFY2(withinAPaisa(detailsFigure("CESS"), own.cess), qPrintable(details));
    }

    // A bill discount is spread over the lines by their amounts, so every paper prints the
    // line discounts and the bill discount as its DISCOUNT, and the bill the checkout charged is
    // the bill its stamped lines make, with no rounding row left over. Worked by hand:
    // - 2999 less 300, 1299 at 18 % and 2 x 449 at 12 %, 100 off the bill, rounded: the amounts
    //   2699, 1299, 898 take 55.13, 26.53 and 18.34 of it; tax 475.8966 + 229.0446 + 105.5592 =
    //   810.5004 on 4796.00; bill 5606.50, NET 5607.00, ROUNDING OFF 0.50, DISCOUNT 400.00;
    // - 999 holding 18 % with a cess of 1 %, 100 off, not rounded: 899 holds GST 137.1356 and
    //   761.8644 before it, whose cess is 7.6186; bill 906.62, DISCOUNT 100.00.
    void billDiscountOnEveryPaper_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("cess");
        // DISCOUNT, GST, CESS, ROUNDING OFF, NET, the bill charged
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("beside a line discount")
            << QByteArray(R"([{"item": "Cooker", "unit_price": 2999, "discount": 300, "gst_rate": 18},
                             {"item": "Kettle", "unit_price": 1299, "gst_rate": 18},
                             {"item": "Tiffin", "unit_price": 449, "item_qty": 2, "gst_rate": 12}])")
            << false << true << 0.0 << QStringList{"400.00", "810.50", "0.00", "0.50", "5607.00", "5606.50"};
        QTest::newRow("prices hold the tax, with cess")
            << QByteArray(R"([{"item": "Mixer", "unit_price": 999, "gst_rate": 18}])") << true << false << 1.0
            << QStringList{"100.00", "137.14", "7.62", "0.00", "906.62", "906.62"};
    }
    void billDiscountOnEveryPaper()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, inclusive);
        QFETCH(bool, rounding);
        QFETCH(double, cess);
        QFETCH(QStringList, figures);
        setUpBusiness(false);
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        useCess(cess);
        const Papers p = papersOf(
            nlohmann::json::parse(lines.toStdString()),
            QStringLiteral("00867/ON//2026-27"),
            {{"tax_inclusive", inclusive}, {"bill_discount", 100}});
        QCOMPARE(QString::number(p.billCharged, 'f', 2), figures[5]);
        for (const PaperFigures& paper : figuresOf(p)) {
            const QString why = paper.why();
            QVERIFY2(paper.ledger->ok(), qPrintable(why));
            const std::optional<qint64> read[] = {paper.discount, paper.gst, paper.cess, paper.rounding, paper.net};
            for (int i = 0; i < 5; ++i)
                QVERIFY2(
                    money(read[i].value_or(0)) == figures[i],
                    qPrintable(figures[i] + QStringLiteral(" reads ") + money(read[i]) + QLatin1Char('\n') + why));
            if (!rounding)
                QVERIFY2(!paper.text->contains(QLatin1String("ROUNDING OFF")), qPrintable(why));
        }
    }

    // Sales posted to the local service as the counter posts its stamped lines, and listed
    // back by it: the service takes each (its one bill is what the stamped lines make, with a
    // bill discount beside a line discount and with prices that hold the tax and a cess), the
    // reprint and the A4 made from its listing print what the receipt printed, and a return of
    // every line, refunded by the return entry, is taken too.
    void throughTheService_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("cess");
        QTest::addColumn<double>("billDiscount");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("net");
        QTest::addColumn<bool>("each");  // returned line by line, else in one go
        QTest::newRow("333.33 off 1.5 units") << QByteArray(
            R"([{"item": "Cooker", "unit_price": 1299, "item_qty": 1.5, "discount": 333.33, "gst_rate": 18}])")
                                              << false << false << 0.0 << 0.0 << "499.99"
                                              << "1709.24"  // 1448.505 and 18 % of it, 260.7309
                                              << false;
        QTest::newRow("99.01 off 25 units") << QByteArray(
            R"([{"item": "Kettle", "unit_price": 999, "item_qty": 25, "discount": 99.01, "gst_rate": 18}])")
                                            << false << false << 0.0 << 0.0 << "2475.25"
                                            << "26549.71"  // 22499.75 and 4049.955
                                            << false;
        QTest::newRow("41 x 10.30 at 5 %")
            << QByteArray(R"([{"item": "Salt", "unit_price": 10.30, "gst_rate": 5, "repeat": 41}])") << false << false
            << 0.0 << 0.0 << "0.00"
            << "443.42" << false;
        QTest::newRow("a bill discount beside a line discount")
            << QByteArray(R"([{"item": "Cooker", "unit_price": 2999, "discount": 300, "gst_rate": 18},
                             {"item": "Kettle", "unit_price": 1299, "gst_rate": 18},
                             {"item": "Tiffin", "unit_price": 449, "item_qty": 2, "gst_rate": 12}])")
            << false << true << 0.0 << 100.0 << "400.00"
            << "5607.00" << false;
        QTest::newRow("prices hold the tax, a cess and a bill discount")
            << QByteArray(R"([{"item": "Mixer", "unit_price": 999, "gst_rate": 18}])") << true << false << 1.0 << 100.0
            << "100.00"
            << "906.62" << false;
        // 10.605 a line, 477.225 in all: every line back gives 477.23, not 45 x 10.61; rounded
        // down to 477, the 477 paid.
        const QByteArray long45 = R"([{"item": "Salt", "unit_price": 10.10, "gst_rate": 5, "repeat": 45}])";
        QTest::newRow("45 x 10.10 at 5 %, in one go") << long45 << false << false << 0.0 << 0.0 << "0.00"
                                                      << "477.23" << false;
        QTest::newRow("45 x 10.10 at 5 %, line by line") << long45 << false << false << 0.0 << 0.0 << "0.00"
                                                         << "477.23" << true;
        QTest::newRow("45 x 10.10 at 5 %, rounded, line by line") << long45 << false << true << 0.0 << 0.0 << "0.00"
                                                                  << "477.00" << true;
    }

    void throughTheService()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, inclusive);
        QFETCH(bool, rounding);
        QFETCH(double, cess);
        QFETCH(double, billDiscount);
        QFETCH(QString, discount);
        QFETCH(QString, net);
        QFETCH(bool, each);
        setUpBusiness(false);
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        useCess(cess);
        useTheService();
        ++m_posted;
        const QString invoiceNo = QStringLiteral("%1/ON//2026-27").arg(900 + m_posted, 5, 10, QLatin1Char('0'));
        const QString salesId = QStringLiteral("0123456789ABCDEF0123456789AB%1").arg(m_posted, 4, 10, QLatin1Char('0'));
        test::SaleCase sale = saleOf(
            nlohmann::json::parse(lines.toStdString()),
            invoiceNo,
            {{"tax_inclusive", inclusive}, {"bill_discount", billDiscount}, {"sales_id", salesId.toStdString()}});

        const QString refused = postAndList(sale);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));

        const Papers p = papersOf(sale, invoiceNo);
        const QList<PaperFigures> papers = figuresOf(p);
        const PaperFigures& receipt = papers.first();
        QVERIFY2(money(receipt.net) == net, qPrintable(receipt.why()));
        QVERIFY2(money(receipt.discount.value_or(0)) == discount, qPrintable(receipt.why()));
        for (const PaperFigures& paper : papers) {
            const QString why = paper.why();
            QVERIFY2(paper.ledger->ok(), qPrintable(why));
            QVERIFY2(paper.net == receipt.net, qPrintable(why));
            QVERIFY2(paper.rounding.value_or(0) == receipt.rounding.value_or(0), qPrintable(why));
            QVERIFY2(paper.discount.value_or(0) == receipt.discount.value_or(0), qPrintable(why));
            QVERIFY2(paper.gst == receipt.gst, qPrintable(why));
            QVERIFY2(paper.cess.value_or(0) == receipt.cess.value_or(0), qPrintable(why));
        }

        // Every line back, in one go or line by line, each return refunded by the return entry
        // after what the earlier ones refunded (as the service lists them): together they give
        // back what was paid, the bill, or its NET where that is less.
        const QDateTime start(QDate(2026, 3, 15), QTime(9, 0));
        qint64 refunded = 0;
        for (int r = 0; r < (each ? sale.listedLines.size() : 1); ++r) {
            const std::optional<ApiResponse> earlier = test::waitFor(
                CallApi().postData(
                    InvoiceDetailsRules::returnedLinesBody(salesId, QStringLiteral("2000/01/01"), QDate(2100, 1, 1)),
                    QStringLiteral("nv-get-return-sales-id")),
                20s);
            QVERIFY(earlier && earlier->status == 200);
            ItemReturnEntry entry;
            entry.setLines(InvoiceDetailsRules::returnable(sale.listedLines, d.globalTaxSystem));
            entry.setReturned(
                ItemReturnEntry::earlierReturns(models::readList<ReturnSalesInvoiceModel>(earlier->body)));
            entry.returnMode = true;
            if (each)
                entry.updateRtnQty(r, sale.listedLines[r].itemQty, start.addSecs(r));
            else
                entry.toggleSelectAll(start);
            const QList<SalesReturnListModel> back = InvoiceDetailsRules::returnLines(
                sale.listedLines, entry.picks(), QStringLiteral("no"), d.globalAuth, d.globalTaxSystem);
            const std::optional<ApiResponse> returned = test::waitFor(
                CallApi().postData(SalesReturnListModel::encodeToJson(back), QStringLiteral("nv-sales-item-return")),
                20s);
            QVERIFY2(answerOf(returned).startsWith(QLatin1String("success")), qPrintable(answerOf(returned)));
            refunded += entry.refundTotal().paise();
        }
        const qint64 paid = std::min(*receipt.net, *receipt.net - receipt.rounding.value_or(0));
        QCOMPARE(refunded, paid);
    }

    // Figures up to 99 999 999 999.99 stand whole on every paper of the sale: every line of the
    // 58 and 80 mm receipt fits its paper (the printer breaks none of them), with a blank
    // between NET and its figure; on the 80 mm and the A4 invoice each figure reads back as one
    // word, and the A4's headings stand unsqueezed. Worked by hand, rounding off: 18 % of
    // 12345678.90 is 2222222.202 (GST 2222222.20, halves 1111111.10, NET 14567901.10); less
    // 10 % the unit gives 1234567.89 and is 11111111.01, whose 18 % is 1999999.9818 (halves
    // 999999.99, NET 13111110.99); 99999999999.99 with 18 % in it holds GST of
    // 15254237288.1339 (CGST 7627118644.07, SGST 7627118644.06).
    void largeFigures_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("12 345 678.90") << QByteArray(
            R"([{"item": "Gold chain", "unit_price": 12345678.90, "gst_rate": 18}])")
                                       << false
                                       << QStringList{"12345678.90", "2222222.20", "1111111.10", "14567901.10"};
        QTest::newRow("12 345 678.90 less 10 %")
            << QByteArray(
                   R"([{"item": "Gold chain", "unit_price": 12345678.90, "price_discount": 10, "gst_rate": 18}])")
            << false << QStringList{"12345678.90", "1234567.89", "1999999.98", "999999.99", "13111110.99"};
        QTest::newRow("1 500 074 849.99")
            << QByteArray(R"([{"item": "Land", "unit_price": 1500074849.99, "gst_rate": 0}])") << false
            << QStringList{"1500074849.99"};
        QTest::newRow("99 999 999 999.99")
            << QByteArray(R"([{"item": "Plant", "unit_price": 99999999999.99, "gst_rate": 18}])") << true
            << QStringList{"99999999999.99", "15254237288.13", "7627118644.07", "7627118644.06"};
    }
    void largeFigures()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, inclusive);
        QFETCH(QStringList, figures);
        setUpBusiness(false);
        appData().globalEnableRoundingOff = false;
        const Papers p = papersOf(
            nlohmann::json::parse(lines.toStdString()),
            QStringLiteral("00865/ON//2026-27"),
            {{"tax_inclusive", inclusive}});
        const struct {
            const char* name;
            const QByteArray& job;
            escpos::Paper paper;
        } receipts[] = {{"58 mm", p.receipt58, escpos::Paper::Mm58}, {"80 mm", p.receipt80, escpos::Paper::Mm80}};
        for (const auto& r : receipts) {
            const QString text = escpos::decodeToText(r.job);
            const QStringList overlong = overlongLines(r.job, r.paper);
            QVERIFY2(
                overlong.isEmpty(),
                qPrintable(QString::fromLatin1(r.name) + QLatin1Char('\n') + overlong.join(QLatin1Char('\n'))));
            for (const QString& figure : figures)
                QVERIFY2(
                    standsWhole(text, figure),
                    qPrintable(
                        QString::fromLatin1(r.name) + QStringLiteral(": no whole ") + figure + QLatin1Char('\n')
                        + text));
            QVERIFY2(QRegularExpression(QStringLiteral("\\|NET +\\d")).match(text).hasMatch(), qPrintable(text));
        }
        const struct {
            const char* name;
            const QByteArray& pdf;
            QStringList headings;
        } invoices[] = {
            {"80 mm", p.pdf80, {"PRICE", "DISC", "QTY", "AMT", "NET"}},
            {"A4",
             p.pdfA4,
             {"SL#", "ITEM", "HSN", "PRICE", "QTY", "DISC", "GST%", "AMT", "TOTAL", "ITEMS", "CGST", "SGST", "NET"}}};
        for (const auto& invoice : invoices) {
            const QList<tools::Page> pages = tools::words(invoice.pdf);
            QVERIFY(!pages.isEmpty());
            QString all;
            for (const tools::Page& page : pages)
                all += page.joined() + QLatin1Char('\n');
            const QString why = QString::fromLatin1(invoice.name) + QLatin1Char('\n') + all;
            auto found = [&](const QString& word) {
                for (const tools::Page& page : pages)
                    if (!page.find(word).isEmpty())
                        return true;
                return false;
            };
            for (const QString& figure : figures)
                QVERIFY2(
                    found(figure), qPrintable(QStringLiteral("no whole ") + figure + QStringLiteral(" on the ") + why));
            for (const QString& heading : invoice.headings)
                QVERIFY2(
                    found(heading),
                    qPrintable(QStringLiteral("no whole ") + heading + QStringLiteral(" on the ") + why));
            QVERIFY2(
                brokenNumbers(pages).isEmpty(),
                qPrintable(brokenNumbers(pages).join(QLatin1Char(' ')) + QLatin1Char('\n') + why));
        }
        // The payment line keeps each label with its figure.
        QVERIFY2(
            QRegularExpression(QStringLiteral("PAID: \\d[^\\n]*\\n?[^\\n]*CHANGE \\d"))
                .match(p.invoice80mmText)
                .hasMatch(),
            qPrintable(p.invoice80mmText));
        QVERIFY2(p.receipt.ok(), qPrintable(p.receipt.report() + QLatin1Char('\n') + p.receiptText));
        QVERIFY2(p.invoice80mm.ok(), qPrintable(p.invoice80mm.report() + QLatin1Char('\n') + p.invoice80mmText));
        QVERIFY2(p.invoiceA4.ok(), qPrintable(p.invoiceA4.report() + QLatin1Char('\n') + p.invoiceA4Text));
    }

    // Every tax system the program has, on every paper of the sale and on its details screen:
    // VAT (its invoice QR code where the business is in the country that asks for it), GST
    // outside India, IGST to another state, UTGST, no tax system and a tax-exempt customer under
    // GST and VAT, prices that hold the tax and not, a bill discount. The NET is the lines'
    // exact value rounded half up once (to whole units where bills are rounded, with a rounding
    // row only then), the DISCOUNT the exact price less the exact amount, the tax within a paisa
    // of its exact sum, and the UPI code and the VAT QR code ask for the NET, all worked here in
    // fractions (support/exact_sums.h). Lines as "PRICE xQTY vat= gst= igst= cess= addl= disc=
    // n="; `worked` gives the lines a bill discount makes of them.
    void everyTaxSystemOnEveryPaper_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("stateGst");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<double>("billDiscount");
        QTest::addColumn<QString>("worked");
        QTest::addColumn<double>("due");
        for (const bool rounding : {false, true}) {
            const auto row = [rounding](
                                 const char* name,
                                 const char* system,
                                 const char* country,
                                 const char* lines,
                                 bool inclusive = false,
                                 bool exempt = false,
                                 const char* stateGst = "SGST",
                                 double billDiscount = 0,
                                 const char* worked = "",
                                 double due = 0) {
                QTest::addRow("%s, %s", name, rounding ? "rounded" : "not rounded")
                    << QString::fromLatin1(system) << QString::fromLatin1(country) << QString::fromLatin1(stateGst)
                    << QString::fromLatin1(lines) << inclusive << exempt << billDiscount << QString::fromLatin1(worked)
                    << due;
            };
            // Rows of one rounding only, taking turns.
            int turn = 0;
            const auto once = [&](auto... args) {
                if ((turn++ % 2 == 1) == rounding)
                    row(args...);
            };
            const char* halves = "10.10 n=45; 10.30 n=41; 1299 x1.5 disc=333.33; 124.29";
            row("VAT 966", "VAT", "966", "99.60 vat=5; 10.10 vat=5 n=45; 1299 x1.5 vat=15 disc=333.33; 124.29 vat=15");
            row("VAT 966, prices hold it",
                "VAT",
                "966",
                "105 vat=5; 10.10 vat=5 n=45; 1299 x1.5 vat=15 disc=333.33; 124.29 vat=15",
                true);
            row("VAT with cess", "VAT", "966", "999 vat=15 cess=1; 10.10 vat=5 cess=1 n=7");
            once("VAT with cess, prices hold it", "VAT", "966", "999 vat=15 cess=1; 10.10 vat=5 cess=1 n=7", true);
            once("overseas GST with cess", "GST", "65", "999 gst=9 cess=1.5; 10.10 gst=9 cess=1.5 addl=2 n=7");
            row("VAT 971, additional cess", "VAT", "971", "100 vat=5 addl=2; 10.10 vat=15 addl=1.5 n=7");
            once(
                "VAT, additional cess, prices hold it",
                "VAT",
                "971",
                "100 vat=5 addl=2; 10.10 vat=15 addl=1.5 n=7",
                true);
            once("VAT, no VAT on any line", "VAT", "966", "10.10 n=9; 20.10 x3");
            row("VAT, a bill discount", "VAT", "966", "999 vat=15", false, false, "SGST", 100, "999 vat=15 disc=100");
            row("overseas GST", "GST", "65", "10.10 gst=9 n=45; 423.83 gst=9; 999 x25 gst=9 disc=99.01");
            once("overseas GST, prices hold it", "GST", "65", "10.10 gst=9 n=45; 423.83 gst=9", true);
            row("IGST", "GST", "91", "10.10 igst=5 n=45; 423.83 igst=18; 1299 x1.5 igst=18 disc=333.33");
            row("IGST, prices hold it, cess", "GST", "91", "999 igst=18 cess=1; 10.10 igst=5 cess=1 n=7", true);
            row("UTGST",
                "GST",
                "91",
                "10.10 gst=5 n=45; 124.29 gst=12; 1299 x1.5 gst=18 disc=333.33",
                false,
                false,
                "UTGST");
            once("UTGST with cess", "GST", "91", "999 gst=18 cess=1; 10.10 gst=5 cess=1 n=3", false, false, "UTGST");
            row("UTGST, prices hold it", "GST", "91", "118.05 gst=18; 10.10 gst=5 n=9", true, false, "UTGST");
            row("no tax", "", "91", halves);
            once("no tax, 333.33 off 1.5 units", "", "91", "1299 x1.5 disc=333.33");
            once("VAT, 333.33 off 1.5 units, prices hold it", "VAT", "966", "1299 x1.5 vat=15 disc=333.33", true);
            row("no tax, a bill discount", "", "91", "999", false, false, "SGST", 100, "999 disc=100");
            row("exempt under GST", "GST", "91", "10.10 gst=5 n=45; 1299 x1.5 gst=18 disc=333.33", false, true);
            once("exempt under GST, prices hold it", "GST", "91", "118.05 gst=18; 10.10 gst=5 n=9", true, true);
            once("exempt under GST, a cess", "GST", "91", "999 gst=18 cess=1; 10.10 gst=5 cess=1 n=7", false, true);
            once(
                "exempt under GST, additional cess",
                "GST",
                "91",
                "100 gst=5 addl=2; 10.10 gst=5 addl=1.5 n=7",
                false,
                true);
            once("no tax, a cess left", "", "91", "999 cess=1; 10.10 cess=1 addl=2 n=7");
            row("exempt under VAT", "VAT", "966", "10.10 vat=5 n=45; 1299 x1.5 vat=15 disc=333.33", false, true);
            once("VAT, near a hundred crore", "VAT", "966", "869565216.52 vat=15", false);
            once("no tax, near a hundred crore", "", "91", "999999998.99; 0.01");
            const char* credit = "10.10 vat=5 n=45; 1299 x1.5 vat=15 disc=333.33";
            once("VAT on credit, a previous due", "VAT", "966", credit, false, false, "SGST", 0, "", 250.75);
            once(
                "IGST on credit, a previous due", "GST", "91", "10.10 igst=5 n=45", false, false, "SGST", 0, "", 99.99);
            once(
                "no tax on credit, a previous due",
                "",
                "91",
                "1299 x1.5 disc=333.33",
                false,
                false,
                "SGST",
                0,
                "",
                0.5);
        }
    }
    void everyTaxSystemOnEveryPaper()
    {
        QFETCH(QString, system);
        QFETCH(QString, country);
        QFETCH(QString, stateGst);
        QFETCH(QString, lines);
        QFETCH(bool, inclusive);
        QFETCH(bool, exempt);
        QFETCH(double, billDiscount);
        QFETCH(QString, worked);
        QFETCH(double, due);
        const bool rounding = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String(", rounded"));
        setUpBusiness(false);
        useTheService();
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        d.globalTaxSystem = system;
        d.globalBusinessCountryCode = country;
        d.globalStateGst = stateGst;
        if (country != QLatin1String("91"))
            d.globalCurrency = country == QLatin1String("966") ? QStringLiteral("SAR") : QStringLiteral("SGD");
        const QList<test::RowLine> rows = test::rowLines(lines);
        nlohmann::json caseLines = nlohmann::json::array();
        for (const test::RowLine& l : rows) {
            const bool interState = l.igst.toDouble() > 0;
            caseLines.push_back(
                {{"item", "Item"},
                 {"unit_price", l.price.toDouble()},
                 {"item_qty", l.quantity.toDouble()},
                 {"discount", l.discount.toDouble()},
                 {"gst_rate", interState ? l.igst.toDouble() : l.gst.toDouble()},
                 {"vat_rate", l.vat.toDouble()},
                 {"addl_cess_rate", l.addl.toDouble()},
                 {"cess_rate", l.cess.toDouble()},
                 {"inter_state", interState},
                 {"repeat", l.repeat}});
            if (l.cess.toDouble() > 0)
                useCess(l.cess.toDouble());
        }
        nlohmann::json saleKeys = {{"tax_inclusive", inclusive}, {"bill_discount", billDiscount}};
        if (exempt) {
            saleKeys["customer_id"] = "1002";
            saleKeys["tax_preference"] = "exempt";
        }
        if (due > 0) {
            CustomerListModel c;
            c.customerId = QStringLiteral("c-7");
            c.name = QStringLiteral("Ravi Kumar");
            c.dueAmount = due;
            d.globalCustomers = {c};
            d.globalCustomerById = {c};
            saleKeys["customer_id"] = "c-7";
            saleKeys["payment_method"] = "Credit";
            saleKeys["paid"] = 0;
        }
        // Booked by the service and listed back (a credit sale needs a customer it keeps).
        ++m_posted;
        const QString invoiceNo = QStringLiteral("%1/ON//2026-27").arg(800 + m_posted, 5, 10, QLatin1Char('0'));
        saleKeys["sales_id"] =
            QStringLiteral("0123456789ABCDEF0123456789AC%1").arg(m_posted, 4, 10, QLatin1Char('0')).toStdString();
        test::SaleCase sale = saleOf(caseLines, invoiceNo, saleKeys);
        if (due == 0) {
            const QString refused = postAndList(sale);
            QVERIFY2(refused.isEmpty(), qPrintable(refused));
        }
        const Papers p = papersOf(sale, invoiceNo, false);

        // The test's own sums: no tax for an exempt sale or without a tax system, where the
        // business's cess and the additional cess still stand; nothing of either for an exempt
        // customer.
        QList<test::RowLine> own = test::rowLines(worked.isEmpty() ? lines : worked);
        const bool untaxed = exempt || system.isEmpty();
        for (test::RowLine& l : own) {
            if (untaxed)
                l.vat = l.gst = l.igst = QStringLiteral("0");
            if (exempt)
                l.cess = l.addl = QStringLiteral("0");
        }
        const test::OwnSums sums = test::ownSums(own, system == QLatin1String("VAT"), inclusive);
        const qint64 value = sums.value.paise();
        const qint64 net = rounding ? (value >= 0 ? (value + 50) / 100 : (value - 50) / 100) * 100 : value;
        const qint64 discount = sums.gross.paise() - sums.amount.paise();
        const test::Fraction tax = sums.vat + sums.gst + sums.igst;
        const auto withinAPaisa = [](std::optional<qint64> printed, const test::Fraction& exact) {
            return test::withinAPaisa(printed.value_or(0), exact);
        };

        const QStringList receiptTax{"VAT:", "GST:", "GST", "IGST:"};
        const QString text58 = escpos::decodeToText(p.receipt58);
        const Ledger receipt58 = DocumentChecker::receipt(text58);
        const struct {
            const char* name;
            const Ledger& ledger;
            const QString& text;
            QStringList net, rounding, discount, tax, cess;
        } papers[] = {
            {"58 mm receipt", receipt58, text58, {"NET"}, {"ROUNDING OFF:"}, {"DISCOUNT:"}, receiptTax, {"CESS"}},
            {"receipt", p.receipt, p.receiptText, {"NET"}, {"ROUNDING OFF:"}, {"DISCOUNT:"}, receiptTax, {"CESS"}},
            {"reprint", p.reprint, p.reprintText, {"NET"}, {"ROUNDING OFF:"}, {"DISCOUNT:"}, receiptTax, {"CESS"}},
            {"80 mm",
             p.invoice80mm,
             p.invoice80mmText,
             {"NET AMT"},
             {"ROUNDING OFF"},
             {"DISCOUNT"},
             {"VAT", "VAT (INCL)", "GST", "GST (INCL)", "IGST", "IGST (INCL)"},
             {"CESS"}},
            {"A4",
             p.invoiceA4,
             p.invoiceA4Text,
             {"NET"},
             {"ROUNDING OFF"},
             {"total DISC"},
             {"total VAT", "total GST", "total IGST"},
             {"total CESS"}}};
        for (const auto& paper : papers) {
            const QString why = QString::fromLatin1(paper.name) + QLatin1Char('\n') + paper.ledger.report()
                + QLatin1Char('\n') + paper.text;
            QVERIFY2(paper.ledger.ok(), qPrintable(why));
            QVERIFY2(
                taxOf(paper.ledger, paper.net) == net,
                qPrintable(QStringLiteral("NET ") + money(net) + QLatin1Char('\n') + why));
            QVERIFY2(
                taxOf(paper.ledger, paper.rounding).value_or(0) == net - value,
                qPrintable(QStringLiteral("ROUNDING OFF ") + money(net - value) + QLatin1Char('\n') + why));
            // The counter's receipt without tax always has its rounding row, 0.00 where bills are
            // not rounded.
            const bool counterRow = untaxed && (&paper.ledger == &receipt58 || &paper.ledger == &p.receipt);
            if (!rounding && !counterRow)
                QVERIFY2(!paper.text.contains(QLatin1String("ROUNDING OFF")), qPrintable(why));
            QVERIFY2(
                taxOf(paper.ledger, paper.discount).value_or(0) == discount,
                qPrintable(QStringLiteral("DISCOUNT ") + money(discount) + QLatin1Char('\n') + why));
            QVERIFY2(
                withinAPaisa(taxOf(paper.ledger, paper.tax), tax),
                qPrintable(QStringLiteral("tax ") + money(tax.paise()) + QLatin1Char('\n') + why));
            QVERIFY2(
                withinAPaisa(taxOf(paper.ledger, paper.cess), sums.cess),
                qPrintable(QStringLiteral("CESS ") + money(sums.cess.paise()) + QLatin1Char('\n') + why));
            // A paper of a credit sale may carry no code; any it carries asks for the NET.
            QVERIFY2(
                paper.ledger.figure(QStringLiteral("UPI am=")) == net
                    || (due > 0 && !paper.ledger.figure(QStringLiteral("UPI am="))),
                qPrintable(QStringLiteral("UPI am=") + money(net) + QLatin1Char('\n') + why));
            const qint64 duePaise = qRound64(due * 100);
            QVERIFY2(
                paper.ledger.figure(QStringLiteral("INCLUDING PREV DUE"))
                    == (due > 0 ? std::optional<qint64>(duePaise + net) : std::nullopt),
                qPrintable(QStringLiteral("INCLUDING PREV DUE ") + money(duePaise + net) + QLatin1Char('\n') + why));
            if (due > 0 && &paper.ledger != &p.invoiceA4)
                QVERIFY2(paper.ledger.figure(QStringLiteral("PAID")) == 0, qPrintable(why));
            if (stateGst == QLatin1String("UTGST") && !untaxed && &paper.ledger != &p.invoiceA4)
                QVERIFY2(paper.text.contains(QLatin1String("UTGST")), qPrintable(why));
        }

        QCOMPARE(money(qRound64(p.billCharged * 100)), money(value));

        // The words name the NET in rupees in India only.
        QVERIFY2(
            p.invoiceA4Text.contains(QLatin1String("RUPEE")) == (country == QLatin1String("91")),
            qPrintable(p.invoiceA4Text));

        // No line of a receipt is wider than its paper.
        QVERIFY2(overlongLines(p.receipt58, escpos::Paper::Mm58).isEmpty(), qPrintable(text58));
        QVERIFY2(overlongLines(p.receipt80, escpos::Paper::Mm80).isEmpty(), qPrintable(p.receiptText));

        // The VAT invoice QR code, only in the country that asks for it, names the NET and the
        // VAT the invoice prints.
        QStringList vatCodes;
        for (const QString& code : p.codes80mm)
            if (!code.startsWith(QLatin1String("upi:")))
                vatCodes.append(code);
        const bool vatCode = system == QLatin1String("VAT") && country == QLatin1String("966");
        QVERIFY2(vatCodes.size() == (vatCode ? 1 : 0), qPrintable(p.codes80mm.join(QLatin1Char('\n'))));
        if (vatCode) {
            const QStringList fields = vatQrFields(vatCodes.first());
            QVERIFY2(fields.size() == 5, qPrintable(vatCodes.first()));
            QCOMPARE(fields[0], d.globalBusinessName);
            QCOMPARE(fields[1], d.globalTaxId);
            QCOMPARE(fields[2], sale.basket.first().salesDate);
            QCOMPARE(fields[3], money(net));
            const std::optional<qint64> printedVat =
                taxOf(p.invoice80mm, {QStringLiteral("VAT"), QStringLiteral("VAT (INCL)")});
            QCOMPARE(fields[4], money(untaxed ? 0 : printedVat.value_or(-1)));
        }

        // The same lines as an estimate: its A4 and its details screen.
        if (due == 0) {
            const test::SaleCase estimate = saleOf(caseLines, QStringLiteral("0000000"), saleKeys);
            const InvoiceDocumentBytes a4 = PdfInvoiceDocument::make(
                InvoiceDocumentSource::estimate(estimate.estimateHeader, estimate.estimateLines));
            const QString text = tools::text(a4.bytes, true);
            const Ledger ledger = DocumentChecker::invoiceA4(text, {});
            const QString why = QStringLiteral("estimate\n") + ledger.report() + QLatin1Char('\n') + text;
            QVERIFY2(ledger.ok(), qPrintable(why));
            QVERIFY2(
                ledger.figure(QStringLiteral("NET")) == net, qPrintable(QStringLiteral("NET ") + money(net) + why));
            QVERIFY2(
                withinAPaisa(
                    taxOf(
                        ledger,
                        {QStringLiteral("total VAT"), QStringLiteral("total GST"), QStringLiteral("total IGST")}),
                    tax),
                qPrintable(why));
            QHash<QString, QString> cells;
            for (const SummaryCell& cell : InvoiceDetailsRules::totalsRow(
                     estimate.estimateLines,
                     InvoiceTotals::of(estimate.estimateLines, system),
                     QStringLiteral("Admin"),
                     system))
                cells.insert(cell.header, cell.value);
            QVERIFY2(
                cells.value(QStringLiteral("BILL")) == money(value), qPrintable(QStringList(cells.values()).join(' ')));
            QVERIFY2(
                cells.value(QStringLiteral("DISC")) == money(discount),
                qPrintable(QStringList(cells.values()).join(' ')));
        }

        // The details screen: the bill before rounding, the discount, the tax.
        const QString details = QStringList(p.details.keys()).join(QLatin1Char(' ')) + QLatin1Char('\n')
            + QStringList(p.details.values()).join(QLatin1Char(' '));
        QVERIFY2(p.details.value(QStringLiteral("BILL")) == money(value), qPrintable(details));
        QVERIFY2(p.details.value(QStringLiteral("DISC")) == money(discount), qPrintable(details));
        qint64 detailsTax = 0;
        for (const char* header : {"VAT", "GST", "IGST"})
            detailsTax += qRound64(p.details.value(QString::fromLatin1(header)).toDouble() * 100);
        QVERIFY2(withinAPaisa(detailsTax, tax), qPrintable(details));
    }

    // Under Arabic the invoice number still reads 00865/ON//2026-27 on every paper.
    void invoiceNumberUnderArabic()
    {
        setUpBusiness(true);
        const Papers p = papersOf(
            nlohmann::json::parse(R"([{"item": "حليب طازج 1 لتر", "unit_price": 141, "gst_rate": 5}])"),
            QStringLiteral("00865/ON//2026-27"));
        QVERIFY2(
            p.receiptText.contains(QLatin1String("Invoice#:                      00865/ON//2026-27")),
            qPrintable(p.receiptText));
        QVERIFY2(p.invoice80mmText.contains(QLatin1String("00865/ON//2026-27")), qPrintable(p.invoice80mmText));
        QVERIFY2(p.invoiceA4Text.contains(QLatin1String("Invoice# 00865/ON//2026-27")), qPrintable(p.invoiceA4Text));
        QVERIFY2(p.invoice80mm.ok(), qPrintable(p.invoice80mm.report()));
        L10n::load(QLocale(QLocale::English));
    }
};

QTEST_MAIN(TestSaleDocuments)
#include "test_sale_documents.moc"
