// One sale on every paper: its receipt, its 80 mm invoice and its A4 invoice each add up
// (support/document_checker.h) and print the same CGST, SGST, GST and NET, their UPI codes
// ask for that NET, and the invoice number keeps its order under Arabic.
#include "documents/core/invoice_80mm.h"
#include "documents/core/invoice_document_input.h"
#include "documents/core/pdf_invoice_document.h"
#include "platform/escpos/escpos_decoder.h"
#include "platform/pdf/pdf_render.h"
#include "printing/core/india_gst_receipt.h"
#include "printing/core/payment_link.h"
#include "printing/core/receipt_line.h"
#include "printing/core/receipt_settings.h"
#include "sales_report/core/invoice_details_rules.h"
#include "service/printer/paper_picture.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "support/document_checker.h"
#include "support/pdf_tools.h"
#include "support/sale_case.h"

#include <QTest>

using namespace nv;
namespace tools = nv::test::pdf;
using test::DocumentChecker;
using test::Ledger;

namespace {

struct Papers {
    Ledger receipt;
    Ledger invoice80mm;
    Ledger invoiceA4;
    QString receiptText;
    QString invoice80mmText;
    QString invoiceA4Text;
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

// The sale of `lines` paid by UPI, on the three papers.
Papers papersOf(const nlohmann::json& lines, const QString& invoiceNo)
{
    const test::SaleCase sale = test::SaleCase::make(
        {{"invoice_no", invoiceNo.toStdString()},
         {"payment_method", "UPI"},
         {"customer_id", "1001"},
         {"lines", lines}});
    AppData& d = appData();
    Papers p;

    // The receipt the counter prints after the checkout, which made the payment link.
    d.globalUpiPayload = paymentLink(sale.basket.first().billAmt, invoiceNo);
    const ReceiptSettings settings = ReceiptSettings::fromAppData(QStringLiteral("80mm"));
    const QByteArray job =
        IndiaGstReceipt(ReceiptSource::Counter, settings)
            .build(ReceiptLine::fromList(sale.receiptLines), escpos::Paper::Mm80, QStringLiteral("UPI"));
    p.receiptText = escpos::decodeToText(job);
    p.receipt = DocumentChecker::receipt(p.receiptText, DocumentChecker::qrCodesIn(service::paperPicture(job)));

    // The 80 mm invoice SHARE makes of the last print.
    Invoice80mmSettings s80 = Invoice80mmSettings::fromAppData(QStringLiteral("UPI"));
    const Invoice80mmFigures figures = Invoice80mmFigures::of(sale.receiptLines, s80);
    s80.upiPayload = paymentLink(figures.netAmount, invoiceNo);
    const std::optional<pdf::Document> strip = Invoice80mm::document(sale.receiptLines, figures, s80, nullptr);
    const QByteArray pdf80 = strip ? pdf::render(*strip).bytes : QByteArray();
    p.invoice80mmText = tools::text(pdf80, true);
    p.invoice80mm = DocumentChecker::invoice80mm(p.invoice80mmText, tools::qrCodes(pdf80, 1, 300));

    // The A4 invoice of the sale as the invoice details load it.
    const InvoiceDocumentInput input = InvoiceDocumentSource::saleInvoice(
        sale.header, sale.listedLines, InvoiceDocumentSource::totals(InvoiceTotals::of(sale.listedLines)));
    const InvoiceDocumentBytes a4 = PdfInvoiceDocument::make(input);
    p.invoiceA4Text = tools::text(a4.bytes, true);
    p.invoiceA4 = DocumentChecker::invoiceA4(p.invoiceA4Text, tools::qrCodes(a4.bytes, a4.pageCount, 200));
    return p;
}

QString money(std::optional<qint64> paise)
{
    if (!paise)
        return QStringLiteral("(none)");
    return QString::number(double(*paise) / 100.0, 'f', 2);
}

}  // namespace

class TestSaleDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The halves worked by hand: GST 7.05 is CGST 3.53 and SGST 3.52 on every paper, where
    // each paper once rounded its own halves of 3.525.
    void sameFigures_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("cgst");
        QTest::addColumn<QString>("sgst");
        QTest::addColumn<QString>("net");
        QTest::newRow("7.05") << QByteArray(R"([{"item": "Rice 1 kg", "unit_price": 141, "gst_rate": 5}])") << "7.05"
                              << "3.53"
                              << "3.52"
                              << "148.00";
        QTest::newRow("76.29") << QByteArray(R"([{"item": "Mixer jar", "unit_price": 423.83, "gst_rate": 18}])")
                               << "76.29"
                               << "38.15"
                               << "38.14"
                               << "500.00";
        QTest::newRow("56.21") << QByteArray(
            R"([{"item": "Basmati rice 5 kg", "unit_price": 500, "item_qty": 2, "gst_rate": 5},
                                                {"item": "Tea powder 250 g", "unit_price": 124.29, "gst_rate": 5}])")
                               << "56.21"
                               << "28.11"
                               << "28.10"
                               << "1181.00";
        QTest::newRow("56.22, even") << QByteArray(R"([{"item": "Tea", "unit_price": 1124.40, "gst_rate": 5}])")
                                     << "56.22"
                                     << "28.11"
                                     << "28.11"
                                     << "1181.00";
    }
    void sameFigures()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, gst);
        QFETCH(QString, cgst);
        QFETCH(QString, sgst);
        QFETCH(QString, net);
        setUpBusiness(false);
        const Papers p = papersOf(nlohmann::json::parse(lines.toStdString()), QStringLiteral("00865/ON//2026-27"));
        QVERIFY2(p.receipt.ok(), qPrintable(p.receipt.report() + QLatin1Char('\n') + p.receiptText));
        QVERIFY2(p.invoice80mm.ok(), qPrintable(p.invoice80mm.report() + QLatin1Char('\n') + p.invoice80mmText));
        QVERIFY2(p.invoiceA4.ok(), qPrintable(p.invoiceA4.report() + QLatin1Char('\n') + p.invoiceA4Text));

        const struct {
            const Ledger& ledger;
            const char* gst;
            const char* cgst;
            const char* sgst;
            const char* net;
        } papers[] = {
            {p.receipt, "GST", "CGST:", "SGST:", "NET"},
            {p.invoice80mm, "GST", "CGST", "SGST", "NET AMT"},
            {p.invoiceA4, "total GST", "total CGST", "total SGST", "NET"}};
        for (const auto& paper : papers) {
            QCOMPARE(money(paper.ledger.figure(QString::fromLatin1(paper.gst))), gst);
            QCOMPARE(money(paper.ledger.figure(QString::fromLatin1(paper.cgst))), cgst);
            QCOMPARE(money(paper.ledger.figure(QString::fromLatin1(paper.sgst))), sgst);
            QCOMPARE(money(paper.ledger.figure(QString::fromLatin1(paper.net))), net);
            // Each paper carries one code, and it asks for the NET.
            QCOMPARE(money(paper.ledger.figure(QStringLiteral("UPI am="))), net);
        }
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
