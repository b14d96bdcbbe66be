/*
 * Keeps a bounded history of requests in memory, guarded by one mutex. Both forms of add end on
 * the same path: the body is cut, the entry is appended, the oldest entries are dropped to fit the
 * limits, and waiters are woken. m_bytes mirrors the summed size() of the kept entries, so
 * whatever changes m_entries must adjust it under the same lock. Readers get copies, which outlive
 * trimming.
 */
#include "service/lib/request_log.h"

#include "service/lib/digest.h"
#include "service/lib/text.h"

#include <algorithm>

namespace nv::service {

namespace {

// The first `limit` bytes, not cutting a UTF-8 sequence in two.
std::string_view prefixOf(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back to a
    // character's first byte: "abé" with a limit of 3 gives "ab". text[cut] is in range because
    // the text is longer than the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string LoggedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name))
            return value;
    }
    return {};
}

size_t LoggedRequest::size() const
{
    size_t total = sizeof(LoggedRequest) + method.size() + route.size() + target.size() + body.size()
        + bodySha256.size();
    for (const auto& [name, value] : headers)
        total += sizeof(std::pair<std::string, std::string>) + name.size() + value.size();
    return total;
}

RequestLog::RequestLog(RequestLogLimits limits) : m_limits(limits) {}

void RequestLog::setLimits(RequestLogLimits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
    trimLocked();
}

RequestLogLimits RequestLog::limits() const
{
    std::lock_guard lock(m_mutex);
    return m_limits;
}

void RequestLog::add(LoggedRequest entry)
{
    std::string body = std::move(entry.body);
    add(std::move(entry), body);
}

void RequestLog::add(LoggedRequest entry, std::string_view body)
{
    // limits() takes the mutex, which is not recursive, so it is called before the lock below.
    const RequestLogLimits limits = this->limits();
    entry.bodyLength = body.size();
    entry.bodyCut = body.size() > limits.wholeBody;
    if (entry.bodyCut) {
        entry.bodySha256 = sha256Hex(body);
        // The digest covers the whole body, not this prefix. A bodyPrefix set above wholeBody
        // still keeps at most wholeBody bytes.
        entry.body = std::string(prefixOf(body, std::min(limits.bodyPrefix, limits.wholeBody)));
    } else {
        entry.body = std::string(body);
    }
    {
        std::lock_guard lock(m_mutex);
        // Measured once the body is in place and before the move empties the entry.
        m_bytes += entry.size();
        m_entries.push_back(std::move(entry));
        trimLocked();
    }
    m_changed.notify_all();
}

void RequestLog::trimLocked()
{
    // The newest entry stays even when it alone exceeds maxBytes or when maxEntries is 0.
    while (m_entries.size() > 1 && (m_entries.size() > m_limits.maxEntries || m_bytes > m_limits.maxBytes)) {
        m_bytes -= m_entries.front().size();
        m_entries.pop_front();
    }
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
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

size_t RequestLog::countLocked(const std::string& route) const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const LoggedRequest& e) { return e.route == route; }));
}

size_t RequestLog::count(const std::string& route) const
{
    std::lock_guard lock(m_mutex);
    return countLocked(route);
}

bool RequestLog::waitForCount(const std::string& route, size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so a count already reached returns at once.
    return m_changed.wait_for(lock, timeout, [&] { return countLocked(route) >= n; });
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_bytes = 0;
}

size_t RequestLog::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

}  // namespace nv::service
