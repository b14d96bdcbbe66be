/*
 * Checks how a user's rights and sign-in data move between the sign-in answer, the program's data,
 * the store and a request body. Rights travel as a list of booleans without names, so the order of
 * the rights table is what ties a value to its key, and the first test pins that order down. The
 * helpers build a sign-in answer and the matching list from one alternating pattern, which the
 * later tests compare at each stop. The remaining tests cover unreadable answers, rights that
 * depend on one another, the choices for role and status, and who counts as the owner. They share
 * the global program data and the store, both prepared again before each test.
 */
#include "user_screens/core/signed_in_user.h"
#include "user_screens/core/user_rights.h"

#include "shell/global/app_data.h"
#include "support/fresh_store.h"
#include "shell/global/program_settings.h"
#include "shell/global/shared_preferences_helper.h"
#include "platform/json/json_reader.h"

#include <QTemporaryDir>
#include <QTest>

#include <simdjson.h>

using namespace nv;

namespace {

// A "success" answer of "nv-client-login" with rights alternating from true.
json::Json loginAnswer()
{
    json::Json answer;
    answer["response"] = "success";
    answer["message"] = "Welcome";
    answer["role"] = "User";
    answer["display_name"] = "Asha";
    answer["parent"] = "9000000001";
    answer["email"] = "asha@example.invalid";
    answer["referral_code"] = "R-77";
    // Index 0 is true, 1 false, 2 true and so on. Neighbours always differ, so a value that slips
    // by one place shows up, which a list of equal values would hide.
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        answer[UserRights::table()[i].key] = i % 2 == 0;
    return answer;
}

// The same rule as in loginAnswer(), stated as the expected result. The two must change together,
// or the sign-in tests compare different patterns.
RightValues alternating()
{
    RightValues values{};
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        values[i] = i % 2 == 0;
    return values;
}

// Returns int so that the result compares directly with the plain numbers in the tests.
int countOn(const RightValues& values)
{
    return int(std::count(values.begin(), values.end(), true));
}

}  // namespace

class TestUserRights : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

private Q_SLOTS:
    void init()
    {
        appData().reset();
        QVERIFY(m_store.open());
    }

    // Two separate tables describe the rights, and a list of values is read against either by
    // index alone. A right inserted or moved in one of them must be inserted or moved in the other
    // at the same place.
    void tableFollowsTheRecordsOrder()
    {
        for (std::size_t i = 0; i < kUserRightCount; ++i)
            QCOMPARE(QString::fromLatin1(UserRights::table()[i].key), QString::fromLatin1(AppData::userRights()[i].key));
        QCOMPARE(UserRights::indexOf("user_export_stock"), std::optional<std::size_t>(3));
        // This right has a key but a null label, so code that shows labels has to allow for null.
        QVERIFY(UserRights::table()[3].label == nullptr);
        QCOMPARE(QString::fromLatin1(UserRights::table()[2].label), QStringLiteral("Delete product"));
        // An unknown key gives an empty optional, not an index. Tests that dereference the result
        // directly rely on the key being in the table.
        QCOMPARE(UserRights::indexOf("user_fly"), std::optional<std::size_t>());
    }

    void defaults()
    {
        // AppData's own defaults are those of nobody signed in.
        QCOMPARE(UserRights::of(appData()), UserRights::signedOut());
        // All rights are on after sign-up: there are 21, as the request body test also shows with
        // its 22 members, one of them "auth".
        QCOMPARE(countOn(UserRights::signUp()), 21);
        const RightValues added = UserRights::newUser();
        QCOMPARE(countOn(added), 16);
        const RightValues nobody = UserRights::signedOut();
        // The defaults for an added user are the exact opposite of those for nobody signed in.
        // With 16 of 21 on here, 5 are on there, so being signed out does not mean that every
        // right is false.
        for (std::size_t i = 0; i < kUserRightCount; ++i)
            QCOMPARE(added[i], !nobody[i]);
        // The right without a label is on for a new user, and so, by the comparison above, off
        // when nobody is signed in.
        QVERIFY(added[*UserRights::indexOf("user_export_stock")]);
    }

    // The intact round trip comes first; the entries are damaged only afterwards, so a failure
    // shows which of the two went wrong.
    void storeRoundTripAndReset()
    {
        auto& store = localStorage();
        QVERIFY(UserRights::store(store, alternating()));
        QCOMPARE(store.getBool(QStringLiteral("user_add_product")), std::optional<bool>(true));
        QCOMPARE(store.getBool(QStringLiteral("user_edit_product")), std::optional<bool>(false));
        QCOMPARE(UserRights::fromStore(store), alternating());

        // A right missing in the store, or stored as another kind, reads as false.
        QVERIFY(store.remove(QStringLiteral("user_add_product")));
        QVERIFY(store.setString(QStringLiteral("user_delete_product"), QStringLiteral("true")));
        // Indexes 0 and 2 were chosen for the damage because the pattern has them true. Index 1 is
        // false already and would look right even if the damage had no effect.
        RightValues expected = alternating();
        expected[0] = false;
        expected[2] = false;
        QCOMPARE(UserRights::fromStore(store), expected);

        // Everything is switched on first, so that the reset has something to change; the field
        // checked in between shows that the list really reached the program's data.
        UserRights::setIn(appData(), UserRights::signUp());
        QVERIFY(appData().globalUserRecordSupplierPayments);
        UserRights::reset(appData());
        QCOMPARE(UserRights::of(appData()), UserRights::signedOut());
    }

    // Compares the text and not just the values, which also fixes the order: members already in
    // the body stay in front and the rights follow in table order.
    void rightsInARequestBody()
    {
        json::Json body{{"auth", "a"}};
        UserRights::writeTo(body, UserRights::newUser());
        const std::string text = json::dump(body);
        QVERIFY(text.starts_with("{\"auth\":\"a\",\"user_add_product\":true,\"user_edit_product\":true,"));
        QVERIFY(text.ends_with("\"user_edit_supplier\":true,\"user_record_supplier_payments\":true}"));
        // The "auth" member plus one for each of the 21 rights.
        QCOMPARE(body.size(), size_t(22));
    }

    void signInAnswerIntoTheRecordAndTheStore()
    {
        const QByteArray body = QByteArray::fromStdString(json::dump(loginAnswer()));
        const SignedInUser user = SignedInUser::fromLoginAnswer(body, QStringLiteral("9000000002"));
        QCOMPARE(user.rights, alternating());
        user.applyTo(appData());
        // The user's id is the number passed in beside the answer, while the client id comes from
        // the answer's "parent". The two numbers differ here so that a mix-up is noticed.
        QCOMPARE(appData().globalUserId, QStringLiteral("9000000002"));
        QCOMPARE(appData().globalClientId, QStringLiteral("9000000001"));
        QCOMPARE(appData().globalUserRole, QStringLiteral("User"));
        QCOMPARE(appData().globalReferralCode, QStringLiteral("R-77"));
        QCOMPARE(UserRights::of(appData()), alternating());

        auto& store = localStorage();
        // The password is handed over separately, since the answer does not contain it, and is
        // stored beside the user's name.
        QVERIFY(user.store(store, QStringLiteral("secret 1")));
        QCOMPARE(store.getString(QStringLiteral("username")), QStringLiteral("9000000002"));
        QCOMPARE(store.getString(QStringLiteral("password")), QStringLiteral("secret 1"));
        QCOMPARE(store.getString(QStringLiteral("user_role")), QStringLiteral("User"));

        // The next start takes it back.
        appData().reset();
        // The program's data has just been reset, so whatever is found there after this step came
        // from the store.
        const auto restored = SignedInUser::fromStore(store);
        QVERIFY(restored);
        restored->applyTo(appData());
        QCOMPARE(appData().globalUserEmail, QStringLiteral("asha@example.invalid"));
        QCOMPARE(appData().globalDisplayName, QStringLiteral("Asha"));
        QCOMPARE(UserRights::of(appData()), alternating());

        SignedInUser::signOut(appData());
        QCOMPARE(appData().globalUserId, QString());
        QCOMPARE(appData().globalUserRole, QString());
        QCOMPARE(appData().globalClientId, QString());
        QCOMPARE(appData().globalUserEmail, QString());
        QCOMPARE(appData().globalReferralCode, QString());
        // The display name stays after sign-out, although the ids, the role, the e-mail and the
        // referral code are emptied.
        QCOMPARE(appData().globalDisplayName, QStringLiteral("Asha"));
        QCOMPARE(UserRights::of(appData()), UserRights::signedOut());
    }

    // A display name alone does not count as a stored sign-in; once "parent" is there too, one is
    // found.
    void nothingStoredIsNoSignIn()
    {
        QVERIFY(localStorage().setString(QStringLiteral("display_name"), QStringLiteral("Asha")));
        QVERIFY(!SignedInUser::fromStore(localStorage()));
        QVERIFY(localStorage().setString(QStringLiteral("parent"), QStringLiteral("9000000001")));
        const auto user = SignedInUser::fromStore(localStorage());
        QVERIFY(user);
        QCOMPARE(user->email, QString());
        // Rights missing from the store read as false, which gives a list with all of them off.
        // That differs from signedOut(), where 5 are on.
        QCOMPARE(user->rights, RightValues{});
    }

    void unreadableSignInAnswer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");   // JSON text; empty: the key is removed
        QTest::newRow("role missing") << "role" << "";
        QTest::newRow("e-mail null") << "email" << "null";
        // Without quotes this parses as a JSON number, so the digits are right but the kind is
        // wrong. The two rows for a right of the wrong kind work the same way: neither the text
        // "true" nor the number 1 is accepted as a boolean.
        QTest::newRow("parent a number") << "parent" << "9000000001";
        QTest::newRow("a right missing") << "user_edit_customer" << "";
        QTest::newRow("a right as text") << "user_add_product" << "\"true\"";
        QTest::newRow("a right as number") << "user_record_supplier_payments" << "1";
    }
    // Each row spoils a single key of an otherwise complete answer, so the error has to name that
    // key. Reading stops with an exception and never returns a partly filled user.
    void unreadableSignInAnswer()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        json::Json answer = loginAnswer();
        if (value.isEmpty())
            answer.erase(key.toStdString());
        else
            answer[key.toStdString()] = json::Json::parse(value.toStdString());
        const QByteArray body = QByteArray::fromStdString(json::dump(answer));
        try {
            SignedInUser::fromLoginAnswer(body, QStringLiteral("9000000002"));
            QFAIL("the answer was read");
        } catch (const json::ReadError& error) {
            QCOMPARE(QString::fromStdString(error.where()), key);
        }
    }

    // The dependence runs one way: switching off the sales report takes return and delete with it,
    // while switching off return alone leaves the report on.
    void switchingOffTakesItsDependants_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("alsoOff");
        QTest::newRow("edit product") << "user_edit_product" << QStringList{"user_delete_product"};
        QTest::newRow("report sales") << "user_report_sales_invoices"
                                      << QStringList{"user_return_sales_invoices", "user_delete_sales_invoice"};
        QTest::newRow("report purchases") << "user_report_purchase_invoices"
                                          << QStringList{"user_return_purchase_invoices"};
        QTest::newRow("add product alone") << "user_add_product" << QStringList{};
        QTest::newRow("return sales alone") << "user_return_sales_invoices" << QStringList{};
    }
    void switchingOffTakesItsDependants()
    {
        QFETCH(QString, right);
        QFETCH(QStringList, alsoOff);
        // Starts with every right on, so any other right found off afterwards was switched off by
        // this one call.
        RightValues values = UserRights::signUp();
        const std::size_t index = *UserRights::indexOf(right.toStdString());
        UserRights::switchRight(values, index, false);
        QStringList off;
        // Collects in table order, so the rows must list their dependants in that order as well,
        // as with return before delete for sales.
        for (std::size_t i = 0; i < kUserRightCount; ++i) {
            if (!values[i] && i != index)
                off << QString::fromLatin1(UserRights::table()[i].key);
        }
        QCOMPARE(off, alsoOff);
        QVERIFY(!values[index]);
        // Switching on again brings back nothing else.
        UserRights::switchRight(values, index, true);
        // For the sales report, 21 rights become 18 after switching off, and 19 once the right
        // itself is back; its two dependants stay off until they are switched on themselves.
        QCOMPARE(countOn(values), 21 - int(alsoOff.size()));
    }

    // Each text is tried both as a role and as a status, so a role must give 0 as a status and the
    // other way round. Case does not matter, and 0 stands for anything not recognised, including
    // an empty text.
    void rolesAndStatuses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("roleChoice");
        QTest::addColumn<int>("statusChoice");
        QTest::newRow("Admin") << "Admin" << 2 << 0;
        QTest::newRow("ADMIN") << "ADMIN" << 2 << 0;
        QTest::newRow("user") << "user" << 1 << 0;
        QTest::newRow("Active") << "Active" << 0 << 1;
        QTest::newRow("BLOCKED") << "BLOCKED" << 0 << 2;
        QTest::newRow("other") << "manager" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void rolesAndStatuses()
    {
        QFETCH(QString, value);
        QFETCH(int, roleChoice);
        QFETCH(int, statusChoice);
        QCOMPARE(UserRights::choiceOfRole(value), roleChoice);
        QCOMPARE(UserRights::choiceOfStatus(value), statusChoice);
    }

    // The way back gives one fixed spelling, roles with a capital and statuses in lower case, so
    // "BLOCKED" becomes choice 2 and then "blocked". A choice outside 1 and 2 gives an empty text.
    void choicesGiveTheWrittenValues()
    {
        QCOMPARE(UserRights::roleOfChoice(1), QStringLiteral("User"));
        QCOMPARE(UserRights::roleOfChoice(2), QStringLiteral("Admin"));
        QCOMPARE(UserRights::roleOfChoice(0), QString());
        QCOMPARE(UserRights::statusOfChoice(1), QStringLiteral("active"));
        QCOMPARE(UserRights::statusOfChoice(2), QStringLiteral("blocked"));
        QCOMPARE(UserRights::statusOfChoice(3), QString());
    }

    void ownerRule()
    {
        auto& data = appData();
        // Nobody signed in is nobody's owner.
        QVERIFY(!UserRights::isOwnerSignedIn(data));
        // With nobody signed in, the user id and the client id are both empty and therefore equal.
        // Comparing them alone would make nobody an owner, so empty ids must be ruled out.
        QVERIFY(!UserRights::isOwnerRecord(QString(), data));
        data.globalClientId = QStringLiteral("9000000001");
        data.globalUserId = QStringLiteral("9000000002");
        data.globalUserRole = QStringLiteral("Admin");
        // The owner is the user whose id equals the client id. Being "Admin" is not enough: here
        // the ids end in 2 and 1, so this user may not change roles and rights.
        QVERIFY(!UserRights::isOwnerSignedIn(data));
        QVERIFY(!UserRights::mayChangeRolesAndRights(data));
        // A record is judged by the client id and not by who is signed in, so the owner's record
        // is recognised while another user is at work.
        QVERIFY(UserRights::isOwnerRecord(QStringLiteral("9000000001"), data));
        data.globalUserId = QStringLiteral("9000000001");
        QVERIFY(UserRights::isOwnerSignedIn(data));
        QVERIFY(UserRights::mayChangeRolesAndRights(data));
        // Screens compare the role exactly.
        data.globalUserRole = QStringLiteral("admin");
        // Ownership alone is not enough either: the ids still match, but "admin" is not "Admin".
        // choiceOfRole() ignores case, so the two must not be used in place of each other.
        QVERIFY(!UserRights::mayChangeRolesAndRights(data));
    }
};

QTEST_MAIN(TestUserRights)
#include "test_user_rights.moc"
