// The A4 tax invoice and estimate. Golden cases: tests/data/invoice_a4/<case>.json (the
// document's input) beside <case>.txt: file name, page count, the payment text, the QR codes
// decoded from a rendering of page 1, and pdftotext -layout of every page (Arabic normalised).
// Then the payment text's encoding and the failures.
#include "documents/core/invoice_document_input.h"
#include "documents/core/pdf_invoice_document.h"
#include "models/customer_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "shell/global/app_data.h"
#include "support/golden_files.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace nv;
using nv::test::GoldenFiles;
namespace tools = nv::test::pdf;
using Case = nlohmann::json;

namespace {

QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR "/invoice_a4");
}

QString str(const Case& o, const char* key)
{
    return o.is_object() && o.contains(key) && o[key].is_string() ? QString::fromStdString(o[key].get<std::string>())
                                                                  : QString();
}

double num(const Case& o, const char* key, double fallback = 0)
{
    return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<double>() : fallback;
}

bool flag(const Case& o, const char* key, bool fallback)
{
    return o.is_object() && o.contains(key) && o[key].is_boolean() ? o[key].get<bool>() : fallback;
}

// A file named in a case: beside the case, or nowhere when it says "missing".
QString file(const Case& o, const char* key)
{
    const QString name = str(o, key);
    return name.isEmpty() ? QString() : QDir(dataDir()).filePath(name);
}

// The keys are the records' own, so a case reads as the data the screens hold.
InvoiceDocumentInput readCase(const QByteArray& bytes)
{
    const Case c = Case::parse(bytes.constData(), bytes.constData() + bytes.size());
    InvoiceDocumentInput in;
    in.kind =
        str(c, "kind") == QLatin1String("estimate") ? InvoiceDocumentKind::Estimate : InvoiceDocumentKind::TaxInvoice;
    const Case h = c.value("header", Case::object());
    in.header = {
        str(h, "number"),
        str(h, "date"),
        str(h, "biller_name"),
        num(h, "bill_amount"),
        str(h, "payment_method"),
        str(h, "tax_preference"),
        str(h, "reference"),
        num(h, "bill_amount"),
        num(h, "total_cess")};
    if (h.contains("first_bill_amount"))
        in.header.firstBillAmount = num(h, "first_bill_amount");
    const Case lines = c.value("lines", Case::array());
    for (const Case& l : lines) {
        InvoiceDocumentLine x{
            str(l, "item"),
            str(l, "hsn_code"),
            num(l, "unit_price"),
            num(l, "item_qty", 1),
            num(l, "total_price"),
            num(l, "total_discount"),
            num(l, "vat_rate"),
            num(l, "gst_rate"),
            num(l, "igst_rate"),
            num(l, "total_vat"),
            num(l, "total_gst"),
            num(l, "total_igst"),
            str(l, "tax_inclusive") == QLatin1String("true")};
        // A case may give a line many times over.
        for (int n = int(num(l, "repeat", 1)); n > 0; --n)
            in.lines.push_back(x);
    }
    const Case t = c.value("totals", Case::object());
    in.totals = {
        num(t, "total_price"),
        num(t, "total_qty"),
        num(t, "total_discount"),
        num(t, "total_gst"),
        num(t, "total_igst"),
        num(t, "total_cgst"),
        num(t, "total_sgst"),
        num(t, "total_vat"),
        num(t, "total_cess"),
        num(t, "total_addl_cess"),
        num(t, "total_loyalty_points")};
    if (c.contains("customer")) {
        const Case k = c["customer"];
        in.customer = InvoiceDocumentCustomer{
            str(k, "name"),
            str(k, "company_name"),
            str(k, "contact_no"),
            str(k, "email"),
            str(k, "place_of_supply"),
            str(k, "tax_registration_number"),
            num(k, "due_amount"),
            str(k, "address"),
            str(k, "billing_recipient_name"),
            str(k, "billing_city"),
            str(k, "billing_state"),
            str(k, "billing_country"),
            str(k, "billing_pin_code"),
            str(k, "billing_phone"),
            str(k, "billing_fax"),
            str(k, "billing_email"),
            str(k, "shipping_recipient_name"),
            str(k, "shipping_address"),
            str(k, "shipping_city"),
            str(k, "shipping_state"),
            str(k, "shipping_country"),
            str(k, "shipping_pin_code"),
            str(k, "shipping_phone"),
            str(k, "shipping_fax"),
            str(k, "shipping_email")};
    }
    for (const Case& e : c.value("cess", Case::array()))
        in.cess.push_back({str(e, "cess_name"), num(e, "cess_rate")});
    const Case b = c.value("business", Case::object());
    in.business = {
        str(b, "name"),
        str(b, "description"),
        str(b, "address"),
        str(b, "contact_number"),
        str(b, "email"),
        str(b, "website"),
        str(b, "tax_system"),
        str(b, "tax_id"),
        str(b, "country_code"),
        str(b, "currency"),
        str(b, "upi_id"),
        str(b, "bank_name"),
        str(b, "bank_account_name"),
        str(b, "bank_account_number"),
        str(b, "bank_branch"),
        str(b, "bank_ifsc")};
    const Case p = c.value("print", Case::object());
    in.print.logoPath = file(p, "logo");
    in.print.logoAlign = str(p, "logo_align");
    in.print.printBusinessName = flag(p, "print_business_name", true);
    in.print.printBusinessDescription = flag(p, "print_business_description", true);
    in.print.sealPath = file(p, "seal");
    in.print.footerText2 =
        p.contains("footer_text2") ? str(p, "footer_text2") : QStringLiteral("POWERED BY NORVADO CLOUD");
    in.print.roundOff = flag(p, "rounding_off", true);
    in.print.printBankDetails = flag(p, "print_bank", false);
    in.print.printQrCode = flag(p, "print_qr", false);
    return in;
}

}  // namespace

class TestPdfInvoiceDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const InvoiceDocumentInput in = readCase(GoldenFiles::read(input));
        const InvoiceDocumentBytes made = PdfInvoiceDocument::make(in);
        QVERIFY2(made.ok(), made.failure ? qPrintable(made.failure->english) : "");
        // NV_PDF_OUT names a folder to keep the documents in, to be looked at.
        if (const QString out = qEnvironmentVariable("NV_PDF_OUT"); !out.isEmpty()) {
            QFile keep(QDir(out).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf")));
            QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write(made.bytes) == made.bytes.size());
        }
        QVERIFY2(tools::checkFile(made.bytes).isEmpty(), qPrintable(tools::checkFile(made.bytes)));
        for (const QString& font : tools::fonts(made.bytes))
            QVERIFY2(
                font.contains(QLatin1String("emb=yes")) && font.contains(QLatin1String("uni=yes")), qPrintable(font));
        const QList<tools::Page> pages = tools::words(made.bytes);
        QCOMPARE(pages.size(), made.pageCount);
        for (const tools::Page& p : pages)
            QVERIFY(std::abs(p.width - 595.28) < 0.01 && std::abs(p.height - 841.89) < 0.01);

        // The code on the page is the payment text, read back from a rendering.
        const QString payment = PdfInvoiceDocument::paymentText(in);
        const QStringList codes = tools::qrCodes(made.bytes, made.pageCount, 200);
        QVERIFY(codes.isEmpty() || codes == QStringList{payment});

        QString actual = QStringLiteral("file: %1\npages: %2\npayment text: %3\nqr: %4\n")
                             .arg(PdfInvoiceDocument::fileName(in.kind))
                             .arg(made.pageCount)
                             .arg(payment, codes.join(QStringLiteral(" | ")));
        const QStringList text = tools::layoutPages(made.bytes);
        for (int i = 0; i < text.size(); ++i)
            actual += QStringLiteral("--- page %1\n%2\n").arg(i + 1).arg(text[i]);
        NV_VERIFY_GOLDEN(actual, expected);
    }

    // Every value of the payment text is percent-encoded, so no name or number adds a field;
    // the amount is the header's bill as it is, also when bills are rounded.
    void paymentText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("bill");
        QTest::addColumn<QString>("text");
        QTest::newRow("invoice")
            << 0 << "Tea & Snacks"
            << "A-12/7" << 1180.5
            << "upi://pay?pa=tea@bank&pn=Tea%20%26%20Snacks&am=1180.50&tn=Invoice No. A-12/7&cu=INR";
        QTest::newRow("a name that tries a field")
            << 0 << "X&am=1"
            << "7" << 10.0 << "upi://pay?pa=tea@bank&pn=X%26am%3D1&am=10.00&tn=Invoice No. 7&cu=INR";
        QTest::newRow("estimate of 32 digits")
            << 1 << "Shop"
            << "0190A1B2C3D4E5F6A1B2C3D4E5F60001" << 99.999
            << "upi://pay?pa=tea@bank&pn=Shop&am=100.00&tn=Estimate ID. B2C3D4E5F&cu=INR";
        QTest::newRow("estimate of 15") << 1 << "Shop"
                                        << "ABCDEF123456789" << 5.0
                                        << "upi://pay?pa=tea@bank&pn=Shop&am=5.00&tn=Estimate ID. 123456789&cu=INR";
        QTest::newRow("a shorter estimate id whole")
            << 1 << "Shop"
            << "E-77" << 5.0 << "upi://pay?pa=tea@bank&pn=Shop&am=5.00&tn=Estimate ID. E-77&cu=INR";
    }
    void paymentText()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, reference);
        QFETCH(double, bill);
        QFETCH(QString, text);
        InvoiceDocumentInput in;
        in.kind = kind ? InvoiceDocumentKind::Estimate : InvoiceDocumentKind::TaxInvoice;
        in.business.upiId = QStringLiteral("tea@bank");
        in.business.name = name;
        in.business.currency = QStringLiteral("INR");
        in.header.reference = reference;
        in.header.billAmount = bill;
        in.print.roundOff = true;
        QCOMPARE(PdfInvoiceDocument::paymentText(in), text);
    }

    // From the records and the program's state: the number and date of the header record, the
    // first line's fields, the customer of the sale, the business's cess list.
    void fromRecords()
    {
        AppData& d = appData();
        d.reset();
        d.globalBusinessUpiId = QStringLiteral("shop@bank");
        d.globalBusinessName = QStringLiteral("Shop");
        CustomerListModel customer;
        customer.name = QStringLiteral("Asha");
        d.globalCustomerById = {customer};

        EstimateListModel estimate;
        estimate.estimateID = QStringLiteral("HEADER-ID-00000000000000000000001");
        estimate.estimateDate = QStringLiteral("2024/05/16");
        estimate.billAmt = 118;
        EstimateDetailsListModel line;
        line.estimateID = QStringLiteral("0190A1B2C3D4E5F6A1B2C3D4E5F60001");
        line.taxPreference = QStringLiteral("taxable");
        line.totalCess = 2;
        line.billAmt = 118.5;
        line.taxInclusive = QStringLiteral("true");
        line.iGstRate = 18;
        line.totaliGst = 18;
        const InvoiceDocumentInput e = InvoiceDocumentSource::estimate(estimate, {line}, InvoiceDocumentTotals{});
        QVERIFY(e.kind == InvoiceDocumentKind::Estimate);
        QCOMPARE(e.header.number, estimate.estimateID);
        QCOMPARE(e.header.firstBillAmount, 118.5);
        QCOMPARE(e.header.firstTotalCess, 2.0);
        QVERIFY(e.lines.at(0).taxInclusive && e.lines.at(0).igstRate == 18 && e.lines.at(0).totalIgst == 18);
        QCOMPARE(e.customer->name, QStringLiteral("Asha"));
        QCOMPARE(
            PdfInvoiceDocument::paymentText(e),
            QStringLiteral("upi://pay?pa=shop@bank&pn=Shop&am=118.00&tn=Estimate ID. B2C3D4E5F&cu=INR"));

        d.globalCustomerById.clear();
        SalesListModel sale;
        sale.invoiceNo = QStringLiteral("A-1");
        sale.billerName = QStringLiteral("Ravi");
        SalesInvoiceListModel first;
        first.invoiceNo = QStringLiteral("A-1");
        first.paymentMethod = QStringLiteral("UPI");
        const InvoiceDocumentInput i = InvoiceDocumentSource::saleInvoice(sale, {first}, InvoiceDocumentTotals{});
        QVERIFY(i.kind == InvoiceDocumentKind::TaxInvoice);
        QVERIFY(!i.customer);
        QCOMPARE(i.header.billerName, QStringLiteral("Ravi"));
        QCOMPARE(i.header.paymentMethod, QStringLiteral("UPI"));
        d.reset();
    }

    // A logo or seal that cannot be read, or that is no picture, makes no document and says why.
    void failures_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("seal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("logo gone") << "gone.png"
                                   << ""
                                   << "the logo could not be read";
        QTest::newRow("seal gone") << ""
                                   << "gone.png"
                                   << "the seal could not be read";
        QTest::newRow("seal no picture") << ""
                                         << "text.png"
                                         << "an image could not be read";
    }
    void failures()
    {
        QFETCH(QString, logo);
        QFETCH(QString, seal);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("text.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        InvoiceDocumentInput in = readCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_intra_state.json")));
        in.print.logoPath = logo.isEmpty() ? QString() : dir.filePath(logo);
        in.print.sealPath = seal.isEmpty() ? QString() : dir.filePath(seal);
        const InvoiceDocumentBytes made = PdfInvoiceDocument::make(in);
        QVERIFY(!made.ok());
        QVERIFY(made.bytes.isEmpty());
        QCOMPARE(made.failure->english, reason);
    }
};

QTEST_MAIN(TestPdfInvoiceDocument)
#include "test_pdf_invoice_document.moc"
