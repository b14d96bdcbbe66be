#pragma once

#include "user_screens/core/user_rights.h"

#include <QByteArray>
#include <QCoroTask>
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
    // The session the service handed out with the sign-in; empty from a service that hands
    // out none. Settings key "session_token", kept sealed.
    QString sessionToken;

    // The "success" answer of "nv-client-login": the five texts "role", "display_name",
    // "parent", "email", "referral_code" and the 21 rights as JSON booleans; the user id is
    // the mobile number that was sent. Throws json::ReadError at the first value that is
    // missing or of another kind. "session_token", when it is a text, is the session.
    static SignedInUser fromLoginAnswer(const QByteArray& body, const QString& mobile);
    static SignedInUser fromLoginAnswer(const simdjson::dom::object& answer, const QString& mobile);
    // "session_token" of a sign-in or registration answer; empty when it has none.
    static QString sessionTokenOf(const simdjson::dom::object& answer);
    // What the user is told could not be read when a sign-in answer does not read.
    static QString answerName();
    static QString sessionTokenOf(const QByteArray& body);

    // The stored sign-in; none when none of "username", "password", "user_role" and "parent"
    // is stored. Texts that are missing read as empty, rights as false.
    static std::optional<SignedInUser> fromStore(const SharedPreferences& store);

    // Every field into the record.
    void applyTo(AppData& data) const;
    // The sign-in's keys in one transaction, in this order: "username", "password" (kept
    // protected by the store), "email", "user_role", "display_name", "parent",
    // "referral_code", the rights, then "session_token" (protected too).
    bool store(SharedPreferences& store, const QString& password) const;

    // A new session for the stored sign-in, when the service no longer takes the one held:
    // the stored mobile number and password signed in again, quietly; only the token changes
    // (in AppData and the store). False when no new one came (a refusal, no answer, a service
    // that hands out none). Several callers at once share one sign-in.
    static QCoro::Task<bool> renewSession();

    // Sign-out in the record: id, role, client id, e-mail, referral code and session emptied,
    // the display name kept, the rights back to those of nobody signed in.
    static void signOut(AppData& data);
};

}  // namespace nv
