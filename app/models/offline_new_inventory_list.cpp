/*
 * Carries a product added offline between its struct and JSON in both directions. readTable and
 * writeTable pair the same keys with the same members, so a record written to the queue and read
 * back keeps all its fields. fromJson reads one object, toJson writes one record through
 * writeTable, and encodeToJson covers a whole list.
 */
#include "models/offline_new_inventory_list.h"

namespace nv {

// Built on the first call and shared by later ones. A member added to the struct needs a row here
// and one in writeTable: with only the write row it would reach the JSON but come back from the
// queue at its default.
const models::ReadTable<OfflineNewInventoryList>& OfflineNewInventoryList::readTable()
{
    using namespace models;
    using R = OfflineNewInventoryList;
    // The row kinds follow the member types: text for the strings, objectOrEmpty for extra and
    // numberOr0 for the doubles. InventoryListModel reads many of the same keys with decimalText,
    // so rows can't be carried over between the two tables unchanged.
    static const ReadTable<R> table{
        text("auth", &R::auth),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("product_id", &R::productId),
        text("category_id", &R::categoryId),
        text("category_name", &R::categoryName),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("listed_date", &R::listedDate),
        text("expiry_date", &R::expiryDate),
        text("rack_code", &R::rackCode),
        objectOrEmpty("extra", &R::extra),
        numberOr0("item_qty", &R::itemQty),
        numberOr0("reorder_qty", &R::reorderQty),
        numberOr0("stock_level", &R::stockLevel),
        numberOr0("reorder_qty_rate", &R::reorderQtyRate),
        numberOr0("unit_cost", &R::unitCost),
        numberOr0("unit_price", &R::unitPrice),
        numberOr0("price_discount", &R::preUnitPriceDiscount),
        numberOr0("wholesale_price", &R::wPrice),
        numberOr0("wholesale_price_c1", &R::wPriceC1),
        numberOr0("wholesale_price_c2", &R::wPriceC2),
        numberOr0("wholesale_price_c3", &R::wPriceC3),
        numberOr0("vat_rate", &R::vatRate),
        numberOr0("gst_rate", &R::gstRate),
        numberOr0("cgst_rate", &R::cgstRate),
        numberOr0("sgst_rate", &R::sgstRate),
        numberOr0("utgst_rate", &R::utgstRate),
        numberOr0("addl_cess_rate", &R::addlCessRate),
        numberOr0("loyalty_points", &R::loyaltyPoints)
    };
    return table;
}

OfflineNewInventoryList OfflineNewInventoryList::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<OfflineNewInventoryList>(object);
}

// Lists the keys of readTable in a different order, with the dates, the rack code and extra at the
// end. Compare the two by key, not by position, when changing either.
const models::WriteTable<OfflineNewInventoryList>& OfflineNewInventoryList::writeTable()
{
    using R = OfflineNewInventoryList;
    // The keys are the contract, not the member names: preUnitPriceDiscount goes out as
    // "price_discount" and wPriceC2 as "wholesale_price_c2".
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"product_id", &R::productId},
        {"category_id", &R::categoryId},
        {"category_name", &R::categoryName},
        {"product_image", &R::productImage},
        {"barcode", &R::barcode},
        {"item", &R::item},
        {"hsn_code", &R::hsnCode},
        {"item_qty", &R::itemQty},
        {"reorder_qty", &R::reorderQty},
        {"stock_level", &R::stockLevel},
        {"reorder_qty_rate", &R::reorderQtyRate},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"price_discount", &R::preUnitPriceDiscount},
        {"wholesale_price", &R::wPrice},
        {"wholesale_price_c1", &R::wPriceC1},
        {"wholesale_price_c2", &R::wPriceC2},
        {"wholesale_price_c3", &R::wPriceC3},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"loyalty_points", &R::loyaltyPoints},
        {"listed_date", &R::listedDate},
        {"expiry_date", &R::expiryDate},
        {"rack_code", &R::rackCode},
        {"extra", &R::extra}
    };
    return table;
}

json::Json OfflineNewInventoryList::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json OfflineNewInventoryList::encodeToJson(const QList<OfflineNewInventoryList>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
