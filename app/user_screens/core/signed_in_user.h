#pragma once

#include "user_screens/core/user_rights.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace nv {

class AppData;
class SharedPreferences;

// The signed-in user as AppData and the settings store keep it: id (the mobile number,
// settings key "username"), role ("user_role"), display name, client id ("parent"), e-mail,
// referral code and the 21 rights.
struct SignedInUser {
    QString userId;
    QString role;
    QString displayName;
    QString clientId;
    QString email;
    QString referralCode;
    RightValues rights = UserRights::signedOut();

    // The "success" answer of "nv-client-login": the five texts "role", "display_name",
    // "parent", "email", "referral_code" and the 21 rights as JSON booleans; the user id is
    // the mobile number that was sent. Throws json::ReadError at the first value that is
    // missing or of another kind.
    static SignedInUser fromLoginAnswer(const QByteArray& body, const QString& mobile);
    static SignedInUser fromLoginAnswer(const simdjson::dom::object& answer, const QString& mobile);

    // The stored sign-in; none when none of "username", "password", "user_role" and "parent"
    // is stored. Texts that are missing read as empty, rights as false.
    static std::optional<SignedInUser> fromStore(const SharedPreferences& store);

    // Every field into the record.
    void applyTo(AppData& data) const;
    // The sign-in's keys in one transaction, in this order: "username", "password" (kept
    // protected by the store), "email", "user_role", "display_name", "parent",
    // "referral_code", then the rights.
    bool store(SharedPreferences& store, const QString& password) const;

    // Sign-out in the record: id, role, client id, e-mail and referral code emptied, the
    // display name kept, the rights back to those of nobody signed in.
    static void signOut(AppData& data);
};

}  // namespace nv
