/*
 * Declares the record of one supplier payment and the tables that read and write it.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One payment made to a supplier (answer of "nv-get-vendor-payments").
struct VendorPaymentsModel {
    QString paidUserId;
    QString vendorId;
    // Travels under the key "name".
    QString vendorName;
    QString contactNumber;
    QString paymentId;
    QString description;
    QString paymentDate;
    // Travels under the key "paid_amount"; a double, unlike the other members.
    double paymentAmount = 0.0;

    static VendorPaymentsModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<VendorPaymentsModel>& readTable();
    static const models::WriteTable<VendorPaymentsModel>& writeTable();
};

}  // namespace nv
