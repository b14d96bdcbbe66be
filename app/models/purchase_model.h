#pragma once

#include "models/record_table.h"

namespace nv {

// One line of the purchase being entered; the cart's list is the body of "nv-add-purchase" and,
// while the answer to that post is not known, of "purchase_outbox".
struct PurchaseModel {
    QString auth;
    QString purchaseID;
    QString clientId;
    QString userId;
    QString businessId;
    QString vendorId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString rackCode;
    QString purchaseDate;
    double itemQty = 0.0;
    double onHandQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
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

    json::Json toJson() const;
    static json::Json encodeToJson(const QList<PurchaseModel>& records);

    // Reads what encodeToJson wrote: every key present, numbers as numbers or texts.
    static const models::ReadTable<PurchaseModel>& readTable();
    static const models::WriteTable<PurchaseModel>& writeTable();
};

}  // namespace nv
