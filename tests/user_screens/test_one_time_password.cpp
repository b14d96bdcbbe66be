/*
 * Follows a one-time password from the random draw to the SMS that carries it, and on to the
 * comparison with the digits typed. The code generator takes its draws from a function passed in,
 * which lets the tests replace chance with a known sequence. The gateway tests each start a local
 * service, point the settings in appData() at it and read back the query it received. init()
 * resets those settings, so no test inherits a gateway from the one before.
 */
#include "user_screens/core/one_time_password.h"
#include "user_screens/core/otp_entry.h"

#include "shell/global/app_data.h"
#include "support/local_service.h"
#include "support/wait_for.h"

#include "service/lib/routes/routes.h"

#include <QTest>
#include <QUrl>

#include <map>
#include <vector>

using namespace nv;
using namespace std::chrono_literals;

namespace {

// The gateway settings of the auth configuration, pointed at the local service.
void useGatewayOf(test::LocalService& local)
{
    // The configuration is built from the running service's base address, so this comes after
    // startLocalService() and before an address is built or a message sent.
    const auto config = service::authConfiguration(local->config(), local->baseUrl());
    AppData& d = appData();
    d.globalSmsGatewayApiLink = QString::fromStdString(config["sms_gateway_api_link"].get<std::string>());
    d.globalSmsGatewayUserId = QString::fromStdString(config["sms_gateway_userid"].get<std::string>());
    d.globalSmsGatewayDltId = QString::fromStdString(config["sms_gateway_dltid"].get<std::string>());
    d.globalSmsGatewayTempId = QString::fromStdString(config["sms_gateway_tempid"].get<std::string>());
    d.globalSmsGatewaySenderId = QString::fromStdString(config["sms_gateway_senderid"].get<std::string>());
    d.globalSmsGatewaySenderName = QString::fromStdString(config["sms_gateway_sender_name"].get<std::string>());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

class TestOneTimePassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { appData().reset(); }

    // Every 16-bit draw below the last whole span gives a code; the ones above are thrown back.
    void codesAreUniformInTheirRange()
    {
        std::map<int, int> seen;
        std::uint32_t next = 0;
        int draws = 0;
        // Counts up from 0, so the loop feeds in the draws 0 to 62992 once each. With 1000 plus
        // the remainder by 8999, draws 0 and 8999 both give 1000.
        const auto all = [&](std::uint16_t& value) {
            value = std::uint16_t(next++);
            ++draws;
            return true;
        };
        // 62993 draws cover exactly seven spans of 8999 codes.
        for (int i = 0; i < 62993; ++i) {
            const auto code = OneTimePassword::generate(all);
            QVERIFY(code);
            ++seen[*code];
        }
        QCOMPARE(int(seen.size()), 8999);
        QCOMPARE(seen.begin()->first, 1000);
        // The range has 8999 codes, from 1000 to 9998; 9999 does not occur.
        QCOMPARE(seen.rbegin()->first, 9998);
        for (const auto& [code, count] : seen)
            QCOMPARE(count, 7);

        // The 2543 draws above the spans are thrown back, the next one is taken.
        std::vector<std::uint16_t> high{65535, 62993, 5};
        // 65535 is the largest possible draw and 62993 the smallest one refused, since 7 x 8999 =
        // 62993 and draws start at 0. The third draw, 5, gives 1000 + 5 = 1005, and the index of 3
        // proves that both others were used up.
        std::size_t at = 0;
        const auto code = OneTimePassword::generate([&](std::uint16_t& value) {
            value = high[at++];
            return true;
        });
        QCOMPARE(code, std::optional<int>(1005));
        QCOMPARE(at, std::size_t(3));

        // When the source of random numbers fails, there is no code at all, not a fixed or
        // predictable one.
        QVERIFY(!OneTimePassword::generate([](std::uint16_t&) { return false; }));
        for (int i = 0; i < 200; ++i) {
            // The built-in source cannot be foreseen, so only the range is checked here.
            const auto drawn = OneTimePassword::generate();
            QVERIFY(drawn && *drawn >= 1000 && *drawn <= 9998);
        }
    }

    // Seconds are padded to two digits but minutes are not, even behind an hour: 3605 s is 1 hour,
    // 0 minutes and 5 seconds and reads "1:0:05".
    void timerString_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("opening") << qint64(90) << "1:30";
        QTest::newRow("61 s") << qint64(61) << "1:01";
        QTest::newRow("9 s") << qint64(9) << "0:09";
        QTest::newRow("none") << qint64(0) << "0:00";
        QTest::newRow("an hour and 5 s") << qint64(3605) << "1:0:05";
    }
    void timerString()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The qualifier is needed because this test function has the same name and would hide the
        // one under test.
        QCOMPARE(nv::timerString(std::chrono::seconds(seconds)), text);
    }

    // Wrong fourth digit, a fifth press that changes nothing, backspace, the right digit,
    // and nothing more taken once it matched.
    void entryComparesAtTheFourthDigit()
    {
        OtpEntry entry(QStringLiteral("4821"));
        QCOMPARE(entry.setCurrentDigit(4), OtpEntry::Result::Typing);
        QCOMPARE(entry.setCurrentDigit(8), OtpEntry::Result::Typing);
        QCOMPARE(entry.setCurrentDigit(2), OtpEntry::Result::Typing);
        // A wrong code is reported but not erased; the four digits stay until they are removed
        // with backspace.
        QCOMPARE(entry.setCurrentDigit(7), OtpEntry::Result::Wrong);
        QCOMPARE(entry.setCurrentDigit(1), OtpEntry::Result::Refused);
        QCOMPARE(entry.entered(), QStringLiteral("4827"));
        entry.backspace();
        QCOMPARE(entry.entered(), QStringLiteral("482"));
        QCOMPARE(entry.setCurrentDigit(1), OtpEntry::Result::Matched);
        QVERIFY(entry.isLocked());
        // Has no effect while the entry is locked. Had it removed the last digit, the next press
        // would fill the gap and return Matched, not Refused.
        entry.backspace();
        QCOMPARE(entry.setCurrentDigit(1), OtpEntry::Result::Refused);
        QCOMPARE(entry.entered(), QStringLiteral("4821"));
        // Unlocking keeps the digits and lets them be edited again, so removing and retyping the
        // last one matches a second time.
        entry.unlock();
        entry.backspace();
        QCOMPARE(entry.setCurrentDigit(1), OtpEntry::Result::Matched);

        OtpEntry empty(QStringLiteral("1000"));
        // Backspace on an empty entry leaves the count at 0.
        empty.backspace();
        QCOMPARE(empty.filled(), 0);
    }

    // A name holding "&to=" and "#" stays inside the message: the gateway decodes one "to",
    // one "msg" with the whole text, and every fixed parameter as sent.
    void gatewayAddressKeepsEveryValueInItsParameter()
    {
        auto local = test::startLocalService();
        useGatewayOf(*local);
        // Unescaped, "&to=" would add a second recipient and "#" would cut off the rest of the
        // address. The letters outside ASCII check the text encoding as well.
        const QString name = QStringLiteral("Ravi &to=0000000000&port=XX #1 محل");
        const QString text = OneTimePassword::smsText(QStringLiteral("Dear ") + name, QStringLiteral("4821"), appData());
        const QString address = OneTimePassword::gatewayAddress(appData(), QStringLiteral("9876543210"), text);
        // In the message a space becomes %20, "&" becomes %26 and "=" becomes %3D, while the
        // separators between parameters stay plain.
        QVERIFY(address.contains(QStringLiteral("&senderid=NRVDO&to=9876543210&msg=Dear%20Ravi%20%26to%3D")));
        QVERIFY(address.contains(QStringLiteral("&port=TA&dltid=1107160000000000001&tempid=1107160000000000002")));
        QVERIFY(!address.contains(QLatin1Char('#')));

        QVERIFY(test::waitFor(OneTimePassword::sendSms(QStringLiteral("9876543210"), text)));
        // Reads what the service received after decoding, so the check covers the whole path and
        // not only the address text.
        const auto sent = service::sentSms(local->service().db());
        QCOMPARE(sent.size(), std::size_t(1));
        const service::SmsQuery& query = sent.front();
        std::map<std::string, int> counts;
        // Counts the keys first, because looking up a single value would not reveal a parameter
        // that was sent twice.
        for (const auto& [key, value] : query)
            ++counts[key];
        const std::map<std::string, int> once{{"dltid", 1}, {"msg", 1}, {"port", 1}, {"senderid", 1},
                                              {"tempid", 1}, {"to", 1}, {"userid", 1}};
        QCOMPARE(counts, once);
        QCOMPARE(service::smsValue(query, "msg"), utf8(text));
        QCOMPARE(service::smsValue(query, "to"), std::string("9876543210"));
        QCOMPARE(service::smsValue(query, "port"), std::string("TA"));
        QCOMPARE(service::smsValue(query, "userid"), std::string("norvado"));

        // Empty gateway settings: nothing goes out.
        appData().globalSmsGatewayApiLink.clear();
        // The link is read when sending, so clearing it alone is enough to make the send fail. The
        // count below stays at 1 from the first message.
        QVERIFY(!test::waitFor(OneTimePassword::sendSms(QStringLiteral("9876543210"), text)));
        QCOMPARE(service::sentSms(local->service().db()).size(), std::size_t(1));
    }

    // Any status but 200 is a failed send.
    void gatewayRefusalIsAFailedSend()
    {
        auto local = test::startLocalService();
        useGatewayOf(*local);
        service::Fault fault;
        // The gateway settings are filled in, so the request goes out and the failure comes from
        // the status of the answer.
        fault.status = 500;
        local->service().faults().set("nv-sms-gateway", fault);
        QVERIFY(!test::waitFor(OneTimePassword::sendSms(QStringLiteral("9876543210"), QStringLiteral("Dear user"))));
    }
};

QTEST_MAIN(TestOneTimePassword)
#include "test_one_time_password.moc"
