/*
 * Turns the toolkit's warnings, criticals and fatal messages into single lines and stores them in
 * an open file or, while there is none, in a bounded queue in memory. Each line is built before
 * the lock is taken, and then keep picks the destination. Opening a file drains the queue into it,
 * and closing it sends later lines back to memory. The file and the queue live in one shared Log,
 * touched only under its mutex.
 */
#include "shell/message_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace nv::messageLog {

namespace {

// Bounds the memory used while no file is open: the 201st line pushes out the oldest.
constexpr size_t kKeptLines = 200;

struct Log {
    std::mutex mutex;
    std::unique_ptr<QFile> file;
    std::deque<QByteArray> kept;
};

Log& log()
{
    static Log* instance = new Log;  // outlives every static that may still log at exit
    return *instance;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    default:
        return "info";
    }
}

QByteArray lineOf(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += levelName(type);
    if (context.category && qstrcmp(context.category, "default") != 0) {
        line += ' ';
        line += context.category;
    }
    line += ": ";
    // A line feed inside the text becomes a space, so one message stays one line of the log.
    line += text.toUtf8().replace('\n', ' ');
    line += '\n';
    return line;
}

// Under the lock.
void rotateIfFull(Log& l)
{
    // The size is checked before a write, so the file may pass kMaxBytes by its last line: at
    // 262,143 bytes it still takes one more, and the next call rotates.
    if (!l.file || l.file->size() < kMaxBytes)
        return;
    const QString path = l.file->fileName();
    l.file->close();
    // QFile::rename does not replace an existing file, so the older copy has to go first.
    QFile::remove(path + QStringLiteral(".1"));
    QFile::rename(path, path + QStringLiteral(".1"));
    l.file->setFileName(path);
    if (!l.file->open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        l.file.reset();
}

// Under the lock.
void keep(Log& l, const QByteArray& line)
{
    if (l.file) {
        rotateIfFull(l);
        // Checked again because a rotation that cannot reopen the file drops it; the line then
        // goes to memory.
        if (l.file) {
            l.file->write(line);
            // _Exit flushes no buffers, so a fatal line must leave QFile's buffer here.
            l.file->flush();
            return;
        }
    }
    l.kept.push_back(line);
    if (l.kept.size() > kKeptLines)
        l.kept.pop_front();
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QByteArray line = lineOf(type, context, text);
    Log& l = log();
    {
        std::lock_guard lock(l.mutex);
        keep(l, line);
    }
    if (type != QtFatalMsg)
        return;
    // Before the toolkit is up, a fatal message is nearly always a display that did not open.
    const char* what = QCoreApplication::startingUp() ? "Norvado cannot start" : "Norvado stops";
    std::fprintf(stderr, "%s: %s\n", what, text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(kFatalExit);
}

}  // namespace

void install()
{
    qInstallMessageHandler(handle);
}

bool openIn(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    auto file = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("norvado.log")));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    Log& l = log();
    std::lock_guard lock(l.mutex);
    l.file = std::move(file);
    std::deque<QByteArray> kept;
    // The queue is emptied before the loop because keep may push lines back into it if a rotation
    // fails, which would otherwise change the deque being walked.
    kept.swap(l.kept);
    for (const QByteArray& line : kept)
        keep(l, line);
    return true;
}

QString filePath()
{
    Log& l = log();
    std::lock_guard lock(l.mutex);
    return l.file ? l.file->fileName() : QString();
}

void close()
{
    Log& l = log();
    std::lock_guard lock(l.mutex);
    l.file.reset();
}

}  // namespace nv::messageLog
