#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace nv::service {

// How one route misbehaves, in this order: wait `delay`; then either drop the connection
// without a word, or answer. A fault with a `status` or a `body` answers in the route's
// place, so the route reads and stores nothing ({"response": "fault", ...} with the status,
// or the body with status 200 unless a status is given), unless `afterHandling` is set: the
// route then does its work first and the fault puts its status and body in place of the
// route's. A delay alone lets the route answer after it.
struct Fault {
    std::chrono::milliseconds delay{0};
    bool drop = false;
    std::optional<int> status;
    std::optional<std::string> body;
    int times = -1;  // how many requests it applies to; -1 for all until cleared
    int after = 0;   // how many requests pass untouched before it applies
    // The route does its work first and the fault comes after it: a request stored, its
    // answer late or lost.
    bool afterHandling = false;

    static Fault delayed(std::chrono::milliseconds delay);
    static Fault dropped();
    static Fault answering(int status, std::optional<std::string> body = std::nullopt);
    static Fault rawBody(std::string body);
    // Handled and stored, then the connection dropped: the client never hears of it.
    static Fault answerLost();
};

// Per-route faults, set by tests (C++ API) or by the admin route. Safe from any thread.
class FaultTable {
public:
    void set(const std::string& route, Fault fault);
    void clear(const std::string& route);
    void clearAll();
    // The fault for this request, counting it against `times`.
    std::optional<Fault> take(const std::string& route);

private:
    std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
};

}  // namespace nv::service
