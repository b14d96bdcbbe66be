/*
 * Turns the lines of a purchase being entered into JSON and defines how that JSON is read back.
 * Both tables hold the same 28 keys, and the read rules accept the types that the write side
 * emits, so a written list can be read again. The class supplies only the read table; the generic
 * functions that take such a table do the reading.
 */
#include "models/purchase_model.h"

namespace nv {

const models::ReadTable<PurchaseModel>& PurchaseModel::readTable()
{
    using namespace models;
    using R = PurchaseModel;
    // Both rules are strict: a missing or null key throws a ReadError instead of leaving a
    // default. A key added here therefore makes a list that was written without it fail to read.
    // numberOrText takes 2.5 and "2.5" alike.
    static const ReadTable<R> table{
        textRequired("auth", &R::auth),
        textRequired("purchase_id", &R::purchaseID),
        textRequired("client_id", &R::clientId),
        textRequired("user_id", &R::userId),
        textRequired("business_id", &R::businessId),
        textRequired("vendor_id", &R::vendorId),
        numberOrText("paid_amount", &R::paidAmount),
        numberOrText("bill_amount", &R::billAmt),
        numberOrText("balance_amount", &R::balanceAmount),
        textRequired("product_id", &R::productId),
        textRequired("product_image", &R::productImage),
        textRequired("barcode", &R::barcode),
        textRequired("item", &R::item),
        textRequired("hsn_code", &R::hsnCode),
        textRequired("rack_code", &R::rackCode),
        numberOrText("item_qty", &R::itemQty),
        numberOrText("on_hand_qty", &R::onHandQty),
        numberOrText("unit_cost", &R::unitCost),
        numberOrText("unit_price", &R::unitPrice),
        numberOrText("vat_rate", &R::vatRate),
        numberOrText("gst_rate", &R::gstRate),
        numberOrText("igst_rate", &R::iGstRate),
        numberOrText("cgst_rate", &R::cgstRate),
        numberOrText("sgst_rate", &R::sgstRate),
        numberOrText("utgst_rate", &R::utgstRate),
        numberOrText("cess_rate", &R::cessRate),
        numberOrText("addl_cess_rate", &R::addlCessRate),
        textRequired("purchase_date", &R::purchaseDate)
    };
    return table;
}

const models::WriteTable<PurchaseModel>& PurchaseModel::writeTable()
{
    using R = PurchaseModel;
    // Every key that readTable() requires has to be written here, so a rename or removal must be
    // made in both tables. A null QString goes out as "", not as a JSON null, which keeps its key
    // present for textRequired.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"purchase_id", &R::purchaseID},
        {"client_id", &R::clientId},
        {"user_id", &R::userId},
        {"business_id", &R::businessId},
        {"vendor_id", &R::vendorId},
        {"paid_amount", &R::paidAmount},
        {"bill_amount", &R::billAmt},
        {"balance_amount", &R::balanceAmount},
        {"product_id", &R::productId},
        {"product_image", &R::productImage},
        {"barcode", &R::barcode},
        {"item", &R::item},
        {"hsn_code", &R::hsnCode},
        {"rack_code", &R::rackCode},
        {"item_qty", &R::itemQty},
        {"on_hand_qty", &R::onHandQty},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"igst_rate", &R::iGstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"cess_rate", &R::cessRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"purchase_date", &R::purchaseDate}
    };
    return table;
}

json::Json PurchaseModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json PurchaseModel::encodeToJson(const QList<PurchaseModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
