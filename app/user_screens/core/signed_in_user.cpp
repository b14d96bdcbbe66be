/*
 * Carries a sign-in between three places: the service's JSON answer, the running AppData and the
 * settings store. fromLoginAnswer() and fromStore() build the same value, which applyTo() and
 * store() then write out. renewSession() stands beside that path: it signs in again with the
 * stored number and password and replaces only the token. Callers that arrive during a renewal
 * wait on one shared object for its result.
 */
#include "user_screens/core/signed_in_user.h"

#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/global/stored_value.h"
#include "shell/l10n/app_localizations.h"

#include "platform/json/json_reader.h"

#include <QCoroSignal>

#include <simdjson.h>

namespace nv {

namespace {

// Copies the text out, because the view points into memory of the parsed document. A missing
// member ends the whole read with the exception from memberText(), not with an empty field.
QString requiredText(const simdjson::dom::object& object, const char* key)
{
    const std::string_view text = json::memberText(object, key);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

SignedInUser SignedInUser::fromLoginAnswer(const QByteArray& body, const QString& mobile)
{
    simdjson::dom::object object;
    // The object refers to memory of the shared parser, so everything needed from it has to be
    // copied before that parser reads another answer.
    if (json::Reader::shared().parse(std::string_view(body.constData(), size_t(body.size()))).get(object)
        != simdjson::SUCCESS)
        throw json::ReadError("the answer is not a JSON object");
    return fromLoginAnswer(object, mobile);
}

SignedInUser SignedInUser::fromLoginAnswer(const simdjson::dom::object& answer, const QString& mobile)
{
    SignedInUser user;
    user.userId = mobile;
    user.role = requiredText(answer, "role");
    user.displayName = requiredText(answer, "display_name");
    user.clientId = requiredText(answer, "parent");
    user.email = requiredText(answer, "email");
    user.referralCode = requiredText(answer, "referral_code");
    user.rights = UserRights::readFrom(answer);
    user.sessionToken = sessionTokenOf(answer);
    return user;
}

QString SignedInUser::sessionTokenOf(const simdjson::dom::object& answer)
{
    std::string_view token;
    // Read leniently, unlike the other texts: a missing token, or one that is a number or null,
    // gives an empty string and the sign-in still counts.
    if (answer["session_token"].get_string().get(token) != simdjson::SUCCESS)
        return {};
    return QString::fromUtf8(token.data(), qsizetype(token.size()));
}

QString SignedInUser::sessionTokenOf(const QByteArray& body)
{
    simdjson::dom::object object;
    // An unreadable body means no token here, where fromLoginAnswer() would throw for the same
    // bytes.
    if (json::Reader::shared().parse(std::string_view(body.constData(), size_t(body.size()))).get(object)
        != simdjson::SUCCESS)
        return {};
    return sessionTokenOf(object);
}

std::optional<SignedInUser> SignedInUser::fromStore(const SharedPreferences& store)
{
    const auto text = [&store](const char* key) { return storedText(store, QLatin1String(key)); };
    const auto userId = text("username");
    const auto role = text("user_role");
    const auto clientId = text("parent");
    // A stored password alone is enough to count as a sign-in, although no field carries it; the
    // user then comes back with empty texts.
    if (!userId && !role && !clientId && !store.containsKey(QStringLiteral("password")))
        return std::nullopt;
    SignedInUser user;
    user.userId = userId.value_or(QString());
    user.role = role.value_or(QString());
    user.displayName = text("display_name").value_or(QString());
    user.clientId = clientId.value_or(QString());
    user.email = text("email").value_or(QString());
    user.referralCode = text("referral_code").value_or(QString());
    user.rights = UserRights::fromStore(store);
    user.sessionToken = text("session_token").value_or(QString());
    return user;
}

void SignedInUser::applyTo(AppData& data) const
{
    data.globalUserId = userId;
    data.globalUserRole = role;
    data.globalDisplayName = displayName;
    data.globalClientId = clientId;
    data.globalUserEmail = email;
    data.globalReferralCode = referralCode;
    data.globalSessionToken = sessionToken;
    UserRights::setIn(data, rights);
}

bool SignedInUser::store(SharedPreferences& store, const QString& password) const
{
    // Collected in one list so that setAll() gets the texts, the rights and the token together.
    // Separate writes could leave the rights of one user beside the name of another if one of them
    // failed.
    QList<std::pair<QString, PreferenceValue>> entries{
        {QStringLiteral("username"), userId},
        {QStringLiteral("password"), password},
        {QStringLiteral("email"), email},
        {QStringLiteral("user_role"), role},
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("parent"), clientId},
        {QStringLiteral("referral_code"), referralCode},
    };
    entries.append(UserRights::storeEntries(rights));
    entries.append({QStringLiteral("session_token"), sessionToken});
    return store.setAll(entries);
}

namespace {

// The one renewal that runs; those who ask meanwhile wait for its end.
class SessionRenewal : public QObject {
    Q_OBJECT
public:
    static SessionRenewal& instance()
    {
        // The function-local static is created once, at the first renewal, and is never deleted,
        // so a waiting caller cannot outlive the sender of the signal.
        static SessionRenewal* renewal = new SessionRenewal;  // lives as long as the program
        return *renewal;
    }
    // Set and cleared by the one caller that does the sign-in; the others only read it and then
    // wait.
    bool running = false;
    // Outcome of the last finished renewal, for the callers that waited.
    bool renewed = false;

Q_SIGNALS:
    void ended();
};

QCoro::Task<bool> signInForSession()
{
    AppData& data = appData();
    const std::optional<QString> mobile = storedText(localStorage(), QStringLiteral("username"));
    const std::optional<QString> password = storedText(localStorage(), QStringLiteral("password"));
    // Without both stored values no request is sent. An empty password that is stored still counts
    // as present.
    if (!mobile || !password)
        co_return false;
    json::Json body;
    body["auth"] = data.globalAuth.toStdString();
    body["mobile"] = mobile->toStdString();
    body["password"] = password->toStdString();
    try {
        const std::optional<ApiResponse> answer = co_await CallApi().postData(body, QStringLiteral("nv-client-login"));
        if (!answer || answer->status != 200)
            co_return false;
        simdjson::dom::object object;
        if (json::Reader::shared()
                .parse(std::string_view(answer->body.constData(), size_t(answer->body.size())))
                .get(object)
            != simdjson::SUCCESS)
            co_return false;
        std::string_view response;
        // Status 200 alone does not mean success: the body must also say so, in either case of
        // letters, so "Success" passes.
        if (object["response"].get_string().get(response) != simdjson::SUCCESS
            || QString::fromUtf8(response.data(), qsizetype(response.size())).toLower() != QLatin1String("success"))
            co_return false;
        const QString token = SignedInUser::sessionTokenOf(object);
        // Checked before anything is written, so a service that hands out no session leaves the
        // token held so far in place.
        if (token.isEmpty())
            co_return false;
        appData().globalSessionToken = token;
        localStorage().setString(QStringLiteral("session_token"), token);
        co_return true;
    } catch (const std::exception& e) {
        // Turning exceptions into false matters to renewSession(): one that escaped would skip the
        // lines that clear the running flag and wake the waiters.
        qDebug("session renewal: %s", e.what());
        co_return false;
    }
}

}  // namespace

QCoro::Task<bool> SignedInUser::renewSession()
{
    SessionRenewal& renewal = SessionRenewal::instance();
    // Nothing suspends between this test and setting the flag below, so a second caller on the
    // same thread cannot slip in and start its own sign-in.
    if (renewal.running) {
        auto ended = qCoro(&renewal, &SessionRenewal::ended);
        co_await ended;
        co_return renewal.renewed;
    }
    renewal.running = true;
    const bool renewed = co_await signInForSession();
    // The result and the flag are set before the signal because a waiter may resume inside the
    // emit: it reads the result at once, and if it asks for another renewal it must find none
    // running.
    renewal.renewed = renewed;
    renewal.running = false;
    Q_EMIT renewal.ended();
    // The local copy is returned because a waiter woken by the signal may already have begun
    // another renewal that changes the shared result.
    co_return renewed;
}

QString SignedInUser::answerName()
{
    return L10n::pick(QStringLiteral("sign-in answer"), QStringLiteral("رد تسجيل الدخول"));
}

// Touches the record only; the keys in the settings store stay, so fromStore() can still find the
// sign-in afterwards.
void SignedInUser::signOut(AppData& data)
{
    data.globalUserId.clear();
    data.globalUserRole.clear();
    data.globalClientId.clear();
    data.globalUserEmail.clear();
    data.globalReferralCode.clear();
    data.globalSessionToken.clear();
    UserRights::reset(data);
}

}  // namespace nv

#include "signed_in_user.moc"
