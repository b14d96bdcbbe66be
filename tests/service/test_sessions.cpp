// Per-account sessions on the local service: who may read and write what.
#include "service/lib/access_check.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"
#include "service/lib/user_store.h"
#include "service_client.h"
#include "support/local_service.h"

#include <QTest>

#include <map>

using namespace nv;

namespace {

// The last four digits of each mobile number matter: the sign-ins below build the password from
// them, so a number added here has to follow the same pattern.
constexpr const char* kOwnerB = "9000000002";
constexpr const char* kClerk = "9000000011";
constexpr const char* kLeaver = "9000000012";
constexpr const char* kBlocked = "9000000013";
// The second owner's business. It has to differ from service::kDemoBusinessId, because several
// rows set the one against the other.
constexpr const char* kBusinessB = "0006123a4b5c6d7e8f90b2c3d4e50002";

// Walks service::rightKeys(), so a right added to the service turns up in every request without a
// change here. rightsOf(true, {{"user_delete_sales_invoice", false}}) gives every right as true
// except that one. A name in `except` that is not a right key has no effect, since only the keys
// of the service are looked up.
json::Json rightsOf(bool value, const std::map<std::string, bool>& except = {})
{
    json::Json rights = json::Json::object();
    for (const auto key : service::rightKeys()) {
        const auto it = except.find(std::string(key));
        rights[std::string(key)] = it == except.end() ? value : it->second;
    }
    return rights;
}

}  // namespace

// All slots run against one service with sessions on, and Qt Test runs them in the order they are
// declared, so each finds the users, roles and sessions the earlier ones left. initTestCase
// registers the users and collects tokens in m_tokens; accessByToken, whoMayEditUsers and the
// later slots pick from there. A slot that ends or replaces a shared token must put a live one
// back, and a slot that drops a role must restore it.
class TestSessions : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalService> m_local;
    // Reading with [] adds an empty token for a name not yet known, and an empty token means a
    // request without one. That is how a row with "" works. The staff tokens are also kept under
    // their mobile numbers.
    std::map<QString, std::string> m_tokens;  // by the name a row gives

    // Valid only once initTestCase has filled m_local; until then the pointer is null.
    service::Service& service() { return m_local->service(); }
    std::string access() { return service().config().accessString; }
    // The first account is the demo account the service comes with, so its number is taken from
    // the configuration and not written down again here.
    std::string ownerA() { return service().config().demoMobile; }

    test::ServiceAnswer post(const std::string& route, const json::Json& body, const std::string& token = {})
    {
        return test::postTo(service(), route, body, token);
    }

    // `held` is a token the caller already has, sent along with the sign-in; tokensEnd shows that
    // it is then replaced. Without it the sign-in opens a further session beside the others. A
    // refused sign-in has no token in its answer, so callers read it with an empty default.
    test::ServiceAnswer signIn(const std::string& mobile, const std::string& password, const std::string& held = {})
    {
        return post("nv-client-login", {{"auth", access()}, {"mobile", mobile}, {"password", password}}, held);
    }

    // No password is passed in. The sign-ins below count on "pw-" and the last four digits of the
    // mobile number, "pw-0011" for 9000000011.
    json::Json registration(
        const std::string& mobile, const std::string& parent, const std::string& role, const json::Json& rights)
    {
        return test::userRegistration(access(), mobile, parent, role, rights);
    }

    // The parent is fixed to the first owner, so this body can only describe users of that
    // account. The number of the user to change is in "mobile"; who asks is told by the token
    // alone.
    json::Json
    userEdit(const std::string& mobile, const std::string& role, const std::string& status, const json::Json& rights)
    {
        json::Json body{
            {"auth", access()},
            {"parent", ownerA()},
            {"mobile", mobile},
            {"name", "USER " + mobile},
            {"display_name", "USER"},
            {"address", ""},
            {"email", mobile + "@shop.invalid"},
            {"profile_image", ""},
            {"role", role},
            {"status", status}};
        // The rights become keys of the body itself, beside "role" and "status", not an object
        // within it. A right named like one of those keys would overwrite it.
        body.update(rights);
        return body;
    }

    // A sale line of the account and business as the counter writes it.
    json::Json saleLine(
        const std::string& account, const std::string& business, const std::string& user, const std::string& salesId)
    {
        // Account, business and user are separate arguments so that a row can make just one of
        // them foreign. The sales id serves as the invoice number too, so lines with different ids
        // never clash over a number.
        return {
            {"auth", access()},
            {"sales_id", salesId},
            {"client_id", account},
            {"user_id", user},
            {"user_display_name", "X"},
            {"business_id", business},
            {"invoice_no", salesId},
            {"token_number", 1},
            {"product_id", "0006123a4b5c6d7e8f90000000000001"},
            {"item_qty", 1.0}};
    }

    // Counts in the database and not through a route, so the result does not depend on the access
    // checks under test.
    size_t salesOfA() { return service().db().records().count(ownerA(), service::kDemoBusinessId, "sales"); }

private Q_SLOTS:
    // Runs once before all other slots; if a check in it fails, Qt Test runs none of them. The
    // order inside counts: the owner needs a token before staff can be added, and staff must sign
    // in before one signs out and another is blocked.
    void initTestCase()
    {
        // With sessions on, the access string in "auth" is no longer enough to reach an account.
        // sessionsOff starts a service of its own for the other case.
        m_local = test::startLocalService({.trustedByClient = false, .sessions = true});
        const auto config = service().config();
        const auto owner = signIn(ownerA(), config.demoPassword);
        QCOMPARE(owner.response(), std::string("success"));
        // The empty default turns a missing token into a failed length check on the next line
        // instead of an exception.
        m_tokens["owner"] = owner.json.value(service::kSessionTokenKey, "");
        QCOMPARE(m_tokens["owner"].size(), size_t(64));

        // A second owner registers, gets a session of its own and opens its business with it.
        const auto registered = post("nv-register-client", registration(kOwnerB, kOwnerB, "Admin", rightsOf(true)));
        // Mobile and parent are the same number, which makes this the registration of an owner. It
        // is sent without a token, as nobody is signed in yet.
        QCOMPARE(registered.response(), std::string("success"));
        // An owner's registration signs in at once, so the token is taken from its answer; staff
        // below have to sign in themselves.
        m_tokens["other"] = registered.json.value(service::kSessionTokenKey, "");
        QVERIFY(!m_tokens["other"].empty());
        const json::Json shop =
            test::withBusinessForm({{"auth", access()}, {"client_id", kOwnerB}, {"business_id", kBusinessB}});
        // The business must exist under the second owner: everyRouteBindsEveryAccountKey names it
        // in requests that have to pass the account check.
        QCOMPARE(post("nv-add-first-business", shop, m_tokens["other"]).response(), std::string("success"));

        // Staff of the first account, added by its owner: the add-user answer hands out no token.
        for (const char* mobile : {kClerk, kLeaver, kBlocked}) {
            // Only the right to delete sales is off, so the row where staff deletes a sale tests
            // exactly that right. The owner's token is needed because the parent is another number
            // than the new user's.
            const auto added = post(
                "nv-register-client",
                registration(mobile, ownerA(), "User", rightsOf(true, {{"user_delete_sales_invoice", false}})),
                m_tokens["owner"]);
            QCOMPARE(added.response(), std::string("success"));
            QVERIFY(!added.json.contains(service::kSessionTokenKey));
            // substr(6) leaves the last four of ten digits: 9000000012 signs in with "pw-0012".
            m_tokens[mobile] = signIn(mobile, std::string("pw-") + std::string(mobile).substr(6))
                                   .json.value(service::kSessionTokenKey, "");
            QVERIFY(!m_tokens[mobile].empty());
        }
        // The same token under the name the rows use. The two entries are copies, so whoever
        // renews one has to renew both.
        m_tokens["clerk"] = m_tokens[kClerk];

        // One signs out; one is blocked by the owner.
        QCOMPARE(
            post("nv-client-logout", {{"auth", access()}, {"mobile", kLeaver}}, m_tokens[kLeaver]).response(),
            std::string("success"));
        // Kept after the sign-out on purpose: the row needs a token that was good once and is no
        // longer.
        m_tokens["signed out"] = m_tokens[kLeaver];
        // Blocked only after the sign-in above, because a blocked user gets no token at all. The
        // row can then show that blocking also stops a session already open.
        QCOMPARE(
            post("nv-user-edit", userEdit(kBlocked, "User", "blocked", rightsOf(true)), m_tokens["owner"]).response(),
            std::string("success"));
        m_tokens["blocked"] = m_tokens[kBlocked];
        // As long as a real token, so it is turned away for being unknown and not for its length.
        m_tokens["garbage"] = std::string(64, 'a');
    }
    // Runs after each slot and after each data row. Waiting here keeps a late request of one row
    // out of the counts the next one takes.
    void cleanup() { QVERIFY(m_local->settle()); }

    // A row holds the name of a token, a route, a body with placeholders and the expected status.
    // 401 stands for no live session behind the request, 403 for a live session that may not do
    // what the body asks.
    void accessByToken_data()
    {
        QTest::addColumn<QString>("token");  // "" for none
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body");  // $A, $B: the owners; $BA, $BB: their businesses; $C: the clerk
        QTest::addColumn<int>("status");
        // Shared by several rows, so the token is the only thing that differs between the 200, 401
        // and 403 answers to it.
        const QString itemsOfA =
            R"({"auth":"$AUTH","user_id":"$A","business_id":"$BA","current_count":0,"end_count":100000})";
        // The two rows with 200 show that the body itself is good; without them a route refusing
        // everybody would pass the rows that follow.
        QTest::newRow("owner reads its items") << "owner"
                                               << "get-inventory" << itemsOfA << 200;
        QTest::newRow("staff reads its account's items") << "clerk"
                                                         << "get-inventory" << itemsOfA << 200;
        QTest::newRow("no token") << ""
                                  << "get-inventory" << itemsOfA << 401;
        QTest::newRow("a token never given") << "garbage"
                                             << "get-inventory" << itemsOfA << 401;
        QTest::newRow("another account's token") << "other"
                                                 << "get-inventory" << itemsOfA << 403;
        QTest::newRow("another account's customers")
            << "other"
            << "nv-get-customers"
            << R"({"auth":"$AUTH","user_id":"$A","business_id":"$BA","name":"","contact_number":""})" << 403;
        QTest::newRow("another account's users") << "other"
                                                 << "nv-get-users"
                                                 << R"({"auth":"$AUTH","client_id":"$A"})" << 403;
        // This token and the blocked user's both worked during initTestCase, so these rows show
        // that a session is looked up at each request.
        QTest::newRow("signed-out user") << "signed out"
                                         << "get-inventory" << itemsOfA << 401;
        QTest::newRow("blocked user") << "blocked"
                                      << "get-inventory" << itemsOfA << 401;
        // The account named is the caller's own, so only the business id can cause the refusal. A
        // check of "user_id" alone would let this through.
        QTest::newRow("own account, another account's business")
            << "other"
            << "get-inventory"
            << R"({"auth":"$AUTH","user_id":"$B","business_id":"$BA","current_count":0,"end_count":10})" << 403;
        // The sales routes take an array of lines, hence the brackets. The account in the line is
        // the caller's own and the business is not.
        QTest::newRow("a sale into another account's business") << "other"
                                                                << "nv-post-sales"
                                                                << "[$SALE_B_IN_A]" << 403;
        QTest::newRow("a sale under another account") << "other"
                                                      << "nv-post-sales"
                                                      << "[$SALE_A]" << 403;
        // Account and business both belong to the caller here; the foreign number stands in
        // "user_id" alone.
        QTest::newRow("a sale naming a user of another account") << "other"
                                                                 << "nv-post-sales"
                                                                 << "[$SALE_B_BY_A]" << 403;
        // The clerk holds every right except deleting sales and still may not add a user.
        QTest::newRow("staff adds a user") << "clerk"
                                           << "nv-register-client"
                                           << "$ADD_USER" << 403;
        QTest::newRow("another owner adds a user to the account") << "other"
                                                                  << "nv-register-client"
                                                                  << "$ADD_USER" << 403;
        QTest::newRow("no token adds a user") << ""
                                              << "nv-register-client"
                                              << "$ADD_USER" << 401;
        // The edit would take all rights from the user, a change the comparison of the stored
        // record in accessByToken would show.
        QTest::newRow("staff edits another user") << "clerk"
                                                  << "nv-user-edit"
                                                  << "$EDIT_LEAVER" << 403;
        // Differs from the edit that succeeds in whoMayEditUsers only by the role, so it is the
        // role that gets this one refused.
        QTest::newRow("staff makes itself Admin") << "clerk"
                                                  << "nv-user-edit"
                                                  << "$CLERK_ADMIN" << 403;
        // The sale "S-A" is never stored by these rows. The refusal therefore comes from the
        // missing right and not from looking for the sale.
        QTest::newRow("staff deletes a sale without the right") << "clerk"
                                                                << "nv-sales-invoice-delete"
                                                                << "[$SALE_A]" << 403;
        // "client_id" holds the clerk's number and not the owner's, beside the owner's business.
        const QString customerOfC =
            R"({"auth":"$AUTH","client_id":"$C","business_id":"$BA","customer_id":"c-clerk-1","name":"Clerk Friend","contact_no":"7000000099"})";
        // A staff number counts as its owner's account, so this pair of account and business is
        // accepted.
        QTest::newRow("staff adds a customer under its own id") << "clerk"
                                                                << "nv-add-customer" << customerOfC << 200;
        // The same body as the row above. Naming a member of staff must not be a way round the
        // check on the owner's number.
        QTest::newRow("another owner names the staff of the account") << "other"
                                                                      << "nv-add-customer" << customerOfC << 403;
        QTest::newRow("another owner takes the numbering")
            << "other"
            << "get-last-sales-invoice-no"
            << R"({"auth":"$AUTH","client_id":"$A","business_id":"$BA"})" << 403;
    }
    // Fills the placeholders, posts the body with the row's token and compares the status. For a
    // refusal it also compares the first account's sales and users with what they were just before
    // the request.
    void accessByToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, route);
        QFETCH(QString, body);
        QFETCH(int, status);
        const std::string a = ownerA();
        const std::string biz = service::kDemoBusinessId;
        // The order of all these replacements counts, because short placeholders begin longer
        // ones. $ADD_USER and $AUTH must go before $A, and $CLERK_ADMIN before $C; otherwise
        // "$ADD_USER" would turn into the owner's number followed by "DD_USER".
        body.replace("$SALE_B_IN_A", QString::fromStdString(json::dump(saleLine(kOwnerB, biz, kOwnerB, "S-B-IN-A"))));
        body.replace("$SALE_B_BY_A", QString::fromStdString(json::dump(saleLine(kOwnerB, kBusinessB, a, "S-B-BY-A"))));
        body.replace("$SALE_A", QString::fromStdString(json::dump(saleLine(a, biz, a, "S-A"))));
        body.replace(
            "$ADD_USER", QString::fromStdString(json::dump(registration("9000000099", a, "Admin", rightsOf(true)))));
        body.replace(
            "$EDIT_LEAVER", QString::fromStdString(json::dump(userEdit(kLeaver, "User", "active", rightsOf(false)))));
        body.replace(
            "$CLERK_ADMIN",
            QString::fromStdString(json::dump(
                userEdit(kClerk, "Admin", "active", rightsOf(true, {{"user_delete_sales_invoice", false}})))));
        // Each replace changes the body in place and returns it, so the chain runs from left to
        // right with $AUTH ahead of $A.
        body.replace("$AUTH", QString::fromStdString(access()))
            .replace("$C", kClerk)
            .replace("$A", QString::fromStdString(a))
            .replace("$BA", QString::fromStdString(biz));
        // $BA and $BB have to be gone before $B is replaced; "$BB" would otherwise become
        // "9000000002B".
        body.replace("$BB", kBusinessB).replace("$B", kOwnerB);

        // Taken anew for each row, because the rows that succeed may write.
        const size_t salesBefore = salesOfA();
        const size_t usersBefore = service().db().users().listByParent(a).size();
        // The user was added in initTestCase, so the lookup finds a record. Its JSON form lets one
        // comparison cover all the fields written there.
        const auto leaverBefore = service().db().users().find(kLeaver)->toJson();
        const auto answer = test::postTo(service(), route.toStdString(), body.toStdString(), m_tokens[token]);
        QCOMPARE(answer.status, status);
        if (status != 200) {
            // Refused before anything is read or written.
            QVERIFY2(answer.response() == "unauthorized" || answer.response() == "forbidden", answer.body.c_str());
            QCOMPARE(salesOfA(), salesBefore);
            QCOMPARE(service().db().users().listByParent(a).size(), usersBefore);
            QVERIFY(service().db().users().find(kLeaver)->toJson() == leaverBefore);
            // The number $ADD_USER would have registered. The rows share it, so a user created by
            // one would still be there for the next.
            QVERIFY(!service().db().users().find("9000000099"));
        }
    }

    // The owner signed in as Admin changes any user; a user changes its own name only.
    void whoMayEditUsers()
    {
        // The clerk sends back the role and rights it was registered with. Had the body changed
        // either, it would no longer be an edit of its own name only.
        QCOMPARE(
            post(
                "nv-user-edit",
                userEdit(kClerk, "User", "active", rightsOf(true, {{"user_delete_sales_invoice", false}})),
                m_tokens["clerk"])
                .response(),
            std::string("success"));
        // This leaves the user an Admin for the slots that follow. The user signed out in
        // initTestCase, so a new sign-in is needed before it can act.
        QCOMPARE(
            post("nv-user-edit", userEdit(kLeaver, "Admin", "active", rightsOf(true)), m_tokens["owner"]).response(),
            std::string("success"));
        // An Admin who is not the owner adds users but changes no one else.
        const std::string leaver = signIn(kLeaver, std::string("pw-") + std::string(kLeaver).substr(6))
                                       .json.value(service::kSessionTokenKey, "");
        // The parent is the first owner and not the Admin who asks: the new user joins the
        // account, whoever adds it.
        QCOMPARE(
            post("nv-register-client", registration("9000000021", ownerA(), "User", rightsOf(false)), leaver)
                .response(),
            std::string("success"));
        QCOMPARE(post("nv-user-edit", userEdit("9000000021", "Admin", "active", rightsOf(true)), leaver).status, 403);
        // Read from the database, so the check does not rest on the status alone.
        QCOMPARE(service().db().users().find("9000000021")->role, std::string("User"));
    }

    // The owner keeps his Admin role: without it nobody could change a role again. An owner
    // whom an older service let drop it takes it back.
    void theOwnerKeepsTheRoleAdmin()
    {
        const std::string owner = m_tokens["owner"];
        const json::Json asUser = userEdit(ownerA(), "User", "active", rightsOf(true));
        const auto refused = post("nv-user-edit", asUser, owner);
        // The request passes the access check, as the owner may edit users; the edit itself is
        // turned down. Hence status 200 with "invalid" in the answer, where a missing permission
        // gives 403.
        QCOMPARE(refused.status, 200);
        QCOMPARE(refused.response(), std::string("invalid"));
        QCOMPARE(service().db().users().find(ownerA())->role, std::string("Admin"));

        // Works on a copy and writes it straight to the database, because the route has just been
        // shown to refuse this change.
        service::UserRecord dropped = *service().db().users().find(ownerA());
        dropped.role = "User";
        QVERIFY(service().db().users().update(dropped));
        // The token was given while the owner was Admin, yet the edit is refused: the role counts
        // as it stands in the database at the time of the request, not as it was at sign-in.
        QCOMPARE(post("nv-user-edit", userEdit(kClerk, "Admin", "active", rightsOf(true)), owner).status, 403);
        // The one edit still open to an owner without the role is the one that gives it back. It
        // also restores the account for the slots that follow.
        QCOMPARE(
            post("nv-user-edit", userEdit(ownerA(), "Admin", "active", rightsOf(true)), owner).response(),
            std::string("success"));
        QCOMPARE(service().db().users().find(ownerA())->role, std::string("Admin"));
    }

    // A new password ends every other session of the user: whoever held the old one is out.
    void aPasswordResetEndsTheOtherSessions()
    {
        const std::string mobile = kClerk;
        const std::string password = std::string("pw-") + std::string(kClerk).substr(6);
        // Neither sign-in sends a held token, so both sessions live side by side.
        const std::string here = signIn(mobile, password).json.value(service::kSessionTokenKey, "");
        const std::string elsewhere = signIn(mobile, password).json.value(service::kSessionTokenKey, "");
        const json::Json count{{"auth", access()}, {"client_id", ownerA()}, {"business_id", service::kDemoBusinessId}};
        // Shows that the session works before the reset, so the 401 further down can only come
        // from the reset.
        QCOMPARE(post("get-inventory-count", count, elsewhere).status, 200);
        // The caller picks the token of the change. Opening the change and resetting the password
        // must name the same token and the same mobile number.
        const std::string change = "0123456789abcdef0123456789abcd11";
        QCOMPARE(
            post("nv-client-init-password-change", {{"auth", access()}, {"token", change}, {"mobile", mobile}})
                .response(),
            std::string("success"));
        // The new password equals the old one, so it is the reset that ends sessions, not a
        // difference between passwords, and the clerk can still sign in by the usual rule. The
        // token `here` goes along to mark the session that is kept.
        QCOMPARE(
            post(
                "nv-client-reset-password",
                {{"auth", access()}, {"token", change}, {"mobile", mobile}, {"password", password}},
                here)
                .response(),
            std::string("success"));
        QCOMPARE(post("get-inventory-count", count, elsewhere).status, 401);
        QCOMPARE(post("get-inventory-count", count, here).status, 200);
        // The clerk's token from initTestCase ended with the reset as well. The live one takes its
        // place under both names for the slots that follow.
        m_tokens["clerk"] = here;
        m_tokens[kClerk] = here;
    }

    // Follows three tokens of one owner: `first` is replaced and runs out, `renewed` takes its
    // place and is signed out, and `second` has to outlive both.
    void tokensEnd()
    {
        const std::string password = service().config().demoPassword;
        const std::string first = signIn(ownerA(), password).json.value(service::kSessionTokenKey, "");
        const std::string second = signIn(ownerA(), password).json.value(service::kSessionTokenKey, "");
        const json::Json count{{"auth", access()}, {"client_id", ownerA()}, {"business_id", service::kDemoBusinessId}};
        // Two tills of one owner sign in side by side.
        QCOMPARE(post("get-inventory-count", count, first).status, 200);
        QCOMPARE(post("get-inventory-count", count, second).status, 200);
        // Signing in again with the token held replaces it; requests already on their way with
        // the old one still go through for a while.
        const std::string renewed = signIn(ownerA(), password, first).json.value(service::kSessionTokenKey, "");
        QVERIFY(renewed != first);
        QCOMPARE(post("get-inventory-count", count, first).status, 200);
        QCOMPARE(post("get-inventory-count", count, renewed).status, 200);
        // Moves the end into the past instead of waiting for it. Only sessions with an end set are
        // touched; `renewed` and `second` have none, and so they still work below.
        service().db().execute("UPDATE sessions SET ends_at = datetime('now', '-1 second') WHERE ends_at IS NOT NULL");
        QCOMPARE(post("get-inventory-count", count, first).status, 401);
        QCOMPARE(post("get-inventory-count", count, renewed).status, 200);
        // Sign-out ends one token, and saying it twice is harmless.
        const json::Json out{{"auth", access()}, {"mobile", ownerA()}};
        QCOMPARE(post("nv-client-logout", out, renewed).response(), std::string("success"));
        // By now the token is dead, but the sign-out route is open and does not turn it away with
        // 401. A client that lost the first answer can simply send again.
        QCOMPARE(post("nv-client-logout", out, renewed).response(), std::string("success"));
        QCOMPARE(post("get-inventory-count", count, renewed).status, 401);
        // Sign-out goes by the token and not by the user, so the other till stays signed in.
        QCOMPARE(post("get-inventory-count", count, second).status, 200);
        // A blocked user gets no token, and a wrong password none either.
        QCOMPARE(
            signIn(kBlocked, std::string("pw-") + std::string(kBlocked).substr(6)).response(), std::string("blocked"));
        // The word "blocked" alone would not show that no token came with it, so the answer is
        // searched for one as well.
        QVERIFY(!signIn(kBlocked, std::string("pw-") + std::string(kBlocked).substr(6))
                     .json.contains(service::kSessionTokenKey));
        QVERIFY(!signIn(ownerA(), password + "x").json.contains(service::kSessionTokenKey));
    }

    // Neither the token nor the access string stands in the log; the database keeps a digest.
    void tokensStayOutOfTheLog()
    {
        // The count of two entries below holds only if nothing from earlier slots is left in the
        // log.
        service().log().clear();
        // The clerk's token is sent along so that this request has an Authorization header too;
        // the loop below expects a masked one in both entries.
        const auto answer = signIn(ownerA(), service().config().demoPassword, m_tokens["clerk"]);
        const std::string token = answer.json.value(service::kSessionTokenKey, "");
        post(
            "get-inventory-count",
            {{"auth", access()}, {"client_id", ownerA()}, {"business_id", service::kDemoBusinessId}},
            token);
        const auto entries = service().log().entries();
        QCOMPARE(entries.size(), size_t(2));
        for (const auto& entry : entries) {
            QVERIFY2(entry.body.find(access()) == std::string::npos, entry.body.c_str());
            // The masked field must be there: a log that dropped "auth" or the whole body would
            // pass the check above without showing anything.
            QVERIFY(entry.body.find(R"("auth":"***")") != std::string::npos);
            QCOMPARE(entry.header("Authorization"), std::string("Bearer ***"));
            // Looks through all headers, not just Authorization, for either token in clear.
            for (const auto& [name, value] : entry.headers)
                QVERIFY(value.find(token) == std::string::npos && value.find(m_tokens["clerk"]) == std::string::npos);
        }
        // Looks for the token as it was handed out. No match means the column does not hold it in
        // that form. A COUNT always gives a row, so the result can be read without a test.
        const auto stored = service().db().scalar("SELECT COUNT(*) FROM sessions WHERE token_sha256 = ?", {token});
        QCOMPARE(service::storedText(*stored), std::string("0"));
    }

    // Every route, with the second owner's token, naming the first account (or its business) in
    // one key at a time: refused before it reads or writes a thing. The table is the route list,
    // so a route added later is walked too; an open route must say why it names no account.
    void everyRouteBindsEveryAccountKey()
    {
        // Open by design: nobody is signed in yet, or what they name is checked on its own.
        static const std::map<std::string, const char*> open{
            {"GET nv-get-user-auth/com.norvado.app", "the auth configuration, before any sign-in"},
            {"GET nv-sms-gateway", "the SMS gateway stand-in"},
            {"GET nv-echo", "a diagnostic that names nobody"},
            {"POST nv-echo", "a diagnostic that names nobody"},
            {"POST ping-test-10001", "the reachability test"},
            {"POST nv-client-login", "sign-in: a mobile number and its password"},
            {"POST nv-client-logout", "ends the bearer's own session"},
            {"POST nv-user-validate", "registration, before the account exists"},
            {"POST nv-register-client", "an owner's registration; a further user binds \"parent\" (row above)"},
            {"POST nv-client-init-password-change", "the reset, by a mobile number and a limit per number"},
            {"POST nv-client-reset-password", "the reset, by the token of an opened change"},
            {"GET product_images/", "the image store, addressed by account and business"},
        };
        const std::string b = kOwnerB;
        const std::string other = m_tokens["other"];
        // The body that should pass: each account key names the second owner and the business is
        // the second owner's. Every refused body below is a copy of it with one value changed.
        json::Json own{{"auth", access()}};
        for (const service::AccountKey& key : service::accountKeys())
            own[std::string(key.key)] = b;
        own["business_id"] = kBusinessB;
        // The business id is not one of the account keys but must be bound in the same way, so it
        // is added to the walk by hand.
        std::vector<std::string> keys{"business_id"};
        for (const service::AccountKey& key : service::accountKeys())
            keys.emplace_back(key.key);

        // Sums up the first account in one line of text. Two records with bodies of 10 and 15
        // characters give "2/25"; COALESCE makes a table without rows "0/0", as SUM over nothing
        // is NULL. For users, number, role and status are written out, so a changed role shows.
        const auto stateOfA = [&] {
            const auto records = service().db().scalar(
                "SELECT COUNT(*) || '/' || COALESCE(SUM(LENGTH(body)), 0) FROM records WHERE account = ?", {ownerA()});
            const auto shops = service().db().scalar(
                "SELECT COUNT(*) || '/' || COALESCE(SUM(LENGTH(record)), 0) FROM businesses WHERE client_id = ?",
                {ownerA()});
            const auto users = service().db().scalar(
                "SELECT COUNT(*) || '/' || GROUP_CONCAT(mobile || role || status) FROM users WHERE parent = ?",
                {ownerA()});
            return service::storedText(*records) + " " + service::storedText(*shops) + " "
                + service::storedText(*users);
        };
        const std::string before = stateOfA();
        int walked = 0;
        for (const service::RouteInfo& route : service().routes().list()) {
            // Method and route with a space between, the form of the keys in `open`. An open route
            // missing from that table fails the test.
            const std::string name = route.method + " " + route.route;
            if (route.access == service::Access::Open) {
                QVERIFY2(
                    open.contains(name),
                    qPrintable(QString::fromStdString(name + " is open: say why, or make it an Account route")));
                continue;
            }
            // An owner's session is not enough for these routes, whatever the body says, so one
            // request each will do.
            if (route.access == service::Access::Admin) {
                // Uses the HTTP client directly because an admin route may also be a GET, which
                // post() cannot send.
                auto client = test::serviceClient(service());
                const httplib::Headers bearer{{"Authorization", "Bearer " + other}};
                const auto answer = route.method == "GET"
                    ? client->Get("/" + route.route, bearer)
                    : client->Post("/" + route.route, bearer, json::dump(own), "application/json");
                // The answer is tested first: without a connection there is none, and reading its
                // status would fail.
                QVERIFY2(answer && answer->status == 403, name.c_str());
                continue;
            }
            // The account keys are read from the body, so a route of this kind without one would
            // have nothing to bind.
            QVERIFY2(
                route.method == "POST", qPrintable(QString::fromStdString(name + ": an Account route takes a body")));
            // The body of the second account's own passes the account check.
            const auto baseline = post(route.route, own, other);
            // Any other status will do, even an error, since the body carries little more than ids
            // and most routes may want further fields. What matters is that a 403 below comes from
            // the one key changed.
            QVERIFY2(baseline.status != 401 && baseline.status != 403, (name + ": " + baseline.body).c_str());
            for (const std::string& key : keys) {
                json::Json body = own;
                // Each key gets a foreign value of its own kind: the first account's business for
                // "business_id", its owner's number for the rest.
                body[key] = key == "business_id" ? std::string(service::kDemoBusinessId) : ownerA();
                // Sent once as a single object and once as an array with that object in it,
                // because sales arrive as arrays. A check that looked only at objects would miss
                // the second shape.
                for (const json::Json& shape : {body, json::Json::array({body})}) {
                    const auto answer = post(route.route, shape, other);
                    QVERIFY2(
                        answer.status == 403 && answer.response() == "forbidden",
                        (name + " naming A in \"" + key + "\": " + std::to_string(answer.status) + " " + answer.body)
                            .c_str());
                    ++walked;
                }
            }
        }
        // Guards against a walk that does nothing, for instance over an empty route list. Each
        // Account route adds two for every key.
        QVERIFY(walked > 300);
        // Compared once after the whole walk, so it covers the baseline requests and the admin
        // routes too.
        QCOMPARE(stateOfA(), before);
    }

    // Without sessions the access string alone lets in, and nobody is handed a token.
    void sessionsOff()
    {
        // A second service beside the shared one, gone when the slot ends, so the sessions of the
        // other slots are not touched.
        test::LocalService plain({.trustedByClient = false, .sessions = false});
        const auto config = plain->config();
        const auto answer = test::postTo(
            plain.service(),
            "nv-client-login",
            json::Json{
                {"auth", config.accessString}, {"mobile", config.demoMobile}, {"password", config.demoPassword}});
        QCOMPARE(answer.response(), std::string("success"));
        QVERIFY(!answer.json.contains(service::kSessionTokenKey));
        // Sent without a token: the same request with a dead token gets 401 on the shared service.
        const auto count = test::postTo(
            plain.service(),
            "get-inventory-count",
            json::Json{
                {"auth", config.accessString},
                {"client_id", config.demoMobile},
                {"business_id", service::kDemoBusinessId}});
        QCOMPARE(count.status, 200);
        QCOMPARE(count.response(), std::string("success"));
    }
};

// Runs without a GUI, so no display is needed. The .moc include below belongs to it, as the class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSessions)
#include "test_sessions.moc"
