#pragma once

#include "service/lib/service.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nv::test {

struct LocalServiceOptions {
    // Point ProgramSettings (base address, authority file, cipher key and vector) and the
    // program-wide HTTPS trust at this service.
    bool trustedByClient = true;
    // Account routes need a session token (see nv::service::ServiceOptions).
    bool sessions = false;
    // The demo business gets at least this many products.
    size_t seedItems = 0;
    // The demo account's cashier 9000000123 (nv::service::ServiceOptions).
    bool seedCashier = false;
};

// The local service running in-process over HTTPS on a free loopback port, with its own
// certificate authority and state in a temporary folder that goes with it.
class LocalService {
public:
    explicit LocalService(LocalServiceOptions options = {});
    ~LocalService();

    nv::service::Service& service() { return *m_service; }
    nv::service::Service* operator->() { return m_service.get(); }

    QString baseUrl() const;
    QString caFile() const;
    QString dataDir() const { return m_dir.path(); }

    // Makes the client trust this service and send to it (done at start unless asked not to).
    void makeClientUseIt();

    // The whole store as it stands, kept in memory; restoreState() puts every table back as it
    // was then (row ids and counters too), so one service serves many rows of a test, each
    // starting from the same state, without a restart. The request log and faults are the
    // service's, not the store's: a test that reads them clears them itself.
    void keepState();
    void restoreState();

    // No request outlives its test function: at the end of each one (its cleanup(), or when a
    // service made for the function goes) this waits, the event loop running, until no request
    // of the client is under way and the service holds no connection open. A screen that went
    // may have left requests running; each ends by its own time-out at the latest, so the wait
    // is bounded by the longest of them (scaled), 5 s to 30 s. False, with a warning of what is
    // still open, when some are.
    bool settle();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<nv::service::Service> m_service;
};

// One call: a running service and a client that trusts its authority.
std::unique_ptr<LocalService> startLocalService(LocalServiceOptions options = {});

}  // namespace nv::test
