/*
 * Turns the lines of an estimate return into JSON, one at a time with toJson or as a list with
 * encodeToJson. Both work on records already filled in: nothing here computes a refund or compares
 * quantities.
 */
#include "models/estimate_return_list_model.h"

namespace nv {

const models::WriteTable<EstimateReturnListModel>& EstimateReturnListModel::writeTable()
{
    using R = EstimateReturnListModel;
    // A return line has "sold_qty" and "rtnd_qty" where an estimate line has "item_qty", and
    // refund keys where that one has paid and balance amounts. No net quantity is written: with 5
    // sold and 2 returned the JSON holds 5 and 2, not 3.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"estimate_id", &R::estimateID},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"customer_id", &R::customerId},
        {"refund_amount", &R::refundAmount},
        {"refund_on_account", &R::refundOnAccount},
        {"product_id", &R::productId},
        {"product_image", &R::productImage},
        {"barcode", &R::barcode},
        {"item", &R::item},
        {"hsn_code", &R::hsnCode},
        {"sold_qty", &R::soldQty},
        {"rtnd_qty", &R::rtndQty},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"price_discount", &R::priceDiscount},
        {"bill_amount", &R::billAmt},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"igst_rate", &R::iGstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"cess_rate", &R::cessRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"tax_inclusive", &R::taxInclusive},
        {"return_date", &R::returnDate}
    };
    return table;
}

json::Json EstimateReturnListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json EstimateReturnListModel::encodeToJson(const QList<EstimateReturnListModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
