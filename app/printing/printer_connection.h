#pragma once

#include "printing/global_printers.h"

#include <QObject>
#include <QString>

namespace nv {

enum class PrinterStatus { None, Connecting, Connected };

// What the program asks of the printers it can reach: discovery of one type, a connection
// to a known printer, and the status of the USB and network links. Until a printer layer
// is in place it finds nothing and connects nothing; the requests are kept so they can be seen.
class PrinterConnection : public QObject {
    Q_OBJECT
public:
    static PrinterConnection& instance();

    void startDiscovery(PrinterType type);
    void connectPrinter(PrinterType type, const QString& name, const QString& address);

    int discoveryRequests() const { return m_discoveries; }
    QString lastConnectAddress() const { return m_lastAddress; }

Q_SIGNALS:
    void printerFound(nv::PrinterType type, const QString& name, const QString& address);
    void usbStatusChanged(nv::PrinterStatus status);
    void tcpStatusChanged(nv::PrinterStatus status);

private:
    PrinterConnection() = default;
    int m_discoveries = 0;
    QString m_lastAddress;
};

}  // namespace nv
