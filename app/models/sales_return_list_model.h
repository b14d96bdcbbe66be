#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a sales return as the return entry builds it from an invoice line; the list is the
// body of "nv-sales-item-return".
struct SalesReturnListModel {
    QString auth;
    QString salesId;
    QString clientId;
    QString businessId;
    QString invoiceNo;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString returnDate;
    QString refundOnAccount;
    QString taxPreference;
    QString taxInclusive;
    qint64 tokenNumber = 0;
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
    double loyaltyPoints = 0.0;
    double roundingOff = 0.0;
    double refundAmount = 0.0;

    json::Json toJson() const;
    static json::Json encodeToJson(const QList<SalesReturnListModel>& records);

    static const models::WriteTable<SalesReturnListModel>& writeTable();
};

}  // namespace nv
