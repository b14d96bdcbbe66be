// The counter's 80 mm PDF invoice. Golden cases: tests/data/invoice_80mm/<case>.json (the
// business, settings, customers, the payment mode of the checkout and the last print's lines)
// beside <case>.txt: the shared file's name, its page, the payment link kept, the decoded QR
// codes, and pdftotext -layout of the file (Arabic normalised). Then the file names, the busy
// flags over the export, its failures, and SHARE in the counter's dialog.
#include "models/customer_list_model.h"
#include "models/record_table.h"
#include "platform/json/json_writer.h"
#include "platform/timing/time_scale.h"
#include "documents/core/invoice_80mm.h"
#include "pos/last_print.h"
#include "pos/share_80mm_invoice.h"
#include "printing/core/payment_link.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "support/fresh_store.h"
#include "support/document_checker.h"
#include "support/golden_files.h"
#include "support/pdf_tools.h"
#include "support/sale_case.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace nv;
using nv::test::GoldenFiles;
namespace tools = nv::test::pdf;

namespace {

QString dataDir() { return QStringLiteral(NV_TEST_DATA_DIR "/invoice_80mm"); }

// golden opens the finished PDF from this folder, so the path has to match the place where the
// export writes its file.
QString documentPath(const QString& name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

// A key that is absent, holds another type or sits in something that is not an object gives the
// fallback. The tests run left to right because o is const, and operator[] on a const object must
// not be used with a key it lacks.
QString text(const nlohmann::json& o, const char* key, const QString& fallback = {})
{
    return o.is_object() && o.contains(key) && o[key].is_string() ? QString::fromStdString(o[key].get<std::string>()) : fallback;
}

bool flag(const nlohmann::json& o, const char* key, bool fallback)
{
    return o.is_object() && o.contains(key) && o[key].is_boolean() ? o[key].get<bool>() : fallback;
}

// Integers and decimals both pass is_number, so a case may write 5 or 5.0. A number given as a
// string counts as absent.
double number(const nlohmann::json& o, const char* key, double fallback = 0)
{
    return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<double>() : fallback;
}

// Applies a case to the program's state and stores its lines as the last print; the payment
// mode of the checkout.
QString applyCase(const QByteArray& json)
{
    const nlohmann::json c = nlohmann::json::parse(json.constData(), json.constData() + json.size());
    AppData& d = appData();
    // The reset comes before any field is set, so nothing of an earlier case survives. The
    // fallbacks below that read d, such as the currency and the footer texts, are therefore the
    // program's defaults.
    d.reset();
    // A case without this section gets an empty object, and each field below then takes its
    // fallback.
    const nlohmann::json b = c.value("business", nlohmann::json::object());
    d.globalBusinessName = text(b, "name");
    d.globalBusinessDescription = text(b, "description");
    d.globalBusinessAddress = text(b, "address");
    d.globalContactNumber = text(b, "contact_number");
    d.globalTaxId = text(b, "tax_id");
    d.globalBusinessWebsite = text(b, "website");
    d.globalBusinessEmail = text(b, "email");
    d.globalStateGst = text(b, "state_gst", QStringLiteral("SGST"));
    d.globalBusinessUpiId = text(b, "upi_id");
    d.globalCurrency = text(b, "currency", d.globalCurrency);
    d.globalTaxSystem = text(b, "tax_system");
    d.globalBusinessCountryCode = text(b, "country_code");
    d.globalBusinessBankName = text(b, "bank_name");
    d.globalBusinessBankAccountHolderName = text(b, "bank_account_name");
    d.globalBusinessBankAccountNumber = text(b, "bank_account_number");
    d.globalBusinessBankBranch = text(b, "bank_branch");
    d.globalBusinessBankIfsc = text(b, "bank_ifsc");
    const nlohmann::json s = c.value("settings", nlohmann::json::object());
    d.globalCessRate = number(s, "cess_rate");
    // Rounding off, the business name and the description are on unless the case turns them off.
    // The other switches are off until the case asks for them.
    d.globalEnableRoundingOff = flag(s, "rounding_off", true);
    d.globalIsArabic = flag(s, "arabic", false);
    d.globalPrintQrCodeInInvoice = flag(s, "print_qr", false);
    d.globalPrintBankDetailsInInvoice = flag(s, "print_bank", false);
    d.globalPrintBusinessName = flag(s, "print_business_name", true);
    d.globalPrintBusinessDescription = flag(s, "print_business_description", true);
    d.globalTokenNumber = static_cast<qint64>(number(s, "token_number"));
    d.globalFooterText1 = text(s, "footer_text1", d.globalFooterText1);
    d.globalFooterText2 = text(s, "footer_text2", d.globalFooterText2);
    // The customers are turned back into JSON text so that they pass through the program's own
    // list reader. A case without any gives "[]".
    d.globalCustomers = models::readList<CustomerListModel>(QByteArray::fromStdString(c.value("customers", nlohmann::json::array()).dump()));
    // The last print as the counter stores it for a sale made with the program's arithmetic.
    const test::SaleCase sale = test::SaleCase::make(c.value("sale", nlohmann::json::object()));
    // The lines go into local storage and not into globalLastPrint. golden reads that field only
    // after the export has run.
    localStorage().setString(QStringLiteral("last_print"), QString::fromUtf8(sale.lastPrint));
    // The mode is handed back because it is an argument of the export and is not kept in AppData
    // here.
    return text(c, "payment_mode", QStringLiteral("Cash"));
}

// Makes the extracted text comparable line by line. Trailing blanks and form feeds are cut first,
// so that a last line holding only a form feed becomes empty and is then dropped: "Total  ", "",
// "\f" ends as "Total". Empty lines inside the text stay.
QString layoutText(const QByteArray& pdf)
{
    QStringList lines = tools::normalised(tools::text(pdf, true)).split(QLatin1Char('\n'));
    for (QString& l : lines)
        while (l.endsWith(QLatin1Char(' ')) || l.endsWith(QLatin1Char('\f')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a _data slot of the same name
// exists. AppData, local storage and the language are shared by the whole process, so a test has
// to set its state through applyCase before it exports.
class TestInvoice80mm : public QObject {
    Q_OBJECT

    test::FreshStore m_store;

private Q_SLOTS:
    // Runs before every test and every data row. English is loaded again because failures switches
    // the language, and the expected notices depend on it.
    void init()
    {
        QVERIFY(m_store.open());
        appData().reset();
        L10n::load(QLocale(QLocale::English));
    }

    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    // Exports one case and checks the file in two ways: first by rules that hold for each invoice
    // (fonts, page, codes, sums), then against the golden text. The rules come first so that a
    // broken invoice is reported by the rule it breaks.
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString mode = applyCase(GoldenFiles::read(input));
        test::ScreenFixture<Page> f;
        QVERIFY(test::waitFor(share80mmInvoice(f.screen.data(), {}, mode)));
        // The name is taken from what the share sheet was given, not worked out again, so the test
        // opens the very file that was offered.
        const QString name = test::sharedFileName(f.screen);
        QFile file(documentPath(name));
        QVERIFY2(!name.isEmpty() && file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray pdf = file.readAll();
        QVERIFY2(tools::checkFile(pdf).isEmpty(), qPrintable(tools::checkFile(pdf)));
        // Each font must be embedded and carry a Unicode map. Without the map, the text extraction
        // that the checks below rest on could not be relied on.
        for (const QString& font : tools::fonts(pdf))
            QVERIFY2(font.contains(QLatin1String("emb=yes")) && font.contains(QLatin1String("uni=yes")), qPrintable(font));
        const QList<tools::Page> pages = tools::words(pdf);
        QCOMPARE(pages.size(), 1);
        // 80 mm is 80 / 25.4 * 72 = 226.77 pt. The page count is compared first, since pages[0]
        // needs a page to exist.
        QVERIFY(std::abs(pages[0].width - 226.77) < 0.01);

        // The codes read back from a rendering are the link kept and the VAT invoice's text.
        const AppData& d = appData();
        const QStringList codes = tools::qrCodes(pdf, 1, 300);
        // All three conditions are needed for a payment code. The comparison works both ways: a
        // missing code fails, and so does one printed for a cash sale or with the QR setting off.
        // The link is read after the export, which is what sets it.
        const bool upi = mode.contains(QLatin1String("upi"), Qt::CaseInsensitive) && d.globalPrintQrCodeInInvoice
            && !d.globalUpiPayload.isEmpty();
        QCOMPARE(codes.contains(d.globalUpiPayload), upi);
        const QList<ReceiptPrintModel> lines = d.globalLastPrint;
        // The settings and figures are built again from the state after the export, so the
        // expected VAT text comes from the same lines and mode. It must appear only when country
        // code 966 and the VAT system occur together.
        const Invoice80mmSettings settings = Invoice80mmSettings::fromAppData(mode);
        const QString tlv = Invoice80mm::vatQrText(lines, Invoice80mmFigures::of(lines, settings), settings);
        QCOMPARE(codes.contains(tlv), d.globalBusinessCountryCode == QLatin1String("966") && d.globalTaxSystem == QLatin1String("VAT"));

        // The invoice adds up, and its UPI code asks for its NET.
        const test::Ledger check = test::DocumentChecker::invoice80mm(tools::text(pdf, true), codes);
        QVERIFY2(check.ok(), qPrintable(check.report()));

        // The last three values go in through one arg call, which fills its markers in a single
        // pass. The link holds escapes such as %20, and a further chained arg could take those for
        // place markers.
        const QString actual = QStringLiteral("file: %1\npage: %2 x %3 pt\nlink kept: %4\nqr: %5\n---\n%6")
                                   .arg(name)
                                   .arg(pages[0].width, 0, 'f', 2)
                                   .arg(pages[0].height, 0, 'f', 2)
                                   .arg(d.globalUpiPayload, codes.join(QStringLiteral(" | ")), layoutText(pdf));
        NV_VERIFY_GOLDEN(actual, expected);
    }

    // Letters, digits and underscores stay and the other characters here are dropped, so "A-12/7"
    // gives A127. Dots, slashes, backslashes and colons go too, which keeps the name inside its
    // folder. An empty number still gives a valid name.
    void fileName_data()
    {
        QTest::addColumn<QString>("invoiceNo");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash and hyphen") << "A-12/7" << "INVOICE_A127.pdf";
        QTest::newRow("an offline number") << "00042/ON//2024-25" << "INVOICE_00042ON202425.pdf";
        QTest::newRow("underscore kept, blank dropped") << "INV_1 2" << "INVOICE_INV_12.pdf";
        QTest::newRow("no way out of the folder") << "..\\..\\C:x/../y" << "INVOICE_Cxy.pdf";
        QTest::newRow("an estimate") << "0000000" << "INVOICE_0000000.pdf";
        QTest::newRow("empty") << "" << "INVOICE_.pdf";
    }
    void fileName()
    {
        QFETCH(QString, invoiceNo);
        QFETCH(QString, file);
        QCOMPARE(Invoice80mm::fileName(invoiceNo), file);
    }

    // The busy flags cover the whole export, the 250 ms wait included, and end after it.
    void busyOverTheExport()
    {
        applyCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_inclusive_sgst.json")));
        test::ScreenFixture<Page> f;
        QList<bool> calls;
        QElapsedTimer clock;
        clock.start();
        // Stays -1 if the handler is never called with false, and the time check below then fails.
        qint64 endedAfter = -1;
        // The task runs at once up to its first suspension, so the handler has been called with
        // true before this statement ends. The lambda refers to the locals above, which must
        // outlive the task.
        QCoro::Task<bool> task = share80mmInvoice(f.screen.data(), [&](bool b) {
            calls << b;
            if (!b)
                endedAfter = clock.elapsed();
        }, QStringLiteral("Cash"));
        QCOMPARE(calls, QList<bool>{true});
        QVERIFY(test::waitFor(std::move(task)));
        QCOMPARE(calls, (QList<bool>{true, false}));
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(endedAfter >= scaledMs(250) * 95 / 100, qPrintable(QString::number(endedAfter)));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no last print") << "nothing" << false << "The PDF could not be made: there is no last sale";
        QTest::newRow("an unreadable logo") << "logo" << false << "The PDF could not be made: the logo could not be read";
        QTest::newRow("a logo that is no picture") << "picture" << false << "The PDF could not be made: an image could not be read";
        QTest::newRow("an unreadable logo, Arabic") << "logo" << true << QString::fromUtf8("تعذر إنشاء ملف PDF: تعذرت قراءة الشعار");
    }
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(bool, arabic);
        QFETCH(QString, notice);
        // Comes before the faults are put in, because it resets AppData and stores a last print,
        // which would undo them.
        applyCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_inclusive_sgst.json")));
        L10n::load(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // Declared outside the branches so that the folder and the bad logo still exist while the
        // export runs.
        QTemporaryDir dir;
        if (what == QLatin1String("nothing"))
            localStorage().remove(QStringLiteral("last_print"));
        else if (what == QLatin1String("logo"))
            appData().globalHeaderLogoPath = dir.filePath(QStringLiteral("gone.png"));
        else {
            // The file object ends with this block, which closes and flushes it before the export
            // reads the picture.
            QFile f(dir.filePath(QStringLiteral("logo.png")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
            appData().globalHeaderLogoPath = f.fileName();
        }
        test::ScreenFixture<Page> f;
        QList<bool> calls;
        // Has to exist before the export starts, or the notice would go unrecorded.
        test::NoticeLog shown;
        // A failure comes back as false from the task. The busy flag must still end, and no file
        // may reach the share sheet.
        QVERIFY(!test::waitFor(share80mmInvoice(f.screen.data(), [&](bool b) { calls << b; }, QStringLiteral("Cash"))));
        QCOMPARE(calls, (QList<bool>{true, false}));
        QVERIFY(shown.contains(notice));
        QVERIFY(test::sharedFileName(f.screen).isEmpty());
        // A failed check above returns before this line; init then restores the language for the
        // next row.
        L10n::load(QLocale(QLocale::English));
    }

    // The link kept for the receipts and "SCAN TO PAY" is the payment-link builder's, its
    // values percent-encoded, for the invoice's net amount.
    void linkKept()
    {
        applyCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_inclusive_sgst.json")));
        AppData& d = appData();
        // Set after applyCase, which would overwrite it. The blanks and the "&" need encoding: a
        // bare "&" would end the name parameter of the link early.
        d.globalBusinessName = QStringLiteral("Tea & Snacks");
        d.globalBusinessUpiId = QStringLiteral("tea@bank");
        test::ScreenFixture<Page> f;
        QVERIFY(test::waitFor(share80mmInvoice(f.screen.data(), {}, QStringLiteral("UPI"))));
        // 118.0 is the net amount of this case, and the invoice number goes in unaltered, not in
        // its file name form. The next check looks at the encoding itself, since this one would
        // also pass if the builder and the export shared a mistake.
        QCOMPARE(d.globalUpiPayload, paymentLink(118.0, QStringLiteral("A-12/7")));
        QVERIFY(d.globalUpiPayload.contains(QLatin1String("pn=Tea%20%26%20Snacks")));
    }

    // SHARE in the counter's dialog: the share sheet over it with the file, the button back
    // once the export has ended.
    void shareFromTheDialog()
    {
        applyCase(GoldenFiles::read(dataDir() + QStringLiteral("/gst_inclusive_sgst.json")));
        test::ScreenFixture<Page> f;
        LastPrint lp(f.screen);
        QList<bool> calls;
        lp.setBusyHandler([&](bool b) { calls << b; });
        // The guarded pointer turns null if the panel is deleted, so the last check does not work
        // on a dangling one.
        QPointer<DialogPanel> panel = lp.printReceiptDialog(0);
        QVERIFY(panel);
        auto* share = panel->findChild<QPushButton*>(QStringLiteral("shareInvoice"));
        share->click();
        // click() returns with the export still under way. The button must already be off, so that
        // a second press cannot start another export.
        QVERIFY(!share->isEnabled());
        // The export needs the event loop, which the QTRY macros keep running while they wait. The
        // file is awaited first and the button after it; only then is the list of busy calls
        // complete.
        QTRY_COMPARE(test::sharedFileName(f.screen), QStringLiteral("INVOICE_A127.pdf"));
        QTRY_VERIFY(share->isEnabled());
        QCOMPARE(calls, (QList<bool>{true, false}));
        // Sharing leaves the receipt dialog open beneath the share sheet.
        QVERIFY(ModalOverlay::of(panel)->isOpen());
    }
};

// Creates the application object that the widgets need and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestInvoice80mm)
#include "test_invoice_80mm.moc"
