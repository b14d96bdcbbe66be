#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nv::service {

// One request as it arrived.
struct LoggedRequest {
    std::string method;
    std::string route;    // path without the leading "/"
    std::string target;   // the raw request target, query included, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;     // the raw body bytes

    std::string header(const std::string& name) const;   // name compared without case
};

// Every request the service received, in order of arrival. Safe from any thread.
class RequestLog {
public:
    void add(LoggedRequest entry);
    std::vector<LoggedRequest> entries() const;
    // The latest request to a route, if any.
    std::optional<LoggedRequest> last(const std::string& route) const;
    size_t count(const std::string& route) const;
    // Waits until at least `n` requests to the route have arrived, at most `timeout`.
    bool waitForCount(const std::string& route, size_t n, std::chrono::milliseconds timeout) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<LoggedRequest> m_entries;
};

}  // namespace nv::service
