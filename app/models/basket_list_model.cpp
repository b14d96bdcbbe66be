/*
 * Turns basket lines into JSON through one table that pairs each key with a struct member. toJson
 * hands that table and the line to writeRecord, while encodeToJson passes a whole list to
 * encodeList. The type has no read table, so data only flows out of it here.
 */
#include "models/basket_list_model.h"

namespace nv {

const models::WriteTable<BasketListModel>& BasketListModel::writeTable()
{
    using R = BasketListModel;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys are the outside contract: billAmt goes out as "bill_amount", so a member can
    // be renamed without changing the JSON, but a member without a row is not written.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"sales_id", &R::salesId},
        {"client_id", &R::clientId},
        {"user_id", &R::userId},
        {"user_display_name", &R::userDisplayName},
        {"business_id", &R::businessId},
        {"invoice_no", &R::invoiceNo},
        {"token_number", &R::tokenNumber},
        {"payment_method", &R::paymentMethod},
        {"customer_id", &R::customerId},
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
        {"price_discount", &R::priceDiscount},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"igst_rate", &R::iGstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"cess_rate", &R::cessRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"loyalty_points", &R::loyaltyPoints},
        {"rounding_off", &R::roundingOff},
        {"sales_date", &R::salesDate},
        {"tax_system", &R::taxSystem},
        {"tax_preference", &R::taxPreference},
        {"tax_inclusive", &R::taxInclusive}
    };
    return table;
}

json::Json BasketListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json BasketListModel::encodeToJson(const QList<BasketListModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
