// The A4 tax invoice and estimate. Golden cases: tests/data/invoice_a4/<case>.json (the
// document's input) beside <case>.txt: file name, page count, the payment text, the QR codes
// decoded from a rendering of page 1, and pdftotext -layout of every page (Arabic normalised).
// Then the payment text's encoding and the failures.
#include "documents/core/invoice_document_input.h"
#include "documents/core/pdf_invoice_document.h"
#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "sales_report/core/invoice_details_rules.h"
#include "shell/global/app_data.h"
#include "support/document_checker.h"
#include "support/golden_files.h"
#include "support/sale_case.h"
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

// The macro must expand to a string literal, since it is joined to the folder name when the code
// is compiled.
QString dataDir() { return QStringLiteral(NV_TEST_DATA_DIR "/invoice_a4"); }

// A key that is absent or holds another type gives an empty string, so a case only has to name
// what it sets. The contains check must come before o[key], because reading a missing key of a
// const Json is undefined.
QString str(const Case& o, const char* key)
{
    return o.is_object() && o.contains(key) && o[key].is_string() ? QString::fromStdString(o[key].get<std::string>()) : QString();
}

// Whole numbers and decimals both count as numbers here. A number written as text does not, and
// gives the fallback.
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
    // No name gives an empty path, meaning no picture. Whether a named file exists is not checked
    // here, so a missing one only shows when the document is made.
    const QString name = str(o, key);
    return name.isEmpty() ? QString() : QDir(dataDir()).filePath(name);
}

// A case puts the business, the print settings, the customer and the cess list into the
// program's state, makes its sale with the program's own arithmetic (SaleCase) and takes the
// document's input as the details screens hand it over.
InvoiceDocumentInput readCase(const QByteArray& bytes)
{
    // Text that is not valid JSON throws here, so a broken case does not run on with empty values.
    const Case c = Case::parse(bytes.constData(), bytes.constData() + bytes.size());
    AppData& d = appData();
    // AppData outlives a case. Without the reset, a value that this case leaves out would be
    // carried over from the case before.
    d.reset();
    const Case b = c.value("business", Case::object());
    d.globalBusinessName = str(b, "name");
    d.globalBusinessDescription = str(b, "description");
    d.globalBusinessAddress = str(b, "address");
    d.globalContactNumber = str(b, "contact_number");
    d.globalBusinessEmail = str(b, "email");
    d.globalBusinessWebsite = str(b, "website");
    d.globalTaxSystem = str(b, "tax_system");
    d.globalTaxId = str(b, "tax_id");
    d.globalBusinessCountryCode = str(b, "country_code");
    d.globalCurrency = str(b, "currency");
    d.globalBusinessUpiId = str(b, "upi_id");
    d.globalBusinessBankName = str(b, "bank_name");
    d.globalBusinessBankAccountHolderName = str(b, "bank_account_name");
    d.globalBusinessBankAccountNumber = str(b, "bank_account_number");
    d.globalBusinessBankBranch = str(b, "bank_branch");
    d.globalBusinessBankIfsc = str(b, "bank_ifsc");
    // The key's presence is tested, not its text, so a case can set an empty label on purpose.
    // Only a case without the key gets SGST. The footer text below works the same way.
    d.globalStateGst = b.contains("state_gst") ? str(b, "state_gst") : QStringLiteral("SGST");
    const Case p = c.value("print", Case::object());
    d.globalHeaderPdfLogoPath = file(p, "logo");
    d.globalPdfLogoAlign = str(p, "logo_align");
    // The defaults differ: the name, the description and rounding off are on unless a case turns
    // them off, while the bank details and the QR code have to be asked for.
    d.globalPrintBusinessName = flag(p, "print_business_name", true);
    d.globalPrintBusinessDescription = flag(p, "print_business_description", true);
    d.globalSealSignatureImagePath = file(p, "seal");
    d.globalFooterText2 =
        p.contains("footer_text2") ? str(p, "footer_text2") : QStringLiteral("POWERED BY NORVADO CLOUD");
    d.globalEnableRoundingOff = flag(p, "rounding_off", true);
    d.globalPrintBankDetailsInInvoice = flag(p, "print_bank", false);
    d.globalPrintQrCodeInInvoice = flag(p, "print_qr", false);
    d.globalCessList.clear();
    // value() returns a copy, which the loop keeps alive until it ends.
    for (const Case& e : c.value("cess", Case::array())) {
        CessListModel entry;
        entry.cessName = str(e, "cess_name");
        entry.cessRate = num(e, "cess_rate");
        d.globalCessList.append(entry);
    }
    d.globalCessRate = num(c.value("settings", Case::object()), "cess_rate");
    d.globalCustomerById.clear();
    // The customer is wrapped in an array of one because readList reads lists. A case without a
    // customer keeps the list empty, and the document is made without one.
    if (c.contains("customer"))
        d.globalCustomerById =
            models::readList<CustomerListModel>(QByteArray::fromStdString(Case::array({c["customer"]}).dump()));

    const test::SaleCase sale = test::SaleCase::make(c.value("sale", Case::object()));
    // Any other kind, or none, makes a tax invoice.
    if (str(c, "kind") == QLatin1String("estimate"))
        return InvoiceDocumentSource::estimate(sale.estimateHeader, sale.estimateLines);
    return InvoiceDocumentSource::saleInvoice(sale.header, sale.listedLines);
}

}  // namespace

// Works on AppData and files alone. The tests that depend on AppData reset it before they fill it,
// through readCase or directly, so they do not rely on the order they run in.
class TestPdfInvoiceDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    // Runs once for each case file. The document is first checked on its own terms (file, fonts,
    // page size, QR code, sums) and only then compared with the stored text, so a wrong document
    // does not pass merely because the stored text is wrong in the same way.
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const InvoiceDocumentInput in = readCase(GoldenFiles::read(input));
        const InvoiceDocumentBytes made = PdfInvoiceDocument::make(in);
        // The failure is read only when there is one, since it is empty for a document that was
        // made.
        QVERIFY2(made.ok(), made.failure ? qPrintable(made.failure->english) : "");
        // NV_PDF_OUT names a folder to keep the documents in, to be looked at.
        if (const QString out = qEnvironmentVariable("NV_PDF_OUT"); !out.isEmpty()) {
            // Named after the case, so a later run into the same folder overwrites the earlier
            // document.
            QFile keep(QDir(out).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf")));
            QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write(made.bytes) == made.bytes.size());
        }
        QVERIFY2(tools::checkFile(made.bytes).isEmpty(), qPrintable(tools::checkFile(made.bytes)));
        // Each font must be embedded, so the page looks the same on a machine without it, and must
        // map to Unicode, so its text can be searched and extracted as the checks below do.
        for (const QString& font : tools::fonts(made.bytes))
            QVERIFY2(font.contains(QLatin1String("emb=yes")) && font.contains(QLatin1String("uni=yes")), qPrintable(font));
        const QList<tools::Page> pages = tools::words(made.bytes);
        QCOMPARE(pages.size(), made.pageCount);
        // A4 is 210 by 297 mm. At 72 points to 25.4 mm that makes 595.28 by 841.89 points.
        for (const tools::Page& p : pages)
            QVERIFY(std::abs(p.width - 595.28) < 0.01 && std::abs(p.height - 841.89) < 0.01);

        // The code on the page is the payment text, read back from a rendering.
        const QString payment = PdfInvoiceDocument::paymentText(in);
        const QStringList codes = tools::qrCodes(made.bytes, made.pageCount, 200);
        // A case may print no code. If one is found it must be the only one and hold exactly the
        // payment text. Whether a case should have one is settled by the qr line of the stored
        // text.
        QVERIFY(codes.isEmpty() || codes == QStringList{payment});

        // The document adds up: its rows, totals, halves, words and code say one NET.
        const test::Ledger check = test::DocumentChecker::invoiceA4(tools::text(made.bytes, true), codes);
        QVERIFY2(check.ok(), qPrintable(check.report()));

        // The payment text and the codes go in through one arg call because they contain percent
        // signs. With separate calls, a %4 inside the payment text would be taken for the place of
        // the codes.
        QString actual = QStringLiteral("file: %1\npages: %2\npayment text: %3\nqr: %4\n")
                             .arg(PdfInvoiceDocument::fileName(in.kind))
                             .arg(made.pageCount)
                             .arg(payment, codes.join(QStringLiteral(" | ")));
        const QStringList text = tools::layoutPages(made.bytes);
        // The page's text is put in last, so percent signs in it, such as those of tax rates, are
        // not taken for places to fill.
        for (int i = 0; i < text.size(); ++i)
            actual += QStringLiteral("--- page %1\n%2\n").arg(i + 1).arg(text[i]);
        NV_VERIFY_GOLDEN(actual, expected);
    }

    // The payment text asks for the net the document prints (rounded when bills are rounded),
    // every value percent-encoded, so no name or number adds a field; no UPI id, no text.
    void paymentText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("bill");
        QTest::addColumn<bool>("roundOff");
        QTest::addColumn<QString>("text");
        // 1180.5 is rounded to 1181.00. The spaces and the & of the name are encoded as %20 and
        // %26, while the @ of the id and the / of the number stay as they are.
        QTest::newRow("invoice, rounded")
            << 0 << "tea@bank"
            << "Tea & Snacks"
            << "A-12/7" << 1180.5 << true
            << "upi://pay?pa=tea@bank&pn=Tea%20%26%20Snacks&am=1181.00&tn=Invoice%20No.%20A-12/7&cu=INR";
        QTest::newRow("invoice, not rounded")
            << 0 << "tea@bank"
            << "Shop"
            << "7" << 1180.5 << false << "upi://pay?pa=tea@bank&pn=Shop&am=1180.50&tn=Invoice%20No.%207&cu=INR";
        // The & and = of the name come out as %26 and %3D, so the text still has one am field,
        // with the bill's own 10.00.
        QTest::newRow("a name that tries a field")
            << 0 << "tea@bank"
            << "X&am=1"
            << "7" << 10.0 << true << "upi://pay?pa=tea@bank&pn=X%26am%3D1&am=10.00&tn=Invoice%20No.%207&cu=INR";
        // The long id is shortened to nine characters starting at the seventh: after 0190A1 comes
        // B2C3D4E5F. The amount 99.999 becomes 100.00.
        QTest::newRow("estimate of 32 digits")
            << 1 << "tea@bank"
            << "Shop"
            << "0190A1B2C3D4E5F6A1B2C3D4E5F60001" << 99.999 << true
            << "upi://pay?pa=tea@bank&pn=Shop&am=100.00&tn=Estimate%20ID.%20B2C3D4E5F&cu=INR";
        // Fifteen characters are just enough for the same cut: six are passed over and the
        // remaining nine, 123456789, are taken.
        QTest::newRow("estimate of 15") << 1 << "tea@bank"
                                        << "Shop"
                                        << "ABCDEF123456789" << 5.0 << true
                                        << "upi://pay?pa=tea@bank&pn=Shop&am=5.00&tn=Estimate%20ID.%20123456789&cu=INR";
        QTest::newRow("a shorter estimate id whole")
            << 1 << "tea@bank"
            << "Shop"
            << "E-77" << 5.0 << true << "upi://pay?pa=tea@bank&pn=Shop&am=5.00&tn=Estimate%20ID.%20E-77&cu=INR";
        QTest::newRow("no UPI id") << 0 << ""
                                   << "Shop"
                                   << "7" << 10.0 << true << "";
        // An id of spaces counts as no id, so the result is empty here too.
        QTest::newRow("a blank UPI id") << 1 << " "
                                        << "Shop"
                                        << "E-77" << 10.0 << true << "";
    }
    // Fills only the fields that the payment text depends on, with no document made and no AppData
    // read by the test.
    void paymentText()
    {
        QFETCH(int, kind);
        QFETCH(QString, upiId);
        QFETCH(QString, name);
        QFETCH(QString, reference);
        QFETCH(double, bill);
        QFETCH(bool, roundOff);
        QFETCH(QString, text);
        InvoiceDocumentInput in;
        in.kind = kind ? InvoiceDocumentKind::Estimate : InvoiceDocumentKind::TaxInvoice;
        in.business.upiId = upiId;
        in.business.name = name;
        in.business.currency = QStringLiteral("INR");
        in.header.reference = reference;
        in.header.billAmount = 1.0;  // the header's: not what the document prints
        in.header.firstBillAmount = bill;
        in.print.roundOff = roundOff;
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
        // The header and the line get different ids so that it shows which is used where: the
        // printed number is the header's, while the payment text's B2C3D4E5F is cut from the
        // line's id.
        estimate.estimateID = QStringLiteral("HEADER-ID-00000000000000000000001");
        estimate.estimateDate = QStringLiteral("2024/05/16");
        estimate.billAmt = 118;
        EstimateDetailsListModel line;
        line.estimateID = QStringLiteral("0190A1B2C3D4E5F6A1B2C3D4E5F60001");
        line.taxPreference = QStringLiteral("taxable");
        line.totalCess = 2;
        // Half a unit more than the header's 118. The line's 118.5 is rounded to 119.00 in the
        // payment text, where the header's amount would have given 118.00.
        line.billAmt = 118.5;
        // The record holds this as text, and the document's input turns it into a bool.
        line.taxInclusive = QStringLiteral("true");
        line.iGstRate = 18;
        line.totaliGst = 18;
        const InvoiceDocumentInput e = InvoiceDocumentSource::estimate(estimate, {line});
        QVERIFY(e.kind == InvoiceDocumentKind::Estimate);
        QCOMPARE(e.header.number, estimate.estimateID);
        QCOMPARE(e.header.firstBillAmount, 118.5);
        QCOMPARE(e.header.firstTotalCess, 2.0);
        QVERIFY(e.header.taxInclusive && e.lines.at(0).igstRate == 18);
        QCOMPARE(e.customer->name, QStringLiteral("Asha"));
        QCOMPARE(
            PdfInvoiceDocument::paymentText(e),
            QStringLiteral("upi://pay?pa=shop@bank&pn=Shop&am=119.00&tn=Estimate%20ID.%20B2C3D4E5F&cu=INR"));

        // With no customer in the state, the invoice below must have none, rather than an empty
        // one or the Asha of the estimate.
        d.globalCustomerById.clear();
        SalesListModel sale;
        sale.invoiceNo = QStringLiteral("A-1");
        sale.billerName = QStringLiteral("Ravi");
        SalesInvoiceListModel first;
        first.invoiceNo = QStringLiteral("A-1");
        first.paymentMethod = QStringLiteral("UPI");
        const InvoiceDocumentInput i = InvoiceDocumentSource::saleInvoice(sale, {first});
        QVERIFY(i.kind == InvoiceDocumentKind::TaxInvoice);
        QVERIFY(!i.customer);
        // The biller comes from the sale's header record and the payment method from its first
        // line, so the two records are merged into one header.
        QCOMPARE(i.header.billerName, QStringLiteral("Ravi"));
        QCOMPARE(i.header.paymentMethod, QStringLiteral("UPI"));
        d.reset();
    }

    // An HSN code of eight digits stands whole in its column, on one line.
    void hsnOfEightDigits()
    {
        const InvoiceDocumentInput in =
            readCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_intra_state.json")));
        // The case file is shared with the golden test. If its first line were given another code,
        // the search below would prove nothing, so that is checked first.
        QCOMPARE(in.lines.front().hsnCode, QStringLiteral("10063010"));
        const InvoiceDocumentBytes made = PdfInvoiceDocument::make(in);
        QVERIFY(made.ok());
        const QList<tools::Page> pages = tools::words(made.bytes);
        QVERIFY(!pages.isEmpty());
        // The search goes by whole words on the page. A code broken over two lines would be two
        // words and would not be found.
        QCOMPARE(pages[0].find(QStringLiteral("10063010")).size(), 1);
    }

    // A logo or seal that cannot be read, or that is no picture, makes no document and says why.
    void failures_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("seal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("logo gone") << "gone.png" << "" << "the logo could not be read";
        QTest::newRow("seal gone") << "" << "gone.png" << "the seal could not be read";
        QTest::newRow("seal no picture") << "" << "text.png" << "an image could not be read";
    }
    // Starts from a case that makes a good document and changes only the picture paths, so the
    // failure can come from nothing else. The file gone.png is not created, while text.png exists
    // but holds plain text.
    void failures()
    {
        QFETCH(QString, logo);
        QFETCH(QString, seal);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("text.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        // Closing writes the text out, so the file is not still empty when the document reads it.
        text.close();
        InvoiceDocumentInput in = readCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_intra_state.json")));
        // An empty name stays an empty path. Passed through filePath it would become the folder
        // itself and be taken for a picture to read.
        in.print.logoPath = logo.isEmpty() ? QString() : dir.filePath(logo);
        in.print.sealPath = seal.isEmpty() ? QString() : dir.filePath(seal);
        const InvoiceDocumentBytes made = PdfInvoiceDocument::make(in);
        QVERIFY(!made.ok());
        // A failed document hands back no bytes, so a caller cannot save half of one.
        QVERIFY(made.bytes.isEmpty());
        QCOMPARE(made.failure->english, reason);
    }
};

QTEST_MAIN(TestPdfInvoiceDocument)
#include "test_pdf_invoice_document.moc"
