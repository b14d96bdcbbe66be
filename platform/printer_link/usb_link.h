#pragma once

#include "platform/printer_link/printer_link.h"

namespace nv {

// A USB receipt printer as the operating system knows it: a print queue, found and reached
// by its name; jobs go to it raw, with no filter of the spooler in between (CUPS).
class UsbLink : public PrinterLink {
    Q_OBJECT
public:
    using PrinterLink::PrinterLink;

    PrinterKind kind() const override { return PrinterKind::Usb; }
    void startDiscovery(const QStringList& hints) override;
    // True when the queue exists and is not stopped.
    QCoro::Task<bool> connectPrinter(QString target) override;
    QCoro::Task<bool> send(QByteArray bytes) override;
    QCoro::Task<> disconnectPrinter() override;
    bool isConnected() const override { return m_connected; }

private:
    bool m_connected = false;
};

}  // namespace nv
