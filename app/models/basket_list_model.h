#pragma once

#include "models/record_table.h"

namespace nv {

// One line of the counter's basket. The counter builds it and stamps the sale's header on every
// line at checkout; the basket's list is the body of "nv-post-sales", "last_print" and the first
// batch of the queues "last_offline_sales" and "last_estimate".
struct BasketListModel {
    QString auth;
    QString salesId;
    QString userId;
    QString userDisplayName;
    QString clientId;
    QString businessId;
    QString invoiceNo;
    QString paymentMethod;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString rackCode;
    QString salesDate;
    QString taxSystem;
    QString taxPreference;
    QString taxInclusive;
    qint64 tokenNumber = 0;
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
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;
    double addlCessRate = 0.0;
    double loyaltyPoints = 0.0;
    double roundingOff = 0.0;

    json::Json toJson() const;
    static json::Json encodeToJson(const QList<BasketListModel>& records);

    static const models::WriteTable<BasketListModel>& writeTable();
};

}  // namespace nv
