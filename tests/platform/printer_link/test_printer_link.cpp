// The network link against the stand-in receipt printer over loopback, and what the stand-in
// keeps of a job.
#include "platform/escpos/escpos_decoder.h"
#include "platform/printer_link/network_link.h"
#include "platform/printer_link/printer_manager.h"
#include "platform/timing/time_scale.h"
#include "service/printer/stand_in_printer.h"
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

private Q_SLOTS:
    void receiptArrivesWhole()
    {
        Printer printer(m_dir.path());
        QVERIFY(printer.listen(0));
        NetworkLink link;
        QSignalSpy status(&link, &PrinterLink::statusChanged);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
        QVERIFY(test::waitFor(link.connectPrinter(address)));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).value<LinkStatus>(), LinkStatus::Connected);
        const QByteArray bytes = receipt();
        QVERIFY(test::waitFor(link.send(bytes)));
        QTRY_VERIFY(printer.jobs().size() == 1);
        QCOMPARE(printer.jobs().first(), bytes);
        // Each job on a line of its own: a second one is a second job, connected again.
        QVERIFY(test::waitFor(link.send(QByteArray("second\n"))));
        QTRY_VERIFY(printer.jobs().size() == 2);
        QCOMPARE(printer.jobs().at(1), QByteArray("second\n"));
        // Closing our own line is not a lost printer.
        QCOMPARE(status.count(), 1);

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
