/*
 * Turns signals and timers into outcomes that coroutines can await. A LinkWait keeps its first
 * outcome, LinkTurns queues callers by giving each a LinkWait of its own, and writeAll races the
 * device's progress against a failure wait and a time limit. Objects may vanish during an await,
 * so the code looks at guarded pointers after resuming.
 */
#include "platform/printer_link/link_wait.h"

#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

namespace nv {

void LinkWait::finish(bool ok)
{
    if (m_finished)
        return;
    // Both fields are set before the signal, because a slot or resumed coroutine may read them at
    // once.
    m_finished = true;
    m_ok = ok;
    Q_EMIT done(ok);
}

void LinkWait::failAfter(std::chrono::milliseconds limit)
{
    QTimer::singleShot(limit, this, [this] { finish(false); });
}

QCoro::Task<bool> LinkWait::result()
{
    if (m_finished)
        co_return m_ok;
    QPointer<LinkWait> self(this);
    co_await qCoro(this, &LinkWait::done);
    if (!self)
        co_return false;
    co_return m_ok;
}

LinkTurns::Held::~Held()
{
    if (m_turns)
        m_turns->giveBack();
}

QCoro::Task<> LinkTurns::take()
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    auto* turn = new LinkWait(this);
    QPointer<LinkWait> wait(turn);
    m_waiting.append(turn);
    co_await turn->result();
    if (wait)
        wait->deleteLater();
}

void LinkTurns::giveBack()
{
    if (m_waiting.isEmpty()) {
        m_busy = false;
        return;
    }
    // m_busy stays true until pass() runs, so a take() in between joins the queue and cannot
    // overtake those waiting.
    QTimer::singleShot(0, this, [this] { pass(); });
}

void LinkTurns::pass()
{
    while (!m_waiting.isEmpty()) {
        // A waiter deleted meanwhile reads as null and is skipped; otherwise the turn would stop
        // with it.
        if (const QPointer<LinkWait> next = m_waiting.takeFirst()) {
            next->finish(true);
            return;
        }
    }
    m_busy = false;
}

QCoro::Task<bool> writeAll(QIODevice* device, QByteArray bytes, LinkWait* failure, std::chrono::milliseconds limit)
{
    QPointer<QIODevice> guard(device);
    QPointer<LinkWait> failed(failure);
    auto* written = new LinkWait(device);
    QPointer<LinkWait> wait(written);
    QObject::connect(failure, &LinkWait::done, written, [written](bool) { written->finish(false); });
    QObject::connect(device, &QIODevice::bytesWritten, written, [device, written](qint64) {
        if (device->bytesToWrite() == 0)
            written->finish(true);
    });
    written->failAfter(limit);
    // A failure given earlier will not signal again, so it is asked for directly.
    if (failure->isFinished() || device->write(bytes) != bytes.size())
        written->finish(false);
    else if (device->bytesToWrite() == 0)
        written->finish(true);
    const bool ok = co_await written->result();
    if (wait)
        wait->deleteLater();
    co_return ok && guard && !(failed && failed->isFinished());
}

}  // namespace nv

#include "moc_link_wait.cpp"
