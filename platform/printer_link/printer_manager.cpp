/*
 * Keeps one link per printer kind and passes requests on to it. link() makes a missing link on
 * demand and attach() forwards its signals, adding the kind or choosing the stream for it.
 * Replacing or taking a link cuts those connections before the old one goes to the caller.
 */
#include "platform/printer_link/printer_manager.h"

#include "platform/printer_link/bluetooth_link.h"
#include "platform/printer_link/network_link.h"
#include "platform/printer_link/usb_link.h"

namespace nv {
namespace {

// The enumeration's values index m_links: Bluetooth 0, Usb 1, Network 2. A new kind needs a larger
// array.
size_t slot(PrinterKind kind)
{
    return static_cast<size_t>(kind);
}

}  // namespace

PrinterManager& PrinterManager::instance()
{
    static PrinterManager manager;
    return manager;
}

// The reference holds only until replaceLink or takeLink moves this kind's link out.
PrinterLink& PrinterManager::link(PrinterKind kind)
{
    std::unique_ptr<PrinterLink>& held = m_links[slot(kind)];
    if (!held) {
        switch (kind) {
        case PrinterKind::Usb:
            held = std::make_unique<UsbLink>();
            break;
        case PrinterKind::Network:
            held = std::make_unique<NetworkLink>();
            break;
        case PrinterKind::Bluetooth:
            held = std::make_unique<BluetoothLink>();
            break;
        }
        attach(held.get());
    }
    return *held;
}

std::unique_ptr<PrinterLink> PrinterManager::replaceLink(std::unique_ptr<PrinterLink> link)
{
    const PrinterKind kind = link->kind();
    std::unique_ptr<PrinterLink> old = std::move(m_links[slot(kind)]);
    if (old)
        old->disconnect(this);
    m_links[slot(kind)] = std::move(link);
    attach(m_links[slot(kind)].get());
    return old;
}

std::unique_ptr<PrinterLink> PrinterManager::takeLink(PrinterKind kind)
{
    std::unique_ptr<PrinterLink> old = std::move(m_links[slot(kind)]);
    if (old)
        old->disconnect(this);
    return old;
}

void PrinterManager::attach(PrinterLink* link)
{
    const PrinterKind kind = link->kind();
    connect(link, &PrinterLink::found, this, [this, kind](const FoundPrinter& printer) { Q_EMIT found(kind, printer); });
    connect(link, &PrinterLink::discoveryFinished, this, [this, kind] { Q_EMIT discoveryFinished(kind); });
    // Status changes of a Bluetooth link match neither branch and are not passed on.
    connect(link, &PrinterLink::statusChanged, this, [this, kind](LinkStatus status) {
        if (kind == PrinterKind::Usb)
            Q_EMIT usbStatus(status);
        else if (kind == PrinterKind::Network)
            Q_EMIT tcpStatus(status);
    });
}

void PrinterManager::startDiscovery(PrinterKind kind, const QStringList& hints)
{
    for (PrinterKind other : {PrinterKind::Bluetooth, PrinterKind::Usb, PrinterKind::Network}) {
        // Looks at the array directly, since link() would create a link just to stop it. The
        // chosen kind is not stopped here; restarting is left to its own startDiscovery.
        if (other != kind && m_links[slot(other)])
            m_links[slot(other)]->stopDiscovery();
    }
    link(kind).startDiscovery(hints);
}

QCoro::Task<bool> PrinterManager::connectPrinter(PrinterKind kind, QString target)
{
    // Not a coroutine itself: it hands the link's task straight to the caller.
    return link(kind).connectPrinter(std::move(target));
}

QCoro::Task<> PrinterManager::disconnectPrinter(PrinterKind kind)
{
    return link(kind).disconnectPrinter();
}

QCoro::Task<bool> PrinterManager::send(QByteArray bytes, PrinterKind kind)
{
    return link(kind).send(std::move(bytes));
}

}  // namespace nv

#include "moc_printer_manager.cpp"
