#pragma once

#include <QByteArray>
#include <QObject>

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

// Writes everything and waits until it has left for the other side; false when `failure`
// (given by the link's error and disconnect handlers) or `limit` comes first.
QCoro::Task<bool> writeAll(QIODevice* device, QByteArray bytes, LinkWait* failure, std::chrono::milliseconds limit);

}  // namespace nv
