#pragma once

#include "shell/api/list_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace nv {

// "auth", "user_id" and "business_id" of the signed-in business: how the lists' bodies begin.
json::Json businessRequest();

// Which of the loads of one list is the newest: the answer of an older one is dropped, and
// the list stays busy until the last one has ended.
class LoadSequence {
public:
    int begin()
    {
        ++m_running;
        return ++m_latest;
    }
    // Ends a load; true when its answer is the newest one's.
    bool end(int ticket)
    {
        if (m_running > 0)
            --m_running;
        return ticket == m_latest;
    }
    bool running() const { return m_running > 0; }

private:
    int m_latest = 0;
    int m_running = 0;
};

}  // namespace nv
