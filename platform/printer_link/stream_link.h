#pragma once

#include "platform/printer_link/printer_link.h"

#include <QIODevice>
#include <QPointer>

#include <chrono>

namespace nv {

class LinkWait;

// What the network and Bluetooth links share: one line at a time, a mark given when the line
// fails or closes on its own, and the waits of connecting and of sending a job.
class StreamLink : public PrinterLink {
    Q_OBJECT
public:
    using PrinterLink::PrinterLink;
    bool isConnected() const override { return m_device && deviceConnected(m_device); }
    QCoro::Task<> disconnectPrinter() override;

protected:
    // A new line: `lost` is to be given by the device's error and disconnect handlers.
    void adopt(QIODevice* device, LinkWait* lost);
    // Waits for `connected` (or the line lost, or `limit`); reports the outcome on the status
    // stream when `report`, and a later loss of the line always.
    QCoro::Task<bool> awaitConnected(QIODevice* device, LinkWait* connected, QString target, bool report,
                                     std::chrono::milliseconds limit);
    // Writes the job on the line; `settle` is how long a line that closes right after still
    // counts as a job lost.
    QCoro::Task<bool> sendOnLine(QByteArray bytes, std::chrono::milliseconds limit, std::chrono::milliseconds settle);
    void drop();

    virtual bool deviceConnected(QIODevice* device) const = 0;
    virtual void abortDevice(QIODevice* device) = 0;

    QPointer<QIODevice> m_device;
    QPointer<LinkWait> m_lost;
};

}  // namespace nv
