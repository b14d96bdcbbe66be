/*
 * Keeps the users of the accounts, owners and cashiers alike, in one SQLite table and converts
 * between its rows and UserRecord. Reading and writing share one column list, whose order the
 * conversions in both directions follow by position. Rights are an array in memory and a JSON
 * object of named booleans in the table, with rightKeys linking index and name. An owner is a user
 * whose parent is the own mobile number. Passwords travel apart from the record: they come in as
 * text and are stored as a hash.
 */
#include "service/lib/user_store.h"

#include "service/lib/migrations.h"
#include "service/lib/password_hash.h"
#include "service/lib/state_db.h"

#include <QDate>

#include <algorithm>

namespace nv::service {

namespace {

// The order is a contract: userOf reads by these positions, valuesOf writes in them, and update
// removes entries by index. A new column goes into all of them and into the placeholders of put.
constexpr const char* kColumns =
    "mobile, parent, name, display_name, address, email, profile_image, role, status, joined_date,"
    " referral_code, rights";

// Stored by name, not by position, so reordering the rights leaves saved rows valid, while
// renaming a key makes the old value unreadable.
std::string rightsText(const Rights& rights)
{
    nv::json::Json object = nv::json::Json::object();
    for (std::size_t i = 0; i < kRightCount; ++i)
        object[std::string(rightKeys()[i])] = rights[i];
    return nv::json::dump(object);
}

// A right missing from the stored text, or not a boolean, reads as false.
Rights rightsOf(const std::string& text)
{
    Rights rights{};
    const auto object = nv::json::Json::parse(text, nullptr, false);
    // Parsing is told not to throw, so malformed text ends here too, with all rights off.
    if (!object.is_object())
        return rights;
    for (std::size_t i = 0; i < kRightCount; ++i) {
        const auto it = object.find(std::string(rightKeys()[i]));
        rights[i] = it != object.end() && it->is_boolean() && it->get<bool>();
    }
    return rights;
}

// The indexes follow kColumns, so a row must come from a SELECT of exactly that list.
UserRecord userOf(const DbRow& row)
{
    UserRecord user;
    user.mobile = storedText(row[0]);
    user.parent = storedText(row[1]);
    user.name = storedText(row[2]);
    user.displayName = storedText(row[3]);
    user.address = storedText(row[4]);
    user.email = storedText(row[5]);
    user.profileImage = storedText(row[6]);
    user.role = storedText(row[7]);
    user.status = storedText(row[8]);
    user.joinedDate = storedText(row[9]);
    user.referralCode = storedText(row[10]);
    user.rights = rightsOf(storedText(row[11]));
    return user;
}

std::vector<DbValue> valuesOf(const UserRecord& user)
{
    // A record without a joined date gets today's local date, such as "2024-03-09". One read from
    // the table brings its date along and keeps it when put stores it again.
    const std::string joined =
        user.joinedDate.empty() ? QDate::currentDate().toString(Qt::ISODate).toStdString() : user.joinedDate;
    return {user.mobile, user.parent, user.name, user.displayName, user.address, user.email, user.profileImage,
            user.role, user.status, joined, user.referralCode, rightsText(user.rights)};
}

}  // namespace

const std::array<std::string_view, kRightCount>& rightKeys()
{
    // The position of a key is the index of its flag in Rights. A key added later reads as false
    // in rows saved before it, owners' rows included, until they are saved with it.
    static constexpr std::array<std::string_view, kRightCount> keys{
        "user_add_product", "user_edit_product", "user_delete_product", "user_export_stock",
        "user_change_product_name_basket", "user_change_price_basket", "user_add_discount",
        "user_report_sales_invoices", "user_return_sales_invoices", "user_report_return_sales_invoices",
        "user_delete_sales_invoice", "user_add_customer", "user_edit_customer", "user_record_customer_payments",
        "user_enable_purchase", "user_report_purchase_invoices", "user_return_purchase_invoices",
        "user_report_return_purchase_invoices", "user_add_supplier", "user_edit_supplier",
        "user_record_supplier_payments",
    };
    return keys;
}

std::size_t rightIndex(std::string_view key)
{
    const auto& keys = rightKeys();
    // An unknown key gives kRightCount, one past the last right, so a caller must compare the
    // result before using it as an index.
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

Rights allRights(bool value)
{
    Rights rights;
    rights.fill(value);
    return rights;
}

nv::json::Json UserRecord::toJson() const
{
    // The rights lie flat beside the other fields, not in an object of their own. Parent and
    // referral code are left out.
    nv::json::Json out;
    out["mobile"] = mobile;
    out["name"] = name;
    out["display_name"] = displayName;
    out["address"] = address;
    out["email"] = email;
    out["profile_image"] = profileImage;
    out["role"] = role;
    out["status"] = status;
    out["joined_date"] = joinedDate;
    for (std::size_t i = 0; i < kRightCount; ++i)
        out[std::string(rightKeys()[i])] = rights[i];
    return out;
}

void UserStore::addMigrations(Migrations& all)
{
    // The order inside the step matters. The owners are copied first, by rowid so that seq keeps
    // their old order; then the table is dropped, which frees its name for the view. The rights
    // are joined into the SQL as a quoted literal, which holds because their JSON has only fixed
    // keys and booleans, without an apostrophe.
    all.add("users", {
        // Everyone who signs in. The owners of the first service's "accounts" come over with
        // every right; "accounts" stays readable as the view of the owners.
        sqlStep("CREATE TABLE users ("
                " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                " mobile TEXT NOT NULL UNIQUE,"
                " parent TEXT NOT NULL,"
                " name TEXT NOT NULL,"
                " display_name TEXT NOT NULL,"
                " address TEXT NOT NULL,"
                " email TEXT NOT NULL,"
                " profile_image TEXT NOT NULL,"
                " role TEXT NOT NULL,"
                " status TEXT NOT NULL,"
                " joined_date TEXT NOT NULL,"
                " referral_code TEXT NOT NULL,"
                " password_hash TEXT NOT NULL,"
                " rights TEXT NOT NULL);"
                "CREATE INDEX users_by_parent ON users (parent, seq);"
                "INSERT INTO users (mobile, parent, name, display_name, address, email, profile_image, role,"
                " status, joined_date, referral_code, password_hash, rights)"
                " SELECT mobile, mobile, name, name, '', '', '', role, status, date('now'), '', password_hash, '"
                + rightsText(allRights(true)) + "' FROM accounts ORDER BY rowid;"
                "DROP TABLE accounts;"
                "CREATE VIEW accounts AS SELECT mobile, name, password_hash, role, status FROM users"
                " WHERE parent = mobile;"),
    });
}

void UserStore::put(const UserRecord& user, const std::string& password)
{
    std::vector<DbValue> values = valuesOf(user);
    // The hash goes last, as the thirteenth value after the twelve of kColumns, matching the
    // column list below.
    values.push_back(hashPassword(password));
    // On a known mobile the row is updated in place, not replaced, so its seq and with it its
    // place in listByParent stay.
    m_db.execute(std::string("INSERT INTO users (") + kColumns
                     + ", password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT(mobile) DO UPDATE SET parent = excluded.parent, name = excluded.name,"
                       " display_name = excluded.display_name, address = excluded.address, email = excluded.email,"
                       " profile_image = excluded.profile_image, role = excluded.role, status = excluded.status,"
                       " joined_date = excluded.joined_date, referral_code = excluded.referral_code,"
                       " password_hash = excluded.password_hash, rights = excluded.rights",
                 values);
}

bool UserStore::update(const UserRecord& user)
{
    std::vector<DbValue> values = valuesOf(user);
    // Twelve values come in. Index 9 must go while the positions still match kColumns; then the
    // mobile moves from the front to the end for the WHERE. That leaves eleven: ten for SET, from
    // parent to rights, and the mobile.
    values.erase(values.begin() + 9);  // the joined date stays
    values.push_back(user.mobile);
    values.erase(values.begin());
    // False means that no user has this mobile, since SQLite counts a matched row even when its
    // values stay the same. The password hash is not touched.
    return m_db.execute("UPDATE users SET parent = ?, name = ?, display_name = ?, address = ?, email = ?,"
                        " profile_image = ?, role = ?, status = ?, referral_code = ?, rights = ? WHERE mobile = ?",
                        values)
           > 0;
}

bool UserStore::setPassword(const std::string& mobile, const std::string& password)
{
    // Sessions of the user live on after this; ending them takes a call of SessionStore::endAllOf.
    return m_db.execute("UPDATE users SET password_hash = ? WHERE mobile = ?", {hashPassword(password), mobile}) > 0;
}

std::optional<UserRecord> UserStore::find(const std::string& mobile)
{
    const auto rows = m_db.query(std::string("SELECT ") + kColumns + " FROM users WHERE mobile = ?", {mobile});
    // The mobile is unique, so there is one row at most.
    if (rows.empty())
        return std::nullopt;
    return userOf(rows.front());
}

std::vector<UserRecord> UserStore::listByParent(const std::string& parent)
{
    std::vector<UserRecord> users;
    // The comparison mobile <> parent gives 0 for the owner and 1 for others, which puts the owner
    // first and the rest in the order they were added.
    for (const auto& row : m_db.query(std::string("SELECT ") + kColumns
                                          + " FROM users WHERE parent = ? ORDER BY mobile <> parent, seq",
                                      {parent}))
        users.push_back(userOf(row));
    return users;
}

bool UserStore::checkPassword(const std::string& mobile, const std::string& password)
{
    const auto stored = m_db.scalar("SELECT password_hash FROM users WHERE mobile = ?", {mobile});
    // An unknown mobile gives false without a hash being checked. The status plays no part, so the
    // right password of a blocked user gives true, and a caller that cares must look at the status
    // itself.
    return stored && verifyPassword(password, storedText(*stored));
}

}  // namespace nv::service
