#pragma once

#include "platform/json/json_writer.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv::service {

class Migrations;
class StateDb;

// The 21 rights of a user, in the order every request, record and answer carries them.
inline constexpr std::size_t kRightCount = 21;
const std::array<std::string_view, kRightCount>& rightKeys();
using Rights = std::array<bool, kRightCount>;
// The place of a right in that order; kRightCount for a key that is none.
std::size_t rightIndex(std::string_view key);
Rights allRights(bool value);

// One user of an account. The account is named by its owner's mobile number: the owner's
// `parent` is its own `mobile`, every other user's is the owner's.
struct UserRecord {
    std::string mobile;
    std::string parent;
    std::string name;
    std::string displayName;
    std::string address;
    std::string email;
    std::string profileImage;
    std::string role = "User";      // "Admin" or "User"
    std::string status = "active";  // "active" or "blocked"
    std::string joinedDate;         // "YYYY-MM-DD"; today when left empty at the first put
    std::string referralCode;
    Rights rights{};

    bool isOwner() const { return mobile == parent; }
    // The record as the user list answers it: mobile, name, display_name, address, email,
    // profile_image, role, status, joined_date, then the rights as booleans.
    nv::json::Json toJson() const;
};

// The users of every account, in the table "users". Only a PBKDF2 hash of each password is
// kept. The first service kept owners alone in "accounts"; its rows moved into "users"
// (owners, with every right) and "accounts" is now a view of the owners.
class UserStore {
public:
    explicit UserStore(StateDb& db) : m_db(db) {}

    static void addMigrations(Migrations& all);

    // Adds the user or replaces the record of the same mobile, password included.
    void put(const UserRecord& user, const std::string& password);
    // Replaces the record of a known user and keeps its password and joined date; false
    // when there is no such user.
    bool update(const UserRecord& user);
    bool setPassword(const std::string& mobile, const std::string& password);
    std::optional<UserRecord> find(const std::string& mobile);
    // The users of one account, the owner first, then in the order they were added.
    std::vector<UserRecord> listByParent(const std::string& parent);
    bool checkPassword(const std::string& mobile, const std::string& password);

private:
    StateDb& m_db;
};

}  // namespace nv::service
