#pragma once

#include "models/record_table.h"

namespace nv {

// One purchase line being returned, built from a purchase invoice line; the list is the body of
// "nv-purchase-item-return".
struct PurchaseReturnListModel {
    QString auth;
    QString purchaseID;
    QString clientId;
    QString businessId;
    QString vendorId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString returnDate;
    QString refundOnAccount;
    double purchasedQty = 0.0;
    double rtndQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double billAmt = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double cgstRate = 0.0;
    double utgstRate = 0.0;
    double sgstRate = 0.0;
    double addlCessRate = 0.0;
    double refundAmount = 0.0;

    json::Json toJson() const;
    static json::Json encodeToJson(const QList<PurchaseReturnListModel>& records);

    static const models::WriteTable<PurchaseReturnListModel>& writeTable();
};

}  // namespace nv
