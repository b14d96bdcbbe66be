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
        QCOMPARE(QString::fromUtf8(fetch.what()), fetch.toString());
        const AppException plain(QStringLiteral("message"), QStringLiteral("prefix: "));
        QCOMPARE(plain.toString(), QStringLiteral("prefix: message"));
    }

    void bodyStartsWithAuthThenIds()
    {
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
        QTest::newRow("201") << 201 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void onlyStatus200Counts()
    {
        QFETCH(int, status);
        QFETCH(bool, counts);
        const std::optional<ApiResponse> answer = ApiResponse{status, "[]"};
        if (counts)
            QCOMPARE(requireStatusOk(answer), QByteArray("[]"));
        else
            QVERIFY_THROWS_EXCEPTION(NoInternetException, requireStatusOk(answer));
        QVERIFY_THROWS_EXCEPTION(NoInternetException, requireStatusOk(std::nullopt));
    }

    void actionAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << QByteArray("{\"response\":\"success\",\"message\":\"Saved\"}") << "success"
                                 << "success" << "Saved";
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
        QCOMPARE(answer.isSuccess(), normalized == "success");
    }

    void unreadableActionAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("no message") << QByteArray("{\"response\":\"success\"}");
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
