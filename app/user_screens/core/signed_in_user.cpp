#include "user_screens/core/signed_in_user.h"

#include "shell/global/app_data.h"
#include "shell/global/stored_value.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

namespace nv {

namespace {

QString requiredText(const simdjson::dom::object& object, const char* key)
{
    const std::string_view text = json::memberText(object, key);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

SignedInUser SignedInUser::fromLoginAnswer(const QByteArray& body, const QString& mobile)
{
    simdjson::dom::object object;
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
    return user;
}

std::optional<SignedInUser> SignedInUser::fromStore(const SharedPreferences& store)
{
    const auto text = [&store](const char* key) { return storedText(store, QLatin1String(key)); };
    const auto userId = text("username");
    const auto role = text("user_role");
    const auto clientId = text("parent");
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
    UserRights::setIn(data, rights);
}

bool SignedInUser::store(SharedPreferences& store, const QString& password) const
{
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
    return store.setAll(entries);
}

void SignedInUser::signOut(AppData& data)
{
    data.globalUserId.clear();
    data.globalUserRole.clear();
    data.globalClientId.clear();
    data.globalUserEmail.clear();
    data.globalReferralCode.clear();
    UserRights::reset(data);
}

}  // namespace nv
