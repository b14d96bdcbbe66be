#pragma once

#include "models/vendor_list_model.h"
#include "platform/json/json_writer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The supplier of the purchase being entered: the cash supplier, the field's suggestions, the
// choice, and the reload of AppData::globalVendors that the Purchase tab makes.
namespace purchase_supplier {

// "1001", "CASH SUPPLIER", contact "1001", the signed-in business, nothing owed either way.
VendorListModel cashSupplier(const AppData& data);
// The cash supplier at the head of AppData::globalVendors, unless "1001" is there already.
void addCashVendor(AppData& data);

// The suppliers whose contact number or name, lower-cased, holds the text lower-cased, in list
// order (all of them for an empty text). The cash supplier answers to its Arabic names too
// ("مورد نقدي", "النقد" as the field's hint says), so "نقد" finds it as "cash" does.
QList<VendorListModel> suggestions(const AppData& data, const QString& text);

// The supplier of the purchase: its id, and "name - contact" as the field's text.
void choose(AppData& data, const VendorListModel& supplier);
// A tap into the field: no supplier chosen, an empty text, the cash supplier offered.
void reopen(AppData& data);

// {"auth", "user_id", "business_id", "name": "", "contact_number": ""}.
json::Json vendorsBody(const AppData& data);
// "nv-get-vendors" within AppData::globalApiTimeout; on status 200 with a list that reads,
// AppData::globalVendors is replaced and true answered. Anything else changes nothing.
QCoro::Task<bool> reloadVendors();

}  // namespace purchase_supplier

}  // namespace nv
