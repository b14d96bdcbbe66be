#include "service/lib/service.h"

#include "service/lib/access_check.h"
#include "service/lib/body_parser.h"
#include "service/lib/certificates.h"
#include "service/lib/elastic_pool.h"
#include "service/lib/gzip.h"
#include "service/lib/log_masking.h"
#include "service/lib/route_guards.h"
#include "service/lib/routes/routes.h"
#include "service/lib/text.h"

#include "platform/decimal/decimal.h"

#include <httplib.h>

#include <dirent.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace nv::service {

namespace {

constexpr const char* kHost = "127.0.0.1";

// SO_REUSEPORT (httplib's default) would let a second service share a taken port.
void reuseAddressOnly(socket_t sock)
{
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why binding the port failed, in words.
std::string bindFailure(int port)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    int error = 0;
    if (sock >= 0) {
        reuseAddressOnly(sock);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            error = errno;
        ::close(sock);
    }
    if (error == EADDRINUSE)
        return "port " + std::to_string(port) + " on " + kHost
            + " is already in use; stop the program that uses it or pass another --port";
    return "cannot listen on " + std::string(kHost) + ":" + std::to_string(port)
        + (error ? std::string(": ") + std::strerror(error) : std::string());
}

// The connections the service on `port` accepted and has not closed: the sockets of this
// process bound to that port and connected to a peer (the listening one has none).
std::vector<int> acceptedSockets(int port)
{
    std::vector<int> found;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return found;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &size) != 0
            || local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer{};
        size = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &size) == 0)
            found.push_back(static_cast<int>(fd));
    }
    closedir(dir);
    return found;
}

// The demo account: its own owner, "Admin", "active", every right; its password follows
// service.conf.
void prepareDemoUser(StateDb& db, const ServiceConfig& cfg)
{
    if (db.users().find(cfg.demoMobile)) {
        if (!db.checkPassword(cfg.demoMobile, cfg.demoPassword))
            db.users().setPassword(cfg.demoMobile, cfg.demoPassword);
        return;
    }
    UserRecord owner;
    owner.mobile = cfg.demoMobile;
    owner.parent = cfg.demoMobile;
    owner.name = "Demo Owner";
    owner.displayName = "Demo Owner";
    owner.address = "12 Market Road, Bengaluru";
    owner.email = "demo@norvado.invalid";
    owner.role = "Admin";
    owner.status = "active";
    owner.referralCode = "NVDEMO";
    owner.rights = allRights(true);
    db.users().put(owner, cfg.demoPassword);
}

// The body as the log keeps it: the secrets of every body as "***", and for a route with
// more to hide (a password) those too, or the whole body as "***" when it is not JSON.
std::string loggedBody(const std::string& body, const RouteEntry* route)
{
    if (!route || route->hiddenInLog.empty())
        return maskJsonMembers(body, secretKeys());
    if (!nv::json::Json::accept(body))
        return "***";
    std::vector<std::string> keys = secretKeys();
    keys.insert(keys.end(), route->hiddenInLog.begin(), route->hiddenInLog.end());
    return maskJsonMembers(body, keys);
}

// Answers at least this long go gzip-compressed to a client that takes it.
constexpr size_t kCompressFrom = 16 * 1024;
// Past this no route is looked at; a route takes no more than its own limit (route_guards.h).
constexpr size_t kMaxBody = kBatchBody;

Reply tooLarge(const std::string& route, size_t limit)
{
    return Reply::action("too_large", route + " takes a body of at most " + std::to_string(limit / 1024) + " KiB", 413);
}

// The body through a provider of known length, so the server adds no encoding of its own
// (it would pick brotli at its slowest for a large list); large ones gzipped here, fast.
void sendBody(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& contentType)
{
    if (body.empty()) {
        res.set_content(body, contentType.c_str());
        return;
    }
    if (body.size() >= kCompressFrom && acceptsGzip(req.get_header_value("Accept-Encoding"))) {
        body = gzipFast(body);
        res.set_header("Content-Encoding", "gzip");
        res.set_header("Vary", "Accept-Encoding");
    }
    auto bytes = std::make_shared<std::string>(std::move(body));
    res.set_content_provider(
        bytes->size(), contentType.c_str(), [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, std::min(length, bytes->size() - offset));
        });
}

// A file the service keeps: only its user may read it.
void makePrivate(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

}  // namespace

struct Service::Impl {
    ServiceOptions options;
    ServiceConfig config;
    mutable std::mutex configMutex;
    Certificates certificates;
    std::unique_ptr<StateDb> db;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::atomic<int> port{0};
    RequestLog log;
    AttemptLimiter signIns{"sign_in"};
    AttemptLimiter passwordChanges{"password_change"};
    FaultTable faults;
    RouteTable routes;
    std::mutex stopMutex;
    std::condition_variable stopChanged;
    bool stopping = false;
    // Counts the clearFaults() calls: a delay ends at the first one after its request came.
    unsigned releases = 0;

    unsigned releaseMark()
    {
        std::lock_guard lock(stopMutex);
        return releases;
    }
    // Waits up to `duration` unless faults were cleared since `mark`; false when the service
    // is stopping.
    bool pause(std::chrono::milliseconds duration, unsigned mark)
    {
        std::unique_lock lock(stopMutex);
        stopChanged.wait_for(lock, duration, [&] { return stopping || releases != mark; });
        return !stopping;
    }

    void dispatch(Service& service, const httplib::Request& req, httplib::Response& res);
    // The access check, the handler, and the answer to what either threw.
    Reply answer(const RouteEntry& entry, RouteRequest& request, Service& service);
};

Service::Service(ServiceOptions options)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->log.setLimits(d->options.log);
    d->signIns.setLimits(d->options.signInLimits);
    d->passwordChanges.setLimits(d->options.signInLimits);
    registerRoutes(d->routes);
    d->routes.checkGuards();
}

Service::~Service()
{
    stop();
}

void Service::start()
{
    if (isRunning())
        return;
    // A dropped connection must not end the process when a late answer is written to it.
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code error;
    std::filesystem::create_directories(d->options.dataDir, error);
    if (!error)
        std::filesystem::permissions(d->options.dataDir, std::filesystem::perms::owner_all, error);
    if (error)
        throw ServiceError("cannot make the data folder " + d->options.dataDir.string() + ": " + error.message());
    // Its state holds password hashes and its keys: nobody but its user reads any of it (files
    // an older service wrote included).
    for (const auto& item : std::filesystem::directory_iterator(d->options.dataDir, error)) {
        std::error_code ignored;
        if (item.is_directory(ignored))
            std::filesystem::permissions(item.path(), std::filesystem::perms::owner_all, ignored);
        else if (item.is_regular_file(ignored))
            std::filesystem::permissions(
                item.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ignored);
    }
    {
        std::lock_guard lock(d->configMutex);
        d->config = ServiceConfig::loadOrCreate(d->options.dataDir / "service.conf");
    }
    d->certificates = Certificates::loadOrCreate(d->options.dataDir);
    // Made private before SQLite opens it: SQLite gives its WAL and shared-memory files the
    // mode of the database file.
    makePrivate(d->options.dataDir / "state.sqlite");
    d->db = std::make_unique<StateDb>(d->options.dataDir / "state.sqlite");
    d->signIns.attach(*d->db);
    d->passwordChanges.attach(*d->db);
    const ServiceConfig cfg = config();
    prepareDemoUser(*d->db, cfg);
    prepareBusinesses(*d->db, cfg);
    prepareDemoInventory(*d->db, cfg, d->options.seedItems);
    prepareDemoCustomers(*d->db, cfg, d->options.seedCashier);
    if (d->options.seedSales) {
        prepareDemoSales(*d->db, cfg);
        prepareDemoPurchases(*d->db, cfg);
    }

    d->server = std::make_unique<httplib::SSLServer>(d->certificates.serverCert.get(), d->certificates.serverKey.get());
    if (!d->server->is_valid())
        throw ServiceError("the TLS set-up of the service failed");
    d->server->set_socket_options(reuseAddressOnly);
    // One request per connection: the client never reuses one, and stop() never waits on an idle one.
    d->server->set_keep_alive_max_count(1);
    d->server->set_read_timeout(std::chrono::seconds(10));
    // The upload engine posts a whole offline queue in one body.
    d->server->set_payload_max_length(kMaxBody);
    d->server->new_task_queue = [max = d->options.maxWorkers] { return new ElasticPool(max); };
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->dispatch(*this, req, res); };
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    // A body larger than its route takes is refused from its declared length, before it is read.
    d->server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string route = req.path.size() > 1 ? req.path.substr(1) : std::string();
        const RouteEntry* found = d->routes.find(req.method, route);
        const std::string length = req.get_header_value("Content-Length");
        if (!found || length.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        char* end = nullptr;
        const unsigned long long declared = std::strtoull(length.c_str(), &end, 10);
        if (end == length.c_str() || *end != '\0' || declared <= found->maxBody)
            return httplib::Server::HandlerResponse::Unhandled;
        const Reply reply = tooLarge(route, found->maxBody);
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });

    int bound = -1;
    if (d->options.port == 0)
        bound = d->server->bind_to_any_port(kHost);
    else if (d->server->bind_to_port(kHost, d->options.port))
        bound = d->options.port;
    if (bound <= 0) {
        d->server.reset();
        throw ServiceError(bindFailure(d->options.port));
    }
    d->port = bound;
    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = false;
    }
    d->thread = std::thread([server = d->server.get()] { server->listen_after_bind(); });
    for (int i = 0; i < 500 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!d->server->is_running()) {
        stop();
        throw ServiceError("the service did not start listening");
    }
}

void Service::stop()
{
    if (!d->server)
        return;
    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = true;
    }
    d->stopChanged.notify_all();
    d->server->stop();
    // A connection that has not sent (all of) its request holds its worker, and so this
    // stop, for the whole read time-out: each accepted one is shut down, which ends the read.
    for (const int sock : acceptedSockets(d->port))
        ::shutdown(sock, SHUT_RDWR);
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool Service::isRunning() const
{
    return d->server && d->server->is_running();
}

size_t Service::openConnections() const
{
    return d->server ? acceptedSockets(d->port).size() : 0;
}

int Service::port() const
{
    return d->port;
}

std::string Service::baseUrl() const
{
    return "https://" + std::string(kHost) + ":" + std::to_string(d->port) + "/";
}

std::filesystem::path Service::dataDir() const
{
    return d->options.dataDir;
}

std::filesystem::path Service::caFile() const
{
    return d->certificates.caFile;
}

std::string Service::caPem() const
{
    return d->certificates.caCert ? toPem(d->certificates.caCert.get()) : std::string();
}

ServiceConfig Service::config() const
{
    std::lock_guard lock(d->configMutex);
    return d->config;
}

void Service::updateConfig(const std::function<void(ServiceConfig&)>& change)
{
    std::lock_guard lock(d->configMutex);
    change(d->config);
}

bool Service::sessionsRequired() const
{
    return d->options.requireSessions;
}

AttemptLimiter& Service::signInAttempts()
{
    return d->signIns;
}

AttemptLimiter& Service::passwordChangeAttempts()
{
    return d->passwordChanges;
}

RequestLog& Service::log()
{
    return d->log;
}

FaultTable& Service::faults()
{
    return d->faults;
}

StateDb& Service::db()
{
    if (!d->db)
        throw ServiceError("the service has not been started");
    return *d->db;
}

RouteTable& Service::routes()
{
    return d->routes;
}

void Service::clearFaults()
{
    d->faults.clearAll();
    {
        std::lock_guard lock(d->stopMutex);
        ++d->releases;
    }
    d->stopChanged.notify_all();
}

void Service::Impl::dispatch(Service& service, const httplib::Request& req, httplib::Response& res)
{
    const std::string route = req.path.size() > 1 ? req.path.substr(1) : std::string();
    const bool admin = route.starts_with("nv-admin/");
    // Before the request is logged: a test that sees it in the log and clears the faults
    // releases it, also when its delay has not begun yet.
    const unsigned mark = releaseMark();

    LoggedRequest entry;
    entry.method = req.method;
    entry.route = route;
    entry.target = maskTarget(req.target);
    for (const auto& [name, value] : req.headers) {
        if (equalsNoCase(name, kAdminTokenHeader))
            entry.headers.emplace_back(name, "<hidden>");
        else
            entry.headers.emplace_back(name, maskHeader(name, value));
    }
    const RouteEntry* found = routes.find(req.method, route);
    log.add(std::move(entry), loggedBody(req.body, found));

    const std::optional<Fault> fault = admin ? std::nullopt : faults.take(route);
    Reply reply{404, nv::json::dump(nv::json::Json{{"response", "not_found"}, {"message", "No such route"}})};
    auto handle = [&] {
        if (!found)
            return;
        // A body sent in chunks declares no length: its size counts once it is read.
        if (req.body.size() > found->maxBody) {
            reply = tooLarge(route, found->maxBody);
            return;
        }
        // A body larger than a form is parsed for a signed-in user only (or with the admin token):
        // anyone else is answered from the headers, as the route would answer him.
        if (req.body.size() > kFormBody) {
            try {
                if (found->access == Access::Account && service.sessionsRequired())
                    requireSession(req.get_header_value("Authorization"), *db);
                else if (found->access == Access::Admin)
                    checkAdmin(req.get_header_value(kAdminTokenHeader), service.config().adminToken);
            } catch (const Unauthorized& e) {
                reply = Reply::action("unauthorized", e.what(), 401);
                return;
            } catch (const Forbidden& e) {
                reply = Reply::action("forbidden", e.what(), 403);
                return;
            }
        }
        RouteRequest request{req.method, route, {}, {}, req.body, std::nullopt, *db, service, {}, {}};
        for (const auto& [name, value] : req.params)
            request.params.emplace(name, value);
        for (const auto& [name, value] : req.headers)
            request.headers.emplace(name, value);
        for (const auto& [name, part] : req.files)
            request.form.emplace(name, RouteRequest::FormPart{part.filename, part.content_type, part.content});
        if (req.is_multipart_form_data()) {
            // The fields of a form (its parts without a file name) are checked as a body is.
            nv::json::Json fields = nv::json::Json::object();
            for (const auto& [name, part] : req.files)
                if (part.filename.empty() && !fields.contains(name))
                    fields[name] = part.content;
            request.json = std::move(fields);
        } else if (!req.body.empty()) {
            ParsedBody parsed = parseBody(req.body);
            if (!parsed.refusal.empty()) {
                reply = Reply::action("bad_request", parsed.refusal, 400);
                return;
            }
            request.json = std::move(parsed.json);
        }
        reply = answer(*found, request, service);
    };
    if (fault && fault->afterHandling)
        handle();
    if (fault && fault->delay.count() > 0 && !pause(fault->delay, mark)) {
        res.status = 503;
        return;
    }
    if (fault && fault->drop) {
        // Close the connection under the server: the client gets no answer at all.
        if (req.ssl)
            ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        res.status = 500;
        return;
    }
    // A fault that answers in the route's place answers without it: nothing is read or
    // stored unless it comes after the handling.
    const bool answersInstead = fault && !fault->afterHandling && (fault->status || fault->body);
    if (!answersInstead && (!fault || !fault->afterHandling))
        handle();
    if (answersInstead)
        reply = Reply::action("fault", "A fault set for this route answered in its place", 200);
    if (fault && fault->body) {
        reply.body = *fault->body;
        if (!found)
            reply.status = 200;
    }
    if (fault && fault->status)
        reply.status = *fault->status;
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        res.set_header(name, value);
    sendBody(req, res, std::move(reply.body), reply.contentType);
}

Reply Service::Impl::answer(const RouteEntry& entry, RouteRequest& request, Service& service)
{
    try {
        if (request.json && entry.access != Access::Admin)
            checkTextLengths(*request.json);
        switch (entry.access) {
        case Access::Open:
            break;
        case Access::Account:
            if (request.json && request.json->is_array() && request.json->size() > kBatchRecords)
                return Reply::action(
                    "too_large", "A batch holds at most " + std::to_string(kBatchRecords) + " records", 413);
            request.caller = checkAccount(request, service.config().accessString, service.sessionsRequired());
            checkGuard(entry.role, entry.rights, request.caller, request.db);
            break;
        case Access::Admin:
            checkAdmin(request, service.config().adminToken);
            break;
        }
        return entry.handler(request);
    } catch (const BadRequest& e) {
        return Reply::action("bad_request", e.what(), 400);
    } catch (const Unauthorized& e) {
        return Reply::action("unauthorized", e.what(), 401);
    } catch (const Forbidden& e) {
        return Reply::action("forbidden", e.what(), 403);
    } catch (const DecimalOverflow&) {
        return Reply::action("bad_request", "An amount of the body is beyond what the service counts", 400);
    } catch (const std::exception& e) {
        return Reply::action("error", e.what(), 500);
    }
}

}  // namespace nv::service
