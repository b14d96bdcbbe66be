/*
 * Converts one purchase invoice, with its vendor details and totals, by key tables instead of code
 * for each member. fromJson hands the object to readOne, which fills a record by the read table;
 * toJson hands the record and the write table to writeRecord.
 */
#include "models/purchase_list_model.h"

namespace nv {

const models::ReadTable<PurchaseListModel>& PurchaseListModel::readTable()
{
    using namespace models;
    using R = PurchaseListModel;
    // decimalText takes only a JSON string: "12.50" gives 12.5, while the bare number 12.50 ends
    // the read with a ReadError that names the key. A missing or null key is no error under either
    // rule used here; the member then gets the entry's absent value.
    static const ReadTable<R> table{
        text("purchase_id", &R::purchaseID),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("vendor_id", &R::vendorId),
        text("vendor_name", &R::vendorName),
        text("vendor_address", &R::vendorAddress),
        text("vendor_contact_no", &R::vendorContactNo),
        text("purchase_date", &R::purchaseDate),
        decimalText("total_cost", &R::totalCost),
        decimalText("total_price", &R::totalPrice),
        decimalText("total_vat", &R::totalVat),
        decimalText("total_gst", &R::totalGst),
        decimalText("total_igst", &R::totaliGst),
        decimalText("total_addl_cess", &R::totalAddlCess),
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)
    };
    return table;
}

PurchaseListModel PurchaseListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<PurchaseListModel>(object);
}

const models::WriteTable<PurchaseListModel>& PurchaseListModel::writeTable()
{
    using R = PurchaseListModel;
    static const models::WriteTable<R> table{
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"vendor_id", &R::vendorId},
        {"vendor_name", &R::vendorName},
        {"vendor_address", &R::vendorAddress},
        {"vendor_contact_no", &R::vendorContactNo},
        {"purchase_date", &R::purchaseDate},
        {"purchase_id", &R::purchaseID},
        {"total_cost", &R::totalCost},
        {"total_price", &R::totalPrice},
        {"bill_amount", &R::billAmt},
        {"paid_amount", &R::paidAmount},
        {"balance_amount", &R::balanceAmount},
        {"total_vat", &R::totalVat},
        {"total_gst", &R::totalGst},
        {"total_igst", &R::totaliGst},
        {"total_addl_cess", &R::totalAddlCess}
    };
    return table;
}

json::Json PurchaseListModel::toJson() const
{
    // writeRecord gets the record as an untyped pointer and adds each entry's byte offset to it,
    // so the table passed must be the one made for this type.
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
