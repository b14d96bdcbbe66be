// The users of an account: sign-in and sign-out.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/digest.h"
#include "service/lib/service_error.h"

namespace nv::service {

namespace {

// {"auth", "mobile", "password"}. "auth" is the service's access string: nobody is signed
// in yet. An unknown mobile is "not_registered"; a wrong password is "login failed" whether
// or not the user is blocked, so a blocked status shows only to who knows the password.
// After too many attempts for a number within the window every try waits (429), the right one
// too; the right password clears the count.
Reply clientLogin(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    if (!sameSecret(body.text("auth"), req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of this service");
    const std::string mobile = body.text("mobile");
    const std::string password = body.text("password");

    // The attempt counts before its password is looked at, so that tries sent at once are
    // held to the limit too.
    AttemptLimiter& attempts = req.service.signInAttempts();
    if (const auto wait = attempts.take(mobile); wait.count() > 0)
        return tooManyAttempts(wait, "Too many wrong passwords for this number");
    const auto user = req.db.users().find(mobile);
    if (!user)
        return Reply::action("not_registered", "No user found with this mobile number");
    if (!req.db.users().checkPassword(mobile, password))
        return Reply::action("login failed", "The mobile number or the password is not correct");
    attempts.clear(mobile);
    if (user->status == "blocked")
        return Reply::action("blocked", "Your account has been blocked. Please contact the account owner.");

    nv::json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Login successful";
    answer["role"] = user->role;
    answer["display_name"] = user->displayName;
    answer["parent"] = user->parent;
    answer["email"] = user->email;
    answer["referral_code"] = user->referralCode;
    for (std::size_t i = 0; i < kRightCount; ++i)
        answer[std::string(rightKeys()[i])] = user->rights[i];
    if (req.service.sessionsRequired()) {
        // A sign-in again on a device that holds a token of this user replaces that token.
        const std::string held = bearerToken(req.header("Authorization"));
        if (const auto old = req.db.sessions().find(held); old && old->user == user->mobile)
            req.db.sessions().replace(held);
        answer[kSessionTokenKey] = req.db.sessions().open(user->parent, user->mobile);
    }
    return Reply::json(answer);
}

// {"auth", "mobile"} with the session's token: ends that session. Answered "success" also
// when the token has ended already, so a sign-out sent twice is harmless.
Reply clientLogout(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    if (!sameSecret(body.text("auth"), req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of this service");
    req.db.sessions().end(bearerToken(req.header("Authorization")));
    return Reply::action("success", "Signed out");
}

}  // namespace

Reply tooManyAttempts(std::chrono::seconds wait, const std::string& what)
{
    const long minutes = static_cast<long>((wait.count() + 59) / 60);
    Reply reply = Reply::action("too_many_attempts",
                                what + ". Please try again in " + std::to_string(minutes)
                                    + (minutes == 1 ? " minute." : " minutes."),
                                429);
    reply.headers.emplace_back("Retry-After", std::to_string(wait.count()));
    return reply;
}

void registerUserRoutes(RouteTable& table)
{
    table.post("nv-client-login", Access::Open, clientLogin);
    table.hideInLog("nv-client-login", {"password"});
    table.post("nv-client-logout", Access::Open, clientLogout);
}

}  // namespace nv::service
