#pragma once

#include "models/record_table.h"

namespace nv {

// One line of an estimate waiting in the queue "last_estimate" ("sales_id" holds the estimate's
// id); the queue's list is also the body of "nv-post-estimate". The invoice number is written
// under "invoice_number", where the service expects it.
struct SavedEstimateModel {
    QString auth;
    QString clientId;
    QString userId;
    QString salesId;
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
    double paidAmount = 0.0;
    double billAmt = 0.0;
    double balanceAmount = 0.0;

    static SavedEstimateModel fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;
    static json::Json encodeToJson(const QList<SavedEstimateModel>& records);

    static const models::ReadTable<SavedEstimateModel>& readTable();
    static const models::WriteTable<SavedEstimateModel>& writeTable();
};

}  // namespace nv
