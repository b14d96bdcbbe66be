#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace nv::service {

class Migrations;
class StateDb;

// How many attempts one number may make within a window before it must wait.
struct AttemptLimits {
    int attempts = 5;
    std::chrono::seconds window{10 * 60};
    // The time the window is measured in; the system clock when empty. Safe from any thread.
    std::function<std::chrono::system_clock::time_point()> clock;
};

// Counts attempts per key (a mobile number) of one kind (sign-in, the opening of a password
// change) in the service's store, so a restart keeps them, and says how long a key must wait
// once it has made `attempts` within the window. An attempt is counted before it is tried, in
// one transaction with the look at the count: of any number sent at once, no more than the
// limit go ahead. Safe from any thread.
class AttemptLimiter {
public:
    explicit AttemptLimiter(std::string kind)
        : m_kind(std::move(kind))
    {}

    static void addMigrations(Migrations& all);

    void setLimits(AttemptLimits limits);
    // The store the counts live in; before the first take().
    void attach(StateDb& db);

    // Counts an attempt of the key and gives zero, or, when the key has made its attempts
    // within the window, counts nothing and gives the wait before it may try again.
    std::chrono::seconds take(const std::string& key);
    // Forgets the key's attempts (the right password was given).
    void clear(const std::string& key);
    // The attempts of the key that count now.
    int count(const std::string& key);

private:
    std::int64_t nowMs() const;

    std::string m_kind;
    mutable std::mutex m_mutex;  // guards m_limits and m_db
    AttemptLimits m_limits;
    StateDb* m_db = nullptr;
};

}  // namespace nv::service
