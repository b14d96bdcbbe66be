/*
 * Declares a value record for one returned purchase line, with its JSON conversions and the tables
 * that describe them. Text members start empty and numbers start at zero, so a default-constructed
 * record is fully defined before fromJson or a caller fills it.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One line of a purchase return (answer of "nv-get-return-purchase-id").
struct ReturnPurchaseInvoiceModel {
    QString purchaseID;
    QString clientId;
    QString businessId;
    QString customerId;
    QString productId;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString returnDate;
    // The initialisers matter: without them a local record declared without braces would hold
    // indeterminate numbers, while the QString members construct themselves empty.
    double rtndQty = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double iGstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double addlCessRate = 0.0;
    double refundAmount = 0.0;

    static ReturnPurchaseInvoiceModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;

    static const models::ReadTable<ReturnPurchaseInvoiceModel>& readTable();
    static const models::WriteTable<ReturnPurchaseInvoiceModel>& writeTable();
};

}  // namespace nv
