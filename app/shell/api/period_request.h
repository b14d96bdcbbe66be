#pragma once

#include <QString>

namespace nv {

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

// A period list's search text is sent once it has 4 characters or more.
inline bool periodSearchSubmits(const QString& text)
{
    return text.size() >= 4;
}

}  // namespace nv
