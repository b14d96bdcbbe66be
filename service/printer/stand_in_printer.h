#pragma once

#include "platform/escpos/escpos_decoder.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QIODevice;
class QLocalServer;
class QTcpServer;
class QTimer;

namespace nv::service {

// A receipt printer on 127.0.0.1 for the program and its tests: it takes raw jobs on a TCP
// port like a network printer and keeps each one in its folder as the bytes (job-0001.bin),
// the text decoded from them (.txt) and a picture of the paper (.png). A job ends when the
// connection closes or after an idle pause; a connection that sent nothing is no job.
// For tests it can also refuse connections, accept them slowly or drop a job half-way, and
// take jobs on a local socket as well (a stand-in for a Bluetooth serial line).
class StandInPrinter : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Accept,
        Refuse,      // nothing listens: connections are refused
        SlowAccept,  // connections wait, unanswered, until the mode changes
        DropMidJob,  // the line is dropped after the first bytes of a job
    };

    static constexpr std::chrono::milliseconds defaultIdlePause{3000};

    // An empty folder keeps the jobs in memory only.
    explicit StandInPrinter(QString folder = {}, QObject* parent = nullptr);
    ~StandInPrinter() override;

    // 0 takes a free port. False when the port cannot be had.
    bool listen(quint16 port = 9100);
    // Also takes jobs on the local socket `name` (the modes that refuse or delay connections
    // apply to the TCP port only). False when it cannot listen there.
    bool listenLocal(const QString& name);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // What its text prints bytes above 0x7F as, in the kept text and picture: Latin-1, or
    // code page 437 as most receipt printers do until told otherwise.
    void setCodePage(escpos::CodePage codePage) { m_codePage = codePage; }
    escpos::CodePage codePage() const { return m_codePage; }
    void setIdlePause(std::chrono::milliseconds pause) { m_idlePause = pause; }
    // How many bytes of a job arrive before the line is dropped.
    void setDropAfter(int bytes) { m_dropAfter = bytes; }

    const QList<QByteArray>& jobs() const { return m_jobs; }
    int dropped() const { return m_dropped; }
    // The paths of the last job kept in the folder (without extension), or empty.
    QString lastJobPath() const { return m_lastPath; }

Q_SIGNALS:
    void jobReceived(int index);
    void connectionDropped();

private:
    void accept();
    void acceptLocal();
    void adopt(QIODevice* device);
    void onReadable(QIODevice* device);
    void endJob(QIODevice* device);
    void keep(const QByteArray& bytes);
    void fillBacklog();
    void clearBacklog();
    int nextNumber() const;

    struct Line {
        QPointer<QIODevice> socket;
        QByteArray bytes;
        QTimer* idle = nullptr;
    };
    Line* lineOf(QIODevice* socket);

    QString m_folder;
    QTcpServer* m_server = nullptr;
    QLocalServer* m_localServer = nullptr;
    quint16 m_port = 0;
    QString m_error;
    Mode m_mode = Mode::Accept;
    escpos::CodePage m_codePage = escpos::CodePage::Latin1;
    std::chrono::milliseconds m_idlePause = defaultIdlePause;
    int m_dropAfter = 8;
    QList<Line*> m_lines;
    QList<QByteArray> m_jobs;
    int m_dropped = 0;
    QString m_lastPath;
    int m_backlogFiller = -1;
};

}  // namespace nv::service
