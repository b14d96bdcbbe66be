/*
 * Checks the conventions for talking to the service on literal values alone, with no network: the
 * order of a request body's fields, the exception texts, the split between status 200 and other
 * statuses, and the reading of an action answer. A slot with a _data partner runs once for each
 * row of that table, so a new case is a new row. Every test builds its own input, so no state
 * passes between them and their order is free.
 */
#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"

#include <QTest>

using namespace nv;

class TestApiConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exceptionTexts()
    {
        const FetchDataException fetch(QStringLiteral("No Internet connection"));
        QCOMPARE(fetch.prefix(), QStringLiteral("Error During Communication: "));
        QCOMPARE(fetch.toString(), QStringLiteral("Error During Communication: No Internet connection"));
        // A handler that knows only std::exception must still get the whole text, prefix included,
        // as UTF-8 bytes.
        QCOMPARE(QString::fromUtf8(fetch.what()), fetch.toString());
        // Nothing is put between prefix and message: the colon and the blank come from the prefix
        // itself.
        const AppException plain(QStringLiteral("message"), QStringLiteral("prefix: "));
        QCOMPARE(plain.toString(), QStringLiteral("prefix: message"));
    }

    void bodyStartsWithAuthThenIds()
    {
        // The comparison is on text, so the order counts: auth, the id, business_id, then what the
        // caller appends. Sorted keys would put business_id and name before user_id and fail here.
        // Without a fourth argument the key business_id is left out, not sent empty.
        auto body = requestBody("A", "user_id", "9000000001", QStringLiteral("B7"));
        body["name"] = "";
        QCOMPARE(json::dump(body), std::string("{\"auth\":\"A\",\"user_id\":\"9000000001\",\"business_id\":\"B7\",\"name\":\"\"}"));
        QCOMPARE(json::dump(requestBody("A", "parent_id", "1")), std::string("{\"auth\":\"A\",\"parent_id\":\"1\"}"));
    }

    void onlyStatus200Counts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("counts");
        QTest::newRow("200") << 200 << true;
        // 201 is a success in HTTP, yet it does not count here: the rule is exactly 200, not the
        // 2xx range.
        QTest::newRow("201") << 201 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void onlyStatus200Counts()
    {
        QFETCH(int, status);
        QFETCH(bool, counts);
        const std::optional<ApiResponse> answer = ApiResponse{status, "[]"};
        if (counts) {
            QCOMPARE(requireStatusOk(answer), QByteArray("[]"));
        } else {
            // An answer came: never the lost connection.
            try {
                requireStatusOk(answer);
                QFAIL("another status was taken as an answer");
            } catch (const StatusAnswerException& e) {
                QCOMPARE(e.answer().status, status);
            }
        }
        // No answer at all has its own exception type, so callers can tell a lost connection from
        // a status they dislike.
        QVERIFY_THROWS_EXCEPTION(NoInternetException, requireStatusOk(std::nullopt));
    }

    // What an answer of another status says, as the dialogs show it.
    void statusAnswerSays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fault");
        // Two layers of escapes: the C++ text \\\" is \" in the JSON, which reads as a plain quote
        // in the message.
        QTest::newRow("400 action answer")
            << 400 << QByteArray("{\"response\":\"bad_request\",\"message\":\"\\\"unit_price\\\" is not a number\"}")
            << "\"unit_price\" is not a number" << false;
        QTest::newRow("403 naming a right")
            << 403 << QByteArray(R"({"response":"forbidden","message":"needs the right user_add_product"})")
            << "needs the right user_add_product" << false;
        QTest::newRow("413 too large")
            << 413
            << QByteArray(R"({"response":"too_large","message":"nv-post-sales takes a body of at most 16384 KiB"})")
            << "nv-post-sales takes a body of at most 16384 KiB" << false;
        QTest::newRow("500 empty") << 500 << QByteArray() << "" << true;
        // Tags, title and style go, and line breaks shrink to one blank. The heading and the
        // centred text remain, so "502 Bad Gateway" appears once although the title holds it too.
        QTest::newRow("502 proxy page")
            << 502
            << QByteArray("<html>\r\n<head><title>502 Bad Gateway</title><style>body{x:1}</style></head>\r\n"
                          "<body>\r\n<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n"
                          "</body>\r\n</html>\r\n")
            << "502 Bad Gateway nginx" << true;
        QTest::newRow("503 plain text") << 503 << QByteArray("  Service\tUnavailable\n\n  ") << "Service Unavailable"
                                        << true;
        // JSON without a message is shown as it came, since there is nothing better to quote.
        QTest::newRow("JSON without a message")
            << 404 << QByteArray(R"({"error":"no route"})") << R"({"error":"no route"})" << false;
        // The cut text is 240 characters long with its ellipsis: 239 letters and U+2026.
        QTest::newRow("long text is cut") << 500 << QByteArray(300, 'x') << QString(239, 'x') + QChar(0x2026) << true;
        // The blank also ends the escape \x7f; a letter from a to f written there would be read as
        // part of it.
        QTest::newRow("control characters") << 500 << QByteArray("bad\x01\x7f gateway") << "bad gateway" << true;
    }
    void statusAnswerSays()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, fault);
        const StatusAnswer said = statusAnswerOf(ApiResponse{status, body});
        QCOMPARE(said.status, status);
        QCOMPARE(said.message, message);
        QCOMPARE(said.isFault(), fault);
        // The title depends on isFault() alone: in these rows 400 to 413 are refusals, 500 to 503
        // are faults.
        QCOMPARE(
            said.title(), fault ? QStringLiteral("THE SERVICE HAD A FAULT") : QStringLiteral("REFUSED BY THE SERVICE"));
        QVERIFY(said.text().startsWith(QStringLiteral("The service answered with status %1").arg(status)));
        QVERIFY(said.text().contains(message));
    }

    void actionAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << QByteArray("{\"response\":\"success\",\"message\":\"Saved\"}") << "success"
                                 << "success" << "Saved";
        // Key order and extra keys do not matter. The response keeps its case, and only
        // normalized() lowers it.
        QTest::newRow("upper case") << QByteArray("{\"message\":\"m\",\"response\":\"SUCCESS\",\"x\":1}") << "SUCCESS"
                                    << "success" << "m";
        QTest::newRow("refusal") << QByteArray("{\"response\":\"Blocked\",\"message\":\"Ask the owner\"}") << "Blocked"
                                 << "blocked" << "Ask the owner";
        QTest::newRow("Arabic") << QStringLiteral("{\"response\":\"exist\",\"message\":\"موجود\"}").toUtf8() << "exist"
                                << "exist" << QStringLiteral("موجود");
    }
    void actionAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, response);
        QFETCH(QString, normalized);
        QFETCH(QString, message);
        const ActionAnswer answer = readActionAnswer(body);
        QCOMPARE(answer.response, response);
        QCOMPARE(answer.normalized(), normalized);
        QCOMPARE(answer.message, message);
        // Success is judged on the lowered form, so "SUCCESS" counts as well.
        QCOMPARE(answer.isSuccess(), normalized == "success");
    }

    void unreadableActionAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("no message") << QByteArray("{\"response\":\"success\"}");
        // Types are strict: the number 1 is not turned into the text "1", and null below is no
        // empty message.
        QTest::newRow("response a number") << QByteArray("{\"response\":1,\"message\":\"m\"}");
        QTest::newRow("message null") << QByteArray("{\"response\":\"success\",\"message\":null}");
        QTest::newRow("empty") << QByteArray();
    }
    void unreadableActionAnswer()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(AnswerFormatException, readActionAnswer(body));
    }
};

QTEST_GUILESS_MAIN(TestApiConventions)
#include "test_api_conventions.moc"
