#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nv::service {

// How much of the traffic the log keeps: the newest requests up to a count and a byte budget.
// A body up to `wholeBody` bytes is kept whole and raw; a larger one as its length, its
// SHA-256 and its first `bodyPrefix` bytes.
struct RequestLogLimits {
    size_t maxEntries = 2000;
    size_t maxBytes = 32u * 1024 * 1024;
    size_t wholeBody = 1024u * 1024;
    size_t bodyPrefix = 4096;
};

// One request as it arrived.
struct LoggedRequest {
    std::string method;
    std::string route;    // path without the leading "/"
    std::string target;   // the raw request target, query included, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;     // the raw body bytes, or their first bytes when `bodyCut`
    size_t bodyLength = 0;
    bool bodyCut = false;
    std::string bodySha256;   // hex, set when the body was cut

    std::string header(const std::string& name) const;   // name compared without case
    // What the entry costs the log's byte budget.
    size_t size() const;
};

// The latest requests the service received, in order of arrival, within its limits.
// Safe from any thread.
class RequestLog {
public:
    explicit RequestLog(RequestLogLimits limits = {});
    void setLimits(RequestLogLimits limits);
    RequestLogLimits limits() const;

    // `entry.body` is cut to the limits when it is too large.
    void add(LoggedRequest entry);
    // The same with the body given apart, so a large one is never copied whole.
    void add(LoggedRequest entry, std::string_view body);
    std::vector<LoggedRequest> entries() const;
    // The latest request to a route, if any.
    std::optional<LoggedRequest> last(const std::string& route) const;
    size_t count(const std::string& route) const;
    // Waits until at least `n` requests to the route have arrived, at most `timeout`.
    bool waitForCount(const std::string& route, size_t n, std::chrono::milliseconds timeout) const;
    void clear();
    // The bytes the kept entries cost, within limits().maxBytes but for the newest entry.
    size_t bytes() const;

private:
    size_t countLocked(const std::string& route) const;
    void trimLocked();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<LoggedRequest> m_entries;
    RequestLogLimits m_limits;
    size_t m_bytes = 0;
};

}  // namespace nv::service
