#pragma once

#include <optional>
#include <string>

namespace nv::service {

class Migrations;
class StateDb;

// A signed-in user of an account, as a session token names it.
struct Session {
    std::string account;   // the owner's mobile number, the client id
    std::string user;      // the signed-in user's mobile number
    std::string role;      // the user's role now ("Admin" or "User")
    bool isOwner() const { return user == account; }
};

// The session tokens of sign-in and of an owner's own registration. Only a SHA-256 of each
// token is kept. A token ends at sign-out, when its user is blocked, two minutes after the
// user signs in again on the same device (the old token comes along and is replaced; the
// requests on their way with it still go through), and after 30 days without use.
class SessionStore {
public:
    explicit SessionStore(StateDb& db) : m_db(db) {}

    static void addMigrations(Migrations& all);

    // A new token for the user of the account.
    std::string open(const std::string& account, const std::string& user);
    // The session of a token, while its user is active in that account.
    std::optional<Session> find(const std::string& token);
    void end(const std::string& token);
    // The token ends a little later: a new sign-in took its place.
    void replace(const std::string& token);
    // Ends every session of the user, but the one of `keep` (a token) when it is his.
    void endAllOf(const std::string& user, const std::string& keep = {});

private:
    StateDb& m_db;
};

// The token of an "Authorization: Bearer ..." header; empty when there is none.
std::string bearerToken(const std::string& authorization);

}  // namespace nv::service
