// What the counter does with its last print: the receipt's layout and paper, the hand-off after
// a save (auto print, the dialog, the notice, the e-way bill threshold), the dialog's buttons,
// the e-way bill screen's values, and the payment QR dialog with its capture.
#include "models/record_table.h"
#include "pos/last_print.h"
#include "pos/upi_qr_dialog.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/printer_sink.h"
#include "eway_bill/generate_sms_eway_bill.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/share_dialog.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"
#include "platform/json/json_writer.h"
#include "support/fake_printer_link.h"
#include "support/fresh_store.h"
#include "support/held_answer.h"
#include "support/screen_fixture.h"
#include "support/wait_for.h"
#include "support/window_texts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nv;
using nv::test::notices;

namespace {

// Builds one complete receipt line that the tests then vary. The quantity is 1, so the same amount
// serves as unit price, paid amount and bill amount, and the two halves 2.5 + 2.5 add up to the
// GST rate of 5. The payment method is "UPI" on purpose to differ from the counter's own mode,
// which starts as "Cash".
ReceiptPrintModel line(const QString& invoiceNo, double bill, const QString& preference = QStringLiteral("taxable"))
{
    ReceiptPrintModel l;
    l.salesId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    l.invoiceNo = invoiceNo;
    l.customerId = QStringLiteral("1001");
    l.item = QStringLiteral("Tea");
    l.hsnCode = QStringLiteral("0902");
    l.salesDate = QStringLiteral("2024/05/01 10:15:00 AM");
    l.taxPreference = preference;
    l.taxInclusive = QStringLiteral("false");
    l.paymentMethod = QStringLiteral("UPI");
    l.itemQty = 1;
    l.unitPrice = bill;
    l.gstRate = 5;
    l.vatRate = 5;
    l.cgstRate = 2.5;
    l.sgstRate = 2.5;
    l.paidAmount = bill;
    l.billAmt = bill;
    return l;
}

// Puts the lines where LastPrint looks for them: JSON text under the key "last_print". It has to
// return void, because a failing QVERIFY leaves the function with a plain return.
void storeLastPrint(const QList<ReceiptPrintModel>& lines)
{
    QVERIFY(localStorage().setString(QStringLiteral("last_print"), QString::fromStdString(json::dump(models::encodeList(lines)))));
}

// Gives null both when no overlay is open and when the top overlay holds something other than a
// DialogPanel, so callers test the result before using it.
DialogPanel* topPanel(QWidget* w)
{
    ModalOverlay* top = ModalOverlay::top(w);
    return top ? qobject_cast<DialogPanel*>(top->panel()) : nullptr;
}

// An empty text stands for "no dialog on top", which lets the data tables express that case with
// an empty "dialog" column.
QString topTitle(QWidget* w)
{
    DialogPanel* p = topPanel(w);
    return p ? p->titleLabel()->text() : QString();
}

const QString kEwayTitle = QStringLiteral("Generate E-Way Bill");
const QString kDialogTitle = QStringLiteral("SHARE / PRINT INVOICE");
const QString kConnect = QStringLiteral("Please connect the printer");

// A printer side whose send waits until the test answers.
struct HeldSink : ReceiptSink {
    // Counts the sends that wait and ends the wait with the value the test gives, which becomes
    // the result of send().
    test::HeldAnswer<bool> answer;
    // A chosen printer and, below, a paper text that the print accepts. Both are needed for the
    // job to get as far as send().
    std::optional<ReceiptPrinter> selectedPrinter() const override { return ReceiptPrinter{QStringLiteral("POS-80"), {}, {}, QStringLiteral("usb")}; }
    QString paperSize() const override { return QStringLiteral("58mm"); }
    QCoro::Task<bool> send(QByteArray) override
    {
        // The waiter is a local of the coroutine, so it stays alive in the coroutine's frame for
        // as long as the send is suspended. The job's bytes are ignored.
        auto waiter = answer.wait();
        co_return co_await waiter;
    }
};

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row. The rows
// share process-wide state (app data, printers, the print service's sink, the local storage), so a
// row must set what it depends on after init() and may not count on what an earlier row left.
class TestLastPrint : public QObject {
    Q_OBJECT

    test::FreshStore m_store;
    // Made anew in init(), so the list of sent jobs starts empty for each row.
    std::unique_ptr<test::FakePrinterLinks> m_links;

    // Puts the chosen printer and the connected flag straight into the global printer state, with
    // no search or pairing. The type is Usb, which is why the jobs are looked up on the USB link.
    // init() resets this state, so a test that prints calls it again.
    void connectPrinter()
    {
        GlobalPrinters& p = globalPrinters();
        p.globalSelectedPrinter = BluetoothPrinter{QStringLiteral("POS-80"), {}, {}, {}, false, PrinterType::Usb};
        p.globalPrinterConnected = true;
    }
    // The jobs that reached the fake USB link, oldest first. The reference points into m_links and
    // ends with it in cleanup().
    const QList<QByteArray>& sent() const { return m_links->usb().sent; }

    // The job a layout gives for `lines` on `paper`, as it reaches the printer (feed 3).
    QByteArray expectedJob(ReceiptLayout layout, const QList<ReceiptPrintModel>& lines, escpos::Paper paper,
                           const QString& mode = QStringLiteral("Cash"))
    {
        // The body comes from the print service itself, so a comparison with it proves which
        // layout, paper and payment mode were chosen, not that the text on the receipt is right.
        // The three bytes after it are the paper feed that closes a job.
        return globalThermalPrint().receiptBytes(layout, ReceiptSource::Counter, ReceiptLine::fromList(lines), paper, mode)
            + QByteArray("\x1b\x64\x03", 3);
    }

private Q_SLOTS:
    // Starts from an opened store, reset globals and fresh fake links. The service gets a real
    // PrinterSink, so a print in these tests runs through the normal sending code and ends at the
    // fake link; counterGoesWhilePrinting() replaces that sink with a held one.
    void init()
    {
        QVERIFY(m_store.open());
        appData().reset();
        globalPrinters().reset();
        m_links = std::make_unique<test::FakePrinterLinks>();
        globalThermalPrint().setSink(std::make_shared<PrinterSink>());
        appData().globalBusinessName = QStringLiteral("Tea Stall");
        appData().globalTaxId = QStringLiteral("29ABCDE1234F1Z5");
    }
    // Runs after a failed row too. Taking the sink out of the service matters because the service
    // outlives the test and would otherwise carry this row's sink into the next one.
    void cleanup()
    {
        m_links.reset();
        globalThermalPrint().setSink(nullptr);
    }

    // The first line's tax preference, then the tax system and country, choose the layout;
    // the printer's paper text the paper. Anything else prints nothing.
    void layoutAndPaper_data()
    {
        QTest::addColumn<QString>("taxSystem");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("layout");  // -1: nothing printed
        // The layouts travel as int so that -1 can mean "nothing printed" in the same column.
        const int vat = int(ReceiptLayout::Vat), overseas = int(ReceiptLayout::OverseasGst),
                  india = int(ReceiptLayout::IndiaGst), nonTax = int(ReceiptLayout::NonTax);
        // An exempt first line wins over the tax system: "GST" with 91 would give the India layout
        // and "VAT" the VAT layout, yet both rows expect the non-tax one.
        QTest::newRow("exempt under GST") << "GST" << "91" << "exempt" << "58mm" << nonTax;
        QTest::newRow("exempt under VAT") << "VAT" << "971" << "exempt" << "80mm" << nonTax;
        QTest::newRow("GST 91") << "GST" << "91" << "taxable" << "58mm" << india;
        QTest::newRow("GST 971") << "GST" << "971" << "taxable" << "80mm" << overseas;
        QTest::newRow("VAT") << "VAT" << "966" << "taxable" << "58mm" << vat;
        // An empty tax system is a valid choice and prints without tax, while a text that is
        // neither empty nor known, such as "SALES" below, prints nothing.
        QTest::newRow("no tax system") << "" << "91" << "taxable" << "80mm" << nonTax;
        QTest::newRow("unknown tax system") << "SALES" << "91" << "taxable" << "58mm" << -1;
        // The paper text has to match exactly, so even "58 mm" with a blank is refused. In the
        // last row the empty tax system would give the non-tax layout, which leaves the empty
        // paper as the reason that nothing prints.
        QTest::newRow("paper A4") << "GST" << "91" << "taxable" << "A4" << -1;
        QTest::newRow("paper 58 mm with a blank") << "VAT" << "971" << "taxable" << "58 mm" << -1;
        QTest::newRow("paper empty") << "" << "" << "taxable" << "" << -1;
    }
    // Checks the result of doReceiptPrint() against the job that reached the printer: true goes
    // with exactly one job, false with none and with no notice to the user.
    void layoutAndPaper()
    {
        QFETCH(QString, taxSystem);
        QFETCH(QString, country);
        QFETCH(QString, preference);
        QFETCH(QString, paper);
        QFETCH(int, layout);
        test::ScreenFixture<Page> f;
        appData().globalTaxSystem = taxSystem;
        appData().globalBusinessCountryCode = country;
        globalPrinters().globalBtPrinterPaperSize = paper;
        connectPrinter();
        // Two lines of one invoice, so that the job and the list kept in the app data must cover
        // the whole bill and not just the line that decides the layout.
        const QList<ReceiptPrintModel> lines{line(QStringLiteral("00012/24/B2C/1"), 105, preference),
                                             line(QStringLiteral("00012/24/B2C/1"), 105, preference)};
        storeLastPrint(lines);
        LastPrint lp(f.screen);
        QCOMPARE(test::waitFor(lp.doReceiptPrint()), layout >= 0);
        if (layout < 0) {
            QVERIFY(sent().isEmpty());
            QVERIFY(notices(f.screen).isEmpty());
            return;
        }
        QCOMPARE(sent().size(), 1);
        // Rows that get here print, and their paper is either "58mm" or "80mm", so the other
        // branch can stand for 80 mm.
        const escpos::Paper size = paper == QLatin1String("58mm") ? escpos::Paper::Mm58 : escpos::Paper::Mm80;
        // The expected job is built from globalLastPrint, which the print has just filled from
        // storage, so this must come after the print. The default mode "Cash" is that of a new
        // LastPrint; the "UPI" in the lines plays no part.
        QCOMPARE(sent().first(), expectedJob(ReceiptLayout(layout), appData().globalLastPrint, size));
        QCOMPARE(appData().globalLastPrint.size(), qsizetype(2));
    }

    // A last print that is missing or does not read prints nothing and says nothing.
    void unreadableLastPrint_data()
    {
        // A null text means that the key is not written at all, which is a different case from a
        // stored text that is empty or broken.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("number");   // the key holds a number, not a text
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("not JSON") << "[{\"invoice_no\":" << false;
        QTest::newRow("empty list") << "[]" << false;
        QTest::newRow("an object") << "{\"invoice_no\": \"1\"}" << false;
        // The amount 5 is written without a decimal part. One such field makes the whole list
        // unreadable, so there is no partly filled bill.
        QTest::newRow("a whole number as decimal") << "[{\"invoice_no\": \"1\", \"bill_amount\": 5}]" << false;
        QTest::newRow("not a text") << QString() << true;
    }
    // Runs the entry points that need a last print one after the other and expects each to do
    // nothing: no job, no page, no dialog, no notice.
    void unreadableLastPrint()
    {
        QFETCH(QString, stored);
        QFETCH(bool, number);
        test::ScreenFixture<Page> f;
        connectPrinter();
        // An older bill is left in memory to show that a failed read empties the list. If it
        // stayed, the next print would bring out a receipt of the wrong sale.
        appData().globalLastPrint = {line(QStringLiteral("old"), 1)};
        // isNull() and not isEmpty(), because the null text is the mark for "leave the key unset".
        if (!stored.isNull())
            QVERIFY(localStorage().setString(QStringLiteral("last_print"), stored));
        if (number)
            QVERIFY(localStorage().setInt(QStringLiteral("last_print"), 7));
        LastPrint lp(f.screen);
        if (number)
            QVERIFY(!lp.checkLastPrint());
        QVERIFY(!test::waitFor(lp.doReceiptPrint()));
        QVERIFY(sent().isEmpty());
        QVERIFY(appData().globalLastPrint.isEmpty());
        // With no line to take values from, no e-way bill page may open. The navigator stays at
        // the depth of 2 that the fixture starts with.
        lp.goToSmsEwayBill();
        QCOMPARE(f.nav->depth(), 2);
        QVERIFY(!lp.showUpiQrCodeDialog());
        QVERIFY(!ModalOverlay::top(f.screen));
        QVERIFY(notices(f.screen).isEmpty());
    }

    // The hand-off after a save, by printer state, auto print and the e-way bill threshold. A
    // save that prints nothing says so: saved, nothing printed, and where a printer is chosen
    // when none is (also after one was removed, which leaves its name empty).
    void handOff_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("autoPrint");
        QTest::addColumn<QString>("printerName");  // stored under "printer_name"; null: none
        QTest::addColumn<bool>("ewayActive");
        QTest::addColumn<double>("bill");
        QTest::addColumn<QString>("invoiceNo");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("dialog");  // the title of the dialog on top afterwards
        QTest::addColumn<bool>("notice");     // "Please connect the printer"
        QTest::addColumn<QString>("said");    // the notice of the save
        const QString inv = QStringLiteral("00012/24/B2C/1");
        const QString pos = QStringLiteral("POS-80");
        // A null text, so handOff() stores no "printer_name". The row for a removed printer uses
        // QString("") instead, which is empty but not null and is therefore stored; both must lead
        // to the notice about choosing a printer.
        const QString none;
        // U+2066 and U+2069 enclose the invoice number as a left-to-right run, so the digits and
        // slashes keep their order inside right-to-left text.
        const QString printed = QStringLiteral("Sale saved, invoice \u206600012/24/B2C/1\u2069. The receipt was printed.");
        const QString saved = QStringLiteral("Sale saved, invoice \u206600012/24/B2C/1\u2069. Nothing was printed.");
        const QString choose = QStringLiteral("Sale saved, invoice \u206600012/24/B2C/1\u2069. Nothing was printed: no printer is "
                                              "chosen. Choose one under Settings, Printer.");
        // The threshold is 1000 and counts as reached: a bill of 1000.00 asks for the e-way bill,
        // while 999.99 in the next row does not.
        QTest::newRow("auto print, bill at the threshold") << true << true << pos << true << 1000.0 << inv << 1 << kEwayTitle << false << printed;
        QTest::newRow("auto print, 0.01 below") << true << true << pos << true << 999.99 << inv << 1 << QString() << false << printed;
        QTest::newRow("auto print, e-way bills off") << true << true << pos << false << 5000.0 << inv << 1 << QString() << false << printed;
        // The number "0000000" marks an estimate, so the notice says "Estimate" and leaves the
        // number out. It also prints with no stored printer name, because the connected printer is
        // what counts.
        QTest::newRow("auto print, an estimate") << true << true << none << true << 1000.0 << "0000000" << 1 << kEwayTitle << false
                                                 << QStringLiteral("Estimate saved. The receipt was printed.");
        // With auto print off and a printer connected, the dialog takes over. The e-way bill
        // prompt is held back although the bill reaches the threshold, and the notice says nothing
        // about printing because that is still to be decided.
        QTest::newRow("auto print off: the dialog") << true << false << pos << true << 1000.0 << inv << 0 << kDialogTitle << false
                                                    << QStringLiteral("Sale saved, invoice \u206600012/24/B2C/1\u2069.");
        // "0000-0000000" is still a sale, but it is no number to show to the user, so the notice
        // drops it.
        QTest::newRow("auto print, saved offline") << true << true << pos << false << 1000.0 << "0000-0000000" << 1 << QString() << false
                                                   << QStringLiteral("Sale saved. The receipt was printed.");
        // A stored name without a connection brings two notices: the request to connect the
        // printer and the one for the save. The prompt still follows, since an e-way bill does not
        // depend on the print.
        QTest::newRow("no printer, one chosen before") << false << true << pos << true << 1000.0 << inv << 0 << kEwayTitle << true << saved;
        QTest::newRow("no printer, none chosen") << false << true << none << true << 1000.0 << inv << 0 << kEwayTitle << false << choose;
        // Auto print is off here as well, but without a connected printer the share and print
        // dialog does not open.
        QTest::newRow("no printer, one removed") << false << false << QString("") << false << 1000.0 << inv << 0 << QString() << false << choose;
        QTest::newRow("no printer, none chosen, below") << false << false << none << true << 999.99 << inv << 0 << QString() << false << choose;
        QTest::newRow("no printer, an estimate") << false << false << none << false << 1000.0 << "0000000" << 0 << QString() << false
                                                 << QStringLiteral("Estimate saved. Nothing was printed: no printer is chosen. Choose one under Settings, Printer.");
        // A comparison with NaN is false, so such a bill does not reach the threshold and no
        // prompt opens, although e-way bills are on.
        QTest::newRow("bill not a number") << false << false << none << true << qQNaN() << inv << 0 << QString() << false << choose;
    }
    // Sets up one row and checks what a save leaves behind: the number of jobs, the dialog on top
    // and the notices.
    void handOff()
    {
        QFETCH(bool, connected);
        QFETCH(bool, autoPrint);
        QFETCH(QString, printerName);
        QFETCH(bool, ewayActive);
        QFETCH(double, bill);
        QFETCH(QString, invoiceNo);
        QFETCH(QString, said);
        test::ScreenFixture<Page> f;
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("GST");
        d.globalBusinessCountryCode = QStringLiteral("91");
        d.globalAutoPrint = autoPrint;
        d.globalActiveSmsEwayBill = ewayActive;
        d.globalEwayBillThresholdLimit = 1000.0;
        if (connected)
            connectPrinter();
        if (!printerName.isNull())
            QVERIFY(localStorage().setString(QStringLiteral("printer_name"), printerName));
        // The stored bill is 1000 in each row, whatever the row's own bill is. The row with 999.99
        // opens no prompt, which shows that the amount passed to handOff() decides and not the
        // stored one.
        storeLastPrint({line(invoiceNo, 1000)});
        LastPrint lp(f.screen);
        // Set up before the hand-off so that it covers the notices the hand-off brings.
        test::NoticeLog shown;
        test::waitFor(lp.handOff(bill));
        // Holds for the rows without a print too: the flag says that there is a last bill, not
        // that it was printed.
        QVERIFY(d.globalHasLastPrint);
        // QTEST reads the expected value from the row's column by name, which is why "jobs",
        // "dialog" and "notice" are not fetched above.
        QTEST(int(sent().size()), "jobs");
        QTEST(topTitle(f.screen), "dialog");
        QTEST(shown.contains(kConnect), "notice");
        QVERIFY2(shown.contains(said), qPrintable(shown.texts().join(QStringLiteral(" | "))));
    }

    // The notice in Arabic.
    void savedWithoutPrinterInArabic()
    {
        L10n::load(QLocale(QLocale::Arabic));
        // The language is shared by the whole process. The guard switches back to English even
        // when a failing check returns early; without it the later tests would compare English
        // texts with Arabic ones.
        const auto back = qScopeGuard([] { L10n::load(QLocale(QLocale::English)); });
        test::ScreenFixture<Page> f;
        // No printer is connected and no name is stored, so this is the case of the "choose a
        // printer" notice.
        storeLastPrint({line(QStringLiteral("00012/24/B2C/1"), 1000)});
        LastPrint lp(f.screen);
        test::NoticeLog shown;
        test::waitFor(lp.handOff(1000));
        QVERIFY(shown.contains(QStringLiteral("تم حفظ البيع، الفاتورة \u206600012/24/B2C/1\u2069. لم تتم طباعة شيء: لم يتم "
                                              "اختيار طابعة. اخترها من الإعدادات، الطابعة.")));
    }

    // The dialog's buttons, opened after a save (the bill) or from "Last receipt options" (0).
    void dialogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("open");       // the dialog stays open
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("dialog");  // what is on top afterwards
        QTest::addColumn<QString>("notice");
        QTest::newRow("share") << "shareInvoice" << true << 1000.0 << 1000.0 << true << 0 << QStringLiteral("Share") << QString();
        // Pressing print without a printer closes the dialog and shows the notice. No e-way bill
        // prompt follows, although the bill is at the threshold.
        QTest::newRow("print without printer") << "printInvoice" << false << 1000.0 << 1000.0 << false << 0 << QString() << kConnect;
        QTest::newRow("print, bill at the threshold") << "printInvoice" << true << 1000.0 << 1000.0 << false << 1 << kEwayTitle << QString();
        // From the app bar the bill is 0. A threshold of 0 is then reached (0 against 0) and the
        // prompt opens, while 0.01 in the next row is enough to keep it away.
        QTest::newRow("print from the app bar, threshold 0") << "printInvoice" << true << 0.0 << 0.0 << false << 1 << kEwayTitle << QString();
        QTest::newRow("print from the app bar, threshold 0.01") << "printInvoice" << true << 0.0 << 0.01 << false << 1 << QString() << QString();
        // The order slip sends no receipt job to the USB link and does not go on to the e-way bill
        // prompt, although e-way bills are on and the bill of 1000 is above the threshold of 0.
        QTest::newRow("order slip") << "printOrderSlip" << true << 1000.0 << 0.0 << false << 0 << QString() << QString();
    }
    // Opens the dialog, presses one button and waits for the effects, which come later than the
    // click. The dialog opens without a connected printer too; the check for one belongs to the
    // print button.
    void dialogButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, connected);
        QFETCH(double, bill);
        QFETCH(double, threshold);
        QFETCH(bool, open);
        QFETCH(int, jobs);
        QFETCH(QString, dialog);
        QFETCH(QString, notice);
        test::ScreenFixture<Page> f;
        AppData& d = appData();
        d.globalTaxSystem = QStringLiteral("VAT");
        d.globalActiveSmsEwayBill = true;
        d.globalEwayBillThresholdLimit = threshold;
        // The order-slip button exists only when an order-slip printer is chosen, so the row that
        // presses it needs this flag.
        globalPrinters().globalKotPrinterSelected = button == QLatin1String("printOrderSlip");
        if (connected)
            connectPrinter();
        storeLastPrint({line(QStringLiteral("7"), 1000)});
        LastPrint lp(f.screen);
        // A guarded pointer, because closing the dialog may delete the panel. It then turns null
        // and the checks after the click can still ask for it.
        QPointer<DialogPanel> panel = lp.printReceiptDialog(bill);
        QVERIFY(panel);
        QCOMPARE(topTitle(f.screen), kDialogTitle);
        QVERIFY(panel->sizeHint().width() >= 350);
        // A tap beside the dialog must not close it, so leaving it takes a button or the close
        // icon.
        QVERIFY(!ModalOverlay::of(panel)->options().barrierDismissible);
        auto* b = panel->findChild<QPushButton*>(button);
        QVERIFY(b);
        test::NoticeLog shown;
        b->click();
        QTRY_COMPARE(sent().size(), qsizetype(jobs));
        QTRY_COMPARE(topTitle(f.screen), dialog);
        // The order of the conditions matters: the panel may be gone, or no longer belong to an
        // overlay, before it makes sense to ask whether the overlay is open.
        QCOMPARE(bool(panel) && ModalOverlay::of(panel) && ModalOverlay::of(panel)->isOpen(), open);
        if (notice.isEmpty())
            QVERIFY(notices(f.screen).isEmpty());
        else
            QTRY_VERIFY(shown.contains(notice));
    }

    // "PRINT ORDER SLIP" only with an order-slip printer; the close icon closes without acting.
    void dialogOrderSlipAndClose()
    {
        test::ScreenFixture<Page> f;
        connectPrinter();
        storeLastPrint({line(QStringLiteral("7"), 10)});
        LastPrint lp(f.screen);
        QPointer<DialogPanel> panel = lp.printReceiptDialog(10);
        QVERIFY(!panel->findChild<QPushButton*>(QStringLiteral("printOrderSlip")));
        // Share and print are what remains; the close icon is not among the push buttons.
        QCOMPARE(panel->findChildren<QPushButton*>().size(), qsizetype(2));
        panel->closeIcon()->click();
        QTRY_VERIFY(!ModalOverlay::top(f.screen));
        // Gives work that the close might have queued a chance to run before the check that
        // nothing was sent.
        QTest::qWait(50);
        QVERIFY(sent().isEmpty());
    }

    // YES opens the e-way bill screen with the five values of the first line, in order; NO
    // closes the prompt.
    void eWayBillPrompt_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Compares one bill on each side of the threshold of 50000: 49999.99 gives no prompt and a
    // null result, 62500.5 gives the prompt. It then follows one of the two answers.
    void eWayBillPrompt()
    {
        QFETCH(bool, yes);
        test::ScreenFixture<Page> f;
        appData().globalActiveSmsEwayBill = true;
        appData().globalEwayBillThresholdLimit = 50000;
        ReceiptPrintModel first = line(QStringLiteral("00031/24/B2B/7"), 62500.5);
        first.customerId = QStringLiteral("c-42");
        ReceiptPrintModel second = line(QStringLiteral("00031/24/B2B/7"), 62500.5);
        // A different code on the second line, so that finding "0902" on the opened page proves
        // that the values come from the first line.
        second.hsnCode = QStringLiteral("9999");
        storeLastPrint({first, second});
        LastPrint lp(f.screen);
        QVERIFY(!lp.eWayBillTest(49999.99));
        DialogPanel* prompt = lp.eWayBillTest(62500.5);
        QVERIFY(prompt);
        QCOMPARE(prompt->titleLabel()->text(), kEwayTitle);
        QCOMPARE(prompt->messageLabel()->text(), QStringLiteral("Would you like to generate an E-Way Bill for this invoice?"));
        QStringList labels;
        for (QPushButton* b : prompt->buttons())
            labels << b->text();
        // The blanks are part of the button texts. NO comes first, so index 1 below is YES.
        QCOMPARE(labels, (QStringList{"  NO  ", "  YES  "}));
        QVERIFY(!ModalOverlay::of(prompt)->options().barrierDismissible);
        prompt->buttons().at(yes ? 1 : 0)->click();
        QTRY_VERIFY(!ModalOverlay::top(f.screen));
        // After NO the navigator must still be at its starting depth of 2. The short wait would
        // let a page that opens late show up.
        if (!yes) {
            QTest::qWait(50);
            QCOMPARE(f.nav->depth(), 2);
            return;
        }
        // The page is pushed after the prompt has closed, hence the wait for one level more, 2 + 1
        // = 3.
        QTRY_COMPARE(f.nav->depth(), 3);
        auto* page = qobject_cast<GenerateSmsEwayBill*>(f.nav->currentPage());
        QVERIFY(page);
        // The values are an ordered list of name and value pairs and are checked by position, so
        // both a new order and a renamed key fail here.
        const EwayBillEntries& e = page->entries();
        QCOMPARE(e.size(), qsizetype(5));
        QCOMPARE(e[0], (std::pair<QString, QVariant>{"customer_id", QStringLiteral("c-42")}));
        QCOMPARE(e[1], (std::pair<QString, QVariant>{"invoice_no", QStringLiteral("00031/24/B2B/7")}));
        QCOMPARE(e[2], (std::pair<QString, QVariant>{"date", QStringLiteral("2024/05/01 10:15:00 AM")}));
        QCOMPARE(e[3].first, QStringLiteral("bill_amt"));
        QCOMPARE(e[3].second.typeId(), int(QMetaType::Double));
        QCOMPARE(e[3].second.toDouble(), 62500.5);
        QCOMPARE(e[4], (std::pair<QString, QVariant>{"hsn_code", QStringLiteral("0902")}));
        QCOMPARE(page->field(EwayBillForm::InvoiceValue)->text(), QStringLiteral("62500.50"));
    }

    // After a restart the payment mode is "Cash" again: a UPI sale's receipt has no QR code
    // until a checkout names UPI.
    void paymentModeOfTheCounter()
    {
        // The stored line says "UPI" throughout, yet the first receipt has no QR code. The mode
        // held by LastPrint decides, together with the setting, the UPI id and the link prepared
        // here.
        test::ScreenFixture<Page> f;
        AppData& d = appData();
        d.globalPrintUPIQrCodeInThermalBill = true;
        d.globalBusinessUpiId = QStringLiteral("shop@bank");
        // Set by hand, because the payment QR dialog, which otherwise fills this link, is not
        // opened in this test.
        d.globalUpiPayload = QStringLiteral("upi://pay?pa=shop@bank");
        connectPrinter();
        storeLastPrint({line(QStringLiteral("7"), 10)});
        LastPrint lp(f.screen);
        QCOMPARE(lp.selectedPaymentMethod(), QStringLiteral("Cash"));
        QVERIFY(test::waitFor(lp.doReceiptPrint()));
        QVERIFY(!sent().last().contains("SCAN TO PAY"));
        // Blanks are taken out of the mode, so "U P I" is kept as "UPI" and counts as such for the
        // QR code.
        lp.setSelectedPaymentMethod(QStringLiteral("U P I"));
        QCOMPARE(lp.selectedPaymentMethod(), QStringLiteral("UPI"));
        QVERIFY(test::waitFor(lp.doReceiptPrint()));
        QVERIFY(sent().last().contains("SCAN TO PAY"));
        QVERIFY(sent().last().contains("upi://pay?pa=shop@bank"));
    }

    // A printer that does not take the job is named in a warning; the hand-off goes on.
    void failedSendIsShown()
    {
        test::ScreenFixture<Page> f;
        appData().globalActiveSmsEwayBill = true;
        connectPrinter();
        // The printer counts as connected, but the link refuses the job, so the failure comes from
        // the send itself and not from a check before it.
        m_links->usb().sendSucceeds = false;
        storeLastPrint({line(QStringLiteral("7"), 10)});
        LastPrint lp(f.screen);
        test::NoticeLog shown;
        test::waitFor(lp.handOff(10));
        // The whole list is compared, which fixes the order as well: first the warning with the
        // printer's name, then the notice of the save, and nothing else.
        QCOMPARE(shown.texts(),
                 (QStringList{GlobalPrinters::failureNotice(QStringLiteral("POS-80")),
                              QStringLiteral("Sale saved, invoice \u20667\u2069. The receipt was not printed.")}));
        QCOMPARE(topTitle(f.screen), kEwayTitle);
    }

    // The counter goes while the receipt is sent: nothing is shown afterwards.
    void counterGoesWhilePrinting_data() { test::addLeaveRows(); }
    // The hand-off is stopped in the middle of a send, then its LastPrint and its screen go away,
    // and only then does the printer answer. The resumed coroutine must touch neither of them.
    void counterGoesWhilePrinting()
    {
        QFETCH(test::Leave, leave);
        auto sink = std::make_shared<HeldSink>();
        globalThermalPrint().setSink(sink);
        test::ScreenFixture<Page> f;
        appData().globalActiveSmsEwayBill = true;
        connectPrinter();
        storeLastPrint({line(QStringLiteral("7"), 10)});
        // On the heap, so that it can be deleted while its own coroutine is still suspended.
        auto* lp = new LastPrint(f.screen);
        QCoro::Task<> task = lp->handOff(10);
        delete lp;
        // The task starts running when it is called, so by now it has reached the send. Without
        // this check the test could pass without having held anything.
        QCOMPARE(sink->answer.waiting(), 1);
        f.leave(leave);
        // A failed send with e-way bills on is the case with the most to show, the warning and
        // then the prompt, so silence afterwards means something.
        sink->answer.give(false);
        test::waitFor(std::move(task));
        QTest::qWait(20);
        // Looks from the fixture's root, because the screen may no longer exist.
        QVERIFY(!ModalOverlay::top(&f.root));
        QVERIFY(notices(&f.root).isEmpty());
    }

    // "SCAN TO PAY": the link and the amount of the last bill, rounded when bills are rounded.
    void upiQrDialog_data()
    {
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("bill");
        QTest::addColumn<QString>("amount");
        // Half a unit rounds up, 99.5 to 100.00, and 99.49 goes down to 99.00. With rounding off
        // the amount stays 99.49. Two decimals are written in all three cases.
        QTest::newRow("rounding on, 99.5") << true << 99.5 << "100.00";
        QTest::newRow("rounding on, 99.49") << true << 99.49 << "99.00";
        QTest::newRow("rounding off, 99.49") << false << 99.49 << "99.49";
    }
    // Opening the dialog also writes the link to globalUpiPayload, so the test reads the link from
    // there and the visible texts from the panel's labels.
    void upiQrDialog()
    {
        QFETCH(bool, rounding);
        QFETCH(double, bill);
        QFETCH(QString, amount);
        test::ScreenFixture<Page> f;
        AppData& d = appData();
        d.globalEnableRoundingOff = rounding;
        d.globalBusinessUpiId = QStringLiteral("teastall@bank");
        d.globalBusinessName = QStringLiteral("Tea Stall");
        storeLastPrint({line(QStringLiteral("00012/24/B2C/1"), bill)});
        LastPrint lp(f.screen);
        DialogPanel* panel = lp.showUpiQrCodeDialog();
        QVERIFY(panel);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("SCAN TO PAY"));
        // Blanks in the name and the note become %20, while the "@" of the id and the slashes of
        // the invoice number stay as they are.
        QCOMPARE(
            d.globalUpiPayload,
            QStringLiteral("upi://pay?pa=teastall@bank&pn=Tea%20Stall&am=") + amount
                + QStringLiteral("&tn=Invoice%20No.%2000012/24/B2C/1&cu=INR"));
        QStringList texts;
        for (QLabel* l : panel->findChildren<QLabel*>())
            texts << l->text();
        // The card shows the business name in capitals; the link above keeps its original
        // spelling.
        QVERIFY(texts.contains(QStringLiteral("TEA STALL")));
        QVERIFY(texts.contains(QStringLiteral("teastall@bank")));
        // The number and the amount as left-to-right runs, so that they keep their order in Arabic.
        QVERIFY(texts.contains(QStringLiteral("Invoice#: \u206600012/24/B2C/1\u2069")));
        QVERIFY(texts.contains(QStringLiteral("Bill Amount: \u2066") + amount + QStringLiteral("\u2069")));
        QVERIFY(texts.contains(QStringLiteral("Powered by Norvado Cloud")));
        auto* card = panel->findChild<UpiQrView*>();
        // The card's fixed size also sets the size of the shared picture, see upiShareCapture().
        QCOMPARE(card->size(), QSize(350, 400));
        QVERIFY(!ModalOverlay::of(panel)->options().barrierDismissible);
        panel->findChild<QPushButton*>(QStringLiteral("upiClose"))->click();
        QTRY_VERIFY(!ModalOverlay::top(f.screen));
    }

    // Without a last bill no dialog opens, and the link from before must stay untouched instead of
    // being replaced by one without an amount.
    void upiQrWithoutLastPrint()
    {
        test::ScreenFixture<Page> f;
        appData().globalBusinessUpiId = QStringLiteral("teastall@bank");
        appData().globalUpiPayload = QStringLiteral("before");
        LastPrint lp(f.screen);
        QVERIFY(!lp.showUpiQrCodeDialog());
        QCOMPARE(appData().globalUpiPayload, QStringLiteral("before"));
        QVERIFY(!ModalOverlay::top(f.screen));
    }

    // SHARE writes the card as a picture to "qrcode.jpg" in the documents folder, each time
    // anew, and offers it in the share dialog; the QR dialog stays open.
    void upiShareCapture()
    {
        test::ScreenFixture<Page> f;
        appData().globalBusinessUpiId = QStringLiteral("teastall@bank");
        storeLastPrint({line(QStringLiteral("9"), 250)});
        const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("qrcode.jpg");
        // A picture left by an earlier run would let the first press pass without writing
        // anything.
        QFile::remove(path);
        LastPrint lp(f.screen);
        QPointer<DialogPanel> panel = lp.showUpiQrCodeDialog();
        auto* share = panel->findChild<QPushButton*>(QStringLiteral("upiShare"));
        // The second press finds a file that is no picture. It must be replaced, otherwise an old
        // code could be shared for a new bill.
        for (int press = 0; press < 2; ++press) {
            if (press == 1) {
                // The file object ends with this block, which closes the file and writes it out
                // before the button is pressed.
                QFile stale(path);
                QVERIFY(stale.open(QIODevice::WriteOnly));
                stale.write("stale");
            }
            share->click();
            QTRY_COMPARE(topPanel(f.screen) ? topPanel(f.screen)->objectName() : QString(), QStringLiteral("shareDialog"));
            QImage picture;
            // The format is named because the content is PNG although the file name ends in
            // ".jpg".
            QVERIFY(picture.load(path, "PNG"));
            // The picture is taken in device pixels: at a ratio of 2 the card of 350 x 400 gives
            // 700 x 800.
            QCOMPARE(picture.size(), QSize(350, 400) * panel->findChild<UpiQrView*>()->devicePixelRatioF());
            QVERIFY(ModalOverlay::of(panel)->isOpen());
            topPanel(f.screen)->dismiss();
            // Waits until the QR dialog is on top again, so that the next round cannot mistake the
            // old share dialog for a new one.
            QTRY_COMPARE(ModalOverlay::top(f.screen), ModalOverlay::of(panel));
        }
    }

    // The counter goes between the SHARE press and the capture: no share dialog follows.
    // Only the navigator's ways of leaving: a screen deleted under an open dialog fails elsewhere.
    void counterGoesBeforeShare_data()
    {
        QTest::addColumn<test::Leave>("leave");
        QTest::newRow("popped") << test::Leave::Pop;
        QTest::newRow("replaced") << test::Leave::Replace;
        QTest::newRow("all removed") << test::Leave::RemoveAll;
        QTest::newRow("deleted") << test::Leave::Delete;
    }
    // The click starts the share, and the screen is left before the event loop runs again, so the
    // capture finds its counter gone.
    void counterGoesBeforeShare()
    {
        QFETCH(test::Leave, leave);
        test::ScreenFixture<Page> f;
        appData().globalBusinessUpiId = QStringLiteral("teastall@bank");
        storeLastPrint({line(QStringLiteral("9"), 250)});
        LastPrint lp(f.screen);
        QPointer<DialogPanel> panel = lp.showUpiQrCodeDialog();
        QVERIFY(panel);
        panel->findChild<QPushButton*>(QStringLiteral("upiShare"))->click();
        f.leave(leave);
        // Long enough for a delayed capture to run, so that a share dialog opened late would be
        // found below.
        QTest::qWait(300);
        QVERIFY(!f.root.findChild<QWidget*>(QStringLiteral("shareDialog")));
    }

    // The drawn code reads back as the link, round icon and all.
    void drawnQrDecodes()
    {
        // The check needs an outside program to read the code. Where it is missing the test counts
        // as skipped, not as failed.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        // The name holds an encoded "&am=1". If it were decoded on the way into the picture, it
        // would read as a second amount, so the comparison also protects the encoding.
        const QString link = QStringLiteral("upi://pay?pa=teastall@bank&pn=Tea%20Stall%20%26am%3D1&am=1250.00"
                                            "&tn=Invoice%20No.%2000012/24/B2C/1&cu=INR");
        QTemporaryDir dir;
        // Draws the code at normal and at double pixel density, since the icon over its middle
        // must leave it readable in both.
        for (qreal ratio : {1.0, 2.0}) {
            const QImage image = paymentQrImage(link, 260, 10, 55, ratio);
            QVERIFY(!image.isNull());
            const QString file = dir.filePath(QStringLiteral("qr%1.png").arg(ratio));
            QVERIFY(image.save(file));
            QProcess zbar;
            // With --raw the program prints the bare content without the kind of code in front,
            // and -q leaves out its status messages. The trim below removes the line end it adds.
            zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
            QVERIFY(zbar.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
        }
    }
};

// The test class is declared in this source file, so the moc output with its meta-object has to be
// included here, after the class.
QTEST_MAIN(TestLastPrint)
#include "test_last_print.moc"
