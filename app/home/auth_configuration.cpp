/*
 * Fetches an enciphered configuration, opens it, puts its texts into AppData and tells whether a
 * later version exists. An answer goes through requireStatusOk to open, which parses it, decodes
 * and deciphers its "key" and parses the result into a map of texts; applyTo copies from that map.
 * Failures travel as exceptions until versionCheck or getSecureAuth turns them into an empty
 * result or an outcome. getSecureAuth loads the stored values before it fetches, so that a failed
 * fetch can fall back on them.
 */
#include "home/auth_configuration.h"

#include "shell/api/api_conventions.h"
#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"

#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"
#include "platform/json/json_reader.h"

#include <QStringList>

namespace nv {

namespace {

// The returned object is a view into the shared reader's memory, not a copy: use it up, or copy
// out of it, before that reader parses again. `what` only names the text in the exception's
// message.
simdjson::dom::object parseObject(const QByteArray& text, const char* what)
{
    simdjson::dom::object object;
    try {
        if (json::Reader::shared().parse(std::string_view(text.constData(), size_t(text.size()))).get(object)
            != simdjson::SUCCESS)
            throw AnswerFormatException(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    } catch (const json::ReadError&) {
        throw AnswerFormatException(QStringLiteral("%1 is not JSON").arg(QLatin1String(what)));
    }
    return object;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The dotted whole numbers of a version, leading zeros dropped; none when it is not one.
std::optional<QStringList> versionParts(const QString& version)
{
    // An empty text splits into one empty part and so gives none, as do "1..2" and "1.2-beta".
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        // The last digit stays even when it is a zero: "007" becomes "7" and "000" becomes "0".
        // compareNumbers relies on this form.
        qsizetype zeros = 0;
        while (zeros < part.size() - 1 && part.at(zeros) == QLatin1Char('0'))
            ++zeros;
        numbers << part.mid(zeros);
    }
    return numbers;
}

// Whole numbers without leading zeros, of any length.
int compareNumbers(const QString& a, const QString& b)
{
    // Without leading zeros the longer text is the larger number, so "10" beats "9" though it
    // sorts lower; at equal length the order of the digits is that of the numbers. Nothing is
    // converted to an integer, so a long part cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

QString AuthConfiguration::route()
{
    return QStringLiteral("nv-get-user-auth/") + QLatin1String(kPackageId);
}

QCoro::Task<AuthConfiguration> AuthConfiguration::fetch()
{
    const std::optional<ApiResponse> answer =
        co_await withTimeout(CallApi().getData(route()), appData().globalApiTimeout);
    co_return open(requireStatusOk(answer));
}

AuthConfiguration AuthConfiguration::open(const QByteArray& body)
{
    const auto& settings = ProgramSettings::instance();
    return open(body, settings.authKey().toUtf8(), settings.authIv().toUtf8());
}

AuthConfiguration AuthConfiguration::open(const QByteArray& body, const QByteArray& key, const QByteArray& iv)
{
    // The parsed answer is needed only inside this block: its "key" text is copied and decoded
    // into `sealed` before the second parse below reuses the reader.
    QByteArray sealed;
    {
        std::string_view text;
        if (parseObject(body, "the answer")["key"].get_string().get(text) != simdjson::SUCCESS)
            throw AnswerFormatException(QStringLiteral("the answer has no \"key\" text"));
        const auto decoded = cipher::fromBase64(QByteArray(text.data(), qsizetype(text.size())));
        if (!decoded)
            throw AnswerFormatException(QStringLiteral("\"key\" is not Base64"));
        sealed = *decoded;
    }
    const auto plain = cipher::decryptAes256Cbc(key, iv, sealed);
    if (!plain)
        throw AnswerFormatException(QStringLiteral("the configuration cannot be deciphered"));

    AuthConfiguration config;
    // Members that are not texts are passed over without an error here and count as missing later,
    // in text and applyTo. A name that occurs twice keeps its last value, since insert replaces.
    for (const auto [name, value] : parseObject(*plain, "the configuration")) {
        std::string_view text;
        if (value.get_string().get(text) == simdjson::SUCCESS)
            config.m_texts.insert(toQString(name), toQString(text));
    }
    return config;
}

std::optional<QString> AuthConfiguration::text(const QString& key) const
{
    const auto it = m_texts.constFind(key);
    return it == m_texts.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void AuthConfiguration::applyTo(AppData& data) const
{
    const auto take = [this](const char* key) {
        auto value = text(QLatin1String(key));
        if (!value)
            throw AnswerFormatException(QStringLiteral("the configuration has no \"%1\" text").arg(QLatin1String(key)));
        return *value;
    };
    data.globalAuth = take("id");
    data.globalCaption = take("caption");
    // Called for the check alone: a configuration without either mail text is refused before any
    // gateway field is written.
    take("smtp_username");
    take("smtp_password");
    data.globalSmsGatewayApiLink = take("sms_gateway_api_link");
    data.globalSmsGatewayUserId = take("sms_gateway_userid");
    data.globalSmsGatewayDltId = take("sms_gateway_dltid");
    data.globalSmsGatewayTempId = take("sms_gateway_tempid");
    data.globalSmsGatewaySenderId = take("sms_gateway_senderid");
    data.globalSmsGatewaySenderName = take("sms_gateway_sender_name");
}

bool isNewerVersion(const QString& candidate, const QString& current)
{
    const auto newer = versionParts(candidate);
    const auto own = versionParts(current);
    if (!newer || !own)
        return false;
    // The shorter version is filled up with "0" parts. "2.0.1" against "2" compares 2 with 2, 0
    // with 0 and 1 with 0, and the third pair makes it newer.
    const qsizetype count = std::max(newer->size(), own->size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString a = i < newer->size() ? newer->at(i) : QStringLiteral("0");
        const QString b = i < own->size() ? own->at(i) : QStringLiteral("0");
        if (const int order = compareNumbers(a, b))
            return order > 0;
    }
    return false;
}

QCoro::Task<std::optional<QString>> versionCheck()
{
    const QString own = appData().globalAppVersion;
    try {
        const AuthConfiguration config = co_await AuthConfiguration::fetch();
        const auto newest = config.text(QStringLiteral("norvado_windows_version"));
        if (newest && isNewerVersion(*newest, own))
            co_return newest;
    } catch (const std::exception&) {
        // Any failure lets the start go on.
    }
    co_return std::nullopt;
}

// `status` is written after a suspension, so what it points to must live until the task ends. The
// callback is taken by value and lives in the coroutine's own frame.
QCoro::Task<SecureAuthOutcome> getSecureAuth(std::function<void()> startSignInRestore, StatusAnswer* status)
{
    auto& data = appData();
    if (!localStorage().isOpen())
        SharedPreferencesHelper::initialize();
    bool stored = false;
    {
        const auto& store = localStorage();
        const auto auth = storedText(store, QStringLiteral("auth"));
        const auto caption = storedText(store, QStringLiteral("caption"));
        data.globalSmartCheckout = storedFlag(store, QStringLiteral("smart_checkout"), true);
        data.globalAutoPrint = storedFlag(store, QStringLiteral("auto_print"), true);
        data.globalEnableRoundingOff = storedFlag(store, QStringLiteral("enable_bill_rounding_off"), true);
        // Only the pair counts: with one of the two missing, neither is copied into AppData and
        // the run goes on as if nothing were stored.
        stored = auth && caption;
        if (stored) {
            data.globalAuth = *auth;
            data.globalCaption = *caption;
        }
    }
    // Called before the fetch is awaited, so the restore need not wait for the network. The call
    // at the end serves the case without a stored pair, so one run makes at most one of them.
    if (stored && startSignInRestore)
        startSignInRestore();

    try {
        const AuthConfiguration config = co_await AuthConfiguration::fetch();
        config.applyTo(appData());
    } catch (const AnswerFormatException&) {
        // Handlers are tried in order, so the two specific ones stand before the general one;
        // behind it, this case and another status would be reported as NoConnection.
        co_return stored ? SecureAuthOutcome::GoingOnWithStored : SecureAuthOutcome::Unreadable;
    } catch (const StatusAnswerException& e) {
        if (stored)
            co_return SecureAuthOutcome::GoingOnWithStored;
        if (status)
            *status = e.answer();
        co_return SecureAuthOutcome::OtherStatus;
    } catch (const std::exception&) {
        co_return stored ? SecureAuthOutcome::GoingOnWithStored : SecureAuthOutcome::NoConnection;
    }
    // Not kept is no lost connection.
    auto& store = localStorage();
    // AppData already holds the fresh values here, whatever is returned. If the store refuses
    // them, the outcome depends on whether an older pair was found at the beginning.
    if (!store.setAll(
            {{QStringLiteral("auth"), appData().globalAuth}, {QStringLiteral("caption"), appData().globalCaption}})) {
        qWarning("configuration not stored: %s", qPrintable(store.errorString()));
        co_return stored ? SecureAuthOutcome::GoingOnWithStored : SecureAuthOutcome::StoreFailed;
    }
    if (!stored && startSignInRestore)
        startSignInRestore();
    co_return SecureAuthOutcome::Fresh;
}

}  // namespace nv
