#pragma once

// The process's memory as Linux tells it, for the benchmarks that report it.

#include "platform/memory/process_memory.h"

#include <QFile>

namespace nv::bench {

// A line of /proc/self/status, in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline double statusKb(const char* name)
{
    return nv::memory::statusKb(name);
}

// The peak resident memory starts again from the present one.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

}  // namespace nv::bench
