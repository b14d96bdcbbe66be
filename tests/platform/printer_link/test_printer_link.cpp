// The printer links against the stand-in receipt printer: the network link over loopback, the
// USB link through a CUPS scheduler of the test's own with a raw queue to the stand-in, and the
// Bluetooth link's line as a local socket to it. And what the stand-in keeps of a job.
#include "platform/escpos/escpos_decoder.h"
#include "platform/printer_link/bluetooth_link.h"
#include "platform/printer_link/network_link.h"
#include "platform/printer_link/printer_manager.h"
#include "platform/timing/time_scale.h"
#include "platform/printer_link/usb_link.h"
#include "service/printer/paper_picture.h"
#include "service/printer/stand_in_printer.h"
#include "support/private_cups.h"
#include "support/wait_for.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>

using namespace nv;
using Printer = nv::service::StandInPrinter;

namespace {

QByteArray receipt()
{
    QByteArray bytes("\x1b@\x1b" "a\x01" "\x1b" "E\x01" "SHOP\n", 13);
    bytes += QByteArray("\x1b" "E\x00", 3);
    for (int i = 1; i <= 200; ++i)
        bytes += QStringLiteral("%1.Item %2                 1 x 2.50\n").arg(i).arg(i).toLatin1();
    bytes += QByteArray("\x1d(k\x03\x00" "1C\x04" "\x1d(k\x06\x00" "1P0abc" "\x1d(k\x03\x00" "1Q0", 27);
    bytes += QByteArray("\x1b" "d\x03" "\n\n\n\n\n\x1dV0", 11);
    return bytes;
}

}  // namespace

class TestPrinterLink : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // One scheduler for the whole run: libcups keeps the server it first read.
    test::PrivateCups m_cups;
    bool m_cupsUp = false;

    QString localLine(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Connects to `target` (the status stream says so once), then sends a receipt and a short
    // job; the printer gets each whole, as a job of its own.
    static void sendTwoJobs(PrinterLink& link, const QString& target, const Printer& printer)
    {
        QSignalSpy status(&link, &PrinterLink::statusChanged);
        QVERIFY(test::waitFor(link.connectPrinter(target)));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).value<LinkStatus>(), LinkStatus::Connected);
        const QByteArray bytes = receipt();
        QVERIFY(test::waitFor(link.send(bytes)));
        QTRY_VERIFY(printer.jobs().size() == 1);
        QCOMPARE(printer.jobs().first(), bytes);
        QVERIFY(test::waitFor(link.send(QByteArray("second\n"))));
        QTRY_VERIFY(printer.jobs().size() == 2);
        QCOMPARE(printer.jobs().at(1), QByteArray("second\n"));
    }

    // The network link has chosen `printer`; its line is left open or closed again, as the
    // printer list leaves it after a save.
    static void choose(NetworkLink& link, const Printer& printer, bool lineOpen)
    {
        QVERIFY(test::waitFor(link.connectPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port()))));
        if (!lineOpen)
            test::waitFor(link.disconnectPrinter());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_cupsUp = m_cups.start();
        if (!m_cupsUp)
            qWarning("No CUPS scheduler for the USB link: %s", qPrintable(m_cups.why()));
    }

    void receiptArrivesWhole()
    {
        Printer printer(m_dir.path());
        QVERIFY(printer.listen(0));
        NetworkLink link;
        QSignalSpy status(&link, &PrinterLink::statusChanged);
        // Each job on a line of its own: the second one is a second job, connected again.
        sendTwoJobs(link, QStringLiteral("127.0.0.1:%1").arg(printer.port()), printer);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!link.isConnected());
        // Closing our own line is not a lost printer.
        QCOMPARE(status.count(), 1);
        const QByteArray bytes = receipt();

        // Kept as bytes, text and picture.
        const QString base = m_dir.filePath("job-0001");
        QFile raw(base + ".bin");
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), bytes);
        QFile text(base + ".txt");
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString decoded = QString::fromUtf8(text.readAll());
        QCOMPARE(decoded, escpos::decodeToText(bytes));
        QVERIFY(decoded.contains("|SHOP|"));
        const QImage picture(base + ".png");
        QCOMPARE(picture.width(), 576 + 16);  // the item lines need 80 mm
        QVERIFY(picture.height() > 200 * 30);
    }

    // A raster line stands on the paper dot for dot, at the left margin, below the text before
    // it.
    void rasterLineOnThePicture()
    {
        escpos::DotImage block;
        block.width = 384;
        block.height = 32;
        block.dots.assign(384 * 32, false);
        for (int y = 4; y < 28; ++y)
            for (int x = 100; x < 140; ++x)
                block.dots[static_cast<std::size_t>(y * 384 + x)] = true;
        escpos::Generator g(escpos::Paper::Mm58);
        g.text(QStringLiteral("AB"));
        g.rasterImage(block);
        g.text(QStringLiteral("CD"));
        const QImage picture = service::paperPicture(g.bytes());
        QCOMPARE(picture.width(), 384 + 16);
        const int top = 8 + 30;  // the margin and one line of font A
        QCOMPARE(qGray(picture.pixel(8 + 120, top + 16)), 0);
        QCOMPARE(qGray(picture.pixel(8 + 120, top + 2)), 255);
        QCOMPARE(qGray(picture.pixel(8 + 60, top + 16)), 255);
        QCOMPARE(picture.height(), 8 + 30 + 32 + 30 + 8);
    }

    void idlePauseEndsJob()
    {
        Printer printer;
        QVERIFY(printer.listen(0));
        printer.setIdlePause(std::chrono::milliseconds(50));
        NetworkLink link;
        QVERIFY(test::waitFor(link.connectPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port()))));
        // A line kept open: the pause ends the job all the same.
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, printer.port());
        QVERIFY(raw.waitForConnected(2000));
        raw.write("held open\n");
        QTRY_VERIFY(printer.jobs().size() == 1);
        QCOMPARE(printer.jobs().first(), QByteArray("held open\n"));
        QCOMPARE(raw.state(), QAbstractSocket::ConnectedState);
    }

    // Each failure ends in false with a reason, tells the status stream and leaves the link
    // ready for the next job once the printer is back.
    void failuresEndAndLinkRecovers_data()
    {
        QTest::addColumn<Printer::Mode>("mode");
        QTest::addColumn<bool>("failsAtConnect");
        QTest::newRow("refused") << Printer::Mode::Refuse << true;
        QTest::newRow("slow accept past 5 s") << Printer::Mode::SlowAccept << true;
        QTest::newRow("dropped mid-job") << Printer::Mode::DropMidJob << false;
    }
    void failuresEndAndLinkRecovers()
    {
        QFETCH(Printer::Mode, mode);
        QFETCH(bool, failsAtConnect);
        Printer printer;
        QVERIFY(printer.listen(0));
        printer.setMode(mode);
        PrinterManager& manager = PrinterManager::instance();
        auto held = manager.replaceLink(std::make_unique<NetworkLink>());
        QSignalSpy tcp(&manager, &PrinterManager::tcpStatus);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());

        QElapsedTimer clock;
        clock.start();
        const bool connected = test::waitFor(manager.connectPrinter(PrinterKind::Network, address));
        QCOMPARE(connected, !failsAtConnect);
        if (mode == Printer::Mode::SlowAccept) {
            // The scaled 5 s, held from both sides with room to spare.
            QVERIFY(clock.elapsed() >= scaled(NetworkLink::connectLimit).count() - 5);
            QVERIFY(clock.elapsed() < 900);
        }
        if (connected)
            QVERIFY(!test::waitFor(manager.send(receipt(), PrinterKind::Network)));
        QVERIFY(!manager.link(PrinterKind::Network).lastError().isEmpty());
        QVERIFY(!tcp.isEmpty());
        QCOMPARE(tcp.last().at(0).value<LinkStatus>(), LinkStatus::None);
        QVERIFY(printer.jobs().isEmpty());
        if (mode == Printer::Mode::DropMidJob)
            QCOMPARE(printer.dropped(), 1);

        printer.setMode(Printer::Mode::Accept);
        QVERIFY(test::waitFor(manager.send(QByteArray("after\n"), PrinterKind::Network)));
        QTRY_VERIFY(printer.jobs().size() == 1);
        QCOMPARE(printer.jobs().first(), QByteArray("after\n"));
        manager.takeLink(PrinterKind::Network);
        if (held)
            manager.replaceLink(std::move(held));
    }

    // Jobs handed to the network link at once, before its line is up or while a line is open:
    // each is taken, in order, as a job of its own.
    void jobsAtOnceStayApart_data()
    {
        QTest::addColumn<bool>("lineOpen");
        QTest::newRow("no line yet") << false;
        QTest::newRow("line open") << true;
    }
    void jobsAtOnceStayApart()
    {
        QFETCH(bool, lineOpen);
        Printer printer;
        QVERIFY(printer.listen(0));
        NetworkLink link;
        choose(link, printer, lineOpen);
        const QByteArray first = receipt();
        const QByteArray second("second\n");
        QCoro::Task<bool> one = link.send(first);
        QCoro::Task<bool> two = link.send(second);
        const bool firstTaken = test::waitFor(std::move(one));
        QVERIFY2(firstTaken, qPrintable(link.lastError()));
        const bool secondTaken = test::waitFor(std::move(two));
        QVERIFY2(secondTaken, qPrintable(link.lastError()));
        QTRY_COMPARE(printer.jobs().size(), 2);
        QCOMPARE(printer.jobs().at(0), first);
        QCOMPARE(printer.jobs().at(1), second);
    }

    // A disconnect asked for while a job is still connecting or on the line refuses that job
    // with a reason, and the next job opens a line of its own.
    void disconnectRefusesJobInFlight_data()
    {
        QTest::addColumn<bool>("lineOpen");
        QTest::newRow("connecting") << false;
        QTest::newRow("sending") << true;
    }
    void disconnectRefusesJobInFlight()
    {
        QFETCH(bool, lineOpen);
        Printer printer;
        QVERIFY(printer.listen(0));
        NetworkLink link;
        choose(link, printer, lineOpen);
        // More than the line's buffers hold, so it is still going when the disconnect comes.
        QCoro::Task<bool> job = link.send(QByteArray(4 * 1024 * 1024, 'x'));
        test::waitFor(link.disconnectPrinter());
        QVERIFY(!test::waitFor(std::move(job)));
        QVERIFY(!link.lastError().isEmpty());
        QVERIFY(test::waitFor(link.send(QByteArray("after\n"))));
        QTRY_VERIFY(!printer.jobs().isEmpty());
        QCOMPARE(printer.jobs().last(), QByteArray("after\n"));
    }

    // The Bluetooth link's own way with a line: it stays open from job to job (the stand-in
    // ends a job after a pause), a printer that drops it mid-job fails the job and tells the
    // status stream, and the next job opens a new line.
    void bluetoothLineKeepsJobsWhole()
    {
        Printer printer;
        QVERIFY(printer.listenLocal(localLine("bt-whole")));
        printer.setIdlePause(std::chrono::milliseconds(100));
        BluetoothLink link;
        link.useLocalLine(localLine("bt-whole"));
        QSignalSpy status(&link, &PrinterLink::statusChanged);
        sendTwoJobs(link, QStringLiteral("66:22:B3:01:02:03"), printer);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(link.isConnected());
        QCOMPARE(status.count(), 1);

        // More than the line's buffers hold, so the drop comes while the job is still going.
        printer.setMode(Printer::Mode::DropMidJob);
        QVERIFY(!test::waitFor(link.send(QByteArray(4 * 1024 * 1024, 'x'))));
        QVERIFY(!link.lastError().isEmpty());
        QTRY_COMPARE(status.last().at(0).value<LinkStatus>(), LinkStatus::None);
        QCOMPARE(printer.dropped(), 1);
        QVERIFY(!link.isConnected());

        printer.setMode(Printer::Mode::Accept);
        QVERIFY(test::waitFor(link.send(QByteArray("after\n"))));
        QTRY_VERIFY(printer.jobs().size() == 3);
        QCOMPARE(printer.jobs().at(2), QByteArray("after\n"));
    }

    void bluetoothConnectFails_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listening");
        QTest::newRow("nothing listens") << "66:22:B3:01:02:03" << false;
        QTest::newRow("not an address") << "printer" << true;
    }
    void bluetoothConnectFails()
    {
        QFETCH(QString, address);
        QFETCH(bool, listening);
        Printer printer;
        if (listening)
            QVERIFY(printer.listenLocal(localLine("bt-fails")));
        BluetoothLink link;
        link.useLocalLine(localLine(listening ? "bt-fails" : "bt-nobody"));
        QSignalSpy status(&link, &PrinterLink::statusChanged);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!test::waitFor(link.connectPrinter(address)));
        // At once, not after the connection limit.
        QVERIFY(clock.elapsed() < scaled(BluetoothLink::connectLimit).count());
        QVERIFY(!link.lastError().isEmpty());
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).value<LinkStatus>(), LinkStatus::None);
        QVERIFY(!test::waitFor(link.send(receipt())));
        QVERIFY(printer.jobs().isEmpty());
    }

    // Through cupsd and its socket backend, raw: the stand-in gets the very bytes sent, as it
    // does from the network link.
    void usbLinkPrintsThroughCups()
    {
        if (!m_cupsUp) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL(qPrintable(QStringLiteral("cupsd must run in CI: ") + m_cups.why()));
            QSKIP(qPrintable(QStringLiteral("cupsd cannot start here: ") + m_cups.why()));
        }
        Printer printer;
        QVERIFY(printer.listen(0));
        const QString uri = QStringLiteral("socket://127.0.0.1:%1").arg(printer.port());
        QVERIFY2(m_cups.addRawQueue(QStringLiteral("Receipt58"), uri), qPrintable(m_cups.why()));
        QVERIFY2(m_cups.addRawQueue(QStringLiteral("Stopped80"), uri), qPrintable(m_cups.why()));
        QVERIFY2(m_cups.stopQueue(QStringLiteral("Stopped80")), qPrintable(m_cups.why()));

        UsbLink link;
        QSignalSpy found(&link, &PrinterLink::found);
        QSignalSpy finished(&link, &PrinterLink::discoveryFinished);
        link.startDiscovery({});
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 20000);
        QStringList names;
        for (const QList<QVariant>& report : found)
            names << report.at(0).value<FoundPrinter>().name;
        QVERIFY2(names.contains(QStringLiteral("Receipt58")) && names.contains(QStringLiteral("Stopped80")),
                 qPrintable(names.join(QLatin1Char(','))));

        QSignalSpy status(&link, &PrinterLink::statusChanged);
        QVERIFY(!test::waitFor(link.connectPrinter(QStringLiteral("NoSuchQueue"))));
        QVERIFY(link.lastError().contains(QStringLiteral("NoSuchQueue")));
        QVERIFY(!test::waitFor(link.connectPrinter(QStringLiteral("Stopped80"))));
        QVERIFY(link.lastError().contains(QStringLiteral("stopped")));
        QVERIFY(test::waitFor(link.connectPrinter(QStringLiteral("Receipt58"))));
        QCOMPARE(status.last().at(0).value<LinkStatus>(), LinkStatus::Connected);

        const QByteArray bytes = receipt();
        QVERIFY2(test::waitFor(link.send(bytes)), qPrintable(link.lastError()));
        // The socket backend may wait a few seconds before its connection holds.
        QTRY_VERIFY_WITH_TIMEOUT(printer.jobs().size() == 1, 30000);
        QCOMPARE(printer.jobs().first(), bytes);
    }

    void discoveryFindsWhatAnswers()
    {
        Printer printer;
        QVERIFY(printer.listen(0));
        NetworkLink link;
        QSignalSpy found(&link, &PrinterLink::found);
        QSignalSpy finished(&link, &PrinterLink::discoveryFinished);
        Printer closed;
        QVERIFY(closed.listen(0));
        closed.setMode(Printer::Mode::Refuse);
        link.startDiscovery({QStringLiteral("127.0.0.1:%1").arg(printer.port()), QStringLiteral("127.0.0.1:%1").arg(closed.port()),
                             QStringLiteral("not an address")});
        QTRY_VERIFY(finished.count() == 1);
        QStringList addresses;
        for (const QList<QVariant>& report : found)
            addresses << report.at(0).value<FoundPrinter>().address;
        QVERIFY(addresses.contains(QStringLiteral("127.0.0.1:%1").arg(printer.port())));
        QVERIFY(!addresses.contains(QStringLiteral("127.0.0.1:%1").arg(closed.port())));
        // A probe is no job.
        QTest::qWait(20);
        QVERIFY(printer.jobs().isEmpty());
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << "192.168.1.50" << true << "192.168.1.50" << 9100;
        QTest::newRow("with port") << " 10.0.0.5:9101 " << true << "10.0.0.5" << 9101;
        QTest::newRow("ipv6") << "fe80::1" << true << "fe80::1" << 9100;
        QTest::newRow("bad port") << "10.0.0.5:99999" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("blank inside") << "10.0 .0.5" << false << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QString host;
        quint16 port = 0;
        QCOMPARE(NetworkLink::splitAddress(address, &host, &port), valid);
        if (valid) {
            QTEST(host, "host");
            QCOMPARE(int(port), QTest::currentDataTag() == QByteArray("with port") ? 9101 : 9100);
        }
    }
};

QTEST_MAIN(TestPrinterLink)
#include "test_printer_link.moc"
