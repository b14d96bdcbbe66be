#pragma once

#include "platform/printer_link/printer_manager.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace nv::test {

// A printer link that answers as told and keeps what it was asked, in order:
// "discover", "connect <target>", "send <bytes>", "disconnect".
class FakePrinterLink : public PrinterLink {
    Q_OBJECT
public:
    explicit FakePrinterLink(PrinterKind kind)
        : m_kind(kind)
    {
    }

    PrinterKind kind() const override { return m_kind; }
    void startDiscovery(const QStringList& hints) override;
    QCoro::Task<bool> connectPrinter(QString target) override;
    QCoro::Task<bool> send(QByteArray bytes) override;
    QCoro::Task<> disconnectPrinter() override;
    bool isConnected() const override { return m_connected; }

    // Reported by each discovery, `reportAfterMs` (scaled) after it starts; 0 at once.
    QList<FoundPrinter> devices;
    int reportAfterMs = 0;
    bool connectSucceeds = true;
    bool sendSucceeds = true;
    QStringList calls;
    QList<QByteArray> sent;
    QStringList hintsSeen;

private:
    PrinterKind m_kind;
    bool m_connected = false;
};

// Puts fakes in place of the three links of the manager for the life of the object and the
// real (or earlier) links back after.
class FakePrinterLinks {
public:
    FakePrinterLinks();
    ~FakePrinterLinks();
    FakePrinterLink& usb() { return *m_usb; }
    FakePrinterLink& network() { return *m_network; }
    FakePrinterLink& bluetooth() { return *m_bluetooth; }
    FakePrinterLink& of(PrinterKind kind);

private:
    FakePrinterLink* m_usb;
    FakePrinterLink* m_network;
    FakePrinterLink* m_bluetooth;
    std::unique_ptr<PrinterLink> m_before[3];
};

}  // namespace nv::test
