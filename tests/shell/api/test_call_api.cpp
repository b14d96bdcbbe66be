/*
 * Runs the program's HTTP clients against a local service that can be told to answer wrongly, late
 * or not at all, and then reads in its log what really arrived. One service, started in
 * initTestCase, serves all tests. A typical test sets a fault for a route, drives the client's
 * task to its end with waitFor, and compares both the answer and the log. After each test cleanup
 * removes the faults, waits for open requests, empties the log and points the client back at the
 * service, so the counts in the log belong to one test.
 */
#include "shell/api/action_call.h"
#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/api/http_request.h"
#include "shell/api/my_http_overrides.h"
#include "shell/api/sms_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/program_settings.h"
#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"
#include "support/local_service.h"
#include "support/service_waits.h"
#include "support/wait_for.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QSslConfiguration>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace nv;
using namespace std::chrono_literals;
using Operation = std::function<QCoro::Task<std::optional<ApiResponse>>()>;

// One operation of the two clients, with what it sends and how long it waits by itself.
struct OperationCase {
    // A function and not a task, because a QCoro task starts running as soon as it is made:
    // building the table would already send the requests.
    Operation run;
    QString method;
    QString route;
    int status = 0;   // what the local service answers
    int ownMs = 0;    // the operation's own time-out, unscaled
};
// QTest columns and QFETCH carry values by meta type, so both types must be declared, outside any
// namespace, before their first use.
Q_DECLARE_METATYPE(OperationCase)
Q_DECLARE_METATYPE(nv::json::Json)

namespace {

json::Json sampleBody()
{
    json::Json body = requestBody("access", "client_id", "9000000001", QStringLiteral("B1"));
    // A whole double keeps its point (5.0) while the integer 3 stays 3, so the service can tell
    // the two apart.
    body["amount"] = 5.0;
    body["rate"] = 12.5;
    body["tiny"] = 1e-7;
    // Gives 0.30000000000000004, the shortest text that reads back as the same double. A writer
    // that rounds would send 0.3 and fail the comparison.
    body["sum"] = 0.1 + 0.2;
    body["qty"] = 3;
    body["name"] = "متجر النور";
    return body;
}

// The exact UTF-8 text of sampleBody(), in the order its fields are set. Change both together.
const char* const kSampleText =
    "{\"auth\":\"access\",\"client_id\":\"9000000001\",\"business_id\":\"B1\",\"amount\":5.0,\"rate\":12.5,"
    "\"tiny\":1e-7,\"sum\":0.30000000000000004,\"qty\":3,\"name\":\"متجر النور\"}";

// A screen-like caller that keeps what reached it; the counters outlive it.
struct Outcome {
    int answers = 0;
    int failures = 0;
    // Set by watch() when the request itself ends with a result, which can be long after the
    // caller has given up.
    bool innerDone = false;
};

class Caller : public QObject {
public:
    // May be resumed after the Caller is deleted. Past the first co_await it therefore touches
    // only its own locals and parameters, and asks self before it counts. The shared outcome is
    // held by the coroutine, so it stays valid either way.
    QCoro::Task<> load(std::shared_ptr<Outcome> outcome, bool bounded)
    {
        QPointer<Caller> self(this);
        // The request starts here, before any bound is put on it.
        auto request = watch(CallApi().postDataToReport(sampleBody(), QStringLiteral("nv-echo")), outcome);
        try {
            std::optional<ApiResponse> answer;
            // The bound is given unscaled; the test expects the failure after scaled(14s). When it
            // passes, the await throws, but the request inside runs on until its own end.
            if (bounded)
                answer = co_await withTimeout(std::move(request), 14s);
            else
                answer = co_await std::move(request);
            requireStatusOk(answer);
            if (self)
                ++outcome->answers;
        } catch (const std::exception&) {
            // The passed bound, a network failure and a status other than 200 all end here and
            // count as one failure.
            if (self)
                ++outcome->failures;
        }
    }

private:
    // Static, so that it holds no pointer to the Caller and can finish after the Caller is gone.
    // It passes the answer on unchanged. An exception from the task skips the mark and goes on to
    // the awaiting side.
    static QCoro::Task<std::optional<ApiResponse>> watch(QCoro::Task<std::optional<ApiResponse>> task,
                                                         std::shared_ptr<Outcome> outcome)
    {
        auto answer = co_await std::move(task);
        outcome->innerDone = true;
        co_return answer;
    }
};

}  // namespace

class TestCallApi : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;

    service::Service& service() { return m_local->service(); }

    // A row for each operation of both clients.
    void addOperationRows()
    {
        QTest::addColumn<OperationCase>("op");
        const auto body = json::Json{{"auth", "a"}};
        // SmsApi takes a whole address where the other calls take a route. The base address is
        // read while the rows are built, which works because QTest runs initTestCase before any
        // _data function.
        const QString sms = m_local->baseUrl() + "nv-sms-gateway?userid=norvado&to=1&msg=hi";
        // The lambdas copy what they need ([=]), since they run after this function has returned.
        QTest::newRow("postData, 15 s")
            << OperationCase{[=] { return CallApi().postData(body, "nv-echo"); }, "POST", "nv-echo", 200, 15000};
        QTest::newRow("getData, 15 s")
            << OperationCase{[] { return CallApi().getData("nv-echo"); }, "GET", "nv-echo", 200, 15000};
        QTest::newRow("postDataToReport, 180 s") << OperationCase{
            [=] { return CallApi().postDataToReport(body, "nv-echo"); }, "POST", "nv-echo", 200, 180000};
        // Takes no route from the caller: it chooses get-inventory itself. The service answers 401
        // here, which is still an answer and not an exception.
        QTest::newRow("fetchInventory, 26 s") << OperationCase{
            [=] { return CallApi().fetchInventory(body); }, "POST", "get-inventory", 401, 26000};
        QTest::newRow("SmsApi, 10 s")
            << OperationCase{[=] { return SmsApi().getData(sms); }, "GET", "nv-sms-gateway", 200, 10000};
    }

private Q_SLOTS:
    void initTestCase() { m_local = test::startLocalService(); }
    // The order matters: the log is emptied only after the service has settled, or a late request
    // could write into the log of the next test.
    void cleanup()
    {
        service().clearFaults();
        QVERIFY(m_local->settle());  // no request outlives its test function
        service().log().clear();
        // Needed after tests that change process-wide settings: one redirects service/base_url,
        // another replaces the trusted authorities.
        m_local->makeClientUseIt();
    }

    void eachOperationSendsToItsRoute_data() { addOperationRows(); }
    void eachOperationSendsToItsRoute()
    {
        QFETCH(OperationCase, op);
        const auto answer = test::waitFor(op.run());
        QVERIFY(answer);
        QCOMPARE(answer->status, op.status);
        // Looked up by route alone, without the leading slash or a query, as the SMS row shows.
        const auto logged = service().log().last(op.route.toStdString());
        QVERIFY(logged);
        QCOMPARE(QString::fromStdString(logged->method), op.method);
        QCOMPARE(logged->header("Accept"), std::string("application/json"));
        // The charset is named only where a body is sent; a GET carries the plain type.
        QCOMPARE(logged->header("Content-type"),
                 std::string(op.method == "POST" ? "application/json; charset=utf-8" : "application/json"));
        QCOMPARE(service().log().count(op.route.toStdString()), size_t(1));
        if (op.method == "GET")
            QVERIFY(logged->body.empty());
    }

    void okAnswerHandsBackTheBody()
    {
        // A GET of this route answers a fixed success with "pong", whereas a POST gets its own
        // bytes back.
        const auto answer = test::waitFor(CallApi().getData("nv-echo"));
        const ActionAnswer action = readActionAnswer(requireStatusOk(answer));
        QVERIFY(action.isSuccess());
        QCOMPARE(action.message, QStringLiteral("pong"));
    }

    // The body says success, but only status 200 counts.
    // Another status is an answer that does not count, never a lost connection: even one whose
    // body says "success".
    void status500IsNoSuccessNorALostConnection()
    {
        service().faults().set("nv-echo", service::Fault::answering(500, "{\"response\":\"success\",\"message\":\"ok\"}"));
        const auto answer = test::waitFor(CallApi().postData(json::Json{{"auth", "a"}}, "nv-echo"));
        QVERIFY(answer);
        QCOMPARE(answer->status, 500);
        QCOMPARE(answer->body, QByteArray("{\"response\":\"success\",\"message\":\"ok\"}"));
        try {
            requireStatusOk(answer);
            QFAIL("a status of 500 was taken as an answer");
        } catch (const StatusAnswerException& e) {
            QCOMPARE(e.answer().status, 500);
            // The exception carries the answer as already read, so a dialog can show the message
            // without parsing the body again.
            QCOMPARE(e.answer().message, QStringLiteral("ok"));
        }
    }

    // How an action post ends, for each kind of answer and for none.
    void actionOutcomes_data()
    {
        QTest::addColumn<int>("fault");  // a status to answer with; 0: none; -1: dropped; -2: silent
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        using O = ActionResult::Outcome;
        QTest::newRow("success") << 200 << QByteArray(R"({"response":"Success","message":"Saved"})") << int(O::Success)
                                 << 200 << "";
        QTest::newRow("refusal") << 200 << QByteArray(R"({"response":"failed","message":"No"})") << int(O::Refused)
                                 << 200 << "No";
        QTest::newRow("400") << 400
                             << QByteArray("{\"response\":\"bad_request\",\"message\":\"\\\"qty\\\" is missing\"}")
                             << int(O::OtherStatus) << 400 << "\"qty\" is missing";
        QTest::newRow("403") << 403 << QByteArray(R"({"response":"forbidden","message":"needs user_add_discount"})")
                             << int(O::OtherStatus) << 403 << "needs user_add_discount";
        QTest::newRow("413") << 413 << QByteArray(R"({"response":"too_large","message":"at most 1024 KiB"})")
                             << int(O::OtherStatus) << 413 << "at most 1024 KiB";
        QTest::newRow("500") << 500 << QByteArray() << int(O::OtherStatus) << 500 << "";
        QTest::newRow("502 page") << 502 << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>")
                                  << int(O::OtherStatus) << 502 << "502 Bad Gateway";
        // Status 200 with a body that cannot be read is a fault, not a refusal: nobody can tell
        // whether the action was done.
        QTest::newRow("unreadable") << 200 << QByteArray("<html>") << int(O::Fault) << 200 << "";
        QTest::newRow("dropped") << -1 << QByteArray() << int(O::NoConnection) << 0 << "";
        QTest::newRow("client's time-out") << -2 << QByteArray() << int(O::NoConnection) << 0 << "";
    }
    void actionOutcomes()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(QString, said);
        // Must stand before the first scaled() below, so that the service's delay and the client's
        // time-out shrink by the same factor.
        test::ShortServiceWaits shortWaits;
        service().faults().set(
            "nv-echo",
            fault == -1       ? service::Fault::dropped()
                : fault == -2 ? service::Fault::delayed(scaled(CallApi::kPostTimeout) + 300ms)
                              : service::Fault::answering(fault, body.toStdString()));
        const ActionResult result = test::waitFor(postAction(json::Json{{"auth", "a"}}, "nv-echo"));
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.status, status);
        // failed() covers the cases with no usable answer: dropped, timed out or unreadable.
        QCOMPARE(result.failed(), fault < 0 || outcome == int(ActionResult::Outcome::Fault));
        // refused() covers a readable "no" and every other status in the table, 500 and 502
        // included. For status 403 it is true and failed() is false; for the unreadable 200 it is
        // the reverse.
        QCOMPARE(result.refused(), outcome == int(ActionResult::Outcome::Refused) || status > 200);
        if (status > 200) {
            QCOMPARE(result.statusAnswer.status, status);
            QCOMPARE(result.statusAnswer.message, said);
            QCOMPARE(result.refusalTitle(), result.statusAnswer.title());
            QCOMPARE(result.refusalText(), result.statusAnswer.text());
        } else if (outcome == int(ActionResult::Outcome::Refused)) {
            QCOMPARE(result.refusalText(), said);
        }
        // An action must not be posted twice, even when its answer was lost.
        QCOMPARE(service().log().count("nv-echo"), size_t(1));
    }

    void bodyArrivesAsWritten()
    {
        const auto answer = test::waitFor(CallApi().postData(sampleBody(), "nv-echo"));
        QVERIFY(answer);
        // The echo answers the bytes it got; its log keeps them but for the access string.
        QCOMPARE(QString::fromUtf8(answer->body), QString::fromUtf8(kSampleText));
        const auto logged = service().log().last("nv-echo");
        QVERIFY(logged);
        // The log masks the access string, so the expected text is masked in the same way before
        // comparing.
        QCOMPARE(QString::fromStdString(logged->body),
                 QString::fromUtf8(kSampleText).replace(QStringLiteral("\"auth\":\"access\""), QStringLiteral("\"auth\":\"***\"")));

        // A list is as good a body as an object, and 10.0 keeps its point inside it too.
        json::Json records = json::Json::array();
        records.push_back({{"id", "S1"}, {"total", 10.0}});
        records.push_back({{"id", "S2"}, {"total", 2.25}});
        QVERIFY(test::waitFor(CallApi().postData(records, "nv-echo")));
        QCOMPARE(service().log().last("nv-echo")->body,
                 std::string("[{\"id\":\"S1\",\"total\":10.0},{\"id\":\"S2\",\"total\":2.25}]"));

        // Many writes to the socket (within the report's own time-out, scaled).
        json::Json many = json::Json::array();
        for (int i = 0; i < 10000; ++i)
            many.push_back({{"id", "S" + std::to_string(i)}, {"total", i + 0.5}});
        const std::string text = json::dump(many);
        // Even the shortest record, {"id":"S0","total":0.5}, takes 23 bytes and a comma, so 10000
        // of them are at least 240000 bytes.
        QVERIFY(text.size() > 200000);
        QVERIFY(test::waitFor(CallApi().postDataToReport(many, "nv-echo")));
        QCOMPARE(service().log().count("nv-echo"), size_t(3));
        // A plain QVERIFY, so that a failure does not print the long text.
        QVERIFY(service().log().last("nv-echo")->body == text);
    }

    // A long answer comes compressed and is handed back as it was written; one that would grow
    // beyond 40 times its size past 10 MiB is refused, as Qt's own decoding refuses it.
    void compressedAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("refused");
        QByteArray list = "[";
        for (int i = 0; list.size() < 300'000; ++i)
            list += "{\"item\":\"حليب طازج " + QByteArray::number(i) + "\",\"unit_price\":\"12.50\"},";
        // The loop leaves a comma at the end; overwriting it closes the list.
        list.back() = ']';
        QTest::newRow("a long list") << list << false;
        // Letters that hardly compress: the answer comes in many pieces, joined in order.
        QByteArray mixed(3 * 1024 * 1024, '\0');
        // A fixed seed gives the same bytes on every run. The unsigned product wraps at 2^32 by
        // definition, and the remainder 0 to 89 added to '!' (33) gives the characters from '!' to
        // 'z' (122).
        quint32 state = 12345;
        for (char& c : mixed) {
            state = state * 1103515245u + 12345u;
            c = char('!' + (state >> 16) % 90);
        }
        QTest::newRow("in many pieces") << mixed << false;
        // Needs both halves of the rule: 12 MiB of one letter is past 10 MiB and also shrinks far
        // more than 40 times. The lists above stay below 10 MiB and so pass however well they
        // compress.
        QTest::newRow("past the bound") << ("[\"" + QByteArray(12 * 1024 * 1024, 'x') + "\"]") << true;
    }
    void compressedAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, refused);
        service().faults().set("nv-echo", service::Fault::rawBody(answer.toStdString()));
        try {
            const auto got = test::waitFor(CallApi().postData(json::Json{{"auth", "a"}}, "nv-echo"));
            QVERIFY(!refused);
            QVERIFY(got);
            QCOMPARE(got->status, 200);
            QVERIFY(got->body == answer);
        } catch (const NetworkException&) {
            // Refused means thrown, not an empty answer, so the caller can tell it from a
            // time-out.
            QVERIFY(refused);
        }
        // The compression rests on the client's offer. Without gzip in this header the rows would
        // say nothing about decoding.
        QVERIFY(QString::fromStdString(service().log().last("nv-echo")->header("Accept-Encoding")).contains("gzip"));
    }

    void smsAddressIsPercentEncoded()
    {
        // Blanks and Arabic letters are left raw on purpose: encoding them is the client's task,
        // not the caller's.
        const QString address = m_local->baseUrl()
            + "nv-sms-gateway?userid=norvado&senderid=NRVDO&to=9000000001&msg=Dear Ali, OTP:1234 for نورفادو"
              "&port=TA&dltid=11&tempid=22";
        const auto answer = test::waitFor(SmsApi().getData(address));
        QCOMPARE(requireStatusOk(answer).isEmpty(), false);
        const auto logged = service().log().last("nv-sms-gateway");
        QVERIFY(logged);
        // Blanks become %20 and Arabic letters their UTF-8 bytes, so the first one, U+0646, is
        // %D9%86. The separators & and = stay, as do the comma and the colon. The log replaces the
        // digits after "OTP:" with ***.
        QCOMPARE(QString::fromStdString(logged->target),
                 QStringLiteral("/nv-sms-gateway?userid=norvado&senderid=NRVDO&to=9000000001&msg=Dear%20Ali,%20OTP:***"
                                "%20for%20%D9%86%D9%88%D8%B1%D9%81%D8%A7%D8%AF%D9%88&port=TA&dltid=11&tempid=22"));
    }

    // Nothing is sent for a body that has no JSON form.
    void unencodableBodyGivesNothing_data()
    {
        QTest::addColumn<json::Json>("body");
        QTest::newRow("NaN") << json::Json{{"auth", "a"}, {"amount", std::numeric_limits<double>::quiet_NaN()}};
        QTest::newRow("infinity in a list") << json::Json::array({{{"total", HUGE_VAL}}});
        // A lone string is valid JSON, but it is not taken as a request body.
        QTest::newRow("neither object nor list") << json::Json("text");
    }
    void unencodableBodyGivesNothing()
    {
        QFETCH(json::Json, body);
        // The caller gets an empty optional, the same as for a time-out, and no exception.
        QVERIFY(!test::waitFor(CallApi().postData(body, "nv-echo")));
        QCOMPARE(service().log().count("nv-echo"), size_t(0));
    }

    // A silent service: nothing, once the operation's own time-out has passed.
    void silentServiceGivesNothingAfterOwnTimeout_data() { addOperationRows(); }
    void silentServiceGivesNothingAfterOwnTimeout()
    {
        QFETCH(OperationCase, op);
        test::ShortServiceWaits shortWaits;
        const auto own = scaled(std::chrono::milliseconds(op.ownMs));
        // The service would answer 5 s after the client's limit. The check below allows 4 s at
        // most, so an end in that time cannot come from the late answer.
        service().faults().set(op.route.toStdString(), service::Fault::delayed(own + 5s));
        QElapsedTimer clock;
        clock.start();
        const auto answer = test::waitFor(op.run());
        const auto waited = clock.elapsed();
        QVERIFY(!answer);
        // Timers and the clock round to milliseconds separately, hence the 2 ms of slack.
        QVERIFY2(waited >= own.count() - 2, qPrintable(QString::number(waited)));
        QVERIFY2(waited < own.count() + 4000, qPrintable(QString::number(waited)));
        // The request did arrive and was not repeated; only its answer was given up.
        QCOMPARE(service().log().count(op.route.toStdString()), size_t(1));
    }

    // With the caller's 14 s bound the caller fails at the bound and the late answer is
    // dropped, even though the caller is gone by then; without it the answer arrives.
    void lateAnswerAfterCallersBound_data()
    {
        QTest::addColumn<bool>("bounded");
        QTest::newRow("caller with 14 s bound") << true;
        QTest::newRow("caller without a bound") << false;
    }
    void lateAnswerAfterCallersBound()
    {
        QFETCH(bool, bounded);
        test::ShortServiceWaits shortWaits;
        const auto bound = scaled(14s);
        // Later than the bound, well within the report request's own 180 s.
        service().faults().set("nv-echo", service::Fault::delayed(bound + 600ms));
        auto outcome = std::make_shared<Outcome>();
        auto* caller = new Caller;
        QElapsedTimer clock;
        clock.start();
        // The returned task is dropped on purpose: a QCoro coroutine runs on without its task
        // object, driven by the event loop that QTRY_VERIFY spins.
        caller->load(outcome, bounded);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->answers + outcome->failures == 1, 5000);
        if (bounded) {
            QCOMPARE(outcome->failures, 1);
            QVERIFY(clock.elapsed() >= bound.count() - 2);
            // The caller has failed while its request is still open, which is the state in which
            // it is deleted below.
            QVERIFY(!outcome->innerDone);
            delete caller;
            QTRY_VERIFY_WITH_TIMEOUT(outcome->innerDone, 5000);
            // Gives the resumed coroutine time to count wrongly before the counters are compared
            // again.
            QTest::qWait(50);
            QCOMPARE(outcome->answers, 0);
            QCOMPARE(outcome->failures, 1);
        } else {
            QCOMPARE(outcome->answers, 1);
            QCOMPARE(outcome->failures, 0);
            QVERIFY(clock.elapsed() >= (bound + 600ms).count() - 2);
            delete caller;
        }
    }

    // A program about to exit ends the requests on its way. One whose end was queued just before
    // is resumed after that and must not read the reply that went with its request.
    void requestEndedWithTheProgramGivesNoAnswer()
    {
        // The first call queued on the application once the answer is in: the resumption.
        struct EndFirst : QObject {
            bool done = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // A filter on the application object sees the events of all objects in its thread,
                // so the receiver is checked too. A queued call arrives as a MetaCall event.
                if (!done && watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
                    done = true;
                    // Runs before the queued resumption is delivered. Returning false then lets
                    // that resumption go on, with its reply already gone.
                    endOpenRequests();
                }
                return false;
            }
        } endFirst;
        auto task = CallApi().getData("nv-echo");
        QCoreApplication::instance()->installEventFilter(&endFirst);
        QVERIFY(!test::waitFor(std::move(task), 5s));
        QCoreApplication::instance()->removeEventFilter(&endFirst);
        // Shows that the filter really met a queued call; otherwise an answer missing for some
        // other reason would pass the test.
        QVERIFY(endFirst.done);
    }

    void untrustedCertificateFails()
    {
        test::LocalService other({.trustedByClient = false});
        // The address is read from the settings, so this redirects the client. cleanup sets it
        // back.
        ProgramSettings::instance().setValue("service/base_url", other.baseUrl());
        try {
            test::waitFor(CallApi().getData("nv-echo"));
            QFAIL("a certificate of another authority was accepted");
        } catch (const NetworkException& e) {
            QCOMPARE(e.error(), QNetworkReply::SslHandshakeFailedError);
        }
        // The handshake fails before any HTTP is sent, so the request and its access string never
        // reach the other service.
        QCOMPARE(other->log().count("nv-echo"), size_t(0));
    }

    // Qt would send it again by itself on a connection that closed before any answer: the
    // service gets it once and the caller its failure.
    void droppedConnectionIsThrownAfterOneDelivery_data() { addOperationRows(); }
    void droppedConnectionIsThrownAfterOneDelivery()
    {
        QFETCH(OperationCase, op);
        const auto route = op.route.toStdString();
        service().faults().set(route, service::Fault::dropped());
        try {
            test::waitFor(op.run());
            QFAIL("a dropped connection gave an answer");
        } catch (const NetworkException& e) {
            QVERIFY2(!e.message().isEmpty(), e.what());
        }
        QCOMPARE(service().log().count(route), size_t(1));
        // The count above is taken at once; a repeated request could still be on its way, so the
        // test waits 200 ms for one that must not come.
        QVERIFY(!service().log().waitForCount(route, 2, 200ms));
    }

    void trustHoldsSystemRootsAndTheAuthority()
    {
        const auto system = QSslConfiguration::systemCaCertificates();
        const auto local = QSslCertificate::fromPath(m_local->caFile());
        QCOMPARE(local.size(), 1);
        const auto trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(trusted.contains(local.first()));
        for (const auto& root : system)
            QVERIFY(trusted.contains(root));

        // Installing replaces the added authority instead of piling up: the local one is gone
        // afterwards.
        QVERIFY(MyHttpOverrides::install(QStringLiteral(":/assets/ca/lets-encrypt-r3.pem")));
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(local.first()));
        // A file that cannot be read gives false and leaves the system roots, with no authority
        // from the install before.
        QVERIFY(!MyHttpOverrides::install(QStringLiteral("/nonexistent/ca.pem")));
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), system.size());
    }

    // What the splash screen does with it: Base64, then the cipher with the program's key and vector.
    void authConfigurationOpensWithTheProgramSettings()
    {
        const QByteArray body = requireStatusOk(test::waitFor(CallApi().getData("nv-get-user-auth/com.norvado.app")));
        const auto key = json::Json::parse(body.toStdString()).at("key").get<std::string>();
        // Opened in the reverse order of sealing: Base64 first, then the cipher. Both steps return
        // an empty optional on bad input, so each is checked before it is used.
        const auto sealed = cipher::fromBase64(QByteArray::fromStdString(key));
        QVERIFY(sealed);
        const auto& settings = ProgramSettings::instance();
        // AES-256 in CBC mode takes a key of 32 bytes and a vector of 16, so the two settings must
        // have these lengths once they are UTF-8.
        const auto plain = cipher::decryptAes256Cbc(settings.authKey().toUtf8(), settings.authIv().toUtf8(), *sealed);
        QVERIFY(plain);
        const auto configuration = json::Json::parse(plain->toStdString());
        QCOMPARE(configuration.at("id").get<std::string>(), service().config().accessString);
    }

    void addProductUrl()
    {
        QCOMPARE(globalAddProductUrl(), m_local->baseUrl() + "nv-add-product-image");
    }
};

// Sockets, timers and queued calls need the event loop of a QCoreApplication, but no window
// system.
QTEST_GUILESS_MAIN(TestCallApi)
#include "test_call_api.moc"
