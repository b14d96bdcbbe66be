#pragma once

#include "platform/printer_link/stream_link.h"

#include <chrono>

namespace nv {

// A receipt printer on the network: raw bytes over TCP, port 9100 unless the address names
// another ("10.0.0.5:9101"). Each job is sent on a connection of its own, which is closed
// when the job is done; the printer ends the job when the connection closes.
class NetworkLink : public StreamLink {
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 9100;
    static constexpr std::chrono::milliseconds connectLimit{5000};
    // How long a printer that closes the line is listened for after a job.
    static constexpr std::chrono::milliseconds settleTime{400};
    static constexpr std::chrono::milliseconds probeLimit{1500};

    explicit NetworkLink(QObject* parent = nullptr);
    ~NetworkLink() override;

    PrinterKind kind() const override { return PrinterKind::Network; }
    // Tries each hint and the local machine; reports those that accept a connection.
    void startDiscovery(const QStringList& hints) override;
    void stopDiscovery() override;

    // Host and port of an address as the printer list takes it; false for a malformed one.
    static bool splitAddress(const QString& address, QString* host, quint16* port);

protected:
    QCoro::Task<bool> connectLine(QString target) override;
    QCoro::Task<bool> sendJob(QByteArray bytes) override;

private:
    QCoro::Task<bool> open(QString target, bool reportConnected);
    QCoro::Task<> probe(QString address, int generation);
    bool deviceConnected(QIODevice* device) const override;
    void abortDevice(QIODevice* device) override;

    int m_discovery = 0;
    int m_probesLeft = 0;
};

}  // namespace nv
