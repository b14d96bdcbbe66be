// What the local service refuses however it is asked: overlong texts, oversized bodies, password
// guessing; and what it keeps out of reach: its files, and the secrets in its request log.
#include "service/lib/body_parser.h"
#include "service/lib/digest.h"
#include "service/lib/gzip.h"
#include "service/lib/log_masking.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"
#include "service_client.h"
#include "support/local_service.h"
#include "support/sale_bills.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace nv;
using namespace std::chrono_literals;

namespace {

// Gives the permission bits of a path without the file type and the set-id bits, or -1 when `stat`
// fails. No mode equals -1, so a missing file fails a comparison with 0600 or 0700 instead of
// passing it.
int modeOf(const std::filesystem::path& path)
{
    // The word `struct` is needed: the function `stat` has the same name and would hide the type.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

}  // namespace

// One service is started for the whole class and shared by the tests that leave its passwords and
// sign-in counts as they are. Tests that lock a number out, change a password, restart on kept
// data or look at the files build their own `Service` in a temporary folder, so that nothing they
// do holds up a later test. A slot ending in `_data` fills the rows its namesake then runs through
// one by one.
class TestServiceLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }
    // The `auth` value of the shared service. Tests with a service of their own read the string
    // from that service's config instead.
    std::string access() { return service().config().accessString; }

    // Takes the service as an argument because its callers run their own. Each call uses the demo
    // number, so repeated wrong passwords add up against one and the same number.
    test::ServiceAnswer signIn(service::Service& on, const std::string& password)
    {
        return test::postTo(
            on,
            "nv-client-login",
            json::Json{{"auth", on.config().accessString}, {"mobile", on.config().demoMobile}, {"password", password}});
    }

    // `size` blanks posted to `path`, with their length declared or in chunks.
    static httplib::Result
    postBlanks(service::Service& on, const std::string& path, size_t size, bool chunked, httplib::Headers headers = {})
    {
        auto client = test::serviceClient(on);
        // Static, so both senders below can use it without a capture and without building a
        // megabyte per call. It also bounds a single write: 2.5 MiB go out as 1, 1 and 0.5 MiB.
        static const std::string chunk(1024 * 1024, ' ');
        auto left = std::make_shared<size_t>(size);
        // In this form the client doesn't know the length beforehand, so the server can find out
        // that the body is too large only by reading it. The sender is called again and again, and
        // `left` is shared so that the count survives from one call to the next.
        if (chunked)
            return client->Post(
                path,
                headers,
                [left](size_t, httplib::DataSink& sink) {
                    // The last chunk may be shorter. With nothing left `n` is 0, the write is
                    // skipped and the body is simply closed, which also covers a size of 0.
                    const size_t n = std::min(*left, chunk.size());
                    *left -= n;
                    // A failed write, as when the server has closed the connection, makes this
                    // false, and returning false ends the sending. `done` has to be called once
                    // nothing is left, for without a declared length nothing else marks the end of
                    // the body.
                    const bool more = n == 0 || sink.write(chunk.data(), n);
                    if (*left == 0)
                        sink.done();
                    return more;
                },
                "application/json");
        // Here the size goes out as the declared length, before any of the body. The client asks
        // again with the length still open until all of it is written, so each call may send less
        // than it was asked for.
        return client->Post(
            path,
            headers,
            size,
            [](size_t, size_t length, httplib::DataSink& sink) {
                return sink.write(chunk.data(), std::min(length, chunk.size()));
            },
            "application/json");
    }

private Q_SLOTS:
    void initTestCase() { m_local = test::startLocalService({.trustedByClient = false}); }
    // Runs after each test and each data row, so a shared service that doesn't settle is reported
    // at the row that caused it and not at a later one.
    void cleanup() { QVERIFY(m_local->settle()); }

    // The sign of `length` says where the long text goes: positive into `item`, negative into the
    // nested `extra.note`. Its size is the absolute value, so -65537 means 65537 letters one level
    // down.
    void textValueLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("where");  // "" when it is taken
        QTest::newRow("64 KiB") << 64 * 1024 << "";
        QTest::newRow("64 KiB + 1 in a line") << 64 * 1024 + 1 << R"(record 2: "item" is longer than 64 KiB)";
        QTest::newRow("64 KiB + 1 deeper") << -(64 * 1024 + 1) << R"(record 2: "extra.note" is longer than 64 KiB)";
    }
    // Sends two records of which the first is in order and the second may carry the long text. The
    // refusal must therefore say "record 2", counting from one, and must name the nested value by
    // its dotted path.
    void textValueLimit()
    {
        QFETCH(int, length);
        QFETCH(QString, where);
        const std::string text(size_t(std::abs(length)), 'x');
        json::Json lines = json::Json::array();
        for (int i = 0; i < 2; ++i) {
            // Identifiers carry the length, so the rows of this test don't meet each other's
            // records in the shared store. The two lines of a batch share the sale and differ in
            // `product_id`.
            json::Json line{
                {"auth", access()},
                {"sales_id", "LIMIT-" + std::to_string(length)},
                {"client_id", service().config().demoMobile},
                {"business_id", service::kDemoBusinessId},
                {"invoice_no", "L/" + std::to_string(length)},
                {"product_id", "p" + std::to_string(i)},
                {"item", "Tea"},
                {"sales_date", "2025/01/02 10:11:12 AM"},
                {"item_qty", 1.0},
                {"extra", json::Json::object()}};
            if (i == 1 && length > 0)
                line["item"] = text;
            if (i == 1 && length < 0)
                line["extra"]["note"] = text;
            lines.push_back(line);
        }
        // Counted before sending, because other tests book sales in the same store. After a
        // refusal the count must be unchanged, which shows that the valid first record wasn't
        // booked on its own either.
        const size_t before =
            service().db().records().count(service().config().demoMobile, service::kDemoBusinessId, "sales");
        const auto answer = test::postTo(service(), "nv-post-sales", test::billed(lines));
        if (where.isEmpty()) {
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.response(), std::string("success"));
            return;
        }
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.json.value("message", ""), where.toStdString());
        QCOMPARE(
            service().db().records().count(service().config().demoMobile, service::kDemoBusinessId, "sales"), before);
    }

    // Each route takes bodies up to its own size: a form, a batch the program uploads whole; a
    // larger one is refused from its declared length before it is read, or once read when it
    // came in chunks.
    void bodyLimitsPerRoute_data()
    {
        // The column types must match the values streamed into the rows exactly, which is why the
        // limits are first turned into `qulonglong` constants.
        QTest::addColumn<QString>("route");
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");
        constexpr qulonglong kForm = service::kFormBody;
        constexpr qulonglong kBatch = service::kBatchBody;
        QTest::newRow("a form at its size") << "nv-echo" << kForm << false << 200;
        QTest::newRow("a form past it") << "nv-echo" << kForm + 1 << false << 413;
        QTest::newRow("a form past it, in chunks") << "nv-echo" << kForm + 1 << true << 413;
        QTest::newRow("sign-in past a form") << "nv-client-login" << kForm + 1 << false << 413;
        // Blanks are no JSON: taken in, then refused as what they are.
        QTest::newRow("a batch at its size") << "nv-post-sales" << kBatch << false << 400;
        QTest::newRow("a batch past it") << "nv-post-sales" << kBatch + 1 << false << 413;
    }
    void bodyLimitsPerRoute()
    {
        QFETCH(QString, route);
        QFETCH(qulonglong, size);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        const std::string path = "/" + route.toStdString();
        // The log stands in for an answer: when the connection breaks off before a status arrives,
        // an unchanged count is the remaining proof that the request didn't reach the route.
        const size_t before = service().log().count(route.toStdString());
        const httplib::Result result = postBlanks(service(), path, size, chunked);
        if (status == 413 && !chunked) {
            // Refused from the headers: a client still writing when the server closes may see
            // the connection go. Either way nothing reached the route.
            if (result)
                QCOMPARE(result->status, 413);
            QCOMPARE(service().log().count(route.toStdString()), before);
            return;
        }
        // From here an answer is required. A body in chunks is refused after reading, and bodies
        // within the limit are read whole, so the client has no reason to lose the connection.
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 413)
            QCOMPARE(json::Json::parse(result->body).value("response", ""), std::string("too_large"));
    }

    // A batch holds a bounded number of records, however small each is: one more is refused
    // whole (413) before any is booked; a batch at the bound is taken.
    void batchesHoldBoundedRecords_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<qulonglong>("records");
        QTest::addColumn<int>("status");
        constexpr qulonglong kBound = service::kBatchRecords;
        QTest::newRow("sales at the bound") << "nv-post-sales" << kBound << 200;
        QTest::newRow("sales past it") << "nv-post-sales" << kBound + 1 << 413;
        QTest::newRow("deletions past it") << "nv-sales-invoice-delete" << kBound + 1 << 413;
    }
    // Sends the same lines to either route and compares the number of stored rows before and
    // after. The exact growth matters: at the bound each record must be booked, one past it none
    // at all.
    void batchesHoldBoundedRecords()
    {
        QFETCH(QString, route);
        QFETCH(qulonglong, records);
        QFETCH(int, status);
        // The record count is part of each identifier, so the batch at the bound and the one past
        // it have no identifiers in common. Were they shared, an unchanged count could also mean
        // that known records came again.
        const std::string prefix = "BOUND-" + std::to_string(records) + "-";
        json::Json lines = json::Json::array();
        for (qulonglong i = 0; i < records; ++i)
            lines.push_back(
                {{"auth", access()},
                 {"sales_id", prefix + std::to_string(i)},
                 {"client_id", service().config().demoMobile},
                 {"business_id", service::kDemoBusinessId},
                 {"invoice_no", prefix + std::to_string(i)},
                 {"product_id", "bound-p"},
                 {"sales_date", "2025/01/02 10:11:12 AM"},
                 {"item_qty", 1.0},
                 {"unit_price", 1.0}});
        // Looks at the table the route writes to, sales or deletions. A count of sales would prove
        // nothing about a refused batch of deletions.
        const auto count = [&] {
            return service().db().records().count(
                service().config().demoMobile,
                service::kDemoBusinessId,
                route == "nv-post-sales" ? "sales" : "deleted_sales");
        };
        const size_t before = count();
        const auto answer = test::postTo(service(), route.toStdString(), test::billed(lines));
        QCOMPARE(answer.status, status);
        QCOMPARE(count(), before + (status == 200 ? records : 0));
        if (status == 413)
            QCOMPARE(answer.response(), std::string("too_large"));
    }

    // Under sessions a body larger than a form is parsed only for a signed-in user, or with the
    // admin token on the admin routes: anyone else is refused from the headers.
    void largeBodiesNeedTheSender()
    {
        QTemporaryDir dir;
        service::Service guarded({.dataDir = dir.filePath("data").toStdString()});
        guarded.start();
        // A missing token gives an empty string here instead of an exception, and the check that
        // follows stops the test before an empty token could be sent as if it were a session.
        const std::string token =
            signIn(guarded, guarded.config().demoPassword).json.value(service::kSessionTokenKey, "");
        QVERIFY(!token.empty());
        // One byte more than a form may have, the smallest size for which the sender matters.
        const size_t size = service::kFormBody + 1;
        // A lost connection is turned into status 0, which matches none of the expected values and
        // so shows up as a failed comparison.
        const auto statusOf = [&](const std::string& path, httplib::Headers headers) {
            const httplib::Result result = postBlanks(guarded, path, size, false, std::move(headers));
            return result ? result->status : 0;
        };
        // The statuses tell how far a request came. 401 and 403 are given without a valid sender;
        // 400 means the blanks were read and then found not to be JSON, so it is the sign that the
        // sender was let through.
        QCOMPARE(statusOf("/nv-post-sales", {}), 401);
        QCOMPARE(statusOf("/nv-post-sales", {{"Authorization", "Bearer 0123"}}), 401);
        QCOMPARE(statusOf("/nv-post-sales", {{"Authorization", "Bearer " + token}}), 400);  // read: no JSON
        QCOMPARE(statusOf("/nv-admin/seed-records", {}), 403);
        QCOMPARE(statusOf("/nv-admin/seed-records", {{"X-Admin-Token", guarded.config().adminToken}}), 400);
    }

    // A body is read as the JSON parser of the records reads it, whatever its size: a key given
    // twice keeps its first place and its last value, in a small object and in one of many keys.
    void bodiesReadAsJsonReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("scalars") << R"([null,true,false,-3,18446744073709551615,5.0,1e-7,"شاي",""])";
        QTest::newRow("a byte order mark") << "\xEF\xBB\xBF[1]";
        // The second `a` replaces the value but not the place: the result is `a` with
        // `{"x":[1,2]}` first, then `b` with 3.
        QTest::newRow("a key twice") << R"({"a":1,"b":{"c":2},"a":{"x":[1,2]},"b":3})";
        QString many = "{";
        // 300 entries over 200 names, so `k0` to `k99` come twice and the others once. `k5` is
        // given 5 and later 205, and must end as 205 in its old place. The nested object repeats
        // `k1` by itself, apart from the outer `k1`.
        for (int i = 0; i < 300; ++i)
            many += QString("\"k%1\":%2,").arg(i % 200).arg(i);
        many += "\"nested\":[{\"k1\":1,\"k1\":2}]}";
        QTest::newRow("many keys, some twice") << many;
        QTest::newRow("escaped keys") << "{\"pass\\u0077ord\":1,\"password\":2,\"\\\"\":3}";
        QTest::newRow("records") << R"([{"auth":"a","item_qty":1.0},{"auth":"b","extra":{}}])";
        // Whole numbers beyond 64 bits are read as doubles, with the rest of the body as before.
        QString longNumbers =
            R"({"n":18446744073709551616,"m":-9223372036854775809,"q":123456789012345678901234567890,)";
        // The first two numbers lie one beyond what an unsigned and a signed 64-bit integer can
        // hold. The loop repeats `k0` to `k14`, and the last entry gives `n` again, so the rules
        // for repeated keys are tried in a body that also holds long numbers: `n` ends as 1e3.
        for (int i = 0; i < 40; ++i)
            longNumbers += QString("\"k%1\":[%2,{\"a\":1,\"a\":2}],").arg(i % 25).arg(i);
        longNumbers += R"("n":1e3})";
        QTest::newRow("numbers past 64 bits") << longNumbers;
    }
    void bodiesReadAsJsonReadsThem()
    {
        QFETCH(QString, text);
        const std::string body = text.toStdString();
        const service::ParsedBody parsed = service::parseBody(body);
        QVERIFY(parsed.json);
        // Compared as written text, not only as equal values, so the form in which a number was
        // read counts as well.
        QCOMPARE(json::dump(*parsed.json), json::dump(json::Json::parse(body)));
    }

    // There are two ways not to get JSON: no value and no message, for text that doesn't parse,
    // and no value with a message, for text that is nested too deeply. An empty `refusal`
    // therefore doesn't mean that the body was read.
    void bodiesThatAreNotReadAsJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("not JSON") << "auth=xyz"
                                  << "";
        QTest::newRow("cut off") << R"({"a":[1,2)"
                                 << "";
        QTest::newRow("trailing bytes") << R"({"a":1} x)"
                                        << "";
        // The largest double is about 1.8e308, so 1e400 would become infinity, for which JSON has
        // no notation.
        QTest::newRow("a number past any double") << R"({"a":1e400})"
                                                  << "";
        // The outermost array isn't counted as a level: 65 brackets make 64 levels inside it and
        // are read, and the 66th is the first to be refused.
        QTest::newRow("65 levels") << QString("[").repeated(65) + QString("]").repeated(65) << "";
        QTest::newRow("66 levels") << QString("[").repeated(66) + QString("]").repeated(66)
                                   << "the body is nested more than 64 levels deep";
        // An integer past 64 bits in the middle must not get round the depth limit: the answer is
        // the same as without it.
        QTest::newRow("66 levels and a long number") << QString("[").repeated(66) + "123456789012345678901234567890"
                + QString("]").repeated(66) << "the body is nested more than 64 levels deep";
    }
    void bodiesThatAreNotReadAsJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const service::ParsedBody parsed = service::parseBody(text.toStdString());
        QCOMPARE(QString::fromStdString(parsed.refusal), refusal);
        // Only the 65 levels are read.
        QCOMPARE(parsed.json.has_value(), text.startsWith("[[[") && refusal.isEmpty());
    }

    void wrongPasswordsWait()
    {
        // The window runs on a clock of the test's own, so a slow machine cannot let the first
        // attempts leave it before the last is made.
        auto elapsed = std::make_shared<std::atomic<std::chrono::system_clock::rep>>(0);
        // The test's time is this fixed start plus `elapsed`. The offset is atomic and shared
        // because the service holds a copy of the clock and may ask it while handling a request,
        // as the test moves it on.
        const auto start = std::chrono::system_clock::now();
        QTemporaryDir dir;
        service::Service limited(
            {.dataDir = dir.filePath("data").toStdString(),
             .signInLimits = {.attempts = 5, .window = std::chrono::minutes(10), .clock = [start, elapsed] {
                                  return start + std::chrono::system_clock::duration(elapsed->load());
                              }}});
        limited.start();
        // The offset is kept in ticks of the system clock, whose length differs between platforms,
        // so the seconds are converted and not added as they are.
        const auto advance = [&elapsed](std::chrono::seconds by) {
            *elapsed += std::chrono::duration_cast<std::chrono::system_clock::duration>(by).count();
        };
        const std::string password = limited.config().demoPassword;
        // The wrong attempts fall at 0, 10, 20, 30 and 40 s, and the clock stands at 50 s
        // afterwards. They differ in time so that the wait can be seen to run from the first of
        // them.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(signIn(limited, password + "x").response(), std::string("login failed"));
            advance(std::chrono::seconds(10));
        }
        // The first attempt was 50 s ago: free again 550 s from now, for the right password too.
        for (const std::string& tried : {password + "x", password}) {
            // Both tries are told 550 s. If a refused try counted as an attempt, the second would
            // have to wait for the attempt made at 10 s as well, and would be told 560.
            const auto waiting = signIn(limited, tried);
            QCOMPARE(waiting.status, 429);
            QCOMPARE(waiting.response(), std::string("too_many_attempts"));
            QCOMPARE(waiting.header("Retry-After"), std::string("550"));
        }
        // Another number is not held up; the number itself may sign in once the wait is over.
        QCOMPARE(
            test::postTo(
                limited,
                "nv-client-login",
                json::Json{{"auth", limited.config().accessString}, {"mobile", "9555555555"}, {"password", "x"}})
                .response(),
            std::string("not_registered"));
        // The clock now stands at 599 s, where the first attempt is still within the ten minutes.
        // One second later it is exactly 600 s old and no longer counts, which leaves four and
        // lets the right password in.
        advance(std::chrono::seconds(549));
        QCOMPARE(signIn(limited, password).status, 429);
        advance(std::chrono::seconds(1));
        QCOMPARE(signIn(limited, password).response(), std::string("success"));

        // The openings of a password change are counted the same way.
        for (int i = 0; i < 6; ++i) {
            // Each opening has a different token of 32 characters, so it is the number that is
            // counted and not a token sent again. The first five are taken, the sixth gets 429.
            const auto answer = test::postTo(
                limited,
                "nv-client-init-password-change",
                json::Json{
                    {"auth", limited.config().accessString},
                    {"token", std::string(31, 'a') + std::to_string(i)},
                    {"mobile", limited.config().demoMobile}});
            QCOMPARE(answer.status, i < 5 ? 200 : 429);
        }
    }

    // Wrong passwords sent at once, and the right one while they are under way: no more of them
    // are checked than the limit allows, and the right one waits too.
    void wrongPasswordsAtOnce()
    {
        QTemporaryDir dir;
        service::Service limited({.dataDir = dir.filePath("data").toStdString()});
        limited.start();
        const std::string password = limited.config().demoPassword;
        // Every thread adds to exactly one of the first two when it gets an expected answer, and
        // to `answered` in any case. "login failed" means the password was really compared, while
        // 429 means it was turned away before that.
        std::atomic<int> checked{0}, held{0}, answered{0};
        std::vector<std::thread> tries;
        for (int i = 0; i < 60; ++i)
            tries.emplace_back([&] {
                const auto answer = signIn(limited, password + "x");
                if (answer.response() == "login failed")
                    ++checked;
                else if (answer.status == 429)
                    ++held;
                ++answered;
            });
        // The right password is sent only when at least five answers are back, while other
        // attempts may still be running. Sent earlier, it could come in ahead of the wrong ones
        // and rightly succeed.
        QVERIFY(QTest::qWaitFor([&] { return answered >= 5; }, 30000));
        const auto right = signIn(limited, password);
        // All threads are joined before anything is compared. A failed comparison leaves the
        // function at once, and destroying a thread that hasn't been joined ends the whole
        // program.
        for (std::thread& t : tries)
            t.join();
        QCOMPARE(right.status, 429);
        // The sum shows that each of the 60 got one of the two expected answers. Without it, an
        // error answer would count as neither and pass unnoticed.
        QCOMPARE(checked + held, 60);
        QVERIFY2(checked <= 5, qPrintable(QString::number(checked)));
    }

    // The count is the store's: a service started again on the same data still makes the number wait.
    void theLimitOutlivesARestart()
    {
        QTemporaryDir dir;
        const std::filesystem::path data = dir.filePath("data").toStdString();
        std::string password;
        {
            // The inner block makes sure that the first service is gone, with its database closed,
            // before the second opens the same folder. The password is copied out because it is
            // needed after that.
            service::Service first({.dataDir = data});
            first.start();
            password = first.config().demoPassword;
            for (int i = 0; i < 5; ++i)
                QCOMPARE(signIn(first, password + "x").response(), std::string("login failed"));
        }
        service::Service again({.dataDir = data});
        again.start();
        const auto answer = signIn(again, password);
        QCOMPARE(answer.status, 429);
        // This service runs on the real clock, so the exact number of seconds isn't known and the
        // header is only required to be there.
        QVERIFY(!answer.header("Retry-After").empty());
    }

    // Files 0600 and folders 0700, also those an older service left open.
    void filesAreTheServicesAlone()
    {
        QTemporaryDir dir;
        const std::filesystem::path data = dir.filePath("data").toStdString();
        std::filesystem::create_directories(data);
        // The modes are set explicitly, for folder and file, because those of newly created ones
        // depend on the umask. Both start out readable by others, so the service has to tighten
        // what it finds and not merely create its own files with care.
        std::filesystem::permissions(data, std::filesystem::perms(0755));
        {
            std::ofstream(data / "ca.pem") << "old";
        }
        std::filesystem::permissions(data / "ca.pem", std::filesystem::perms(0644));
        service::Service fresh({.dataDir = data});
        fresh.start();
        signIn(fresh, fresh.config().demoPassword);  // the WAL has something in it
        QCOMPARE(modeOf(data), 0700);
        int files = 0;
        // The folder is listed while the service is still running: SQLite usually removes the WAL
        // when the last connection closes, and its mode couldn't be looked at then.
        for (const auto& item : std::filesystem::directory_iterator(data)) {
            QVERIFY2(item.is_regular_file(), item.path().c_str());
            QCOMPARE(modeOf(item.path()), 0600);
            ++files;
        }
        QVERIFY(std::filesystem::exists(data / "state.sqlite-wal"));
        QVERIFY(files >= 7);  // settings, 4 certificate files, the state with its WAL
    }

    void secretsAreMaskedInTheLog_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("logged");
        // The text is changed in place and not parsed and written anew: `5.0` and `1e-7` keep
        // their form here, and the odd blanks of the next row stay where they were.
        QTest::newRow("auth and numbers") << R"({"auth":"s3cr3t","count":5.0,"n":1e-7})"
                                          << R"({"auth":"***","count":5.0,"n":1e-7})";
        QTest::newRow("every record") << R"([{"auth":"a","x":1},{ "auth" : "b" }])"
                                      << R"([{"auth":"***","x":1},{ "auth" : "***" }])";
        // An escaped quote inside a value (written without a raw string: moc misreads one).
        QTest::newRow("token, password, code")
            << "{\"token\":\"t\",\"password\":\"p\\\"q\",\"otp\":1234,\"token_number\":3}"
            << R"({"token":"***","password":"***","otp":"***","token_number":3})";
        // The word `auth` as a value hides nothing; what counts is its position as a key. A null
        // under a secret key is replaced too, and like a number it becomes the string `"***"`, so
        // the line remains JSON.
        QTest::newRow("a value that only looks like a key") << R"({"note":"auth","auth":null})"
                                                            << R"({"note":"auth","auth":"***"})";
        QTest::newRow("nested") << R"({"a":{"session_token":"x"}})"
                                << R"({"a":{"session_token":"***"}})";
        QTest::newRow("not JSON") << "auth=xyz"
                                  << "auth=xyz";
        // A key reads as JSON reads it, and what a secret key holds goes whole, whatever it is.
        QTest::newRow("escaped key") << R"({"pass\u0077ord":"p","\u0061uth":"a"})"
                                     << R"({"pass\u0077ord":"***","\u0061uth":"***"})";
        // The whole object is replaced by one string. Masking inside it by name would miss `new`
        // and `old`, which don't sound like secrets.
        QTest::newRow("object under a secret key") << R"({"password":{"new":"p1","old":"p0"},"n":2})"
                                                   << R"({"password":"***","n":2})";
        QTest::newRow("array under a secret key") << R"({"token":["a","b"],"n":2})"
                                                  << R"({"token":"***","n":2})";
        QTest::newRow("code in a text") << R"({"msg":"Dear Ali, OTP is 4821","n":2})"
                                        << R"({"msg":"Dear Ali, OTP is ***","n":2})";
        // A key named for a password, a key or a code, however written; a receipt's token number is none.
        QTest::newRow("password-like keys")
            << R"({"pwd":"a","user_pass":"b","newPassword":"c","x-api-key":"d","otp_code":4821,"token_number":3})"
            << R"({"pwd":"***","user_pass":"***","newPassword":"***","x-api-key":"***","otp_code":"***","token_number":3})";
        // One-time codes in texts, however written: the code before the word, another sign, an
        // escaped line break; a number far from the word, or a phone number, stays.
        QTest::newRow("code before the word") << R"({"msg":"14142 is your OTP"})"
                                              << R"({"msg":"*** is your OTP"})";
        QTest::newRow("code after a point") << R"({"msg":"otp.22360"})"
                                            << R"({"msg":"otp.***"})";
        QTest::newRow("code after a line break") << "{\"msg\":\"OTP\\n30001\"}"
                                                 << "{\"msg\":\"OTP\\n***\"}";
        QTest::newRow("escaped letters") << "{\"msg\":\"\\u004fTP\\u00207788\"}"
                                         << "{\"msg\":\"\\u004fTP\\u0020***\"}";
        QTest::newRow("numbers that are no code") << R"({"msg":"OTP sent to 9000000001 for 20 items"})"
                                                  << R"({"msg":"OTP sent to 9000000001 for 20 items"})";
        // The same 4821 is masked after "OTP is" in an earlier row and stays here, since too many
        // words lie between it and the word. This keeps order numbers legible in the log.
        QTest::newRow("far from the word") << R"({"msg":"OTP sent, your order number is 4821"})"
                                           << R"({"msg":"OTP sent, your order number is 4821"})";
    }
    void secretsAreMaskedInTheLog()
    {
        QFETCH(QString, body);
        QFETCH(QString, logged);
        QCOMPARE(QString::fromStdString(service::maskJsonMembers(body.toStdString(), service::secretKeys())), logged);
    }

    // What the admin route lists is JSON whatever came, and the token of a password change is
    // as hidden as a password.
    void theRequestLogReadsAsJson()
    {
        // Emptied because the entries are then taken by position: the password change must be the
        // first and the echo the second.
        service().log().clear();
        const std::string changeToken = "0123456789abcdef0123456789abcdef";
        QCOMPARE(
            test::postTo(
                service(),
                "nv-client-init-password-change",
                json::Json{{"auth", access()}, {"token", changeToken}, {"mobile", "9000000077"}})
                .status,
            200);
        // Holds two bytes that can't occur in UTF-8, a correct two-byte é, two backslashes, and at
        // the end the first byte of a pair whose second is missing.
        const std::string notUtf8 = "{\"note\":\"\xff\xfe caf\xc3\xa9 a\\\\b \xc3\"}";
        QCOMPARE(test::postTo(service(), "nv-echo", notUtf8).status, 200);

        auto client = test::serviceClient(service());
        const auto listing = client->Get("/nv-admin/requests", {{"X-Admin-Token", service().config().adminToken}});
        QVERIFY(listing && listing->status == 200);
        json::Json entries;
        try {
            entries = json::Json::parse(listing->body);  // throws on bytes that are not UTF-8
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(entries.is_array() && entries.size() >= 2);
        const json::Json& change = entries[0];
        QCOMPARE(change.value("route", ""), std::string("nv-client-init-password-change"));
        QVERIFY(change.value("body", "").find(R"("token":"***")") != std::string::npos);
        // The whole listing is searched, not just the body of that entry, so the token may not
        // turn up in another field either.
        QVERIFY(listing->body.find(changeToken) == std::string::npos);
        // The mark is left out of ordinary entries, not set to false.
        QVERIFY(!change.contains("body_not_utf8"));

        const json::Json& echo = entries[1];
        QCOMPARE(echo.value("route", ""), std::string("nv-echo"));
        // Invalid bytes are written out as `\xff`, while the é stays. Backslashes that were in the
        // body are doubled, two becoming four, so a body that contained the text `\xff` can be
        // told from one that contained the byte.
        QCOMPARE(echo.value("body", ""), std::string("{\"note\":\"\\xff\\xfe caf\xc3\xa9 a\\\\\\\\b \\xc3\"}"));
        QCOMPARE(echo.value("body_not_utf8", false), true);
        // Length and digest are those of the bytes received, not of the text shown: 26 bytes came
        // in, while the written-out form has 37. They still identify the body when the listing no
        // longer shows it byte for byte.
        QCOMPARE(echo.value("body_length", 0), int(notUtf8.size()));
        QCOMPARE(echo.value("body_sha256", ""), service::sha256Hex(notUtf8));
    }

    // Whoever reads the state file finds no token that would complete a password change: only
    // their digests are kept, also those an older service kept in the clear.
    void passwordChangeTokensAreKeptAsDigests()
    {
        QTemporaryDir dir;
        const std::filesystem::path data = dir.filePath("data").toStdString();
        const std::string token = "00112233445566778899aabbccddeeff";
        const std::string oldToken = "ffeeddccbbaa99887766554433221100";
        std::string mobile;
        {
            service::Service fresh({.dataDir = data});
            fresh.start();
            mobile = fresh.config().demoMobile;
            const json::Json open{{"auth", fresh.config().accessString}, {"token", token}, {"mobile", mobile}};
            QCOMPARE(test::postTo(fresh, "nv-client-init-password-change", open).response(), std::string("success"));
            // The same opening sent again succeeds and leaves a single row, as after a request
            // repeated by the client.
            QCOMPARE(test::postTo(fresh, "nv-client-init-password-change", open).response(), std::string("success"));
            const auto rows = fresh.db().query("SELECT token FROM password_tokens");
            QCOMPARE(rows.size(), size_t(1));
            QCOMPARE(service::storedText(rows[0][0]), service::sha256Hex(token));
            // The caller still sends the token itself. The store holds its digest alone, so the
            // service has to digest what comes in before it looks for it.
            QCOMPARE(
                test::postTo(
                    fresh,
                    "nv-client-reset-password",
                    json::Json{
                        {"auth", fresh.config().accessString},
                        {"token", token},
                        {"mobile", mobile},
                        {"password", "second-pass"}})
                    .response(),
                std::string("success"));
            QCOMPARE(signIn(fresh, "second-pass").response(), std::string("success"));
            // A change an older service opened, its token in the clear.
            fresh.db().execute("INSERT INTO password_tokens (token, mobile) VALUES (?, ?)", {oldToken, mobile});
            // With the version one lower, the next start takes the area's last step as not done
            // and runs it again, this time over the row just inserted in the clear.
            fresh.db().execute("UPDATE schema_migrations SET version = version - 1 WHERE area = 'password_tokens'");
        }
        service::Service again({.dataDir = data});
        again.start();
        // The clear token must be gone and its digest must be there. Checking one without the
        // other would also pass if the row had been deleted, or if the digest had been added
        // beside it.
        QVERIFY(!again.db().scalar("SELECT 1 FROM password_tokens WHERE token = ?", {oldToken}));
        QVERIFY(again.db().scalar("SELECT 1 FROM password_tokens WHERE token = ?", {service::sha256Hex(oldToken)}));
        // The change opened before the conversion can still be completed with the token its user
        // holds, so converting the rows cancels nobody's change.
        QCOMPARE(
            test::postTo(
                again,
                "nv-client-reset-password",
                json::Json{
                    {"auth", again.config().accessString},
                    {"token", oldToken},
                    {"mobile", mobile},
                    {"password", "third-pass"}})
                .response(),
            std::string("success"));
    }

    // Targets and headers, by the same rule: the values of parameters and headers named for a
    // secret, and one-time codes however they are encoded.
    void secretsOfTargetsAndHeaders_data()
    {
        QTest::addColumn<QString>("header");  // "" for a target
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // Leaves the header column empty, which is how the test knows to use `maskTarget` and not
        // `maskHeader`.
        const auto target = [](const char* name, const char* text, const char* logged) {
            QTest::newRow(name) << QString() << text << logged;
        };
        const auto header = [](const char* name, const char* text, const char* logged) {
            QTest::newRow(qPrintable(QString("header ") + name)) << name << text << logged;
        };
        target(
            "code in a message",
            "/nv-sms-gateway?to=9&msg=Dear%20Ali,%20OTP:4821%20for",
            "/nv-sms-gateway?to=9&msg=Dear%20Ali,%20OTP:***%20for");
        // `%3A` is a colon. The encoding stays in the log as it came, and the digit in it is not
        // taken for part of the code: 1234 alone is masked.
        target("encoded sign", "/x?msg=OTP%3A1234&x", "/x?msg=OTP%3A***&x");
        target("encoded letters", "/x?msg=%4F%54%50%3A1234", "/x?msg=%4F%54%50%3A***");
        // `%25` is the percent sign, so `%253A` becomes `%3A` and only on a second decoding the
        // colon. One pass would not be enough to see the sign between word and code.
        target("encoded twice", "/x?msg=OTP%253A1234", "/x?msg=OTP%253A***");
        target("form blanks", "/x?msg=Your+OTP+is+5566", "/x?msg=Your+OTP+is+***");
        target("code first", "/x?msg=14142%20is%20your%20OTP", "/x?msg=***%20is%20your%20OTP");
        target("no code", "/x?msg=OTP%20VERIFICATION", "/x?msg=OTP%20VERIFICATION");
        // The word has to stand by itself; as the end of a longer one it doesn't make the number a
        // code.
        target("another word", "/x?msg=LOTP%201234", "/x?msg=LOTP%201234");
        target("in the path", "/otp/1234", "/otp/***");
        target(
            "secret parameters",
            "/nv-x?token=abc&n=1&password=p%20q&auth=zz",
            "/nv-x?token=***&n=1&password=***&auth=***");
        target(
            "password-like parameters",
            "/x?pwd=a&pass=b&key=c&api_key=d&sid=e&userid=norvado&token_number=4",
            "/x?pwd=***&pass=***&key=***&api_key=***&sid=***&userid=norvado&token_number=4");
        // `%70` is the letter p. Names are compared decoded and without regard to case, yet logged
        // as they were written.
        target("encoded parameter names", "/x?%70wd=a&PASS=b", "/x?%70wd=***&PASS=***");
        // The scheme before the blank is kept, which still tells how the client signs in. A value
        // without a scheme, as in the `Proxy-Authorization` row, goes whole.
        header("Authorization", "Bearer abc", "Bearer ***");
        header("Authorization", "Basic dXNlcjpw", "Basic ***");
        header("Proxy-Authorization", "abc", "***");
        header("X-Session-Token", "abc", "***");
        header("Cookie", "sid=abc", "***");
        header("X-Api-Key", "abc", "***");
        header("X-Key", "abc", "***");
        header("X-Pwd", "abc", "***");
        header("Content-Type", "application/json", "application/json");
        header("Keep-Alive", "timeout=5", "timeout=5");
        // The name gives no hint of a secret, but the text is still searched for codes, as a
        // message in a target would be.
        header("X-Note", "OTP:1234", "OTP:***");
    }
    void secretsOfTargetsAndHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        const std::string masked = header.isEmpty() ? service::maskTarget(text.toStdString())
                                                    : service::maskHeader(header.toStdString(), text.toStdString());
        QCOMPARE(QString::fromStdString(masked), logged);
    }

    void oneTimeCodesAreMaskedAsTheGatewayIsAsked()
    {
        // Through the service: the gateway stand-in still keeps the text it was asked to send.
        auto client = test::serviceClient(service());
        QCOMPARE(client->Get("/nv-sms-gateway?userid=n&to=9000000001&msg=Dear%20user,%20OTP:4821")->status, 200);
        const QString target = QString::fromStdString(service().log().last("nv-sms-gateway")->target);
        // The client may send the colon as it is or encoded, so either form of the logged target
        // is accepted.
        QVERIFY2(target.endsWith("OTP:***") || target.endsWith("OTP%3A***"), qPrintable(target));
        // The masking applies to the log and not to the message: the text kept by the gateway
        // still has the full code.
        QCOMPARE(service::smsValue(service::sentSms(service().db()).back(), "msg"), std::string("Dear user, OTP:4821"));
    }

    void largeAnswersAreGzippedFast()
    {
        QVERIFY(service::acceptsGzip("zstd, br, gzip, deflate"));
        QVERIFY(service::acceptsGzip("GZIP;q=0.5"));
        // A weight of 0 means that the client refuses this encoding, so finding the name in the
        // list isn't enough. `x-gzip` below shows that the name must match whole.
        QVERIFY(!service::acceptsGzip("gzip;q=0, br"));
        QVERIFY(!service::acceptsGzip("br, deflate"));
        QVERIFY(!service::acceptsGzip("x-gzip"));

        const json::Json body{
            {"auth", access()},
            {"user_id", service().config().demoMobile},
            {"business_id", service::kDemoBusinessId},
            {"current_count", 0},
            {"end_count", 100000}};
        auto raw = test::serviceClient(service());
        // Unpacking is switched off so that the test sees the bytes as sent. Otherwise the client
        // would hand over the plain list, and neither the declared length nor the saving could be
        // checked.
        raw->set_decompress(false);
        const httplib::Headers accept{{"Accept-Encoding", "zstd, br, gzip, deflate"}};
        auto packed = raw->Post("/get-inventory", accept, json::dump(body), "application/json");
        QVERIFY(packed);
        QCOMPARE(packed->get_header_value("Content-Encoding"), std::string("gzip"));
        QCOMPARE(packed->get_header_value("Content-Length"), std::to_string(packed->body.size()));
        auto plain = raw->Post("/get-inventory", json::dump(body), "application/json");
        QVERIFY(plain && !plain->has_header("Content-Encoding"));
        // The packed answer must be less than a quarter of the plain one: a list of 400,000 bytes
        // has to come in under 100,000.
        QVERIFY(packed->body.size() * 4 < plain->body.size());
        // A small answer is sent as it is.
        auto small = raw->Post("/get-inventory-count", accept, json::dump(body), "application/json");
        QVERIFY(small && !small->has_header("Content-Encoding"));
        QCOMPARE(json::Json::parse(small->body).value("response", ""), std::string("success"));
        // What the gzip holds is the list.
        auto client = test::serviceClient(service());
        auto unpacked = client->Post("/get-inventory", accept, json::dump(body), "application/json");
        QVERIFY(unpacked);
        // This client unpacks by itself, and the result must equal the plain answer byte for byte,
        // so packing changes nothing but the size.
        QCOMPARE(unpacked->body, plain->body);
        // The bytes 1f 8b open every gzip stream. They set it apart from a bare deflate or zlib
        // stream, which a client told to expect gzip couldn't read.
        QCOMPARE(service::gzipFast(plain->body).substr(0, 2), std::string("\x1f\x8b"));
    }
};

// Runs the tests with a core application and no display, so they also work on a machine without a
// screen. The include after it brings in the generated code for the class, which is needed here
// because `Q_OBJECT` stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TestServiceLimits)
#include "test_service_limits.moc"
