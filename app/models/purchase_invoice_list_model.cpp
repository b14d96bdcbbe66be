/*
 * Maps a flat purchase-line record to and from JSON through two tables, each binding JSON keys to
 * members. An incoming object is read by the read table's rules for type and absence; one record
 * goes out through the write table, a list through encodeList. The tables are independent, so a
 * member left out of one is still handled by the other. Amounts come in as decimal texts but leave
 * as JSON numbers, so the written form does not satisfy the read table.
 */
#include "models/purchase_invoice_list_model.h"

namespace nv {

const models::ReadTable<PurchaseInvoiceListModel>& PurchaseInvoiceListModel::readTable()
{
    using namespace models;
    using R = PurchaseInvoiceListModel;
    // Built on the first call and shared by later ones. Its constructor throws std::logic_error
    // for a repeated key or for more than 64 keys, because a reader marks the keys it has seen in
    // one 64-bit mask; this table uses 30. The order of entries is free, since keys are looked up
    // in a sorted copy.
    static const ReadTable<R> table{
        text("auth", &R::auth),
        text("purchase_id", &R::purchaseID),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("vendor_id", &R::vendorId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("purchase_date", &R::purchaseDate),
        decimalText("total_cost", &R::totalCost),
        decimalText("total_price", &R::totalPrice),
        decimalText("total_vat", &R::totalVat),
        decimalText("total_gst", &R::totalGst),
        decimalText("total_igst", &R::totaliGst),
        decimalText("total_addl_cess", &R::totalAddlCess),
        decimalText("item_qty", &R::itemQty),
        decimalText("unit_cost", &R::unitCost),
        decimalText("unit_price", &R::unitPrice),
        decimalText("vat_rate", &R::vatRate),
        decimalText("gst_rate", &R::gstRate),
        decimalText("igst_rate", &R::iGstRate),
        decimalText("utgst_rate", &R::utgstRate),
        decimalText("cgst_rate", &R::cgstRate),
        decimalText("sgst_rate", &R::sgstRate),
        decimalText("addl_cess_rate", &R::addlCessRate),
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)
    };
    return table;
}

PurchaseInvoiceListModel PurchaseInvoiceListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<PurchaseInvoiceListModel>(object);
}

const models::WriteTable<PurchaseInvoiceListModel>& PurchaseInvoiceListModel::writeTable()
{
    using R = PurchaseInvoiceListModel;
    // Here the order shows: writeRecord appends the keys as listed. It does not look for
    // duplicates, so each key may stand here only once.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"purchase_id", &R::purchaseID},
        {"client_id", &R::clientId},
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
        {"item_qty", &R::itemQty},
        {"unit_cost", &R::unitCost},
        {"unit_price", &R::unitPrice},
        {"vat_rate", &R::vatRate},
        {"gst_rate", &R::gstRate},
        {"igst_rate", &R::iGstRate},
        {"cgst_rate", &R::cgstRate},
        {"sgst_rate", &R::sgstRate},
        {"utgst_rate", &R::utgstRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"purchase_date", &R::purchaseDate},
        {"total_cost", &R::totalCost},
        {"total_price", &R::totalPrice},
        {"total_vat", &R::totalVat},
        {"total_gst", &R::totalGst},
        {"total_igst", &R::totaliGst},
        {"total_addl_cess", &R::totalAddlCess}
    };
    return table;
}

json::Json PurchaseInvoiceListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json PurchaseInvoiceListModel::encodeToJson(const QList<PurchaseInvoiceListModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
