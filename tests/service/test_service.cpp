/*
 * Runs the HTTPS service inside the test process and checks it from outside through real TLS
 * requests and from inside through its database, fault table and request log. One service is
 * started for the whole suite and shared by most test functions, so cleanup has to clear the
 * faults, let requests end and empty the log before the next function counts entries. Test routes
 * are added before the first request goes out. Functions that need other limits, an old schema, a
 * stop or a restart make their own service or database, and the last one runs the program as a
 * child process.
 */
#include "service/lib/digest.h"
#include "service/lib/migrations.h"
#include "service/lib/password_hash.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"
#include "service_client.h"
#include "support/local_service.h"
#include "support/sale_bills.h"

#include "platform/sqlite/sqlite_db.h"

#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>

#include <sys/stat.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>

using namespace nv;
using namespace std::chrono_literals;

namespace {

// Makes a fresh client for the service passed in. It can be used as a temporary, as in
// clientOf(service())->Get(...), because the result owns its response and outlives the client.
std::unique_ptr<httplib::SSLClient> clientOf(service::Service& service)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service.port());
    client->set_ca_cert_path(service.caFile().c_str());
    // The service signs with its own authority, so the CA file set above is what lets the check
    // succeed. With verification on, a certificate that does not chain to that file gives an empty
    // result, not a status.
    client->enable_server_certificate_verification(true);
    // Bounds how long a test can hang on a held request. A test that holds one for longer has to
    // raise it, as the twelve delayed requests do with 60 s.
    client->set_read_timeout(10, 0);
    return client;
}

// Gives the permission bits, or -1 when the file cannot be read by stat, so a missing file fails a
// comparison with 0600 instead of passing. The mask drops the file type: a regular file's 0100600
// becomes 0600.
int modeOf(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

httplib::Headers adminHeaders(service::Service& service)
{
    // The token is read from the service given, so a test that starts its own service must pass
    // that one and not the shared one.
    return {{service::kAdminTokenHeader, service.config().adminToken}};
}

// "response" and "message" of an action answer.
std::pair<QString, QString> actionOf(const std::string& body)
{
    // The last argument turns exceptions off: a body that is not JSON becomes a discarded value,
    // for which is_object() is false. The raw body then comes back as the message, so a failed
    // comparison shows what the service really sent.
    const auto answer = json::Json::parse(body, nullptr, false);
    if (!answer.is_object() || !answer.contains("response") || !answer.contains("message"))
        return {"<not an action answer>", QString::fromStdString(body)};
    return {
        QString::fromStdString(answer["response"].get<std::string>()),
        QString::fromStdString(answer["message"].get<std::string>())};
}

// This account gets an access string of its own in initTestCase. The auth rows use it in both
// directions: its string is refused for c1, and the service's general string is refused for it.
constexpr const char* kOtherAccount = "9000000002";
constexpr const char* kOtherAccess = "access-string-of-the-other-account";

// Holds the requests of "test-gated" while it is closed.
class RouteGate {
public:
    // Affects just the calls of pass() that come later, so nobody has to be notified. A test must
    // close the gate before it sends the request it wants held.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Notified after the lock is released, so a woken request can take the mutex at once.
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        // An open gate passes without waiting, since the predicate is checked first. The result is
        // ignored on purpose of the bound: after 30 s the request goes through even if the gate is
        // still closed, so a test that fails before open() does not hold a server thread for good.
        m_changed.wait_for(lock, 30s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Open from the start, so the route answers at once for a test that does not use the gate.
    bool m_open = true;
};

RouteGate& routeGate()
{
    // One object for the whole process: the route handler runs on a server thread and captures
    // nothing, and the test function reaches the same gate through this call.
    static RouteGate gate;
    return gate;
}

// Routes as the sixty to come will be written: typed reads of the body, records kept in the
// record store for the caller.
void addTestRoutes(service::RouteTable& table)
{
    // The fields are read in the order name, count, price, paid, extra, lines, and the first one
    // that does not fit decides the error message. Rows of the body test rely on this: a body with
    // a wrong "count" may leave out everything after it.
    table.post("test-typed", service::Access::Account, [](const service::RouteRequest& req) {
        const auto body = req.fields();
        json::Json out;
        out["response"] = "success";
        out["message"] = "read";
        out["account"] = req.caller.account;
        out["business"] = req.caller.businessId.value_or("<none>");
        out["name"] = body.text("name");
        out["count"] = body.integer("count");
        out["price"] = body.decimal("price");
        out["paid"] = body.flag("paid");
        out["extra"] = body.object("extra");
        out["lines"] = body.array("lines");
        return service::Reply::json(out);
    });
    table.post("test-put-sales", service::Access::Account, [](const service::RouteRequest& req) {
        req.records();  // each an object
        // Records are keyed by sales_id within the caller's account and business, and the return
        // value counts new ones. Two records with the id s1 in one body therefore answer "1
        // added".
        const size_t added = req.db.records().putAll(req.caller, "sales", {"sales_id"}, *req.json);
        return service::Reply::action("success", std::to_string(added) + " added");
    });
    // Open access lets a plain GET without a body reach it. The handler blocks inside pass(),
    // which keeps the route's work unfinished while the gate is closed.
    table.get("test-gated", service::Access::Open, [](const service::RouteRequest&) {
        routeGate().pass();
        return service::Reply::action("success", "through the gate");
    });
    // The store's text becomes the body as it is, without parsing and dumping it here, so a test
    // can compare the stored records byte for byte.
    table.post("test-list-sales", service::Access::Account, [](const service::RouteRequest& req) {
        return service::Reply{
            200, req.db.records().listJson(req.caller.account, req.caller.businessId.value_or(""), "sales")};
    });
}

QStringList readLinesUntilReady(QProcess& process)
{
    // The 20 s bound applies to each wait for output, not to the whole start. On a time-out or
    // when the process ends, the lines read so far are returned, and the caller's check of their
    // number fails.
    QStringList lines;
    while (!lines.contains("ready") && process.waitForReadyRead(20000)) {
        // One wake-up may bring several lines or half of one. The loop takes the whole lines and
        // leaves an unfinished one in the process buffer for the next round.
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    return lines;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a function once for each
// row of its _data partner. The service and its database live across all of them, so a test that
// counts records either empties the table first or compares with a count taken before.
class TestService : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_local = test::startLocalService({.trustedByClient = false});
        addTestRoutes(service().routes());  // no request is in flight yet
        // From here on this account is held to its own access string. It is set once and not
        // undone by cleanup.
        service().db().setAccessString(kOtherAccount, kOtherAccess);
    }
    // Runs after each test function and after each data row. The order matters: clearing the
    // faults releases requests held by a delay, settle() can then see them end, and the log is
    // emptied last so that a late request leaves no entry for the next test to count.
    void cleanup()
    {
        service().clearFaults();
        QVERIFY(m_local->settle());  // no request outlives its test function
        service().log().clear();
    }

    void authRouteDeciphersToTheConfiguration()
    {
        // The route answers with one key, whose value is base64 of an AES-256-CBC cipher text. The
        // test undoes the two layers with the key and IV of the running service and then checks
        // the JSON inside.
        auto result = clientOf(service())->Get("/nv-get-user-auth/com.norvado.app");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const auto answer = json::Json::parse(result->body);
        QCOMPARE(answer.size(), size_t(1));
        const auto config = service().config();
        const auto sealed = cipher::fromBase64(QByteArray::fromStdString(answer.at("key").get<std::string>()));
        QVERIFY(sealed);
        const auto plain = cipher::decryptAes256Cbc(
            QByteArray::fromStdString(config.cipherKey), QByteArray::fromStdString(config.cipherIv), *sealed);
        QVERIFY(plain);
        const auto configuration = json::Json::parse(plain->toStdString());
        // Collected in iteration order and compared as a list, so the order of the keys is part of
        // the check. The expected list is not alphabetical, which means it can match only while
        // json::Json keeps the order of the document.
        QStringList keys;
        for (const auto& [key, value] : configuration.items()) {
            keys << QString::fromStdString(key);
            // All values must be texts, the version and the gateway fields included. The key is
            // the failure message, so it is clear which one broke the rule.
            QVERIFY2(value.is_string(), key.c_str());
        }
        QCOMPARE(
            keys,
            (QStringList{
                "id",
                "caption",
                "norvado_windows_version",
                "smtp_username",
                "smtp_password",
                "sms_gateway_api_link",
                "sms_gateway_userid",
                "sms_gateway_dltid",
                "sms_gateway_tempid",
                "sms_gateway_senderid",
                "sms_gateway_sender_name"}));
        QCOMPARE(configuration["id"].get<std::string>(), config.accessString);
        QCOMPARE(configuration["norvado_windows_version"].get<std::string>(), std::string("1.8.1"));
        QVERIFY(configuration == service::authConfiguration(config, service().baseUrl()));

        // The gateway link leads back here, so the texts sent show in the request log.
        const std::string link = configuration["sms_gateway_api_link"].get<std::string>();
        QVERIFY(link.starts_with(service().baseUrl()));
        // The client takes a path, not a full link. The base address ends in a slash, so with 24
        // characters the slash is at index 23 and substr(size - 1) starts with it. The logged
        // target must be this same path with "1234" replaced by "***": "OTP%3A1234&port" becomes
        // "OTP%3A***&port".
        const std::string sms = link.substr(service().baseUrl().size() - 1)
            + "norvado&senderid=NRVDO&to=9000000001"
              "&msg=OTP%3A1234&port=TA&dltid=1&tempid=2";
        QCOMPARE(clientOf(service())->Get(sms)->status, 200);
        // The one-time code stays out of the log.
        QCOMPARE(
            service().log().last("nv-sms-gateway")->target,
            sms.substr(0, sms.find("1234")) + "***" + sms.substr(sms.find("1234") + 4));

        QCOMPARE(clientOf(service())->Get("/nv-get-user-auth/com.other.app")->status, 404);
    }

    void faultInjection_data()
    {
        // The number is an index into the list of faults in faultInjection(), so the two must keep
        // the same order. Faults are not put in the rows themselves, which hold just simple column
        // types.
        QTest::addColumn<int>("kind");  // 0 status, 1 raw body, 2 delay, 3 drop
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("another status")
            << 0 << 503 << "{\"response\":\"fault\",\"message\":\"A fault set for this route answered in its place\"}";
        // Deliberately half a JSON object with status 200: the service must send the text as given
        // and not check or complete it.
        QTest::newRow("raw body") << 1 << 200 << "{\"response\":";
        QTest::newRow("delay") << 2 << 200 << "{\"response\":\"success\",\"message\":\"pong\"}";
        // The status and body of this row are not read, as a dropped connection leaves no answer
        // to compare.
        QTest::newRow("dropped connection") << 3 << 0 << "";
    }
    void faultInjection()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        const std::vector<service::Fault> faults{
            service::Fault::answering(503),
            service::Fault::rawBody("{\"response\":"),
            service::Fault::delayed(300ms),
            service::Fault::dropped()};
        service::Fault fault = faults[size_t(kind)];
        // One use is enough for the first request. Without a limit the second request at the end
        // would meet the fault as well.
        fault.times = 1;
        service().faults().set("nv-echo", fault);
        QElapsedTimer clock;
        clock.start();
        auto result = clientOf(service())->Get("/nv-echo");
        if (kind == 3) {
            // The client has no response object at all after a drop, so reading a status here
            // would be an error. The other kinds must give one.
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(result->status, status);
            QCOMPARE(QString::fromStdString(result->body), body);
        }
        // The bound is 5 ms below the 300 ms delay, as the timer counts whole milliseconds and
        // need not agree exactly with the clock the service waits on.
        if (kind == 2)
            QVERIFY(clock.elapsed() >= 295);
        // The request is logged once whatever the fault did with it, a drop included. This has to
        // come before the next request, which would raise the count to 2.
        QCOMPARE(service().log().count("nv-echo"), size_t(1));
        // Set for one request only: the next one is answered as usual.
        QCOMPARE(clientOf(service())->Get("/nv-echo")->status, 200);
    }

    // A fault with a status or a body answers in the route's place, so nothing is stored (as with
    // a drop); after the handling the route's work is done first. A delay lets the route answer.
    void faultsAnswerInTheRoutesPlace_data()
    {
        // As in faultInjection, an index into the list of faults below. A delay after the handling
        // has no row here; clearingFaultsReleasesHeldRequests uses that combination.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("afterHandling");
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<bool>("stored");
        QTest::newRow("a 500") << 0 << false << 500 << false;
        QTest::newRow("a 500 after the handling") << 0 << true << 500 << true;
        QTest::newRow("a raw body") << 1 << false << 200 << false;
        QTest::newRow("a raw body after the handling") << 1 << true << 200 << true;
        QTest::newRow("a delay") << 2 << false << 200 << true;
        QTest::newRow("a drop") << 3 << false << 0 << false;
        QTest::newRow("a drop after the handling") << 3 << true << 0 << true;
    }
    void faultsAnswerInTheRoutesPlace()
    {
        QFETCH(int, kind);
        QFETCH(bool, afterHandling);
        QFETCH(int, status);
        QFETCH(bool, stored);
        const std::vector<service::Fault> faults{
            service::Fault::answering(500),
            service::Fault::rawBody(R"({"response":"x"})"),
            service::Fault::delayed(100ms),
            service::Fault::dropped()};
        service::Fault fault = faults[size_t(kind)];
        fault.afterHandling = afterHandling;
        fault.times = 1;
        service().faults().set("nv-post-sales", fault);
        const auto config = service().config();
        // The row's name makes the id unique, for example "FAULT-a 500 after the handling". With a
        // shared id a later row would replace the record of an earlier one, and the count would
        // not grow although the sale was stored.
        const std::string salesId = "FAULT-" + std::string(QTest::currentDataTag());
        const json::Json line{
            {"auth", config.accessString},
            {"sales_id", salesId},
            {"client_id", config.demoMobile},
            {"user_id", config.demoMobile},
            {"user_display_name", "X"},
            {"business_id", service::kDemoBusinessId},
            {"invoice_no", salesId},
            {"token_number", 1},
            {"sales_date", "2025/01/02 10:11:12 AM"},
            {"product_id", "0006123a4b5c6d7e8f90000000000001"},
            {"item_qty", 1.0}};
        // Earlier rows leave their sales behind, so the test looks at the difference and not at an
        // absolute number.
        const size_t before = service().db().records().count(config.demoMobile, service::kDemoBusinessId, "sales");
        const auto answer = test::postTo(service(), "nv-post-sales", test::billed(json::Json::array({line})));
        QCOMPARE(answer.status, status);
        // It can be counted straight after the answer: when the fault comes after the handling,
        // the store is already done by the time the client gets its status or loses the
        // connection.
        const size_t after = service().db().records().count(config.demoMobile, service::kDemoBusinessId, "sales");
        // Stored rows must add exactly one record and the others none, so a fault in the route's
        // place that still let the route run would show here, even with the right status.
        QCOMPARE(after, before + (stored ? 1 : 0));
    }

    // A clear releases a request held by its delay, and one that came before the clear but
    // begins its delay only after it (here its route's work runs first and is held meanwhile).
    void clearingFaultsReleasesHeldRequests_data()
    {
        QTest::addColumn<bool>("clearBeforeTheDelay");
        QTest::newRow("during the delay") << false;
        QTest::newRow("before the delay begins") << true;
    }
    void clearingFaultsReleasesHeldRequests()
    {
        QFETCH(bool, clearBeforeTheDelay);
        // The second case needs a route whose own work can be held, which the gate provides. The
        // first case starts its delay at once, so the plain echo will do.
        const std::string route = clearBeforeTheDelay ? "test-gated" : "nv-echo";
        service::Fault fault = service::Fault::delayed(20s);
        // Puts the delay behind the route's work. With the gate closed, the request has arrived
        // but its delay has not begun when the clear happens.
        fault.afterHandling = clearBeforeTheDelay;
        service().faults().set(route, fault);
        if (clearBeforeTheDelay)
            routeGate().close();
        QElapsedTimer clock;
        clock.start();
        // A second thread is needed because Get blocks until the answer comes. It waits for the
        // log entry, which appears while the request is still held, then clears, and opens the
        // gate last. Opening first could let the delay begin before the clear, which is the other
        // case.
        std::thread release([this, route, clearBeforeTheDelay] {
            service().log().waitForCount(route, 1, 5s);
            service().clearFaults();
            if (clearBeforeTheDelay)
                routeGate().open();
        });
        auto result = clientOf(service())->Get("/" + route);
        // Joined before the first check: a failed QVERIFY returns from the function, and
        // destroying a thread that was not joined ends the whole process.
        release.join();
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // Half of the 20 s delay, so a request that waited its delay out cannot pass.
        QVERIFY(clock.elapsed() < 10000);
    }

    // A connection that has sent nothing yet, open when the service stops: the stop does not
    // wait for it through the 10 s read time-out, and it counts as open until then.
    void stopDoesNotWaitForASilentConnection()
    {
        // Uses a service of its own because it stops it, and the shared one is still needed by the
        // functions that follow.
        auto local = test::startLocalService({.trustedByClient = false});
        // A bare TCP socket, so not even the TLS handshake begins and the server side is left
        // waiting for its first byte.
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(local->service().port()));
        QVERIFY(silent.waitForConnected(5000));
        // Polled, because the connection is complete for the socket before the service's own
        // thread has accepted and counted it.
        QTRY_COMPARE(local->service().openConnections(), size_t(1));
        QElapsedTimer clock;
        clock.start();
        local->service().stop();
        // The 8 s bound lies below the 10 s read time-out, so a stop that sat the time-out through
        // would fail.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        // Compared once and not polled: the count must already be zero when stop() returns.
        QCOMPARE(local->service().openConnections(), size_t(0));
    }

    void adminRouteNeedsTheToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QString() << 403;
        QTest::newRow("wrong") << QString(40, 'x') << 403;
        // Data functions run after initTestCase, so the service exists and its token can be read
        // here.
        QTest::newRow("right") << QString::fromStdString(m_local->service().config().adminToken) << 200;
    }
    void adminRouteNeedsTheToken()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        httplib::Headers headers;
        if (!token.isEmpty())
            headers.emplace(service::kAdminTokenHeader, token.toStdString());
        auto client = clientOf(service());
        // The request is the same in all rows, so the token alone decides. The fault lasts for one
        // request, which the echo below uses up: 502 proves that it was set, 200 that the refused
        // call left nothing behind.
        auto result = client->Post(
            "/nv-admin/fault", headers, "{\"route\":\"nv-echo\",\"status\":502,\"times\":1}", "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(client->Get("/nv-echo")->status, status == 200 ? 502 : 200);
        QCOMPARE(client->Get("/nv-admin/requests", headers)->status, status);
        // The header value is hidden in the log for a wrong token as well as for the right one.
        // The row without a token sends no such header and is left out.
        if (!token.isEmpty())
            QCOMPARE(
                service().log().last("nv-admin/fault")->header(service::kAdminTokenHeader), std::string("<hidden>"));
    }

    void accountRoutesCheckAuthAndBody_data()
    {
        QTest::addColumn<QString>("body");  // $AUTH is the service's access string
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("message");  // a part of it
        // The six fields that "test-typed" reads, all valid. Rows about the auth add them so that
        // nothing else can be at fault; rows about one field write their own and end at the bad
        // one.
        const QString rest = R"("name":"Tea","count":3,"price":12.5,"paid":true,"extra":{},"lines":[])";
        QTest::newRow("right auth") << R"({"auth":"$AUTH","client_id":"c1","business_id":"b1",)" + rest + "}" << 200
                                    << "success"
                                    << "read";
        // The account may be named by client_id, by user_id as here, or by parent_id as in a later
        // row. An account with its own string is let in with that string.
        QTest::newRow("account's own auth")
            << QString(R"({"auth":"%1","user_id":"%2",)").arg(kOtherAccess, kOtherAccount) + rest + "}" << 200
            << "success"
            << "read";
        QTest::newRow("no auth") << R"({"client_id":"c1","business_id":"b1",)" + rest + "}" << 401 << "unauthorized"
                                 << R"(body has no "auth")";
        // A wrong type gives 401 for "auth", while "client_id" as a number gives 400: the caller
        // is not known until the auth holds.
        QTest::newRow("auth not a text") << R"({"auth":5,"client_id":"c1",)" + rest + "}" << 401 << "unauthorized"
                                         << R"("auth" must be a text)";
        QTest::newRow("another account's auth")
            << QString(R"({"auth":"%1","client_id":"c1",)").arg(kOtherAccess) + rest + "}" << 401 << "unauthorized"
            << "not the access string of account c1";
        QTest::newRow("service auth for an account with its own")
            << QString(R"({"auth":"$AUTH","parent_id":"%1",)").arg(kOtherAccount) + rest + "}" << 401 << "unauthorized"
            << "not the access string";
        // The marker is replaced and the x stays, so the text sent is the right string with one
        // character too many. A match of the beginning is not enough.
        QTest::newRow("wrong auth") << R"({"auth":"$AUTHx","client_id":"c1",)" + rest + "}" << 401 << "unauthorized"
                                    << "not the access string";
        QTest::newRow("not JSON") << R"({"auth":"$AUTH","client_id":)" << 400 << "bad_request"
                                  << "not JSON";
        QTest::newRow("empty") << "" << 400 << "bad_request"
                               << "body is empty";
        QTest::newRow("a text") << R"("$AUTH")" << 400 << "bad_request"
                                << "object or an array";
        QTest::newRow("client id a number") << R"({"auth":"$AUTH","client_id":7,)" + rest + "}" << 400 << "bad_request"
                                            << R"("client_id" must be a text, not a whole number)";
        QTest::newRow("missing key") << R"({"auth":"$AUTH","client_id":"c1","name":"Tea"})" << 400 << "bad_request"
                                     << R"(body: "count" is missing)";
        QTest::newRow("count as text") << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":"3"})" << 400
                                       << "bad_request"
                                       << R"("count" must be a whole number, not a text)";
        // A number with a fraction is refused and not rounded: 2.5 becomes neither 2 nor 3.
        QTest::newRow("fractional count")
            << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":2.5})" << 400 << "bad_request"
            << R"("count" must be a whole number)";
        // Decimals and flags may also come as texts: "12.50" reads as 12.5 and "false" as a flag.
        // A comma in the decimal is refused in the next row, and so is the number 1 for a flag
        // after it.
        QTest::newRow("decimal text")
            << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":3,"price":"12.50","paid":"false","extra":{},"lines":[1]})"
            << 200 << "success"
            << "read";
        QTest::newRow("decimal text with a comma")
            << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":3,"price":"12,5"})" << 400 << "bad_request"
            << R"("price" must be a decimal)";
        QTest::newRow("flag as a number")
            << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":3,"price":1,"paid":1})" << 400 << "bad_request"
            << R"("paid" must be true or false, not a whole number)";
        QTest::newRow("array in place of an object")
            << R"({"auth":"$AUTH","client_id":"c1","name":"Tea","count":3,"price":1,"paid":true,"extra":[]})" << 400
            << "bad_request"
            << R"("extra" must be an object, not an array)";
    }
    void accountRoutesCheckAuthAndBody()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, response);
        QFETCH(QString, message);
        // Done on the fetched copy, so the rows can be written without knowing the string, which
        // belongs to the running service.
        body.replace("$AUTH", QString::fromStdString(service().config().accessString));
        auto result = clientOf(service())->Post("/test-typed", body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        const auto [gotResponse, gotMessage] = actionOf(result->body);
        QCOMPARE(gotResponse, response);
        // A part is enough, so the rows do not depend on the full wording of the message. The
        // whole message is printed when the part is not in it.
        QVERIFY2(gotMessage.contains(message), qPrintable(gotMessage));
        // The access string is never echoed back.
        QVERIFY(
            !QString::fromStdString(result->body).contains(QString::fromStdString(service().config().accessString)));
        if (status == 200) {
            const auto answer = json::Json::parse(result->body);
            // Both rows that succeed with different writings of the price, 12.5 and "12.50", must
            // come out as the same number. All successful rows use a count of 3.
            QVERIFY(answer["price"] == 12.5);
            QVERIFY(answer["count"] == 3);
        }
    }

    void arrayRoutesCheckEveryRecord_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kept");
        // The rows are built from two good records, with the second one changed by replacing part
        // of its text. QString(b) makes a copy first, since replace() works in place.
        const QString a = R"({"auth":"$AUTH","sales_id":"s1","client_id":"c1","business_id":"b1","paid_amount":5.0})";
        const QString b = R"({"auth":"$AUTH","sales_id":"s2","client_id":"c1","business_id":"b1","paid_amount":1})";
        QTest::newRow("two records") << "[" + a + "," + b + "]" << 200 << "2 added" << 2;
        QTest::newRow("posted twice") << "[" + a + "," + a + "]" << 200 << "1 added" << 1;
        // Record 1 is valid in this row and still 0 are kept: the batch is checked as a whole
        // before anything is stored. The rows with a bad second record below expect the same.
        QTest::newRow("another account") << "[" + a + "," + QString(b).replace("\"c1\"", "\"c2\"") + "]" << 400
                                         << "record 2 is for another account" << 0;
        QTest::newRow("another business") << "[" + a + "," + QString(b).replace("\"b1\"", "\"b2\"") + "]" << 400
                                          << "record 2 is for another business" << 0;
        // The first record sets the business of the whole body, so a record that names none counts
        // as one for another business.
        QTest::newRow("no business") << "[" + a + "," + QString(b).replace(R"("business_id":"b1",)", "") + "]" << 400
                                     << "record 2 is for another business" << 0;
        QTest::newRow("record without auth") << "[" + a + "," + QString(b).replace(R"("auth":"$AUTH",)", "") + "]"
                                             << 401 << R"(record 2 has no "auth")" << 0;
        QTest::newRow("record with another account's auth")
            << "[" + a + "," + QString(b).replace("$AUTH", kOtherAccess) + "]" << 401
            << "record 2: \"auth\" is not the access string of account c1" << 0;
        QTest::newRow("record not an object") << "[" + a + ",[]]" << 400 << "record 2 must be a JSON object" << 0;
        QTest::newRow("record without its id") << "[" + QString(a).replace(R"("sales_id":"s1",)", "") + "]" << 400
                                               << R"(record 1: "sales_id" is missing)" << 0;
        // An empty array is refused and does not pass as a success with nothing to do.
        QTest::newRow("no records") << "[]" << 400 << "holds no records" << 0;
    }
    void arrayRoutesCheckEveryRecord()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, kept);
        // The number kept is compared as an absolute count, so records of earlier rows have to go.
        // This empties the table for all accounts, the demo account included.
        service().db().execute("DELETE FROM records");
        body.replace("$AUTH", QString::fromStdString(service().config().accessString));
        auto result = clientOf(service())->Post("/test-put-sales", body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        const auto [response, gotMessage] = actionOf(result->body);
        QVERIFY2(gotMessage.contains(message), qPrintable(gotMessage));
        QCOMPARE(service().db().records().count("c1", "b1", "sales"), size_t(kept));
        // Records refused for naming c2 or b2 must not have been filed under that name either. The
        // sum is zero only if both counts are.
        QCOMPARE(
            service().db().records().count("c2", "b1", "sales") + service().db().records().count("c1", "b2", "sales"),
            size_t(0));
    }

    void recordComesBackAsWritten()
    {
        service().db().execute("DELETE FROM records");
        const std::string auth = service().config().accessString;
        // The values are chosen so that a change of form would show: 2.0 and 5.0 must not turn
        // into 2 and 5, -0.25 keeps its sign, and the Arabic text must come back unescaped. The
        // auth is part of the stored record too.
        const std::string sale = "{\"auth\":\"" + auth + "\","
            + R"("sales_id":"s1","client_id":"c1","business_id":"b1","item":"شاي أخضر","item_qty":2.0,)"
              R"("unit_price":12.5,"paid_amount":5.0,"token_number":7,"rounding_off":-0.25})";
        // The beginning of a body without its closing brace. Each request below adds its own
        // account and business.
        const std::string caller = "{\"auth\":\"" + auth + "\",";
        auto client = clientOf(service());
        QCOMPARE(client->Post("/test-put-sales", "[" + sale + "]", "application/json")->status, 200);
        // A second delivery of the same sale leaves one record.
        QCOMPARE(client->Post("/test-put-sales", "[" + sale + "]", "application/json")->status, 200);
        auto listed =
            client->Post("/test-list-sales", caller + R"("client_id":"c1","business_id":"b1"})", "application/json");
        QVERIFY(listed);
        QCOMPARE(listed->status, 200);
        QCOMPARE(QString::fromStdString(listed->body), QString::fromStdString("[" + sale + "]"));
        // Another business of the account sees none of it.
        listed =
            client->Post("/test-list-sales", caller + R"("client_id":"c1","business_id":"b2"})", "application/json");
        QCOMPARE(QString::fromStdString(listed->body), QString("[]"));

        // The store itself: get, replace in place, remove, seed.
        auto& records = service().db().records();
        // Account, business, kind and id, in this order. They match the client_id, business_id and
        // sales_id of the sale above and the "sales" of the test route.
        const service::RecordKey key{"c1", "b1", "sales", "s1"};
        QCOMPARE(records.get(key), std::optional(sale));
        json::Json changed = json::Json::parse(sale);
        changed["paid_amount"] = 6.0;
        // put() returns true for a new record and false when it replaced one. The key s1 exists
        // from the requests above, so false is expected here.
        QVERIFY(!records.put(key, changed));
        QCOMPARE(records.get(key), std::optional(json::dump(changed)));
        QVERIFY(QString::fromStdString(*records.get(key)).contains("\"paid_amount\":6.0,"));
        // remove() tells whether there was something to remove: true the first time, false once
        // the record is gone. Neither a get nor a remove of a missing key is an error.
        QVERIFY(records.remove(key));
        QVERIFY(!records.get(key));
        QVERIFY(!records.remove(key));
        const auto lines = json::Json::parse(R"([{"sales_id":"s9","product_id":"p1","qty":1.0},)"
                                             R"({"sales_id":"s9","product_id":"p2","qty":2.5}])");
        // Two id fields, because both lines belong to sale s9. Their values are joined with a
        // slash into s9/p1 and s9/p2; with sales_id alone the second line would take the place of
        // the first.
        QCOMPARE(records.seed("c1", "b1", "sale-lines", {"sales_id", "product_id"}, lines), size_t(2));
        QCOMPARE(
            records.get({"c1", "b1", "sale-lines", "s9/p2"}),
            std::optional<std::string>(R"({"sales_id":"s9","product_id":"p2","qty":2.5})"));
        QCOMPARE(
            QString::fromStdString(records.listJson("c1", "b1", "sale-lines")),
            QString(
                R"([{"sales_id":"s9","product_id":"p1","qty":1.0},{"sales_id":"s9","product_id":"p2","qty":2.5}])"));

        // The admin route seeds the same way.
        auto seeded = client->Post(
            "/nv-admin/seed-records",
            adminHeaders(service()),
            R"({"client_id":"c3","business_id":"b3","kind":"customers","id_keys":["customer_id"],)"
            R"("records":[{"customer_id":"k1","balance":0.0}]})",
            "application/json");
        QCOMPARE(seeded->status, 200);
        QCOMPARE(
            records.get({"c3", "b3", "customers", "k1"}),
            std::optional<std::string>(R"({"customer_id":"k1","balance":0.0})"));
        // Without the token it is 403, although the body also lacks most of its fields.
        QCOMPARE(client->Post("/nv-admin/seed-records", R"({"client_id":"c3"})", "application/json")->status, 403);
    }

    // A double is written with the fewest digits that read back as the same value: 12.5 needs
    // three, while 0.1 + 0.2 needs all of 0.30000000000000004. A whole double keeps its ".0", so
    // 5.0 stays different from an integer such as 42.
    void storedNumbersTakeTheirShortestForm()
    {
        QCOMPARE(service::storedText(12.5), std::string("12.5"));
        QCOMPARE(service::storedText(5.0), std::string("5.0"));
        QCOMPARE(service::storedText(0.1 + 0.2), std::string("0.30000000000000004"));
        QCOMPARE(service::storedText(std::int64_t{42}), std::string("42"));
    }

    // Builds a database file by hand with the old table, then opens it through StateDb and checks
    // that the rows, the passwords and the new tables are all there.
    void migrationKeepsTheDataOfTheFirstSchema()
    {
        QTemporaryDir dir;
        const std::string file = dir.filePath("state.sqlite").toStdString();
        const std::string hash = service::hashPassword("first-password");
        {
            // The schema the first service wrote, with its rows.
            sql::Database old(file);
            old.exec("PRAGMA journal_mode=WAL");
            old.exec("CREATE TABLE IF NOT EXISTS accounts ( mobile TEXT PRIMARY KEY, name TEXT NOT NULL,"
                     " password_hash TEXT NOT NULL, role TEXT NOT NULL DEFAULT 'Admin',"
                     " status TEXT NOT NULL DEFAULT 'active')");
            // Role and status are left to the column defaults, Admin and active. The second row
            // sets both to something else, so the checks can tell that its values were carried
            // over and not filled in again.
            old.execute(
                "INSERT INTO accounts (mobile, name, password_hash) VALUES (?, ?, ?)",
                {std::string("9000000001"), std::string("Demo Owner"), hash});
            old.execute(
                "INSERT INTO accounts (mobile, name, password_hash, role, status) VALUES (?, ?, ?, ?, ?)",
                {std::string("9000000003"), std::string("Clerk"), hash, std::string("Staff"), std::string("blocked")});
        }
        // The first opening migrates the file and the second finds it up to date, so it must
        // change nothing. Each pass adds one record, s0 and then s1, and the count of 1 and then 2
        // shows that the second opening kept the first record.
        for (int opening = 0; opening < 2; ++opening) {
            service::StateDb db(file);
            QVERIFY(db.checkPassword("9000000001", "first-password"));
            const auto rows = db.query("SELECT mobile, name, role, status FROM accounts ORDER BY mobile");
            QCOMPARE(rows.size(), size_t(2));
            QCOMPARE(service::storedText(rows[1][1]), std::string("Clerk"));
            QCOMPARE(service::storedText(rows[1][2]), std::string("Staff"));
            QCOMPARE(service::storedText(rows[1][3]), std::string("blocked"));
            // The owners moved into the users, each its own parent with every right.
            const auto clerk = db.users().find("9000000003");
            QVERIFY(clerk);
            QCOMPARE(clerk->parent, std::string("9000000003"));
            QCOMPARE(clerk->status, std::string("blocked"));
            // The rights do not follow the old role or status: a blocked Staff row still gets all
            // of them.
            QVERIFY(clerk->rights == service::allRights(true));
            QVERIFY(db.users().checkPassword("9000000003", "first-password"));
            // Each area has its own version and is compared with the latest one known, so a new
            // migration needs no change here.
            QCOMPARE(db.areaVersion("users"), service::StateDb::migrations().latest("users"));
            QCOMPARE(db.areaVersion("accounts"), service::StateDb::migrations().latest("accounts"));
            QCOMPARE(db.areaVersion("records"), service::StateDb::migrations().latest("records"));
            for (const char* table : {"schema_migrations", "account_access", "records"})
                QVERIFY2(
                    db.scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)}),
                    table);
            QVERIFY(db.records().put({"c1", "b1", "sales", "s" + std::to_string(opening)}, json::Json{{"a", 1.0}}));
            QCOMPARE(db.records().count("c1", "b1", "sales"), size_t(opening + 1));
        }

        // A file from a newer service is refused, not changed.
        {
            sql::Database raw(file);
            // Marks one area as far ahead of any known version. The block closes this connection
            // before the service opens the file.
            raw.execute("UPDATE schema_migrations SET version = 99 WHERE area = 'records'");
        }
        try {
            service::StateDb db(file);
            QFAIL("a newer schema was opened");
        } catch (const service::ServiceError& e) {
            QVERIFY2(QString(e.what()).contains("newer than this service knows"), e.what());
        }
    }

    void delayedRequestsDoNotHoldTheAdminRoutes()
    {
        // Longer than the 15 s bound at the end, so the requests can finish in time only if the
        // clearing releases them.
        constexpr auto kDelay = 30s;
        service().faults().set("nv-echo", service::Fault::delayed(kDelay));
        // A future from std::async waits for its task when it is destroyed. If a check fails
        // before the faults are cleared, leaving this function takes until the delays run out.
        std::vector<std::future<int>> held;
        for (int i = 0; i < 12; ++i) {
            held.push_back(std::async(std::launch::async, [this] {
                auto client = clientOf(service());
                // Above the 30 s delay, so that a client time-out cannot end a held request and
                // pass for a release.
                client->set_read_timeout(60, 0);
                const auto result = client->Get("/nv-echo");
                return result ? result->status : -1;
            }));
        }
        // All twelve reach the service at once; none waits for a worker.
        QVERIFY(service().log().waitForCount("nv-echo", 12, 10s));

        QElapsedTimer clock;
        clock.start();
        auto client = clientOf(service());
        // An ordinary route must answer while all twelve are held, not just the admin one.
        QCOMPARE(client->Get("/nv-get-user-auth/com.norvado.app")->status, 200);
        auto cleared = client->Post("/nv-admin/clear-faults", adminHeaders(service()), "{}", "application/json");
        QVERIFY(cleared);
        QCOMPARE(cleared->status, 200);
        // Covers both requests above. Five seconds is far below the delay, so neither can have
        // waited for a held request to end.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        for (auto& request : held)
            QCOMPARE(request.get(), 200);  // released by the clearing
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    }

    // The rows stand just outside the limits where there is one: statuses 99 and 600, and 600001
    // ms against the 10 minutes of 600000 ms. The valid row is there to show that the refusals
    // come from the changed value.
    void faultRouteRefusesWhatItCannotHonour_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << R"({"route":"nv-echo","status":502,"delay_ms":10,"times":2})" << 200 << "Fault set";
        QTest::newRow("status too low") << R"({"route":"nv-echo","status":99})" << 400 << R"("status" must be)";
        QTest::newRow("status too high") << R"({"route":"nv-echo","status":600})" << 400 << R"("status" must be)";
        QTest::newRow("status as text") << R"({"route":"nv-echo","status":"502"})" << 400
                                        << R"("status" must be a whole number, not a text)";
        QTest::newRow("negative delay") << R"({"route":"nv-echo","delay_ms":-1})" << 400 << R"("delay_ms" must be)";
        QTest::newRow("huge delay") << R"({"route":"nv-echo","delay_ms":600001})" << 400 << "10 minutes";
        QTest::newRow("fractional delay") << R"({"route":"nv-echo","delay_ms":1.5})" << 400 << "whole number";
        QTest::newRow("fractional times")
            << R"({"route":"nv-echo","status":502,"times":1.5})" << 400 << R"("times" must be a whole number)";
        QTest::newRow("negative times") << R"({"route":"nv-echo","status":502,"times":-1})" << 400
                                        << R"("times" must be a count)";
        QTest::newRow("no times") << R"({"route":"nv-echo","status":502,"times":0})" << 400 << R"("times" must be)";
        // A whole value, but written as a floating-point number and far beyond the range of an
        // integer, so it is refused before any conversion.
        QTest::newRow("times too large") << R"({"route":"nv-echo","status":502,"times":1e30})" << 400
                                         << R"("times" must be a whole number)";
        QTest::newRow("drop as text") << R"({"route":"nv-echo","drop":"yes"})" << 400
                                      << R"("drop" must be true or false)";
        QTest::newRow("body as object") << R"({"route":"nv-echo","body":{}})" << 400 << R"("body" must be a text)";
        // A key that is not known is refused and not skipped. Otherwise "delay" in place of
        // "delay_ms" would set a fault without the delay the test asked for.
        QTest::newRow("unknown key") << R"({"route":"nv-echo","status":502,"delay":5})" << 400
                                     << R"("delay" is not a known key)";
        QTest::newRow("no route") << R"({"status":502})" << 400 << R"("route" is missing)";
        QTest::newRow("leading slash") << R"({"route":"/nv-echo","status":502})" << 400 << "leading";
        // Admin routes cannot carry faults, or a delay on clear-faults could hold up the request
        // that is meant to end it.
        QTest::newRow("admin route") << R"({"route":"nv-admin/clear-faults","delay_ms":100})" << 400 << "admin route";
        QTest::newRow("changes nothing") << R"({"route":"nv-echo"})" << 400 << "changes nothing";
        QTest::newRow("not JSON") << R"({"route":)" << 400 << "not JSON";
    }
    void faultRouteRefusesWhatItCannotHonour()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        auto client = clientOf(service());
        auto result = client->Post("/nv-admin/fault", adminHeaders(service()), body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        const auto [response, gotMessage] = actionOf(result->body);
        QVERIFY2(gotMessage.contains(message), qPrintable(gotMessage));
        // A refused fault is not set.
        QCOMPARE(client->Get("/nv-echo")->status, status == 200 ? 502 : 200);
    }

    void logStaysWithinItsBound()
    {
        QTemporaryDir dir;
        // The sum of the limits: at most 100 entries and 1 MiB in all, bodies up to 64 KiB kept
        // whole, and of longer ones the first 1 KiB. They belong to a separate service, so the
        // shared log keeps its own limits.
        service::RequestLogLimits limits;
        limits.maxEntries = 100;
        limits.maxBytes = 1024 * 1024;
        limits.wholeBody = 64 * 1024;
        limits.bodyPrefix = 1024;
        service::Service bounded({.dataDir = dir.filePath("data").toStdString(), .log = limits});
        bounded.start();
        auto client = clientOf(bounded);

        // Twenty bodies of 5 MiB make 100 MiB, about a hundred times the budget, so keeping even
        // one of them whole would break the bound.
        std::string large(5 * 1024 * 1024, 'x');
        for (int i = 0; i < 20; ++i) {
            // Writes the number over the first eight characters, 7 as "00000007". The length stays
            // the same while each body gets its own hash and prefix, so the checks below can tell
            // the last one from the rest.
            large.replace(0, 8, QByteArray::number(i).rightJustified(8, '0').toStdString());
            QVERIFY(client->Post("/nv-nowhere", large, "application/octet-stream"));
            // Checked after each request, as the bound must hold all the time and not just once
            // the log has been trimmed.
            QVERIFY2(bounded.log().bytes() <= limits.maxBytes, qPrintable(QString::number(bounded.log().bytes())));
        }
        const auto last = bounded.log().last("nv-nowhere");
        QVERIFY(last);
        // Length and hash are those of the full body although only its first 1024 bytes are kept,
        // so a test can still prove what was sent.
        QCOMPARE(last->bodyLength, large.size());
        QVERIFY(last->bodyCut);
        QCOMPARE(last->bodySha256, service::sha256Hex(large));
        QCOMPARE(last->body, large.substr(0, 1024));
        QCOMPARE(bounded.log().count("nv-nowhere"), size_t(20));

        // Small bodies stay whole and raw.
        const std::string small = R"({"b":5.0,"a":"شاي"})";
        QVERIFY(client->Post("/nv-echo", small, "application/json"));
        QCOMPARE(bounded.log().last("nv-echo")->body, small);
        QVERIFY(!bounded.log().last("nv-echo")->bodyCut);

        auto listing = client->Get("/nv-admin/requests", adminHeaders(bounded));
        QVERIFY(listing);
        QCOMPARE(listing->status, 200);
        QVERIFY2(listing->body.size() < 2 * limits.maxBytes, qPrintable(QString::number(listing->body.size())));
        const auto entries = json::Json::parse(listing->body);
        // The last three entries are the last large body, the echo and this listing request
        // itself, which is logged before it is answered. With 20 + 1 + 1 = 22 entries the large
        // body is at index 19.
        const auto& cut = entries[entries.size() - 3];
        QVERIFY(cut["body_cut"] == true);
        QVERIFY(cut["body_length"] == large.size());
        QVERIFY(cut["body_sha256"] == service::sha256Hex(large));

        // Fewer entries than the count allows when the budget says so; never more than the count.
        limits.maxEntries = 2;
        // New limits apply at once to what is already logged: the entries are cut down to two
        // without waiting for another request.
        bounded.log().setLimits(limits);
        QCOMPARE(bounded.log().entries().size(), size_t(2));
    }

    void demoAccountKeepsOnlyAHash()
    {
        const auto config = service().config();
        QVERIFY(service().db().checkPassword(config.demoMobile, config.demoPassword));
        QVERIFY(!service().db().checkPassword(config.demoMobile, config.demoPassword + "x"));
        // SQL text given as a mobile is compared as a plain value, so it matches no account.
        QVERIFY(!service().db().checkPassword("' OR '1'='1", "' OR '1'='1"));
        QFile db(m_local->dataDir() + "/service/state.sqlite");
        // SQLite in WAL mode may hold recent writes in this second file and not yet in the main
        // one, so the search covers both. It may be missing after a checkpoint, which is why
        // failing to open it is no error.
        QFile wal(m_local->dataDir() + "/service/state.sqlite-wal");
        QVERIFY(db.open(QIODevice::ReadOnly));
        QByteArray bytes = db.readAll();
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        QVERIFY(!bytes.contains(QByteArray::fromStdString(config.demoPassword)));
        // Shows that the bytes read really hold the stored hash. Without it the check above would
        // also pass on an empty or wrong file.
        QVERIFY(bytes.contains("pbkdf2-sha256$"));
        QCOMPARE(modeOf(service().dataDir() / "service.conf"), 0600);
        QCOMPARE(modeOf(service().dataDir() / "ca-key.pem"), 0600);
        QCOMPARE(modeOf(service().dataDir() / "server-key.pem"), 0600);
    }

    void usersOfAnAccount()
    {
        QTemporaryDir dir;
        service::StateDb db(dir.filePath("state.sqlite").toStdString());
        // Creating an account also creates its owner as a user. The checks below find that user as
        // its own parent, with the role Admin and all rights.
        db.putAccount("9100000001", "Owner", "owner-pass");
        service::UserRecord clerk;
        clerk.mobile = "9100000002";
        clerk.parent = "9100000001";
        clerk.name = "Clerk";
        clerk.displayName = "Till 1";
        clerk.role = "User";
        clerk.rights = service::allRights(false);
        // One right among many that are off, to show that each keeps its place. It comes out under
        // the name user_export_stock in the JSON checked at the end.
        clerk.rights[3] = true;
        db.users().put(clerk, "clerk-pass");

        const auto owner = db.users().find("9100000001");
        QVERIFY(owner && owner->isOwner());
        QCOMPARE(owner->role, std::string("Admin"));
        QVERIFY(owner->rights == service::allRights(true));
        const auto users = db.users().listByParent("9100000001");
        QCOMPARE(users.size(), size_t(2));
        // The list holds the owner as well as the clerk, with the owner first.
        QCOMPARE(users[1].displayName, std::string("Till 1"));
        // The clerk was stored without a date, so the store has filled it in.
        QVERIFY(!users[1].joinedDate.empty());
        QVERIFY(users[1].rights[3] && !users[1].rights[0]);
        QVERIFY(db.users().checkPassword("9100000002", "clerk-pass"));
        QVERIFY(!db.users().checkPassword("9100000002", "owner-pass"));
        // An unknown mobile gives false like a wrong password does, not an exception.
        QVERIFY(!db.users().checkPassword("9100000009", "clerk-pass"));

        // An update keeps the password and the joined date; a new password replaces the old.
        clerk.status = "blocked";
        clerk.joinedDate = "1999-01-01";
        QVERIFY(db.users().update(clerk));
        QCOMPARE(db.users().find("9100000002")->status, std::string("blocked"));
        QCOMPARE(db.users().find("9100000002")->joinedDate, users[1].joinedDate);
        QVERIFY(db.users().checkPassword("9100000002", "clerk-pass"));
        QVERIFY(db.users().setPassword("9100000002", "new-pass"));
        QVERIFY(!db.users().checkPassword("9100000002", "clerk-pass"));
        clerk.mobile = "9100000009";
        // update() changes existing users and does not insert: for a mobile that is not there it
        // returns false.
        QVERIFY(!db.users().update(clerk));

        // The record as the user list answers it: keys in their order, rights as booleans.
        const auto record = db.users().find("9100000002")->toJson();
        QCOMPARE(record.begin().key(), std::string("mobile"));
        // Nine fields of the user come first and one boolean for each right follows, so a new
        // right raises the size through kRightCount.
        QCOMPARE(record.size(), size_t(9 + service::kRightCount));
        QVERIFY(record["user_export_stock"] == true);
        QVERIFY(record["user_record_supplier_payments"] == false);
    }

    void demoUserIsItsOwnAdmin()
    {
        const auto config = service().config();
        const auto demo = service().db().users().find(config.demoMobile);
        QVERIFY(demo);
        QCOMPARE(demo->parent, config.demoMobile);
        QCOMPARE(demo->role, std::string("Admin"));
        QCOMPARE(demo->status, std::string("active"));
        QVERIFY(demo->rights == service::allRights(true));
        const auto shop =
            service().db().scalar("SELECT COUNT(*) FROM businesses WHERE client_id = ?", {config.demoMobile});
        QCOMPARE(service::storedText(*shop), std::string("1"));
    }

    void demoBusinessSellsFromItsStock()
    {
        const auto config = service().config();
        // Earlier functions empty the records table, so the stock and the customers are prepared
        // here and not taken over from the start of the service.
        service::prepareDemoInventory(service().db(), config);
        service::prepareDemoCustomers(service().db(), config, false);
        const std::string body = "{\"auth\":\"" + config.accessString + "\",\"client_id\":\"" + config.demoMobile
            + "\",\"business_id\":\"" + service::kDemoBusinessId + "\"}";
        auto client = clientOf(service());
        auto answer = client->Post("/get-inventory", body, "application/json");
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        const json::Json products = json::Json::parse(answer->body);
        QVERIFY(products.is_array() && products.size() >= 300);
        std::set<std::string> barcodes, categories;
        for (const json::Json& p : products) {
            const std::string code = p.at("barcode").get<std::string>();
            // Must come before the digits are read: a shorter code would fail here and leave the
            // function, so code[12] below is in range.
            QCOMPARE(code.size(), std::size_t(13));
            int sum = 0;
            // The check digit of an EAN-13 code: the first twelve digits are weighted 1, 3, 1, 3
            // and so on, and the last one fills the sum up to a multiple of ten. A sum of 137
            // needs 3. For 130, 10 - 0 gives 10, which the outer remainder turns into 0.
            for (std::size_t i = 0; i < 12; ++i)
                sum += (code[i] - '0') * (i % 2 ? 3 : 1);
            QCOMPARE(code[12] - '0', (10 - sum % 10) % 10);
            barcodes.insert(code);
            categories.insert(p.at("category_name").get<std::string>());
            // The price is a text in this answer, so it is converted before it is compared.
            QVERIFY(std::stod(p.at("unit_price").get<std::string>()) > 0);
        }
        // A set drops duplicates, so equal sizes mean that no barcode is used twice.
        QCOMPARE(barcodes.size(), products.size());
        QVERIFY(categories.size() >= 5);
        answer = client->Post("/nv-get-product-category", body, "application/json");
        QCOMPARE(json::Json::parse(answer->body).size(), categories.size());
        answer = client->Post("/get-inventory-count", body, "application/json");
        QCOMPARE(json::Json::parse(answer->body).at("count").get<std::size_t>(), products.size());

        // This route names the account by user_id where the inventory uses client_id. The two
        // search fields are sent empty, and the whole list is expected then.
        const std::string customers = "{\"auth\":\"" + config.accessString + "\",\"user_id\":\"" + config.demoMobile
            + "\",\"business_id\":\"" + service::kDemoBusinessId + "\",\"name\":\"\",\"contact_number\":\"\"}";
        answer = client->Post("/nv-get-customers", customers, "application/json");
        QCOMPARE(answer->status, 200);
        const json::Json list = json::Json::parse(answer->body);
        QVERIFY(list.size() >= 3);
        bool wholesale = false;
        for (const json::Json& c : list)
            wholesale = wholesale || c.at("customer_type").get<std::string>() == "wholesale";
        QVERIFY(wholesale);

        // Another account's business is not listed.
        const std::string foreign = "{\"auth\":\"" + config.accessString + "\",\"client_id\":\"" + config.demoMobile
            + "\",\"business_id\":\"not-mine\"}";
        answer = client->Post("/get-inventory", foreign, "application/json");
        // An unknown business gives an object with a response, not an empty array, so a client can
        // tell it from a shop without products.
        QCOMPARE(json::Json::parse(answer->body).at("response").get<std::string>(), std::string("not exists"));
    }

    void clientLoginAnswers_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("password");  // $DEMO: the demo password
        QTest::addColumn<QString>("auth");      // $AUTH: the service's access string
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("response");
        QTest::newRow("demo") << "$MOBILE"
                              << "$DEMO"
                              << "$AUTH" << 200 << "success";
        QTest::newRow("wrong password") << "$MOBILE"
                                        << "$DEMOx"
                                        << "$AUTH" << 200 << "login failed";
        QTest::newRow("blocked") << "9100000012"
                                 << "clerk-pass"
                                 << "$AUTH" << 200 << "blocked";
        // The password is checked before the status: someone with a wrong password learns "login
        // failed" and not that the user is blocked. Failed logins still come with status 200; 401
        // is kept for a wrong access string.
        QTest::newRow("blocked, wrong password") << "9100000012"
                                                 << "other"
                                                 << "$AUTH" << 200 << "login failed";
        QTest::newRow("unknown mobile") << "9100000099"
                                        << "clerk-pass"
                                        << "$AUTH" << 200 << "not_registered";
        QTest::newRow("wrong auth") << "$MOBILE"
                                    << "$DEMO"
                                    << "$AUTHx" << 401 << "unauthorized";
    }
    void clientLoginAnswers()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, password);
        QFETCH(QString, auth);
        QFETCH(int, status);
        QFETCH(QString, response);
        const auto config = service().config();
        service::UserRecord clerk;
        clerk.mobile = "9100000012";
        clerk.parent = config.demoMobile;
        clerk.name = clerk.displayName = "Clerk";
        clerk.status = "blocked";
        // Runs for each row, so the user is written again with the same values and no row depends
        // on an earlier one.
        service().db().users().put(clerk, "clerk-pass");
        mobile.replace("$MOBILE", QString::fromStdString(config.demoMobile));
        // "$DEMOx" becomes the right password with an x behind it, in the same way as "$AUTHx"
        // does for the access string.
        password.replace("$DEMO", QString::fromStdString(config.demoPassword));
        auth.replace("$AUTH", QString::fromStdString(config.accessString));
        const std::string body = json::dump(json::Json{
            {"auth", auth.toStdString()}, {"mobile", mobile.toStdString()}, {"password", password.toStdString()}});
        auto result = clientOf(service())->Post("/nv-client-login", body, "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(actionOf(result->body).first, response);
        if (response == "success") {
            const auto answer = json::Json::parse(result->body);
            // Kept in a list so that positions can be checked. Seven fields come first, with role
            // at index 2 and referral_code at 6, and the rights begin at index 7.
            std::vector<std::string> keys;
            for (auto it = answer.begin(); it != answer.end(); ++it)
                keys.push_back(it.key());
            QCOMPARE(keys.size(), size_t(7 + service::kRightCount));
            QCOMPARE(keys[2], std::string("role"));
            QCOMPARE(keys[6], std::string("referral_code"));
            QCOMPARE(keys[7], std::string("user_add_product"));
            QVERIFY(answer["parent"] == config.demoMobile);
            QVERIFY(answer["role"] == "Admin");
            QVERIFY(answer["user_record_supplier_payments"] == true);
        }
        // The log keeps the request without its password.
        const auto logged = service().log().last("nv-client-login");
        QVERIFY(logged);
        // Holds for all rows, the refused ones too. The mobile must still be readable in the same
        // entry, so the log hides one field and not the whole body.
        QVERIFY(!QString::fromStdString(logged->body).contains(password));
        QVERIFY(QString::fromStdString(logged->body).contains(R"("password":"***")"));
        QVERIFY(QString::fromStdString(logged->body).contains(mobile));
    }

    void restartKeepsItsAuthorityAndSettings()
    {
        QTemporaryDir dir;
        std::string pem;
        service::ServiceConfig first;
        {
            // The inner block ends the first service before the second one opens the same folder.
            // What is compared later is copied out of it first.
            service::Service once({.dataDir = dir.filePath("data").toStdString()});
            once.start();
            pem = once.caPem();
            first = once.config();
        }
        service::Service again({.dataDir = dir.filePath("data").toStdString()});
        again.start();
        // With the same authority, a client that was given the CA file before the restart still
        // accepts the service after it.
        QCOMPARE(again.caPem(), pem);
        QCOMPARE(again.config().cipherKey, first.cipherKey);
        QCOMPARE(again.config().demoPassword, first.demoPassword);
        // The saved password must also still fit the hash in the database, not just be equal in
        // the settings.
        QVERIFY(again.db().checkPassword(first.demoMobile, first.demoPassword));
    }

    void programPrintsItsLinesAndWritesTheClientConfig()
    {
        QTemporaryDir dir;
        QProcess program;
        // Port 0 lets the system pick a free one, so the test does not collide with another
        // service. The real port is taken from the first line printed.
        program.start(
            NV_SERVICE_PROGRAM,
            {"--data-dir",
             dir.filePath("service"),
             "--port",
             "0",
             "--write-client-config",
             dir.filePath("norvado.conf"),
             "--client-data-dir",
             dir.filePath("client")});
        const QStringList lines = readLinesUntilReady(program);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("service https://127.0.0.1:"));
        QVERIFY(lines[1].startsWith("demo mobile: "));
        QVERIFY(lines[2].startsWith("demo password: "));
        QCOMPARE(lines[3], QStringLiteral("ready"));
        const QString baseUrl = lines[0].mid(QStringLiteral("service ").size());
        // Splitting at the colons gives the scheme, the host and then the port with its slash. For
        // a port of 41234 the last part is "41234/", and chopped(1) takes the slash off.
        const QString port = baseUrl.section(':', 2).chopped(1);

        QFile config(dir.filePath("norvado.conf"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(config.readAll());
        QVERIFY(text.contains("[service]\nbase_url = " + baseUrl + "\nca_file = " + dir.filePath("service/ca.pem")));
        // 32 and 16 characters of one byte each are the 256-bit key and the 128-bit IV that
        // AES-256 in CBC mode needs.
        QVERIFY(text.contains(QRegularExpression("\\[auth\\]\nkey = [A-Za-z0-9]{32}\niv = [A-Za-z0-9]{16}\n")));
        QVERIFY(text.contains("[storage]\ndata_dir = " + dir.filePath("client")));
        QCOMPARE(modeOf(dir.filePath("norvado.conf").toStdString()), 0600);
        QVERIFY(QFileInfo(dir.filePath("client")).isDir());

        // Its pid file names it; a second one on the same folder says that one runs and gives up,
        // and a second one on the same port says so.
        QFile pidFile(dir.filePath("service/service.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QCOMPARE(pidFile.readAll().trimmed().toLongLong(), program.processId());
        pidFile.close();
        QProcess sameFolder;
        // The first program is still running here, which both attempts depend on. This one asks
        // for another port, so the folder is the one thing they share.
        sameFolder.start(NV_SERVICE_PROGRAM, {"--data-dir", dir.filePath("service"), "--port", "0"});
        QVERIFY(sameFolder.waitForFinished(20000));
        QVERIFY(sameFolder.exitCode() != 0);
        QVERIFY(QString::fromUtf8(sameFolder.readAllStandardError())
                    .contains(
                        "a service already runs on " + dir.filePath("service") + " (process "
                        + QString::number(program.processId()) + ")"));
        QProcess samePort;
        // Now the folder differs and the port is the same, so the refusal can come only from the
        // port.
        samePort.start(NV_SERVICE_PROGRAM, {"--data-dir", dir.filePath("other"), "--port", port});
        QVERIFY(samePort.waitForFinished(20000));
        QVERIFY(samePort.exitCode() != 0);
        QVERIFY(QString::fromUtf8(samePort.readAllStandardError()).contains("already in use"));

        // On Unix this sends SIGTERM. The program has to handle it and return 0; a process ended
        // by the signal itself would count as a crash exit. The pid file must be gone afterwards,
        // so that the next start finds no trace of this one.
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.filePath("service/service.pid")));
    }
};

// Gives the tests a QCoreApplication, so they need no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestService)
#include "test_service.moc"
