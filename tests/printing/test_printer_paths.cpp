// One receipt printed from the receipt service through every printer link the program has, to
// the stand-in printer: the network link over TCP, the USB link through a CUPS scheduler of
// the test's own (a raw queue to the stand-in), and the Bluetooth link's line as a local
// socket. The same bytes reach the printer every way, raster lines included.
#include "platform/escpos/escpos_generator.h"
#include "platform/printer_link/bluetooth_link.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/printer_sink.h"
#include "service/printer/stand_in_printer.h"
#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "support/private_cups.h"
#include "support/wait_for.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

QList<ReceiptPrintModel> saleLines()
{
    QList<ReceiptPrintModel> lines;
    for (const QString& item : {QStringLiteral("Dates Box 500g"), QStringLiteral("قهوة عربية بالهيل")}) {
        ReceiptPrintModel l;
        l.salesId = QStringLiteral("0123456789ABCDEF");
        l.invoiceNo = QStringLiteral("A-2001");
        l.customerId = QStringLiteral("1001");
        l.item = item;
        l.salesDate = QStringLiteral("2024/05/01 02:03:09 PM");
        l.paymentMethod = QStringLiteral("Cash");
        l.itemQty = 2;
        l.unitPrice = 12.5;
        l.paidAmount = 50;
        l.billAmt = 50;
        lines.append(l);
    }
    return lines;
}

}  // namespace

class TestPrinterPaths : public QObject {
    Q_OBJECT
    test::FreshStore m_store;
    QTemporaryDir m_dir;
    test::PrivateCups m_cups;

private Q_SLOTS:
    void initTestCase()
    {
        // Before any libcups call of the run.
        if (!m_cups.start()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL(qPrintable(QStringLiteral("cupsd must run in CI: ") + m_cups.why()));
            QSKIP(qPrintable(QStringLiteral("cupsd cannot start here: ") + m_cups.why()));
        }
        QVERIFY(m_store.open());
    }

    void sameBytesEveryWay()
    {
        service::StandInPrinter printer;
        QVERIFY(printer.listen(0));
        const QString line = m_dir.filePath(QStringLiteral("bt"));
        QVERIFY(printer.listenLocal(line));
        // The Bluetooth line stays open: a pause ends its job.
        printer.setIdlePause(std::chrono::milliseconds(300));
        QVERIFY2(m_cups.addRawQueue(QStringLiteral("POS-58"), QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())),
                 qPrintable(m_cups.why()));

        PrinterManager& manager = PrinterManager::instance();
        auto bluetooth = std::make_unique<BluetoothLink>();
        bluetooth->useLocalLine(line);
        auto heldBluetooth = manager.replaceLink(std::move(bluetooth));

        AppData& app = appData();
        app.reset();
        app.globalBusinessName = QStringLiteral("Al Noor النور");
        app.globalBusinessAddress = QStringLiteral("King Fahd Road, Riyadh");
        app.globalEnableRoundingOff = false;
        GlobalPrinters& printers = globalPrinters();
        printers.reset();
        printers.globalBtPrinterPaperSize = QStringLiteral("58mm");
        GlobalThermalPrintService& service = globalThermalPrint();
        service.setSink(std::make_shared<PrinterSink>());
        const QByteArray expected = service.receiptBytes(ReceiptLayout::NonTax, ReceiptSource::Counter,
                                                         ReceiptLine::fromList(saleLines()), escpos::Paper::Mm58,
                                                         QStringLiteral("CASH"))
            + escpos::feedCommand(printers.globalThermalPaperFeed);
        QVERIFY(expected.contains("\x1dv0"));  // raster lines: binary data through every path

        const QString network = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        const QList<BluetoothPrinter> ways{
            {network, network, {}, {}, false, PrinterKind::Network},
            {QStringLiteral("POS-58"), {}, {}, {}, false, PrinterKind::Usb},
            {QStringLiteral("BT-58"), QStringLiteral("66:22:B3:01:02:03"), {}, {}, false, PrinterKind::Bluetooth},
        };
        for (const BluetoothPrinter& way : ways) {
            const qsizetype before = printer.jobs().size();
            printers.globalSelectedPrinter = way;
            QVERIFY2(test::waitFor(service.prepNonTaxReceipt(saleLines(), escpos::Paper::Mm58, QStringLiteral("CASH"))),
                     qPrintable(printerKindName(way.typePrinter) + QStringLiteral(": ") + printers.lastError()));
            // The CUPS socket backend may wait a few seconds before its connection holds.
            QTRY_VERIFY_WITH_TIMEOUT(printer.jobs().size() == before + 1, 30000);
            QVERIFY2(printer.jobs().last() == expected, qPrintable(printerKindName(way.typePrinter)));
        }

        manager.takeLink(PrinterKind::Bluetooth);
        if (heldBluetooth)
            manager.replaceLink(std::move(heldBluetooth));
        service.setSink({});
    }
};

QTEST_MAIN(TestPrinterPaths)
#include "test_printer_paths.moc"
