// The printer state of the run: the job sink, and the reconnection of the remembered printer
// at start, with fake links and the stand-in printer.
#include "models/customer_list_model.h"
#include "platform/escpos/escpos_decoder.h"
#include "platform/escpos/font_line_raster.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/printer_sink.h"
#include "printing/core/receipt_writer.h"
#include "printing/printer_start.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/fake_printer_link.h"
#include "support/fresh_store.h"
#include "support/stack_window.h"
#include "support/wait_for.h"
#include "support/window_texts.h"
#include "platform/printer_link/network_link.h"
#include "platform/timing/time_scale.h"
#include "service/printer/stand_in_printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nv;

using Keys = QList<std::pair<QString, QString>>;
// The alias keeps the comma of std::pair out of the macro's argument, which the preprocessor would
// split in two. The declaration lets a row's stored keys travel through QTest's QVariant table,
// from addColumn<Keys> to QFETCH(Keys, keys).
Q_DECLARE_METATYPE(Keys)

class TestPrinting : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

private Q_SLOTS:
    // Qt Test runs this before each data row as well as before each plain test. The reset matters
    // to rows that start with no printer selected: without it, the first send of
    // sinkConnectsThenSends would meet the printer chosen by the row before.
    void init()
    {
        QVERIFY(m_store.open());
        globalPrinters().reset();
    }

    // USB and Bluetooth through fakes: connected once, then each job sent whole.
    void sinkConnectsThenSends_data()
    {
        QTest::addColumn<PrinterKind>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("calls");
        // The number after "send" is the job's length in bytes: "one\n\n" has 5 and "two\n" has 4.
        // A single "connect" before two sends means the second job goes over the connection the
        // first one opened.
        QTest::newRow("usb") << PrinterKind::Usb << QString() << QStringList{"connect POS-80", "send 5", "send 4"};
        QTest::newRow("bluetooth") << PrinterKind::Bluetooth << "66:22:B3:01:02:03"
                                   << QStringList{"connect 66:22:B3:01:02:03", "send 5", "send 4"};
        // Bluetooth is reached by address, so without one the link must not be called at all: both
        // sends fail and the call list stays empty. The usb row has no address either, but there
        // the name is enough to connect.
        QTest::newRow("bluetooth without address") << PrinterKind::Bluetooth << QString() << QStringList{};
    }
    void sinkConnectsThenSends()
    {
        QFETCH(PrinterKind, kind);
        QFETCH(QString, address);
        test::FakePrinterLinks links;
        GlobalPrinters& printers = globalPrinters();
        BluetoothPrinter printer{QStringLiteral("POS-80"), {}, {}, {}, false, kind};
        if (!address.isEmpty())
            printer.address = address;
        QVERIFY(!test::waitFor(printers.send("none\n")));  // nothing selected: nothing sent
        printers.globalSelectedPrinter = printer;
        const bool reachable = kind == PrinterKind::Usb || !address.isEmpty();
        QCOMPARE(test::waitFor(printers.send("one\n\n")), reachable);
        QCOMPARE(test::waitFor(printers.send("two\n")), reachable);
        // The expected list starts with "connect", so this also covers the job tried before a
        // printer was selected: had "none\n" reached the link, its calls would stand here too.
        QTEST(links.of(kind).calls, "calls");
        // The error text must agree with the result of the last send. In the reachable rows an
        // earlier send had already failed for want of a printer, so whatever error that left must
        // be gone after the later successes.
        QCOMPARE(printers.lastError().isEmpty(), reachable);
    }

    void sinkReportsFailedSend()
    {
        test::FakePrinterLinks links;
        // Connecting still works in the fake, as the usb row above shows, so the job gets as far
        // as the link and fails there. This separates a failed send from a failed connection.
        links.usb().sendSucceeds = false;
        globalPrinters().globalSelectedPrinter = BluetoothPrinter{"POS-80", {}, {}, {}, false, PrinterKind::Usb};
        QVERIFY(!test::waitFor(globalPrinters().send("job\n")));
        QCOMPARE(globalPrinters().lastError(), QStringLiteral("dropped"));
    }

    // Through the real network link to the stand-in printer.
    void sinkReachesStandInPrinter()
    {
        service::StandInPrinter printer;
        QVERIFY(printer.listen(0));
        // A network link the manager already holds is moved out and kept here, so this test
        // neither uses nor closes it. It goes back at the end, after the link used in between has
        // been taken out.
        auto held = PrinterManager::instance().takeLink(PrinterKind::Network);
        GlobalPrinters& printers = globalPrinters();
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        printers.globalSelectedPrinter = BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network};
        QByteArray receipt(4000, 'x');
        // The receipt is 4003 bytes: 4000 of text, then the three bytes of a paper cut command. It
        // must arrive as one job with the command intact at its end, not split into several.
        receipt += "\x1dV0";
        QVERIFY(test::waitFor(printers.send(receipt)));
        QTRY_COMPARE(printer.jobs().size(), 1);
        QCOMPARE(printer.jobs().first(), receipt);
        printer.setMode(service::StandInPrinter::Mode::Refuse);
        QVERIFY(!test::waitFor(printers.send(receipt)));
        QVERIFY(!printers.lastError().isEmpty());
        // The printer accepts again without being selected anew, so a refused job must not leave
        // the link unusable. The count of 2 below also shows that the refused receipt left no job
        // behind: the first receipt and "again\n" make up both.
        printer.setMode(service::StandInPrinter::Mode::Accept);
        QVERIFY(test::waitFor(printers.send("again\n")));
        QTRY_COMPARE(printer.jobs().size(), 2);
        PrinterManager::instance().takeLink(PrinterKind::Network);
        if (held)
            PrinterManager::instance().replaceLink(std::move(held));
    }

    // A printer in code page 437 (the stand-in in that mode) prints 0xE9 as "Θ": a receipt sends
    // no such byte, and "Café" in a business, customer or item name prints as a picture of its
    // line, dot for dot what the line's text draws.
    void receiptOnCodePage437()
    {
        QTemporaryDir folder;
        service::StandInPrinter printer(folder.path());
        printer.setCodePage(escpos::CodePage::Cp437);
        QVERIFY(printer.listen(0));
        auto held = PrinterManager::instance().takeLink(PrinterKind::Network);
        GlobalPrinters& printers = globalPrinters();
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        printers.globalSelectedPrinter = BluetoothPrinter{address, address, {}, {}, false, PrinterKind::Network};
        printers.globalBtPrinterPaperSize = QStringLiteral("58mm");

        AppData& app = appData();
        app.reset();
        app.globalBusinessName = QStringLiteral("Café Noor");
        CustomerListModel customer;
        customer.customerId = QStringLiteral("C1");
        customer.name = QStringLiteral("Café Royal");
        customer.contactNo = QStringLiteral("9988776655");
        // The receipt line carries just the customer's id, "C1". The name that gets printed has to
        // be looked up in this list, so the two ids must stay equal or the customer picture
        // expected below would not appear.
        app.globalCustomers = {customer};
        ReceiptPrintModel line;
        line.invoiceNo = QStringLiteral("A-1");
        line.customerId = QStringLiteral("C1");
        line.item = QStringLiteral("Café au lait");
        line.itemQty = 1;
        line.unitPrice = 40;
        line.paidAmount = 40;
        line.billAmt = 40;
        GlobalThermalPrintService& service = globalThermalPrint();
        service.setSink(std::make_shared<PrinterSink>());
        QVERIFY(test::waitFor(service.prepNonTaxReceipt({line}, escpos::Paper::Mm58, QStringLiteral("CASH"))));
        // The job must have arrived before the sink and link are taken away. The checks on its
        // content come after that clean-up, so a failing one does not leave this test's sink or
        // link to the tests that follow.
        QTRY_COMPARE(printer.jobs().size(), 1);
        service.setSink({});
        PrinterManager::instance().takeLink(PrinterKind::Network);
        if (held)
            PrinterManager::instance().replaceLink(std::move(held));

        const QByteArray job = printer.jobs().first();
        QFile kept(printer.lastJobPath() + QStringLiteral(".txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(kept.readAll());
        // Both spellings are searched because the customer's name is printed in capitals. Looking
        // for "Caf" and not just "Θ" also catches a name sent as text with its last letter
        // replaced by something else.
        QVERIFY2(
            !text.contains(QChar(0x0398)) && !text.contains(QLatin1String("Caf"))
                && !text.contains(QLatin1String("CAF")),
            qPrintable(text));
        // The stand-in's mode itself: the byte a Latin-1 receipt sent.
        QVERIFY(escpos::decodeToText("Caf\xE9\n", escpos::CodePage::Cp437).contains(QStringLiteral("Caf\u0398")));

        // The pictures are gathered in the order they stand in the job and compared by position
        // with the expected list: business name, customer line, item line. A further raster in the
        // job would fail the size check.
        QList<escpos::DotImage> pictures;
        for (const escpos::DecodedItem& item : escpos::decode(job, escpos::CodePage::Cp437))
            if (item.kind == escpos::DecodedItem::Kind::Raster)
                pictures.append(item.image);
        const auto drawn = [](const QString& t, escpos::Style style) {
            return escpos::FontLineRaster::instance().draw(t, style, escpos::Paper::Mm58);
        };
        // The styles must equal those the receipt gives these lines, since the comparison is dot
        // for dot: the business name is centred, bold and doubled both ways, the item uses font B,
        // and the customer line has the default style.
        escpos::Style name;
        name.align = escpos::Align::Center;
        name.bold = true;
        name.height = 2;
        name.width = 2;
        escpos::Style item;
        item.font = escpos::Font::B;
        // A line with a character that cannot go as text becomes a picture as a whole. So the
        // customer picture includes the "CUSTOMER:" label and the gap before the name, and the
        // item picture includes its "1." number.
        const QList<escpos::DotImage> expected{
            drawn(QStringLiteral("Café Noor"), name),
            drawn(
                ReceiptWriter::leftRightText(
                    QStringLiteral("CUSTOMER:"), QStringLiteral("CAFÉ ROYAL"), escpos::Paper::Mm58),
                {}),
            drawn(QStringLiteral("1.Café au lait"), item)};
        QCOMPARE(pictures.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const int rowBytes = (expected[i].width + 7) / 8;
            QCOMPARE(pictures[i].height, expected[i].height);
            QCOMPARE(pictures[i].width, rowBytes * 8);
            bool same = true;
            for (int y = 0; y < expected[i].height && same; ++y)
                for (int x = 0; x < expected[i].width && same; ++x)
                    same = pictures[i].dot(x, y) == expected[i].dot(x, y);
            QVERIFY2(same, qPrintable(QStringLiteral("picture %1").arg(i)));
        }
    }

    void reconnectAtStart_data()
    {
        QTest::addColumn<Keys>("keys");
        // The kind whose link is expected to do the discovery. The links of the other two kinds
        // must end the row without a call.
        QTest::addColumn<PrinterKind>("foundKind");
        QTest::addColumn<QList<FoundPrinter>>("devices");
        QTest::addColumn<int>("reportAfterMs");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<PrinterKind>("kindAfter");
        QTest::addColumn<QString>("addressAfter");
        QTest::addColumn<QString>("paperAfter");
        QTest::addColumn<int>("warnings");

        // Two devices share the name POS-80 and differ in the vendor id, which just the later one
        // has. That difference is how the test tells which of them was selected.
        const QList<FoundPrinter> usbDevices{{"POS-58", {}, {}, {}}, {"POS-80", {}, {}, {}}, {"POS-80", {}, "0416", {}}};
        const QList<FoundPrinter> net{{"10.0.0.7", "10.0.0.7", {}, {}}, {"10.0.0.9", "10.0.0.9", {}, {}}};
        const QList<FoundPrinter> bt{{"BT-1", "66:22:B3:01:02:03", {}, {}}};
        const Keys usb{{"printer_name", "POS-80"}, {"printer_address", ""}, {"printer_printer_type", "usb"},
                       {"bt_printer_paper_size", "80mm"}};
        const Keys network{{"printer_name", "10.0.0.9"}, {"printer_address", "10.0.0.9"}, {"printer_printer_type", "network"}};
        // No kind is stored here, and the row expects Bluetooth. The next set stores a kind that
        // is not known, "serial", and there the kind set before the start, USB, stays in force.
        // Absent and unknown are thus different cases.
        const Keys bluetooth{{"printer_name", "BT-1"}, {"printer_address", "66:22:B3:01:02:03"}};
        const Keys unknown{{"printer_name", "X"}, {"printer_address", "10.0.0.9"}, {"printer_printer_type", "serial"}};

        QTest::newRow("none stored") << Keys{} << PrinterKind::Usb << usbDevices << 0 << true << QStringList{} << ""
                                     << false << PrinterKind::Usb << "(none)" << "58mm" << 0;
        // An empty name with an empty address counts as no printer, with the same outcome as no
        // keys at all. The empty address alone does not decide it: the usb rows store one too and
        // still start a discovery.
        QTest::newRow("removed") << Keys{{"printer_name", ""}, {"printer_address", ""}} << PrinterKind::Usb << usbDevices << 0
                                 << true << QStringList{} << "" << false << PrinterKind::Usb << "(none)" << "58mm" << 0;
        QTest::newRow("usb: first of the name") << usb << PrinterKind::Usb << usbDevices << 0 << true
                                                << QStringList{"discover", "connect POS-80"} << "POS-80" << true
                                                << PrinterKind::Usb << "Unknown usb address" << "80mm" << 0;
        QTest::newRow("usb: not found") << usb << PrinterKind::Usb << QList<FoundPrinter>{{"Other", {}, {}, {}}} << 0 << true
                                        << QStringList{"discover"} << "" << false << PrinterKind::Usb
                                        << "Unknown usb address" << "80mm" << 0;
        // The devices are reported after the match has already run on an empty list. Nothing is
        // connected then, and the late report must not start a second match.
        QTest::newRow("usb: found too late") << usb << PrinterKind::Usb << usbDevices << 3000 << true
                                             << QStringList{"discover"} << "" << false << PrinterKind::Usb
                                             << "Unknown usb address" << "80mm" << 0;
        // After a failed connection the printer stays selected but not connected, one notice is
        // shown and the frame is not rebuilt. A printer that is not found, in contrast, gives no
        // notice and no selection.
        QTest::newRow("usb: connection fails") << usb << PrinterKind::Usb << usbDevices << 0 << false
                                               << QStringList{"discover", "connect POS-80"} << "POS-80" << false
                                               << PrinterKind::Usb << "Unknown usb address" << "80mm" << 1;
        QTest::newRow("network: by address") << network << PrinterKind::Network << net << 0 << true
                                             << QStringList{"discover", "connect 10.0.0.9"} << "10.0.0.9" << true
                                             << PrinterKind::Network << "10.0.0.9" << "58mm" << 0;
        QTest::newRow("network: refused") << network << PrinterKind::Network << net << 0 << false
                                          << QStringList{"discover", "connect 10.0.0.9"} << "10.0.0.9" << false
                                          << PrinterKind::Network << "10.0.0.9" << "58mm" << 1;
        // Connecting succeeds in the fake, yet the row expects the connected flag to stay false,
        // with no rebuild and no notice. For Bluetooth the start selects the printer and calls
        // connect without reporting the outcome.
        QTest::newRow("bluetooth: kind absent") << bluetooth << PrinterKind::Bluetooth << bt << 0 << true
                                                << QStringList{"discover", "connect 66:22:B3:01:02:03"} << "BT-1"
                                                << false << PrinterKind::Bluetooth << "66:22:B3:01:02:03" << "58mm" << 0;
        QTest::newRow("unknown kind") << unknown << PrinterKind::Usb << usbDevices << 0 << true << QStringList{"discover"}
                                      << "" << false << PrinterKind::Usb << "10.0.0.9" << "58mm" << 0;
    }
    void reconnectAtStart()
    {
        QFETCH(Keys, keys);
        QFETCH(PrinterKind, foundKind);
        QFETCH(QList<FoundPrinter>, devices);
        QFETCH(int, reportAfterMs);
        QFETCH(bool, connects);
        test::FakePrinterLinks links;
        // The three links get the same devices and behaviour, so a discovery sent to the wrong
        // kind would succeed as well. It is caught by the call lists, not by an empty result.
        for (PrinterKind kind : {PrinterKind::Usb, PrinterKind::Network, PrinterKind::Bluetooth}) {
            links.of(kind).devices = devices;
            links.of(kind).reportAfterMs = reportAfterMs;
            links.of(kind).connectSucceeds = connects;
        }
        for (const auto& [key, value] : keys)
            QVERIFY(localStorage().setString(key, value));
        GlobalPrinters& printers = globalPrinters();
        printers.globalPrinterType = PrinterKind::Usb;  // as the main frame sets it

        test::StackWindow window;
        auto* frame = new Page;
        window.nav->push(frame);
        test::NoticeLog shown;
        int rebuilds = 0;
        QElapsedTimer sinceStart;
        // Started before initPrinterDevice, so the measured time is never shorter than the real
        // delay and the lower bound checked below holds even on a slow machine.
        sinceStart.start();
        initPrinterDevice(frame, [&rebuilds] { ++rebuilds; });
        // Discovery 500 ms after start, the match 500 ms after the keys are read again: each
        // step is waited for, and the discovery comes no sooner.
        QFETCH(QStringList, calls);
        if (!calls.isEmpty()) {
            QTRY_VERIFY(!links.of(foundKind).calls.isEmpty());
            QVERIFY(sinceStart.elapsed() >= scaledMs(500));
        }
        QTRY_COMPARE(links.of(foundKind).calls, calls);
        QFETCH(bool, connected);
        QTRY_COMPARE(rebuilds, connected ? 1 : 0);
        QFETCH(int, warnings);
        const auto notices = [&shown] { return shown.count(); };
        QTRY_COMPARE(notices(), warnings);
        // Time for a wrong second step to show before what is left is checked.
        QTest::qWait(scaledMs(1400));
        QCOMPARE(links.of(foundKind).calls, calls);
        QCOMPARE(notices(), warnings);
        for (PrinterKind kind : {PrinterKind::Usb, PrinterKind::Network, PrinterKind::Bluetooth})
            if (kind != foundKind)
                QVERIFY(links.of(kind).calls.isEmpty());
        QFETCH(QString, selected);
        // With no selection this gives a null string, which QCOMPARE treats as equal to the empty
        // one in the rows.
        QCOMPARE(printers.globalSelectedPrinter ? printers.globalSelectedPrinter->deviceName : QString(), selected);
        if (selected == QLatin1String("POS-80"))  // the first one reported, not the later twin
            QVERIFY(!printers.globalSelectedPrinter->vendorId);
        QCOMPARE(printers.globalPrinterConnected, connected);
        QCOMPARE(rebuilds, connected ? 1 : 0);
        QTEST(printers.globalPrinterType, "kindAfter");
        // An address that was never set shows as "(none)", which keeps it apart from the "Unknown
        // usb address" text that a stored usb printer with an empty address gets.
        QTEST(printers.globalPrinterAddress.value_or(QStringLiteral("(none)")), "addressAfter");
        QTEST(printers.globalBtPrinterPaperSize, "paperAfter");
        // For the late row, the device list must still fill once the report comes. The 600 ms
        // after that exceed the 500 ms of a match step, so a match wrongly started by the report
        // would have made its selection by the check.
        if (reportAfterMs > 0) {
            QTRY_COMPARE(printers.globalPrinterDevices.size(), devices.size());
            QTest::qWait(scaledMs(600));
            QVERIFY(!printers.globalSelectedPrinter);
        }
    }

    void frameGoneBeforeMatch()
    {
        test::FakePrinterLinks links;
        // The stored printer is among the devices and would be matched and connected, as in the
        // usb row above. The missing connect can therefore come just from the frame being gone.
        links.usb().devices = {{"POS-80", {}, {}, {}}};
        QVERIFY(localStorage().setString("printer_name", "POS-80"));
        QVERIFY(localStorage().setString("printer_address", ""));
        QVERIFY(localStorage().setString("printer_printer_type", "usb"));
        auto window = std::make_unique<test::StackWindow>();
        auto* frame = new Page;
        // Once pushed, the frame goes with the window, so destroying the window below is what
        // removes it.
        window->nav->push(frame);
        // The frame goes once the discovery has begun: from the event loop, before any timer
        // that the discovery's step started can fire.
        QObject::connect(&links.usb(), &PrinterLink::discoveryFinished, &links.usb(), [&window] { window.reset(); },
                         Qt::QueuedConnection);
        // QFAIL returns from the lambda alone, but it still marks the test as failed.
        initPrinterDevice(frame, [] { QFAIL("rebuilt a frame that is gone"); });
        QTRY_VERIFY(!window);
        // Time for the match, were it still to come.
        QTest::qWait(scaledMs(800));
        // The discovery had begun before the frame went, so its call remains. A "connect POS-80"
        // after it would mean that the match ran without its frame.
        QCOMPARE(links.usb().calls, QStringList{"discover"});
        QVERIFY(!globalPrinters().globalSelectedPrinter);
    }
};

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
