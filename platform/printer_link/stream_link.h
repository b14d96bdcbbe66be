#pragma once

#include "platform/printer_link/printer_link.h"

#include <QIODevice>
#include <QPointer>

#include <chrono>
#include <functional>

namespace nv {

class LinkTurns;
class LinkWait;

// What the network and Bluetooth links share: one line at a time, a mark given when the line
// fails or closes, and the waits of connecting and of sending a job. Connects and jobs take
// turns, in the order asked: a job never shares its line with another, and a connect never
// replaces the line of a job still going.
class StreamLink : public PrinterLink {
    Q_OBJECT
public:
    explicit StreamLink(QObject* parent = nullptr);
    bool isConnected() const override { return m_device && deviceConnected(m_device); }
    QCoro::Task<bool> connectPrinter(QString target) final;
    QCoro::Task<bool> send(QByteArray bytes) final;
    // At once, also in the middle of a connect or a job, which then fails with its reason.
    QCoro::Task<> disconnectPrinter() override;

protected:
    // What connectPrinter and send do once it is their turn.
    virtual QCoro::Task<bool> connectLine(QString target) = 0;
    virtual QCoro::Task<bool> sendJob(QByteArray bytes) = 0;

    // A new line: `lost` is to be given by the device's error and disconnect handlers.
    void adopt(QIODevice* device, LinkWait* lost);
    // Waits for `connected` (or the line lost, or `limit`); a failure is reported on the status
    // stream, and so is a later loss of the line; the connection only when `reportConnected`.
    QCoro::Task<bool> awaitConnected(QIODevice* device, LinkWait* connected, QString target, bool reportConnected,
                                     std::chrono::milliseconds limit);
    // Writes the job on the line; `settle` is how long a line that closes right after still
    // counts as a job lost.
    QCoro::Task<bool> sendOnLine(QByteArray bytes, std::chrono::milliseconds limit, std::chrono::milliseconds settle);
    // Closes the line; a connect or job still on it fails.
    void drop();

    virtual bool deviceConnected(QIODevice* device) const = 0;
    virtual void abortDevice(QIODevice* device) = 0;

    QPointer<QIODevice> m_device;
    QPointer<LinkWait> m_lost;

private:
    QCoro::Task<bool> inTurn(std::function<QCoro::Task<bool>()> step);

    LinkTurns* m_turns;
};

}  // namespace nv
