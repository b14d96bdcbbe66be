/*
 * Checks how the JSON writer turns numbers, objects and texts into characters. Numbers are tested
 * twice, against a table of exact texts and over a repeatable pseudo-random sweep, and both times
 * the text is parsed back to the same double. Whole documents go through dump() and are compared
 * character by character, so key order, spacing and escapes all count. Infinity and NaN have no
 * JSON form and must raise EncodeError.
 */
#include "platform/json/json_writer.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <string>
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
        // Reading back cannot tell -0.0 from 0.0, as the two compare equal; only the comparison of
        // the text guards the sign.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("money") << 1234.56 << "1234.56";
        QTest::newRow("just below the fixed range") << 9.99999e-7 << "9.99999e-7";
        QTest::newRow("just in it") << 1.0000001e-6 << "0.0000010000001";
        // Seventeen significant digits identify the double, and zeros fill the places up to the
        // point.
        QTest::newRow("long whole") << 123456789012345678901.0 << "123456789012345680000.0";
        QTest::newRow("negative small") << -0.00025 << "-0.00025";
    }

    // Across the magnitudes: the shortest text that reads back, fixed from 1e-6 up to 1e21,
    // with a point or an exponent always.
    void numbersReadBack()
    {
        // The fixed start makes each run test the same values. It must not be zero, since shifts
        // and exclusive-ors would keep a zero state at zero.
        std::uint64_t state = 88172645463325252ull;
        for (int i = 0; i < 20000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double mantissa = double(state % 10000000) / 1000.0 + 0.001;
            // The mantissa runs from 0.001 to 10000 and the power from -18 to 21, so magnitudes
            // reach from about 1e-21 to 1e25 and cross both borders of the fixed form. The added
            // 0.001 keeps zero out.
            const double value = (i % 2 ? -1 : 1) * mantissa * std::pow(10.0, double(int(state >> 40) % 40 - 18));
            const std::string text = nv::json::formatDouble(value);
            QCOMPARE(std::strtod(text.c_str(), nullptr), value);
            const bool fixed = std::fabs(value) >= 1e-6 && std::fabs(value) < 1e21;
            // Compares two truths: an exponent must be absent inside the fixed range and present
            // outside it.
            QVERIFY2((text.find('e') == std::string::npos) == fixed, text.c_str());
            QVERIFY2(text.find('.') != std::string::npos || text.find('e') != std::string::npos, text.c_str());
        }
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
        // The same failure has to come out of dump() when the number sits inside a document.
        Json j = {{"a", std::numeric_limits<double>::infinity()}};
        QVERIFY_THROWS_EXCEPTION(nv::json::EncodeError, nv::json::dump(j));
    }

    void objectsKeepOrderAndAreCompact()
    {
        Json j = Json::object();
        j["zeta"] = "z";
        j["alpha"] = 5;
        // The integer 5 above is written without a point and this double as 5.0, so a value's type
        // shows in the text.
        j["mid"] = 5.0;
        j["list"] = Json::array({1, 2.5, true, nullptr});
        j["nested"] = Json::object({{"b", "x"}, {"a", Json::array()}});
        QCOMPARE(
            QString::fromStdString(nv::json::dump(j)),
            QStringLiteral(
                "{\"zeta\":\"z\",\"alpha\":5,\"mid\":5.0,\"list\":[1,2.5,true,null],\"nested\":{\"b\":\"x\",\"a\":[]}}"));
    }

    void textsEscapeOnlyWhatMustBe()
    {
        // The slash ends the \x01 escape, as it is no hexadecimal digit. It must come out
        // unescaped, like the Arabic and the accented letter.
        Json j = {{"name", "متجر \"النور\"\\\n\t\x01/é"}};
        QCOMPARE(
            QString::fromStdString(nv::json::dump(j)),
            QString::fromUtf8("{\"name\":\"متجر \\\"النور\\\"\\\\\\n\\t\\u0001/é\"}"));
    }
};

QTEST_APPLESS_MAIN(TestJsonWriter)
#include "test_json_writer.moc"
