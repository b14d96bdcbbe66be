#pragma once

#include "shell/global/shared_preferences.h"

#include "platform/json/json_writer.h"

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace simdjson::dom {
class object;
}

namespace nv {

class AppData;

// One of the 21 rights, in the order of AppData::userRights(), which is also their order in
// every request, record and answer.
struct UserRightSpec {
    const char* key;     // JSON key and settings key alike
    const char* label;   // its checkbox on the edit form; nullptr: it has none
    bool newUser;        // what the add-user form sends for a new user
    bool signedOut;      // what AppData holds while nobody is signed in
};

inline constexpr std::size_t kUserRightCount = 21;
using RightValues = std::array<bool, kUserRightCount>;

// Roles, statuses and rights of the users of an account.
class UserRights {
public:
    static constexpr const char* kAdmin = "Admin";
    static constexpr const char* kUser = "User";
    static constexpr const char* kActive = "active";
    static constexpr const char* kBlocked = "blocked";

    static const std::array<UserRightSpec, kUserRightCount>& table();
    static std::optional<std::size_t> indexOf(std::string_view key);

    static RightValues newUser();
    static RightValues signUp();      // the owner at sign-up: every right
    static RightValues signedOut();

    static RightValues of(const AppData& data);
    static void setIn(AppData& data, const RightValues& values);
    // The rights of AppData back to those of nobody signed in.
    static void reset(AppData& data);

    // The stored copy of the signed-in user's rights; a missing right reads as false.
    static RightValues fromStore(const SharedPreferences& store);
    // Each right as a flag under its key, for one SharedPreferences::setAll().
    static QList<std::pair<QString, PreferenceValue>> storeEntries(const RightValues& values);
    static bool store(SharedPreferences& store, const RightValues& values);

    // The 21 JSON booleans of an answer or record; throws json::ReadError naming the first
    // right that is missing or not a boolean.
    static RightValues readFrom(const simdjson::dom::object& object);
    // Appends the 21 rights to a request body in their order.
    static void writeTo(nv::json::Json& body, const RightValues& values);

    // A checkbox of the edit form. Switching off "Edit Product", "Report sales invoices" or
    // "Report purchase invoices" also switches off the rights that hang on it; switching on
    // touches nothing else.
    static void switchRight(RightValues& values, std::size_t index, bool on);
    // The same ties applied to a whole set: a right that hangs on one that is off is off too.
    // The new-user column sets "Return sales invoices" and "Delete sales invoices" without
    // "Report sales invoices"; a new user gets the set with those two off.
    static RightValues consistent(RightValues values);

    // Role and status radios: choice 1 gives "User" / "active", choice 2 "Admin" / "blocked",
    // anything else the empty text.
    static QString roleOfChoice(int choice);
    static QString statusOfChoice(int choice);
    // A role or status from a user record, matched without regard to case: its choice, or 0
    // when it is neither value.
    static int choiceOfRole(const QString& role);
    static int choiceOfStatus(const QString& status);

    // The account owner: the user whose id is the account's client id.
    static bool isOwnerSignedIn(const AppData& data);
    static bool isOwnerRecord(const QString& userId, const AppData& data);
    // Only the owner signed in as "Admin" changes other users' role, status and rights.
    static bool mayChangeRolesAndRights(const AppData& data);
};

}  // namespace nv
