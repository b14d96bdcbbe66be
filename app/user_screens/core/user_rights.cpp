/*
 * Keeps the user rights as one array of booleans and moves it between AppData, the settings store
 * and JSON. The position in table() is the identity of a right: loops pair keys, values and
 * AppData members by the same index. switchRight() and consistent() apply the ties between rights,
 * while the plain readers and writers pass values on unchanged. The remaining functions translate
 * role and status choices and decide who counts as the owner.
 */
#include "user_screens/core/user_rights.h"

#include "shell/global/app_data.h"
#include "shell/global/stored_value.h"

#include "platform/json/json_reader.h"

#include <simdjson.h>

namespace nv {

namespace {

// The ties of the edit form: switching off the first also switches off the others.
struct Tie {
    // Position in table(), as are the dependants.
    std::size_t right;
    std::array<int, 2> dependants;  // -1: none
};
// These numbers are row positions, so a row inserted or moved in table() shifts what they mean and
// they must be changed with it.
constexpr std::array<Tie, 3> kTies{{
    {1, {2, -1}},    // Edit Product: Delete product
    {7, {8, 10}},    // Report sales invoices: Return and Delete sales invoices
    {15, {16, -1}},  // Report purchase invoices: Return purchase invoices
}};

// Gives 1 or 2 for the matching value, ignoring case, and 0 for anything else, including an empty
// text.
int choiceOf(const QString& value, const char* first, const char* second)
{
    if (value.compare(QLatin1String(first), Qt::CaseInsensitive) == 0)
        return 1;
    if (value.compare(QLatin1String(second), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

// The reverse of choiceOf(): a choice other than 1 or 2 becomes an empty text.
QString valueOf(int choice, const char* first, const char* second)
{
    return choice == 1 ? QString::fromLatin1(first) : choice == 2 ? QString::fromLatin1(second) : QString();
}

// Builds a full set by asking the given function about each row in table order, which keeps every
// result aligned with the indices used elsewhere.
template <typename Pick>
RightValues column(Pick pick)
{
    RightValues values{};
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        values[i] = pick(UserRights::table()[i]);
    return values;
}

}  // namespace

const std::array<UserRightSpec, kUserRightCount>& UserRights::table()
{
    // The order must match AppData::userRights(), since of() and setIn() pair the two lists by
    // index alone. The compiler rejects surplus rows but not missing ones: those would be left
    // with a null key that the loops then use.
    static const std::array<UserRightSpec, kUserRightCount> rights{{
        {"user_add_product", "Add Product", true, false},
        {"user_edit_product", "Edit Product", true, false},
        {"user_delete_product", "Delete product", true, false},
        {"user_export_stock", nullptr, true, false},
        {"user_change_product_name_basket", "Change product name in the basket", false, true},
        {"user_change_price_basket", "Change price in the basket", true, false},
        {"user_add_discount", "Add discount in the basket", true, false},
        {"user_report_sales_invoices", "Report sales invoices", false, true},
        {"user_return_sales_invoices", "Return sales invoices", true, false},
        {"user_report_return_sales_invoices", "Report sales return invoices", false, true},
        {"user_delete_sales_invoice", "Delete sales invoices", true, false},
        {"user_add_customer", "Add new customer", false, true},
        {"user_edit_customer", "Edit customer", false, true},
        {"user_record_customer_payments", "Record customer payments", true, false},
        {"user_enable_purchase", "Enable purchase", true, false},
        {"user_report_purchase_invoices", "Report purchase invoices", true, false},
        {"user_return_purchase_invoices", "Return purchase invoices", true, false},
        {"user_report_return_purchase_invoices", "Report purchase return invoices", true, false},
        {"user_add_supplier", "Add new supplier", true, false},
        {"user_edit_supplier", "Edit supplier", true, false},
        {"user_record_supplier_payments", "Record supplier payments", true, false},
    }};
    return rights;
}

// Compares exactly, case included; an unknown key gives no index.
std::optional<std::size_t> UserRights::indexOf(std::string_view key)
{
    for (std::size_t i = 0; i < kUserRightCount; ++i) {
        if (key == table()[i].key)
            return i;
    }
    return std::nullopt;
}

RightValues UserRights::newUser()
{
    return column([](const UserRightSpec& right) { return right.newUser; });
}

RightValues UserRights::signUp()
{
    return column([](const UserRightSpec&) { return true; });
}

RightValues UserRights::signedOut()
{
    return column([](const UserRightSpec& right) { return right.signedOut; });
}

RightValues UserRights::of(const AppData& data)
{
    RightValues values{};
    // Each entry of AppData::userRights() holds a pointer to a member, so one loop reaches
    // separately named flags.
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        values[i] = data.*AppData::userRights()[i].member;
    return values;
}

void UserRights::setIn(AppData& data, const RightValues& values)
{
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        data.*AppData::userRights()[i].member = values[i];
}

void UserRights::reset(AppData& data)
{
    setIn(data, signedOut());
}

RightValues UserRights::fromStore(const SharedPreferences& store)
{
    return column([&store](const UserRightSpec& right) {
        // A right that is not stored reads as false, even where signedOut() would grant it.
        return storedFlag(store, QLatin1String(right.key), false);
    });
}

// Kept apart from store() so that SignedInUser::store() can put the rights into the same
// transaction as its own keys.
QList<std::pair<QString, PreferenceValue>> UserRights::storeEntries(const RightValues& values)
{
    QList<std::pair<QString, PreferenceValue>> entries;
    entries.reserve(qsizetype(kUserRightCount));
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        entries.append({QString::fromLatin1(table()[i].key), PreferenceValue(values[i])});
    return entries;
}

bool UserRights::store(SharedPreferences& store, const RightValues& values)
{
    return store.setAll(storeEntries(values));
}

RightValues UserRights::readFrom(const simdjson::dom::object& object)
{
    RightValues values{};
    // An exception from a bad member leaves the caller's rights untouched, as the values are
    // gathered in a local array first.
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        values[i] = json::memberBoolean(object, table()[i].key);
    return values;
}

void UserRights::writeTo(nv::json::Json& body, const RightValues& values)
{
    for (std::size_t i = 0; i < kUserRightCount; ++i)
        body[table()[i].key] = values[i];
}

void UserRights::switchRight(RightValues& values, std::size_t index, bool on)
{
    if (index >= kUserRightCount)
        return;
    values[index] = on;
    // Switching on changes this right alone. Switching off 7 also clears 8 and 10, and switching 7
    // on again leaves both off until they are set themselves.
    if (on)
        return;
    // One pass is enough because no dependant (2, 8, 10, 16) heads a tie of its own.
    for (const Tie& tie : kTies) {
        if (tie.right != index)
            continue;
        for (const int dependant : tie.dependants) {
            if (dependant >= 0)
                values[std::size_t(dependant)] = false;
        }
    }
}

// Brings a set from elsewhere into line with the ties: with 15 off and 16 on, 16 is switched off.
// Rights that are on are left alone, and the caller's set is not changed, as this works on a copy.
RightValues UserRights::consistent(RightValues values)
{
    for (const Tie& tie : kTies) {
        if (!values[tie.right])
            switchRight(values, tie.right, false);
    }
    return values;
}

QString UserRights::roleOfChoice(int choice)
{
    return valueOf(choice, kUser, kAdmin);
}

QString UserRights::statusOfChoice(int choice)
{
    return valueOf(choice, kActive, kBlocked);
}

int UserRights::choiceOfRole(const QString& role)
{
    return choiceOf(role, kUser, kAdmin);
}

int UserRights::choiceOfStatus(const QString& status)
{
    return choiceOf(status, kActive, kBlocked);
}

bool UserRights::isOwnerSignedIn(const AppData& data)
{
    // The owner is the user whose id equals the client id. The empty test is needed because
    // signing out clears both, and two empty texts would compare equal.
    return !data.globalUserId.isEmpty() && data.globalUserId == data.globalClientId;
}

bool UserRights::isOwnerRecord(const QString& userId, const AppData& data)
{
    // Asks about the given user, not the one signed in, so an Admin who is not the owner can still
    // recognise the owner's record.
    return !userId.isEmpty() && userId == data.globalClientId;
}

bool UserRights::mayChangeRolesAndRights(const AppData& data)
{
    // Both conditions must hold: an Admin who is not the owner is refused, and so is an owner with
    // another role. The role is compared with case here, unlike in choiceOfRole().
    return isOwnerSignedIn(data) && data.globalUserRole == QLatin1String(kAdmin);
}

}  // namespace nv
