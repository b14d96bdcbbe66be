#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace nv {

class AppData;

// The four-digit codes that confirm a mobile number, and the SMS that carries them.
class OneTimePassword {
public:
    static constexpr int kMinOtpValue = 1000;
    static constexpr int kMaxOtpValue = 9999;  // not drawn: codes run 1000 to 9998

    // A code drawn uniformly from OpenSSL's generator; none when it has no randomness to give.
    static std::optional<int> generate();
    // The same from any source of 16-bit draws (false: none to give). Draws that would favour
    // some codes are thrown back.
    static std::optional<int> generate(const std::function<bool(std::uint16_t&)>& draw);

    // "<greeting>, OTP:<code> for <app> new user registration. ... Team Norvado by <sender>."
    // The greeting is "Dear <name>" or "Dear user".
    static QString smsText(const QString& greeting, const QString& code, const AppData& data);

    // The gateway address: link, user id, sender id, recipient, text, "&port=TA", dlt and
    // template id. Every value is percent-encoded, so none can add or change a parameter;
    // the link is taken as it stands.
    static QString gatewayAddress(const AppData& data, const QString& mobile, const QString& text);

    // Sends one text through the gateway: true when it answered with status 200. Empty
    // gateway settings, no answer and any failure give false.
    static QCoro::Task<bool> sendSms(QString mobile, QString text);
};

}  // namespace nv
