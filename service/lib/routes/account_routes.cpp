// Registration, password changes and the users of an account.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/access_check.h"
#include "service/lib/digest.h"
#include "service/lib/migrations.h"
#include "service/lib/route_guards.h"
#include "service/lib/service_error.h"

#include <QRegularExpression>
#include <QString>

namespace nv::service {

namespace {

// Sign-in takes passwords of 6 to 15 characters; nothing else may be set.
constexpr int kMinPassword = 6;
constexpr int kMaxPassword = 15;
// How long an opened password change may be completed.
constexpr const char* kTokenLifetime = "-30 minutes";

bool passwordFits(const std::string& password)
{
    const qsizetype length = QString::fromStdString(password).size();
    return length >= kMinPassword && length <= kMaxPassword;
}

// Registration and the reset request come before anyone has signed in: their "auth" is the
// service's own access string.
void requireServiceAccess(const RouteRequest& req, const BodyFields& body)
{
    if (!sameSecret(body.text("auth"), req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of this service");
}

bool emailTaken(StateDb& db, const std::string& email, const std::string& exceptMobile)
{
    return !email.empty()
        && db.scalar("SELECT 1 FROM users WHERE lower(email) = lower(?) AND mobile <> ?", {email, exceptMobile});
}

bool validRole(const std::string& role)
{
    return role == "Admin" || role == "User";
}

bool validStatus(const std::string& status)
{
    return status == "active" || status == "blocked";
}

Rights rightsInBody(const BodyFields& body)
{
    Rights rights{};
    for (std::size_t i = 0; i < kRightCount; ++i)
        rights[i] = body.flag(rightKeys()[i]);
    return rights;
}

// {"auth", "mobile", "email"[, "referral_code"]}: may a new user take this number and address?
Reply userValidate(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    requireServiceAccess(req, body);
    const std::string mobile = body.text("mobile");
    const std::string email = body.text("email");
    const std::string referral = body.optionalText("referral_code").value_or("");
    if (req.db.users().find(mobile))
        return Reply::action("exists", "This mobile number is already registered");
    if (emailTaken(req.db, email, mobile))
        return Reply::action("exists", "This email address is already registered");
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{0,10}$"));
    if (!code.match(QString::fromStdString(referral)).hasMatch())
        return Reply::action("invalid_referral", "The referral code is not valid");
    return Reply::action("success", "You can register with this number");
}

// While sessions are required, a further user is added only under a session of that account
// whose user has the role the route guard table asks (an "Admin"), and with no right that the
// signed-in user does not hold himself (the owner holds every right).
std::optional<Session> requireAddUserRight(const RouteRequest& req, const std::string& parent)
{
    if (!req.service.sessionsRequired())
        return std::nullopt;
    const Session session = requireSession(req);
    bindToSession(req.parsedBody(), session, req.db, "body");
    if (session.account != parent)
        throw Forbidden("body: \"parent\" is not the signed-in account");
    checkRole(guardOf("nv-register-client").role, session);
    return session;
}

// The rights of `granted` that the signed-in user of `session` does not hold, as "a", "b".
std::string rightsBeyond(const Rights& granted, const Session& session, StateDb& db)
{
    if (session.isOwner())
        return {};
    const auto own = db.users().find(session.user);
    std::string beyond;
    for (std::size_t i = 0; i < kRightCount; ++i)
        if (granted[i] && !(own && own->rights[i]))
            beyond += (beyond.empty() ? "\"" : ", \"") + std::string(rightKeys()[i]) + "\"";
    return beyond;
}

// A new owner ("parent" equals "mobile"), or a further user of the account named by "parent".
// A new owner's answer carries the session of the new account.
Reply registerClient(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string mobile = body.text("mobile");
    const std::string parent = body.text("parent");
    const bool owner = mobile == parent;
    std::optional<Session> granter;
    if (owner) {
        requireServiceAccess(req, body);
    } else {
        if (!req.db.accessMatches(parent, body.text("auth"), req.service.config().accessString))
            throw Unauthorized("body: \"auth\" is not the access string of account " + parent);
        granter = requireAddUserRight(req, parent);
        const auto account = req.db.users().find(parent);
        if (!account || !account->isOwner())
            return Reply::action("not_registered", "No account has this parent number");
    }

    UserRecord user;
    user.mobile = mobile;
    user.parent = parent;
    user.name = body.text("name");
    user.displayName = body.optionalText("display_name").value_or(user.name);
    user.address = body.text("address");
    user.email = body.text("email");
    user.profileImage = body.text("profile_image");
    user.role = body.text("role");
    user.status = body.text("status");
    user.referralCode = body.optionalText("referral_code").value_or("");
    user.rights = rightsInBody(body);
    if (granter) {
        if (const std::string beyond = rightsBeyond(user.rights, *granter, req.db); !beyond.empty())
            throw Forbidden("The signed-in user cannot grant the rights he does not hold: " + beyond);
    }
    const std::string password = body.text("password");
    if (mobile.empty() || user.name.empty())
        return Reply::action("invalid", "The mobile number and the name are needed");
    if (!passwordFits(password))
        return Reply::action("invalid_password", "The password must have 6 to 15 characters");
    if (!validRole(user.role) || !validStatus(user.status))
        return Reply::action("invalid", "Please choose the role and the status");
    if (owner && (user.role != "Admin" || user.status != "active"))
        return Reply::action("invalid", "A new account is opened by an active Admin");
    if (req.db.users().find(mobile))
        return Reply::action("exists", "This mobile number is already registered");
    if (emailTaken(req.db, user.email, mobile))
        return Reply::action("exists", "This email address is already registered");
    req.db.users().put(user, password);
    if (!owner)
        return Reply::action("success", "The user has been added");
    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Your account has been created";
    if (req.service.sessionsRequired())
        answer[kSessionTokenKey] = req.db.sessions().open(mobile, mobile);
    return Reply::json(answer);
}

// {"auth", "token", "mobile"}: opens a password change under the client's token.
Reply initPasswordChange(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    requireServiceAccess(req, body);
    const std::string token = body.text("token");
    const std::string mobile = body.text("mobile");
    AttemptLimiter& attempts = req.service.passwordChangeAttempts();
    if (const auto wait = attempts.take(mobile); wait.count() > 0)
        return tooManyAttempts(wait, "Too many password changes for this number");
    static const QRegularExpression tokenForm(QStringLiteral("^[0-9a-f]{32}$"));
    if (!tokenForm.match(QString::fromStdString(token)).hasMatch())
        return Reply::action("invalid", "The request token is not valid");
    const auto user = req.db.users().find(mobile);
    if (!user)
        return Reply::action("not_registered", "No user found with this mobile number");
    if (user->status == "blocked")
        return Reply::action("blocked", "This user has been blocked. Please contact the account owner.");
    // Whoever holds the token completes the change: only its digest is kept.
    const std::string digest = sha256Hex(token);
    if (const auto known = req.db.scalar("SELECT mobile FROM password_tokens WHERE token = ?", {digest})) {
        if (storedText(*known) != mobile)
            return Reply::action("invalid", "The request token is not valid");
        return Reply::action("success", "The password change is open");
    }
    req.db.execute("INSERT INTO password_tokens (token, mobile) VALUES (?, ?)", {digest, mobile});
    return Reply::action("success", "The password change is open");
}

// {"auth", "token", "mobile", "password"}: completes an open password change once.
Reply resetPassword(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    requireServiceAccess(req, body);
    const std::string token = body.text("token");
    const std::string mobile = body.text("mobile");
    const std::string password = body.text("password");
    if (!passwordFits(password))
        return Reply::action("invalid_password", "The password must have 6 to 15 characters");
    const int taken = req.db.execute(
        "UPDATE password_tokens SET used = 1 WHERE token = ? AND mobile = ? AND used = 0"
        " AND created_at >= datetime('now', ?)",
        {sha256Hex(token), mobile, std::string(kTokenLifetime)});
    if (taken == 0)
        return Reply::action("expired", "This password change is not open any more. Please start again.");
    if (!req.db.users().setPassword(mobile, password))
        return Reply::action("not_registered", "No user found with this mobile number");
    // Whoever held the old password is signed out; a session of the user's own that asked for
    // the change stays.
    req.db.sessions().endAllOf(mobile, bearerToken(req.header("Authorization")));
    nv::json::Json answer;
    answer["response"] = "success";
    answer["title"] = "Password changed";
    answer["message"] = "Your password has been changed. Please sign in with the new password.";
    return Reply::json(answer);
}

// {"auth", "client_id"}: the users of the account.
Reply getUsers(const RouteRequest& req)
{
    nv::json::Json users = nv::json::Json::array();
    for (const UserRecord& user : req.db.users().listByParent(req.caller.account))
        users.push_back(user.toJson());
    return Reply::json(users);
}

// Under a session, the account owner signed in as "Admin" may change any user of the account;
// every other user only their own name, display name, address and e-mail. An owner stored without the
// Admin role may take it back.
void requireEditRight(const Session& session, const UserRecord& before, const UserRecord& after)
{
    if (session.isOwner() && session.role == "Admin")
        return;
    if (session.isOwner() && before.mobile == session.user && after.role == "Admin" && after.status == before.status
        && after.rights == before.rights)
        return;
    if (before.mobile != session.user)
        throw Forbidden("Only the account owner signed in as Admin may change other users");
    if (after.role != before.role || after.status != before.status || after.rights != before.rights)
        throw Forbidden("Only the account owner signed in as Admin may change roles, status and rights");
}

// {"auth", "parent", "mobile", "name", ..., rights}: changes one user of the account "parent".
// A user blocked here is signed out everywhere.
Reply userEdit(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    const std::string parent = body.text("parent");
    if (!req.db.accessMatches(parent, body.text("auth"), req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of account " + parent);
    const auto known = req.db.users().find(body.text("mobile"));
    if (!known || known->parent != parent)
        return Reply::action("not_registered", "No such user in this account");
    UserRecord user = *known;
    user.name = body.text("name");
    user.displayName = body.text("display_name");
    user.address = body.text("address");
    user.email = body.text("email");
    user.profileImage = body.text("profile_image");
    user.role = body.text("role");
    user.status = body.text("status");
    user.rights = rightsInBody(body);
    if (!validRole(user.role) || !validStatus(user.status))
        return Reply::action("invalid", "Please choose the role and the status");
    if (user.isOwner() && user.status != "active")
        return Reply::action("invalid", "The account owner cannot be blocked");
    // Only the owner signed in as Admin administers the users: without the role he could never
    // get it back.
    if (user.isOwner() && user.role != "Admin" && known->role == "Admin")
        return Reply::action("invalid", "The account owner keeps the role Admin");
    if (req.caller.session)
        requireEditRight(*req.caller.session, *known, user);
    if (emailTaken(req.db, user.email, user.mobile))
        return Reply::action("exists", "This email address is already registered");
    req.db.users().update(user);
    if (user.status == "blocked")
        req.db.sessions().endAllOf(user.mobile);
    return Reply::action("success", "The user has been updated");
}

}  // namespace

void addAccountMigrations(Migrations& all)
{
    all.add(
        "password_tokens",
        {
            sqlStep("CREATE TABLE password_tokens ("
                    " token TEXT PRIMARY KEY,"
                    " mobile TEXT NOT NULL,"
                    " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                    " used INTEGER NOT NULL DEFAULT 0)"),
            // The tokens kept before are kept as their digests (SHA-256, in hex) from now on.
            [](nv::sql::Database& db) {
                for (const auto& row : db.query("SELECT token FROM password_tokens WHERE length(token) <> 64")) {
                    const std::string token = storedText(row.at(0));
                    db.execute("UPDATE password_tokens SET token = ? WHERE token = ?", {sha256Hex(token), token});
                }
            },
        });
}

void registerAccountRoutes(RouteTable& table)
{
    table.post("nv-user-validate", Access::Open, userValidate);
    table.post("nv-register-client", Access::Open, registerClient);
    table.hideInLog("nv-register-client", {"password"});
    table.post("nv-client-init-password-change", Access::Open, initPasswordChange);
    table.post("nv-client-reset-password", Access::Open, resetPassword);
    table.hideInLog("nv-client-reset-password", {"password"});
    table.post("nv-get-users", Access::Account, getUsers);
    table.post("nv-user-edit", Access::Account, userEdit);
}

}  // namespace nv::service
