/*
 * Declares the record of a product added offline, with a read table and a write table that
 * translate it from and to JSON. The same struct serves for storing in the queue and for the
 * upload, so a field has to be present in both tables to survive the way through.
 */
#pragma once

#include "models/record_table.h"

namespace nv {

// One product added while the service could not be reached, queued under
// "new_offline_inventory" until "nv-add-offline-inventory" takes it. Numbers are JSON numbers.
struct OfflineNewInventoryList {
    QString auth;
    QString clientId;
    QString businessId;
    QString productId;
    QString categoryId;
    QString categoryName;
    QString productImage;
    QString barcode;
    QString item;
    QString hsnCode;
    QString listedDate;
    QString expiryDate;
    QString rackCode;
    // Starts as an empty object and not as null, so a record filled in by hand also writes "extra"
    // as an object.
    json::Json extra = json::Json::object();
    double itemQty = 0.0;
    double reorderQty = 0.0;
    double stockLevel = 0.0;
    double reorderQtyRate = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
    // Its JSON key is "price_discount".
    double preUnitPriceDiscount = 0.0;
    double wPrice = 0.0;
    double wPriceC1 = 0.0;
    double wPriceC2 = 0.0;
    double wPriceC3 = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double addlCessRate = 0.0;
    double loyaltyPoints = 0.0;

    static OfflineNewInventoryList fromJson(const simdjson::dom::element& object);
    json::Json toJson() const;
    static json::Json encodeToJson(const QList<OfflineNewInventoryList>& records);

    static const models::ReadTable<OfflineNewInventoryList>& readTable();
    static const models::WriteTable<OfflineNewInventoryList>& writeTable();
};

}  // namespace nv
