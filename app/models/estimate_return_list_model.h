#pragma once

#include "models/record_table.h"

namespace nv {

// One line removed from a stored estimate, as the estimate screen builds it; the list is the body
// of "nv-estimate-item-return".
struct EstimateReturnListModel {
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
    QString returnDate;
    QString refundOnAccount;
    QString taxInclusive;
    double soldQty = 0.0;
    double rtndQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double billAmt = 0.0;
    double priceDiscount = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    double refundAmount = 0.0;

    json::Json toJson() const;
    static json::Json encodeToJson(const QList<EstimateReturnListModel>& records);

    static const models::WriteTable<EstimateReturnListModel>& writeTable();
};

}  // namespace nv
