/*
 * Describes an estimate as a whole in plain members, filled from JSON by fromJson and written by
 * toJson.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One stored estimate of the answer of "nv-get-estimate", with its totals.
struct EstimateListModel {
    QString estimateID;
    QString clientId;
    QString customerName;
    QString customerAddress;
    QString customerContactNo;
    QString businessId;
    QString customerId;
    // Plain text, so comparing two of these compares characters, not days.
    QString estimateDate;
    QString taxSystem;
    QString taxPreference;
    QString taxInclusive;
    double totalCost = 0.0;
    double totalPrice = 0.0;
    double totalDiscount = 0.0;
    // Read and written like the other totals. Nothing in this type derives it, so changing the
    // cost, price or discount leaves it as it was.
    double totalProfit = 0.0;
    double totalVat = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static EstimateListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<EstimateListModel>& readTable();
    static const models::WriteTable<EstimateListModel>& writeTable();
};

}  // namespace nv
