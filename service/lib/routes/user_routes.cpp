// The users of an account: sign-in.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "service/lib/digest.h"
#include "service/lib/service_error.h"

namespace nv::service {

namespace {

// {"auth", "mobile", "password"}. "auth" is the service's access string: nobody is signed
// in yet. An unknown mobile is "not_registered"; a wrong password is "login failed" whether
// or not the user is blocked, so a blocked status shows only to who knows the password.
Reply clientLogin(const RouteRequest& req)
{
    const BodyFields body = req.fields();
    if (!sameSecret(body.text("auth"), req.service.config().accessString))
        throw Unauthorized("body: \"auth\" is not the access string of this service");
    const std::string mobile = body.text("mobile");
    const std::string password = body.text("password");

    const auto user = req.db.users().find(mobile);
    if (!user)
        return Reply::action("not_registered", "No user found with this mobile number");
    if (!req.db.users().checkPassword(mobile, password))
        return Reply::action("login failed", "The mobile number or the password is not correct");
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
    return Reply::json(answer);
}

}  // namespace

void registerUserRoutes(RouteTable& table)
{
    table.post("nv-client-login", Access::Open, clientLogin);
    table.hideInLog("nv-client-login", {"password"});
}

}  // namespace nv::service
