/*
 * Converts one purchase return line between JSON and a plain record, with the key names held in
 * two static tables. Reading goes from fromJson through models::readOne to the members; writing
 * goes from toJson through models::writeRecord and the write table. Both tables cover the same
 * keys, so a new field needs an entry in each to survive a read followed by a write.
 */
#include "models/return_purchase_invoice_model.h"

namespace nv {

const models::ReadTable<ReturnPurchaseInvoiceModel>& ReturnPurchaseInvoiceModel::readTable()
{
    using namespace models;
    using R = ReturnPurchaseInvoiceModel;
    // Built once, on the first call, and shared by later callers; C++ guards that first
    // construction against concurrent calls. The entries hold member pointers and not values, so
    // one table serves every record.
    static const ReadTable<R> table{
        text("purchase_id", &R::purchaseID),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("customer_id", &R::customerId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("return_date", &R::returnDate),
        decimalText("rtnd_qty", &R::rtndQty),
        decimalText("unit_cost", &R::unitCost),
        decimalText("unit_price", &R::unitPrice),
        decimalText("vat_rate", &R::vatRate),
        decimalText("gst_rate", &R::gstRate),
        decimalText("igst_rate", &R::iGstRate),
        decimalText("cgst_rate", &R::cgstRate),
        decimalText("sgst_rate", &R::sgstRate),
        decimalText("utgst_rate", &R::utgstRate),
        decimalText("addl_cess_rate", &R::addlCessRate),
        decimalText("refund_amount", &R::refundAmount)
    };
    return table;
}

ReturnPurchaseInvoiceModel ReturnPurchaseInvoiceModel::fromJson(const simdjson::dom::element& object)
{
    // No table is passed here: the template argument alone ties the call to this record type.
    return models::readOne<ReturnPurchaseInvoiceModel>(object);
}

const models::WriteTable<ReturnPurchaseInvoiceModel>& ReturnPurchaseInvoiceModel::writeTable()
{
    using R = ReturnPurchaseInvoiceModel;
    // Each key is paired with its member explicitly, so this order may differ from the read
    // table's; return_date comes last here but tenth there.
    static const models::WriteTable<R> table{
        {"purchase_id", &R::purchaseID},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"customer_id", &R::customerId},
        {"product_id", &R::productId},
        {"product_image", &R::productImage},
        {"barcode", &R::barcode},
        {"item", &R::item},
        {"hsn_code", &R::hsnCode},
        {"rtnd_qty", &R::rtndQty},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"refund_amount", &R::refundAmount},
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

json::Json ReturnPurchaseInvoiceModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
