#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace nv::service {

// How many attempts one number may make within a window before it must wait.
struct AttemptLimits {
    int attempts = 5;
    std::chrono::seconds window{10 * 60};
    // The time the window is measured in; the steady clock when empty. Safe from any thread.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// Counts attempts per key (a mobile number) and says how long a key must wait once it has
// made `attempts` within the window. Safe from any thread.
class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit AttemptLimiter(AttemptLimits limits = {}) : m_limits(limits) {}
    void setLimits(AttemptLimits limits);

    // The wait before the key may try again; zero when it may try now.
    std::chrono::seconds waitFor(const std::string& key);
    void count(const std::string& key);
    void clear(const std::string& key);

private:
    void dropOldLocked(std::deque<Clock::time_point>& times, Clock::time_point now) const;
    Clock::time_point nowLocked() const { return m_limits.clock ? m_limits.clock() : Clock::now(); }

    std::mutex m_mutex;
    AttemptLimits m_limits;
    std::map<std::string, std::deque<Clock::time_point>> m_attempts;
};

}  // namespace nv::service
