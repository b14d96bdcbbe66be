#pragma once

#include "platform/printer_link/printer_link.h"

#include <array>
#include <memory>

namespace nv {

// The one way the program reaches receipt printers: discovery, connect, disconnect and send
// by kind, and the status streams of the USB and network links.
class PrinterManager : public QObject {
    Q_OBJECT
public:
    static PrinterManager& instance();

    // The link of a kind, made on first use.
    PrinterLink& link(PrinterKind kind);
    // Puts `link` in place of the one of its kind (tests put fakes in) and gives the old one back.
    std::unique_ptr<PrinterLink> replaceLink(std::unique_ptr<PrinterLink> link);
    // Takes the link of a kind away; the next use makes a new one.
    std::unique_ptr<PrinterLink> takeLink(PrinterKind kind);

    void startDiscovery(PrinterKind kind, const QStringList& hints = {});
    // USB by queue name; network and Bluetooth by address.
    QCoro::Task<bool> connectPrinter(PrinterKind kind, QString target);
    QCoro::Task<> disconnectPrinter(PrinterKind kind);
    QCoro::Task<bool> send(QByteArray bytes, PrinterKind kind);

Q_SIGNALS:
    void found(nv::PrinterKind kind, const nv::FoundPrinter& printer);
    void discoveryFinished(nv::PrinterKind kind);
    void usbStatus(nv::LinkStatus status);
    void tcpStatus(nv::LinkStatus status);

private:
    PrinterManager() = default;
    void attach(PrinterLink* link);

    std::array<std::unique_ptr<PrinterLink>, 3> m_links;
};

}  // namespace nv
