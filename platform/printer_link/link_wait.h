#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>

class QIODevice;

namespace nv {

// One outcome that signal handlers race to give (connected, error, time-out): the first
// one counts. Awaiting it after it was given returns at once.
class LinkWait : public QObject {
    Q_OBJECT
public:
    explicit LinkWait(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    void finish(bool ok);
    // Gives false after `limit` unless something came first.
    void failAfter(std::chrono::milliseconds limit);
    bool isFinished() const { return m_finished; }
    QCoro::Task<bool> result();

Q_SIGNALS:
    void done(bool ok);

private:
    bool m_finished = false;
    bool m_ok = false;
};

// Turns on one line, handed out in the order asked: one connect or job at a time. A turn
// that waited begins in a later pass of the event loop, so the holder before it has read its
// outcome (lastError) by then.
class LinkTurns : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Gives the turn back when it goes out of scope.
    class Held {
    public:
        explicit Held(LinkTurns* turns)
            : m_turns(turns)
        {
        }
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        QPointer<LinkTurns> m_turns;
    };

    // Returns once it is the caller's turn.
    QCoro::Task<> take();

private:
    void giveBack();
    void pass();

    bool m_busy = false;
    QList<QPointer<LinkWait>> m_waiting;
};

// Writes everything and waits until it has left for the other side; false when `failure`
// (given by the link's error and disconnect handlers) or `limit` comes first.
QCoro::Task<bool> writeAll(QIODevice* device, QByteArray bytes, LinkWait* failure, std::chrono::milliseconds limit);

}  // namespace nv
