#pragma once

#include "service/lib/attempt_limiter.h"
#include "service/lib/faults.h"
#include "service/lib/request_log.h"
#include "service/lib/route.h"
#include "service/lib/service_config.h"
#include "service/lib/service_error.h"
#include "service/lib/state_db.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace nv::service {

struct ServiceOptions {
    std::filesystem::path dataDir;   // service.conf, the certificates and the SQLite state live here
    int port = 0;                    // 0: any free port
    RequestLogLimits log{};          // how much of the traffic the request log keeps
    size_t maxWorkers = 512;         // connections served at once, delayed ones included
    // Account routes need the session token of a signed-in user (Authorization: Bearer),
    // which sign-in and an owner's own registration hand out. Off: the access string alone
    // lets in, and no token is handed out.
    bool requireSessions = true;
    // Wrong passwords per number before sign-in answers 429 for a while; the same for the
    // openings of a password change.
    AttemptLimits signInLimits{};
    // The demo business gets at least this many products (the first 320 are the usual ones).
    size_t seedItems = 0;
    // The demo business starts with a few hundred sales and some fifty purchases of the last two
    // months.
    bool seedSales = false;
    // The demo account has a cashier, 9000000123, with the demo password.
    bool seedCashier = false;
};

// The local stand-in for the back-end web service: HTTPS on 127.0.0.1 with a certificate
// authority of its own. Tests run it in-process; the program norvado-service wraps it.
class Service {
public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Makes what is missing in the data folder (settings, certificates, state, the demo
    // account), then listens. Throws ServiceError, e.g. when the port is taken.
    void start();
    // Stops listening; requests held by a fault's delay end at once.
    void stop();
    bool isRunning() const;
    // The connections accepted and not closed yet: requests under way (a delayed one too),
    // and connections that have not sent theirs.
    size_t openConnections() const;

    int port() const;
    std::string baseUrl() const;   // "https://127.0.0.1:PORT/"
    std::filesystem::path dataDir() const;
    std::filesystem::path caFile() const;
    std::string caPem() const;

    ServiceConfig config() const;
    // Changes the settings of this run (not the file), e.g. the served caption.
    void updateConfig(const std::function<void(ServiceConfig&)>& change);

    bool sessionsRequired() const;
    // Wrong passwords per mobile number, and openings of a password change per number.
    AttemptLimiter& signInAttempts();
    AttemptLimiter& passwordChangeAttempts();

    RequestLog& log();
    FaultTable& faults();
    StateDb& db();
    RouteTable& routes();

    // Clears every fault and lets requests held by a delay go on at once, also those that
    // have come and not begun their delay yet.
    void clearFaults();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace nv::service
