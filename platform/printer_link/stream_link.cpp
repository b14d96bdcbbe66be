#include "platform/printer_link/stream_link.h"

#include "platform/printer_link/link_wait.h"

#include <QIODevice>
#include <QTimer>

namespace nv {

StreamLink::StreamLink(QObject* parent)
    : PrinterLink(parent)
    , m_turns(new LinkTurns(this))
{
}

QCoro::Task<bool> StreamLink::connectPrinter(QString target)
{
    return inTurn([this, target = std::move(target)] { return connectLine(target); });
}

QCoro::Task<bool> StreamLink::send(QByteArray bytes)
{
    return inTurn([this, bytes = std::move(bytes)] { return sendJob(bytes); });
}

QCoro::Task<bool> StreamLink::inTurn(std::function<QCoro::Task<bool>()> step)
{
    QPointer<StreamLink> self(this);
    co_await m_turns->take();
    if (!self)
        co_return false;
    const LinkTurns::Held turn(m_turns);
    co_return co_await step();
}

void StreamLink::adopt(QIODevice* device, LinkWait* lost)
{
    drop();
    m_device = device;
    m_lost = lost;
}

void StreamLink::drop()
{
    LinkWait* lost = m_lost;
    m_lost = nullptr;
    QIODevice* device = m_device;
    m_device = nullptr;
    if (device)
        device->disconnect(this);
    if (lost) {
        // Ends a connect or job still on the line, whose m_device no longer names it. Its
        // waits resume through queued calls, so they are given before the line (which some
        // of them belong to) is deleted.
        lost->finish(false);
        lost->deleteLater();
    }
    if (device) {
        abortDevice(device);
        device->deleteLater();
    }
}

QCoro::Task<> StreamLink::disconnectPrinter()
{
    drop();
    co_return;
}

QCoro::Task<bool> StreamLink::awaitConnected(QIODevice* device, LinkWait* connected, QString target, bool reportConnected,
                                             std::chrono::milliseconds limit)
{
    QPointer<StreamLink> self(this);
    QPointer<LinkWait> lost = m_lost.data();
    connect(lost, &LinkWait::done, connected, [connected] { connected->finish(false); });
    // A socket may fail at once, before anyone listened.
    if (lost && lost->isFinished())
        connected->finish(false);
    connected->failAfter(limit);
    const bool ok = co_await connected->result();
    if (!self)
        co_return false;
    if (m_device != device) {
        m_lastError = QStringLiteral("disconnected before ") + target + QStringLiteral(" answered");
        co_return false;
    }
    if (!ok) {
        if (m_lastError.isEmpty() || (lost && !lost->isFinished()))
            m_lastError = QStringLiteral("no answer from ") + target;
        drop();
        Q_EMIT statusChanged(LinkStatus::None);
        co_return false;
    }
    m_lastError.clear();
    // The printer going away on its own is reported; a close of ours is not.
    connect(lost, &LinkWait::done, this, [this, device] {
        if (m_device == device)
            Q_EMIT statusChanged(LinkStatus::None);
    });
    if (reportConnected)
        Q_EMIT statusChanged(LinkStatus::Connected);
    co_return true;
}

QCoro::Task<bool> StreamLink::sendOnLine(QByteArray bytes, std::chrono::milliseconds limit, std::chrono::milliseconds settle)
{
    QPointer<StreamLink> self(this);
    QPointer<QIODevice> device = m_device.data();
    QPointer<LinkWait> lost = m_lost.data();
    bool ok = co_await writeAll(device, bytes, lost, limit);
    if (!self)
        co_return false;
    if (ok && lost && settle.count() > 0) {
        // A printer that drops the line while we are still on it did not take the job.
        auto* settled = new LinkWait(this);
        connect(lost, &LinkWait::done, settled, [settled] { settled->finish(false); });
        QTimer::singleShot(settle, settled, [settled] { settled->finish(true); });
        ok = co_await settled->result();
        if (!self)
            co_return false;
        settled->deleteLater();
    }
    if (!ok && m_device != device) {
        m_lastError = QStringLiteral("disconnected before the printer took the whole job");
    } else if (!ok) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the printer did not take the whole job");
        drop();
        Q_EMIT statusChanged(LinkStatus::None);
    }
    co_return ok;
}

}  // namespace nv

#include "moc_stream_link.cpp"
