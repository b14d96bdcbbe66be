#pragma once

#include "models/record_table.h"

namespace nv {

// One product as the service lists it ("get-inventory", stored unchanged under "inventory").
// pickedQty is the counter's working quantity of the product in the basket: never read or
// written, 0 on every record read.
struct InventoryListModel {
    QString clientId;
    QString businessId;
    QString productId;
    QString productImage;
    QString categoryId;
    QString categoryName;
    QString barcode;
    QString item;
    QString hsnCode;
    QString expiryDate;
    QString rackCode;
    json::Json extra = json::Json::object();
    double itemQty = 0.0;
    double pickedQty = 0.0;
    double reorderQty = 0.0;
    double stockLevel = 0.0;
    double unitCost = 0.0;
    double unitPrice = 0.0;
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

    static InventoryListModel fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<InventoryListModel>& readTable();
};

}  // namespace nv
