/*
 * Plays the printer side for tests without touching a device: the log of calls fills in order, and
 * the answers come from fields the test sets beforehand. FakePrinterLinks hands three such links
 * to the shared PrinterManager, which then owns them, and its destructor gives back the earlier
 * ones. References from usb() or of() must not be used after that.
 */
#include "support/fake_printer_link.h"

#include "platform/timing/time_scale.h"

#include <QPointer>
#include <QTimer>

namespace nv::test {

void FakePrinterLink::startDiscovery(const QStringList& hints)
{
    calls << QStringLiteral("discover");
    hintsSeen = hints;
    QPointer<FakePrinterLink> self(this);
    // The devices are copied here, so a change to the list before the timer fires shows only in
    // the next discovery.
    auto report = [self, devices = devices] {
        if (!self)
            return;
        for (const FoundPrinter& device : devices)
            Q_EMIT self->found(device);
        Q_EMIT self->discoveryFinished();
    };
    // At 0 the signals go out before this method returns, so listeners must be connected
    // beforehand. A delayed report is dropped if the link is destroyed first, as the link is the
    // timer's context.
    if (reportAfterMs <= 0)
        report();
    else
        QTimer::singleShot(scaledMs(reportAfterMs), this, report);
}

QCoro::Task<bool> FakePrinterLink::connectPrinter(QString target)
{
    calls << QStringLiteral("connect ") + target;
    m_target = target;
    // A refused connect also ends an earlier connection.
    m_connected = connectSucceeds;
    m_lastError = connectSucceeds ? QString() : QStringLiteral("refused");
    Q_EMIT statusChanged(connectSucceeds ? LinkStatus::Connected : LinkStatus::None);
    co_return connectSucceeds;
}

QCoro::Task<bool> FakePrinterLink::send(QByteArray bytes)
{
    calls << QStringLiteral("send %1").arg(bytes.size());
    // A failed send stays in calls with its size, but its bytes are not kept in sent.
    if (sendSucceeds)
        sent << bytes;
    m_lastError = sendSucceeds ? QString() : QStringLiteral("dropped");
    co_return sendSucceeds;
}

QCoro::Task<> FakePrinterLink::disconnectPrinter()
{
    calls << QStringLiteral("disconnect");
    m_connected = false;
    co_return;
}

FakePrinterLinks::FakePrinterLinks()
{
    PrinterManager& manager = PrinterManager::instance();
    auto usb = std::make_unique<FakePrinterLink>(PrinterKind::Usb);
    auto network = std::make_unique<FakePrinterLink>(PrinterKind::Network);
    auto bluetooth = std::make_unique<FakePrinterLink>(PrinterKind::Bluetooth);
    // The plain pointers must be taken before the moves below, which leave the unique_ptrs empty.
    m_usb = usb.get();
    m_network = network.get();
    m_bluetooth = bluetooth.get();
    m_before[0] = manager.replaceLink(std::move(usb));
    m_before[1] = manager.replaceLink(std::move(network));
    m_before[2] = manager.replaceLink(std::move(bluetooth));
}

FakePrinterLinks::~FakePrinterLinks()
{
    PrinterManager& manager = PrinterManager::instance();
    // Same order as m_before was filled in the constructor, so that an empty slot removes the fake
    // of the right kind.
    const PrinterKind kinds[] = {PrinterKind::Usb, PrinterKind::Network, PrinterKind::Bluetooth};
    for (int i = 0; i < 3; ++i) {
        if (m_before[i])
            manager.replaceLink(std::move(m_before[i]));
        else
            manager.takeLink(kinds[i]);
    }
}

FakePrinterLink& FakePrinterLinks::of(PrinterKind kind)
{
    return kind == PrinterKind::Usb ? *m_usb : kind == PrinterKind::Network ? *m_network : *m_bluetooth;
}

}  // namespace nv::test
