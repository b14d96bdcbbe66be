#pragma once

#include "platform/printer_link/stream_link.h"

#include <QPointer>

#include <chrono>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothSocket;

namespace nv {

// A Bluetooth receipt printer: the serial-port profile over RFCOMM, reached by its address.
// Without a Bluetooth adapter discovery finds nothing and a connection fails.
class BluetoothLink : public StreamLink {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds connectLimit{10000};

    using StreamLink::StreamLink;
    ~BluetoothLink() override;

    PrinterKind kind() const override { return PrinterKind::Bluetooth; }
    void startDiscovery(const QStringList& hints) override;
    void stopDiscovery() override;

    // Every line goes to the local socket server `name` (a stand-in printer) in place of
    // RFCOMM, for whatever address it is asked for: no test run has a Bluetooth stack. An
    // empty name goes back to RFCOMM.
    void useLocalLine(const QString& name) { m_localLine = name; }

protected:
    QCoro::Task<bool> connectLine(QString target) override;
    QCoro::Task<bool> sendJob(QByteArray bytes) override;

private:
    bool deviceConnected(QIODevice* device) const override;
    void abortDevice(QIODevice* device) override;

    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    QString m_localLine;
};

}  // namespace nv
