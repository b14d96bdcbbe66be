#include "platform/json/json_writer.h"

#include <QTest>

#include <cmath>
#include <limits>

using nv::json::Json;

class TestJsonWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps one place") << 5.0 << "5.0";
        QTest::newRow("twelve and a half") << 12.5 << "12.5";
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("small exponent") << 1e-7 << "1e-7";
        QTest::newRow("small mantissa") << 1.5e-7 << "1.5e-7";
        QTest::newRow("still fixed") << 0.000001 << "0.000001";
        QTest::newRow("large fixed") << 1e20 << "100000000000000000000.0";
        QTest::newRow("large exponent") << 1e21 << "1e+21";
        QTest::newRow("negative") << -12.75 << "-12.75";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("money") << 1234.56 << "1234.56";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(nv::json::formatDouble(value)), text);
        // The text reads back to the same number.
        QCOMPARE(std::strtod(text.toLatin1().constData(), nullptr), value);
    }

    void nonFiniteFails()
    {
        QVERIFY_THROWS_EXCEPTION(nv::json::EncodeError, nv::json::formatDouble(std::nan("")));
        Json j = {{"a", std::numeric_limits<double>::infinity()}};
        QVERIFY_THROWS_EXCEPTION(nv::json::EncodeError, nv::json::dump(j));
    }

    void objectsKeepOrderAndAreCompact()
    {
        Json j = Json::object();
        j["zeta"] = "z";
        j["alpha"] = 5;
        j["mid"] = 5.0;
        j["list"] = Json::array({1, 2.5, true, nullptr});
        j["nested"] = Json::object({{"b", "x"}, {"a", Json::array()}});
        QCOMPARE(QString::fromStdString(nv::json::dump(j)),
                 QStringLiteral("{\"zeta\":\"z\",\"alpha\":5,\"mid\":5.0,\"list\":[1,2.5,true,null],\"nested\":{\"b\":\"x\",\"a\":[]}}"));
    }

    void textsEscapeOnlyWhatMustBe()
    {
        Json j = {{"name", "متجر \"النور\"\\\n\t\x01/é"}};
        QCOMPARE(QString::fromStdString(nv::json::dump(j)),
                 QString::fromUtf8("{\"name\":\"متجر \\\"النور\\\"\\\\\\n\\t\\u0001/é\"}"));
    }
};

QTEST_APPLESS_MAIN(TestJsonWriter)
#include "test_json_writer.moc"
