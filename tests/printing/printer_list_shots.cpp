// Renders the printer list in English and in Arabic with two printers found and one saved,
// and its paper dialog: printer_list_shots <folder>.
#include "printing/core/global_printers.h"
#include "printing/printer_settings/printer_list.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/language.h"
#include "shell/utils/modal_overlay.h"
#include "support/fake_printer_link.h"
#include "support/fresh_store.h"
#include "support/stack_window.h"
#include "support/wait_for.h"
#include "printing/core/global_thermal_print_service.h"
#include "service/printer/stand_in_printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace nv;

// The exit status is 0 only when the store opens on each pass, the printer listens, both test
// prints report success and exactly two jobs are kept. The pictures are written for the eye and
// play no part in it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    test::FreshStore store;
    // Two languages times two kinds give four list pictures, such as printer_list_usb_en.png, and
    // the network passes add one paper picture per language.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        loadLanguage(locale);
        const QString lang = L10n::isArabic() ? QStringLiteral("ar") : QStringLiteral("en");
        for (const char* kind : {"usb", "network"}) {
            if (!store.open())
                return 1;
            // The reset has to come before the kind is set, and both before the list is built.
            globalPrinters().reset();
            // Declared ahead of the window, so the window and its pages are destroyed first at the
            // end of a pass.
            test::FakePrinterLinks links;
            const bool usb = QByteArray(kind) == "usb";
            globalPrinters().globalPrinterType = usb ? PrinterKind::Usb : PrinterKind::Network;
            if (usb) {
                links.usb().devices = {{"POS-58 Receipt", {}, {}, {}}, {"EPSON TM-T20III", {}, {}, {}}};
                // The saved name matches the second device above, so one of the two found is also
                // the saved one. The network pass writes no saved printer.
                localStorage().setString("printer_name", "EPSON TM-T20III");
                localStorage().setString("printer_address", "");
                localStorage().setString("printer_printer_type", "usb");
                localStorage().setString("bt_printer_paper_size", "80mm");
            } else {
                links.network().devices = {{"127.0.0.1", "127.0.0.1", {}, {}}, {"192.168.1.50", "192.168.1.50", {}, {}}};
            }
            test::StackWindow window(QSize(420, 740));
            window.root.setLayoutDirection(L10n::layoutDirection());
            window.nav->push(new Page);
            auto* list = new PrinterList({}, [] {});
            window.nav->push(list);
            QTest::qWait(1400);
            list->callFromMain();
            QTest::qWait(100);
            window.root.grab().save(QStringLiteral("%1/printer_list_%2_%3.png").arg(folder, kind, lang));
            // at(1) is the second row, so the list must already hold both devices when this is
            // reached.
            if (!usb) {
                QTest::mouseClick(list->rows().at(1), Qt::LeftButton);
                QTest::mouseClick(list->rows().at(1)->selectButton(), Qt::LeftButton);
                QTest::qWait(100);
                // The click lands 8 pixels in from the side where reading starts: in a box 200
                // wide that is x = 8 in English and x = 192 in Arabic.
                if (ModalOverlay* dialog = ModalOverlay::top(&window.root))
                    if (auto* box = dialog->panel()->findChild<QCheckBox*>("paper80"))
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->isRightToLeft() ? box->width() - 8 : 8, box->height() / 2));
                QTest::qWait(400);
                window.root.grab().save(QStringLiteral("%1/printer_list_paper_%2.png").arg(folder, lang));
                if (ModalOverlay* dialog = ModalOverlay::top(&window.root))
                    dialog->dismiss();
            }
        }
    }
    // The test page as the stand-in printer keeps it, through the real network link.
    loadLanguage(QLocale(QLocale::English));
    service::StandInPrinter printer(folder + QStringLiteral("/printer"));
    // Port 0 lets the system pick a free port, so the address can only be put together after this
    // call.
    if (!printer.listen(0))
        return 1;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
    globalPrinters().globalSelectedPrinter = BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network};
    for (const char* paper : {"58mm", "80mm"}) {
        globalPrinters().globalBtPrinterPaperSize = QString::fromLatin1(paper);
        // The paper size is a global, so each print is waited for before the next size is set.
        if (!test::waitFor(globalThermalPrint().onTestPrint()))
            return 1;
    }
    QTest::qWait(300);
    return printer.jobs().size() == 2 ? 0 : 1;
}
