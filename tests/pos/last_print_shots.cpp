// Renders the output after a sale in English and in Arabic at the smallest window size to PNG
// files: the counter's last-receipt buttons, the share/print dialog, its notices, the e-way bill
// prompt and screen, the payment QR dialog and the share dialog. last_print_shots <folder>
#include "models/receipt_print_model.h"
#include "models/record_table.h"
#include "platform/json/json_writer.h"
#include "pos/last_print.h"
#include "pos/pos_screen.h"
#include "pos_fixture.h"
#include "printing/core/global_printers.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/share_dialog.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "home/my_app.h"
#include "shell/utils/modal_overlay.h"
#include "support/fresh_store.h"
#include "support/stack_window.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace nv;

// Each pass sets up one language from scratch: open the store, reset the counter, store one
// receipt as the last print, then build a window and walk the screen through eight shots. Every
// step starts from what the one before left on screen, so the order matters, and closeAll() clears
// the way between groups. Nothing is compared; the PNG files are there to be looked at.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyApp::applyTheme(app);
    // The folder has to exist already, as QPixmap::save() does not create it.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    test::FreshStore store;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        store.open();
        AppData& d = test::freshCounter(QStringLiteral("GST"));
        d.globalBusinessName = L10n::isArabic() ? QStringLiteral("متجر الشاي") : QStringLiteral("Tea Stall");
        d.globalBusinessUpiId = QStringLiteral("teastall@bank");
        d.globalBusinessCountryCode = QStringLiteral("91");
        d.globalActiveSmsEwayBill = true;
        d.globalEwayBillThresholdLimit = 50000;
        d.globalCustomerController->setText(QStringLiteral("CASH CUSTOMER - 1001"));
        ReceiptPrintModel l;
        l.invoiceNo = QStringLiteral("00012/24/B2C/1");
        l.customerId = QStringLiteral("1001");
        l.item = QStringLiteral("Tea");
        l.hsnCode = QStringLiteral("0902");
        l.salesDate = QStringLiteral("2024/05/01 10:15:00 AM");
        // Above the limit of 50000 set earlier, and the same amount that is later passed to
        // eWayBillTest() for the prompt.
        l.billAmt = 62500.5;
        // Stored as a JSON list of one before PosScreen is built, so the receipt is there whenever
        // the screen reads it.
        localStorage().setString(QStringLiteral("last_print"), QString::fromStdString(json::dump(models::encodeList(QList<ReceiptPrintModel>{l}))));
        GlobalPrinters& printers = globalPrinters();
        printers.reset();
        printers.globalKotPrinterSelected = true;

        test::StackWindow window(QSize(1024, 740));
        window.root.setLayoutDirection(L10n::layoutDirection());
        auto* screen = new PosScreen;
        window.nav->push(screen);
        QTest::qWait(400);
        // Runs the event loop for 300 ms so that pending painting can happen, then grabs the whole
        // root rather than the screen alone. A file is named, for example,
        // lastprint_dialog_ar.png.
        auto shot = [&](const QString& name) {
            QTest::qWait(300);
            window.root.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, lang));
        };
        // The loop ends only when top() finds no overlay, so dismiss() has to take it off the
        // stack at once; one that waited for the event loop would keep this spinning.
        auto closeAll = [&] {
            while (ModalOverlay* o = ModalOverlay::top(&window.root))
                o->dismiss();
            QTest::qWait(100);
        };
        shot(QStringLiteral("lastprint_appbar"));
        // The pointer is used again for the print button, so the dialog has to stay open through
        // the share click, until closeAll().
        DialogPanel* dialog = screen->lastPrint().printReceiptDialog(0);
        shot(QStringLiteral("lastprint_dialog"));
        dialog->findChild<QPushButton*>(QStringLiteral("shareInvoice"))->click();
        shot(QStringLiteral("lastprint_dialog_share"));
        QTest::qWait(2200);
        dialog->findChild<QPushButton*>(QStringLiteral("printInvoice"))->click();
        shot(QStringLiteral("lastprint_connect_notice"));
        QTest::qWait(2200);
        closeAll();
        screen->lastPrint().eWayBillTest(62500.5);
        shot(QStringLiteral("lastprint_eway_prompt"));
        closeAll();
        screen->lastPrint().goToSmsEwayBill();
        window.nav->finishTransition();
        shot(QStringLiteral("lastprint_eway_screen"));
        // Back to the counter before the QR dialog opens, with the transition finished so that it
        // cannot show in the next shot.
        window.nav->pop();
        window.nav->finishTransition();
        DialogPanel* qr = screen->lastPrint().showUpiQrCodeDialog();
        shot(QStringLiteral("lastprint_upi_qr"));
        qr->findChild<QPushButton*>(QStringLiteral("upiShare"))->click();
        shot(QStringLiteral("lastprint_upi_share"));
        closeAll();
    }
    return 0;
}
