#pragma once

// The process's memory as Linux tells it, for the benchmarks that report it.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace nv::bench {

// A line of /proc/self/status, in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline double statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    return -1;
}

// The peak resident memory starts again from the present one.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

}  // namespace nv::bench
