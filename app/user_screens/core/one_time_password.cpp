/*
 * Draws four-digit codes, words the SMS that carries one and sends it through the gateway named in
 * AppData. The public generate() only supplies 16-bit draws from OpenSSL; the overload taking a
 * draw function turns them into codes, so the arithmetic can run on any source. sendSms() builds
 * its request with gatewayAddress() and turns each way of failing into false, so a caller has one
 * result to test.
 */
#include "user_screens/core/one_time_password.h"

#include "shell/api/sms_api.h"
#include "shell/global/app_data.h"

#include <QUrl>

#include <openssl/rand.h>

namespace nv {

std::optional<int> OneTimePassword::generate()
{
    return generate([](std::uint16_t& value) {
        unsigned char bytes[2];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            return false;
        value = std::uint16_t((bytes[0] << 8) | bytes[1]);
        return true;
    });
}

std::optional<int> OneTimePassword::generate(const std::function<bool(std::uint16_t&)>& draw)
{
    // With 8999 codes, 65536 % 8999 is 2543 and the limit 62993, seven whole spans. A draw of
    // 62992 gives 1000 + 8998 = 9998; 62993 is thrown back, since keeping the rest would make the
    // lowest codes likelier.
    constexpr std::uint32_t span = kMaxOtpValue - kMinOtpValue;   // 8999 codes
    constexpr std::uint32_t limit = 65536 - 65536 % span;          // a whole number of spans
    // A draw is thrown back with a chance of 4 %: a hundred in a row never happen.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint16_t value = 0;
        if (!draw(value))
            return std::nullopt;
        if (value < limit)
            return kMinOtpValue + int(value % span);
    }
    return std::nullopt;
}

QString OneTimePassword::smsText(const QString& greeting, const QString& code, const AppData& data)
{
    return greeting + QStringLiteral(", OTP:") + code + QStringLiteral(" for ") + data.globalAppName
           + QStringLiteral(" new user registration. Please use this otp number to get verified your mobile number."
                            " Regards. Team Norvado by ")
           + data.globalSmsGatewaySenderName + QStringLiteral(".");
}

QString OneTimePassword::gatewayAddress(const AppData& data, const QString& mobile, const QString& text)
{
    // Encodes separators too: "A&B" is sent as "A%26B" and stays one value.
    const auto value = [](const QString& raw) { return QString::fromLatin1(QUrl::toPercentEncoding(raw)); };
    return data.globalSmsGatewayApiLink + value(data.globalSmsGatewayUserId) + QStringLiteral("&senderid=")
           + value(data.globalSmsGatewaySenderId) + QStringLiteral("&to=") + value(mobile) + QStringLiteral("&msg=")
           + value(text) + QStringLiteral("&port=TA&dltid=") + value(data.globalSmsGatewayDltId)
           + QStringLiteral("&tempid=") + value(data.globalSmsGatewayTempId);
}

QCoro::Task<bool> OneTimePassword::sendSms(QString mobile, QString text)
{
    const AppData& data = appData();
    if (data.globalSmsGatewayApiLink.isEmpty())
        co_return false;
    const QUrl url(gatewayAddress(data, mobile, text), QUrl::StrictMode);
    // A link without a scheme still parses as a relative URL, so validity alone does not show that
    // it can be requested.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return false;
    try {
        const std::optional<ApiResponse> answer = co_await SmsApi().getData(url.toString(QUrl::FullyEncoded));
        co_return answer && answer->status == 200;
    } catch (...) {
        co_return false;
    }
}

}  // namespace nv
