#pragma once

#include "customers_screen/core/receipt_rules.h"
#include "models/vendor_list_model.h"
#include "models/vendor_payments_model.h"

#include "platform/json/json_writer.h"

#include <QMap>
#include <QString>

namespace nv {

class AppData;

// The rules of the supplier accounts list and of the payments made to suppliers. The search
// is the customer list's (customer_rules::assign, submit and listBody), the sign rule and the
// totals those of the payments received (receipt_rules).
namespace vendor_rules {

// The avatar's letter: the first character of the name, blanks before it left out, in
// capitals; "?" for a name without one (the name field refuses "?", so it stands for no name).
QString avatarText(const QString& name);

// Which buttons a supplier's tile shows, by the signed-in user's rights: the purchases, the
// purchase returns and the payments (with the rights the More tiles ask for those lists), the
// payment entry and the edit arrow.
struct TileButtons {
    bool purchases = false;
    bool returns = false;
    bool payments = false;
    bool payment = false;
    bool edit = false;
};
TileButtons tileButtons(const AppData& data);

// The map the edit form is given, keys in their order: "index", then the record's texts.
nv::json::Json editMap(const VendorListModel& vendor, int index);
// The five texts the payments screen is given for one supplier; all empty for every supplier.
QMap<QString, QString> paymentsMap(const VendorListModel& vendor);

// "nv-get-vendor-payments": auth, the account owner as "user_id", the business, the range as it
// stands, "vendor_id" (empty for all).
nv::json::Json paymentsBody(const AppData& data, const DateRange& range, const QString& vendorId);

// The payments table's cells: NAME (in capitals), DATE, PAID-BY, DEBIT, CREDIT.
inline constexpr int kPaymentColumns = 5;
QString paymentCell(const VendorPaymentsModel& payment, int column);

}  // namespace vendor_rules

}  // namespace nv
