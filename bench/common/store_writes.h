#pragma once

// The settings store's writer thread, waited for as the program would: with the event loop
// running, so that a probe of the UI thread sees what the wait would have held up, and nothing
// the program itself never does (it never blocks on the writer thread but at exit).

#include "shell/global/shared_preferences_helper.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace nv::bench {

// Until every long text handed to the writer thread is in the file, and the checkpoints and
// the letting go of the parts it replaced that follow are done.
inline void waitForStoreWrites()
{
    if (!nv::localStorage().isIdle()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
            if (nv::localStorage().isIdle())
                loop.quit();
        });
        poll.start(2);
        loop.exec();
    }
    nv::localStorage().flush();
}

}  // namespace nv::bench
