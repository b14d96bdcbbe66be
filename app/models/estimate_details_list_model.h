/*
 * Carries one estimate line as plain members, with static tables that let fromJson fill it and
 * toJson write it.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a stored estimate (answer of "nv-get-estimate-id"), the estimate's totals repeated
// on every line.
struct EstimateDetailsListModel {
    QString auth;
    QString estimateID;
    QString clientId;
    QString businessId;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString rackCode;
    QString estimateDate;
    QString taxPreference;
    // Kept as text, not as a bool, so code that tests it has to compare strings.
    QString taxInclusive;
    // The nine totals from here to totalAddlCess belong to the whole estimate, so take them from
    // one line; adding them up over an estimate of three lines would count them three times.
    double totalCost = 0.0;
    double totalPrice = 0.0;
    double totalDiscount = 0.0;
    double totalProfit = 0.0;
    double totalVat = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalCess = 0.0;
    double totalAddlCess = 0.0;
    double itemQty = 0.0;
    double onHandQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double priceDiscount = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static EstimateDetailsListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<EstimateDetailsListModel>& readTable();
    static const models::WriteTable<EstimateDetailsListModel>& writeTable();
};

}  // namespace nv
