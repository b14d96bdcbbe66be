/*
 * Holds one purchase invoice as flat texts and doubles, converted to and from JSON by two key
 * tables.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One purchase invoice of the answer of "nv-get-purchase", with its totals.
struct PurchaseListModel {
    QString purchaseID;
    QString clientId;
    QString businessId;
    QString vendorId;
    QString vendorName;
    QString vendorAddress;
    QString vendorContactNo;
    QString purchaseDate;
    double totalCost = 0.0;
    double totalPrice = 0.0;
    double totalVat = 0.0;
    double totalGst = 0.0;
    double totaliGst = 0.0;
    double totalAddlCess = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    // Fills only the members that readTable() lists; any other keeps its initial value.
    static PurchaseListModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<PurchaseListModel>& readTable();
    // A new member must be listed here before toJson emits it.
    static const models::WriteTable<PurchaseListModel>& writeTable();
};

}  // namespace nv
