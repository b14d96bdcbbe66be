#pragma once

#include "platform/printer_link/printer_link.h"

#include <QPointer>

#include <chrono>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothSocket;

namespace nv {

class LinkWait;

// A Bluetooth receipt printer: the serial-port profile over RFCOMM, reached by its address.
// Without a Bluetooth adapter discovery finds nothing and a connection fails.
class BluetoothLink : public PrinterLink {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds connectLimit{10000};

    using PrinterLink::PrinterLink;
    ~BluetoothLink() override;

    PrinterKind kind() const override { return PrinterKind::Bluetooth; }
    void startDiscovery(const QStringList& hints) override;
    void stopDiscovery() override;
    QCoro::Task<bool> connectPrinter(QString target) override;
    QCoro::Task<bool> send(QByteArray bytes) override;
    QCoro::Task<> disconnectPrinter() override;
    bool isConnected() const override;

private:
    QCoro::Task<bool> open(QString target);
    void drop();

    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    QPointer<QBluetoothSocket> m_socket;
    QPointer<LinkWait> m_lost;
};

}  // namespace nv
