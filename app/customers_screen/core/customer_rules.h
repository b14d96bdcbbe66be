#pragma once

#include "models/customer_list_model.h"

#include "platform/json/json_writer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

namespace nv {

class AppData;

// The rules of the customer accounts list: the search, the load, the totals, the payment
// reminder, the map handed to the edit form and the redeemed points.
namespace customer_rules {

// What a load sends as "name" and "contact_number".
struct Search {
    QString name;
    QString contactNumber;
    friend bool operator==(const Search&, const Search&) = default;
};

// A text that reads whole as a decimal number (sign, digits, point, exponent, blanks around
// it) is a contact number, any other a name. An empty text changes nothing.
void assign(Search& search, const QString& text);
// The search key or enter: a text of at most 3 characters does nothing (false); a longer
// one is assigned and the list loads (true).
bool submit(Search& search, const QString& text);

// "nv-get-customers" and "nv-get-vendors": auth, the account owner as "user_id", the business,
// the search.
nv::json::Json listBody(const AppData& data, const Search& search);

struct Totals {
    double balance = 0.0;  // sum of creditBalance
    double dues = 0.0;     // sum of dueAmount
};
Totals totals(const QList<CustomerListModel>& list);

// Takes "1002" and "1001" out of the list, each where present.
void removeCashCustomers(QList<CustomerListModel>& list);

// The reminder: the same English text in every language.
QString reminderMessage(const CustomerListModel& customer, const AppData& data);
// A URL query component: UTF-8, blanks as "+", letters, digits and "-._~" as they are, every
// other byte as "%XX".
QString formEncode(const QString& text);
// base + "/" + the phone's digits without leading zeros + "?text=" + the encoded message;
// empty when the base is not an https address.
QString reminderLink(const QString& base, const QString& phone, const QString& message);
// The link for a customer: the business's country code before the contact number.
QString reminderLink(const QString& base, const CustomerListModel& customer, const AppData& data);

// The map the edit form is given, keys in their order: "index", the texts of the record (the
// programme name, or `loyaltyLabel` when it is empty), then the four loyalty amounts.
nv::json::Json editMap(const CustomerListModel& customer, int index, const QString& loyaltyLabel);

// The seven texts the receipts screen is given for one customer.
QMap<QString, QString> receiptsMap(const CustomerListModel& customer);

// The points of a redemption as a number; a text that does not read as one counts as 0.
double redeemedPoints(const CustomerLoyaltyRedeemedList& entry);
double redeemedTotal(const QList<CustomerLoyaltyRedeemedList>& list);

// The type of a tile's type line: "RETAIL " or "WHOLESALE | Category: C1".
QString typeLine(const CustomerListModel& customer);

}  // namespace customer_rules

}  // namespace nv
