/*
 * Turns one product object of the service's answer into an InventoryListModel. The keys are paired
 * with the struct's members in a single table, and fromJson gets its record from models::readOne
 * for this type.
 */
#include "models/inventory_list_model.h"

namespace nv {

// A function-local static, so the table is built on the first call and the returned reference
// stays valid for the rest of the run.
const models::ReadTable<InventoryListModel>& InventoryListModel::readTable()
{
    using namespace models;
    using R = InventoryListModel;
    // Key and member names differ in places: "price_discount" fills preUnitPriceDiscount and
    // "wholesale_price_c1" fills wPriceC1. The last two rows name a key but no member, so
    // "reorder_qty_rate" and "listed_date" leave nothing in the record.
    static const ReadTable<R> table{
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("category_id", &R::categoryId),
        text("category_name", &R::categoryName),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("expiry_date", &R::expiryDate),
        text("rack_code", &R::rackCode),
        objectOrEmpty("extra", &R::extra),
        decimalText("item_qty", &R::itemQty),
        decimalText("reorder_qty", &R::reorderQty),
        decimalText("stock_level", &R::stockLevel),
        decimalText("unit_cost", &R::unitCost),
        decimalText("unit_price", &R::unitPrice),
        decimalText("price_discount", &R::preUnitPriceDiscount),
        decimalText("wholesale_price", &R::wPrice),
        decimalText("wholesale_price_c1", &R::wPriceC1),
        decimalText("wholesale_price_c2", &R::wPriceC2),
        decimalText("wholesale_price_c3", &R::wPriceC3),
        decimalText("vat_rate", &R::vatRate),
        decimalText("gst_rate", &R::gstRate),
        decimalText("cgst_rate", &R::cgstRate),
        decimalText("sgst_rate", &R::sgstRate),
        decimalText("utgst_rate", &R::utgstRate),
        decimalText("addl_cess_rate", &R::addlCessRate),
        decimalText("loyalty_points", &R::loyaltyPoints),
        testedDecimalText("reorder_qty_rate"),
        testedText("listed_date")
    };
    return table;
}

InventoryListModel InventoryListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<InventoryListModel>(object);
}

}  // namespace nv
