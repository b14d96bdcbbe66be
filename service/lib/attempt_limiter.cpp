#include "service/lib/attempt_limiter.h"

#include <algorithm>

namespace nv::service {

namespace {
constexpr size_t kSweepAt = 4096;
}  // namespace

void AttemptLimiter::setLimits(AttemptLimits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = std::move(limits);
}

void AttemptLimiter::dropOldLocked(std::deque<Clock::time_point>& times, Clock::time_point now) const
{
    while (!times.empty() && now - times.front() >= m_limits.window)
        times.pop_front();
}

std::chrono::seconds AttemptLimiter::waitFor(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_attempts.find(key);
    if (it == m_attempts.end())
        return std::chrono::seconds(0);
    const Clock::time_point now = nowLocked();
    dropOldLocked(it->second, now);
    if (it->second.empty()) {
        m_attempts.erase(it);
        return std::chrono::seconds(0);
    }
    if (static_cast<int>(it->second.size()) < m_limits.attempts)
        return std::chrono::seconds(0);
    // Free again once the oldest attempt that counts leaves the window; rounded up.
    const auto oldest = it->second[it->second.size() - static_cast<size_t>(m_limits.attempts)];
    const auto left = oldest + m_limits.window - now;
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(left));
}

void AttemptLimiter::count(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = nowLocked();
    // Numbers tried once and never again do not pile up.
    if (m_attempts.size() >= kSweepAt) {
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            dropOldLocked(it->second, now);
            it = it->second.empty() ? m_attempts.erase(it) : std::next(it);
        }
    }
    auto& times = m_attempts[key];
    dropOldLocked(times, now);
    times.push_back(now);
    // Older attempts than the last `attempts` never decide a wait.
    while (static_cast<int>(times.size()) > m_limits.attempts)
        times.pop_front();
}

void AttemptLimiter::clear(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_attempts.erase(key);
}

}  // namespace nv::service
