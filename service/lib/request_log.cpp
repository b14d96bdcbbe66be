#include "service/lib/request_log.h"

#include "service/lib/text.h"

#include <algorithm>

namespace nv::service {

std::string LoggedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name))
            return value;
    }
    return {};
}

void RequestLog::add(LoggedRequest entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    m_changed.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::optional<LoggedRequest> RequestLog::last(const std::string& route) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->route == route)
            return *it;
    }
    return std::nullopt;
}

size_t RequestLog::count(const std::string& route) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const LoggedRequest& e) { return e.route == route; }));
}

bool RequestLog::waitForCount(const std::string& route, size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                 [&](const LoggedRequest& e) { return e.route == route; }))
            >= n;
    });
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace nv::service
