#pragma once

#include "models/record_table.h"

namespace nv {

// One line of the last completed sale, read back from the settings key "last_print" (written
// there in the basket-line form) for the receipt and its reprint.
struct ReceiptPrintModel {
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
    QString salesDate;
    QString taxSystem;
    QString taxPreference;
    QString taxInclusive;
    QString paymentMethod;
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

    static ReceiptPrintModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ReceiptPrintModel>& readTable();
    static const models::WriteTable<ReceiptPrintModel>& writeTable();
};

}  // namespace nv
