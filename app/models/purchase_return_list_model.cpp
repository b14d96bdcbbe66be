/*
 * Writes purchase lines being returned as JSON, one through toJson or a whole list through
 * encodeToJson, with the write table naming the keys. The conversion runs one way: the type
 * supplies no read table.
 */
#include "models/purchase_return_list_model.h"

namespace nv {

const models::WriteTable<PurchaseReturnListModel>& PurchaseReturnListModel::writeTable()
{
    using R = PurchaseReturnListModel;
    // The JSON type follows the member's type. refundOnAccount is a QString and goes out as a
    // text, next to refund_amount, a double that goes out as a number; changing a member's type
    // changes the body that is sent.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"purchase_id", &R::purchaseID},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"vendor_id", &R::vendorId},
        {"refund_amount", &R::refundAmount},
        {"refund_on_account", &R::refundOnAccount},
        {"product_id", &R::productId},
        {"product_image", &R::productImage},
        {"barcode", &R::barcode},
        {"item", &R::item},
        {"hsn_code", &R::hsnCode},
        {"purchased_qty", &R::purchasedQty},
        {"rtnd_qty", &R::rtndQty},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"bill_amount", &R::billAmt},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"igst_rate", &R::iGstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"return_date", &R::returnDate}
    };
    return table;
}

json::Json PurchaseReturnListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json PurchaseReturnListModel::encodeToJson(const QList<PurchaseReturnListModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
