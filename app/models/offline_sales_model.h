#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a sale waiting in the offline queue "last_offline_sales"; the queue's list is also
// the body of "nv-post-sales" when the sync uploads it.
struct OfflineSalesModel {
    QString auth;
    QString clientId;
    QString userId;
    QString userDisplayName;
    QString salesId;
    QString businessId;
    QString invoiceNo;
    QString paymentMethod;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString salesDate;
    QString taxSystem;
    QString taxPreference;
    QString taxInclusive;
    qint64 tokenNumber = 0;
    double itemQty = 0.0;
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
    double loyaltyPoints = 0.0;
    double roundingOff = 0.0;
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static OfflineSalesModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;
    static json::Json encodeToJson(const QList<OfflineSalesModel>& records);

    static const models::ReadTable<OfflineSalesModel>& readTable();
    static const models::WriteTable<OfflineSalesModel>& writeTable();
};

}  // namespace nv
