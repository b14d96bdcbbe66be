/*
 * Builds faults and keeps at most one per route, behind a mutex. take returns a copy, so the
 * caller can act on it, delay included, without holding the lock.
 */
#include "service/lib/faults.h"

namespace nv::service {

Fault Fault::delayed(std::chrono::milliseconds delay)
{
    Fault fault;
    fault.delay = delay;
    return fault;
}

Fault Fault::dropped()
{
    Fault fault;
    fault.drop = true;
    return fault;
}

Fault Fault::answerLost()
{
    Fault fault = dropped();
    fault.afterHandling = true;
    return fault;
}

Fault Fault::answering(int status, std::optional<std::string> body)
{
    Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

Fault Fault::rawBody(std::string body)
{
    Fault fault;
    fault.body = std::move(body);
    return fault;
}

// Replaces the route's earlier fault with its counters; `times` 0 removes it.
void FaultTable::set(const std::string& route, Fault fault)
{
    std::lock_guard lock(m_mutex);
    if (fault.times == 0)
        m_faults.erase(route);
    else
        m_faults[route] = std::move(fault);
}

void FaultTable::clear(const std::string& route)
{
    std::lock_guard lock(m_mutex);
    m_faults.erase(route);
}

void FaultTable::clearAll()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// With `after` 2 and `times` 1, two requests get nothing, the third gets the fault, and the entry
// is then gone.
std::optional<Fault> FaultTable::take(const std::string& route)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(route);
    if (it == m_faults.end())
        return std::nullopt;
    if (it->second.after > 0) {
        --it->second.after;
        return std::nullopt;
    }
    Fault fault = it->second;
    // A negative `times` is not counted down, so that fault stays until it is cleared or replaced.
    if (it->second.times > 0 && --it->second.times == 0)
        m_faults.erase(it);
    return fault;
}

}  // namespace nv::service
