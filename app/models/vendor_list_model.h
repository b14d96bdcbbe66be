#pragma once

#include "models/record_table.h"

namespace nv {

// One supplier of the answer of "nv-get-vendors" or of the stored "vendors" text; "1001" is
// the cash supplier.
struct VendorListModel {
    QString clientId;
    QString businessId;
    QString vendorId;
    QString name;
    QString address;
    QString contactNo;
    QString email;
    double creditBalance = 0.0;
    double dueAmount = 0.0;

    static VendorListModel fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<VendorListModel>& readTable();
};

}  // namespace nv
