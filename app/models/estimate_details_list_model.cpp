/*
 * Moves the lines of an estimate between JSON and structs, one object per line. Reading runs from
 * fromJson through readOne and the read table; writing runs from toJson through writeRecord and
 * the write table. The two tables hold the same 39 keys in different orders, and each key leads to
 * the same member in both, so a line keeps its fields across a write and a read.
 */
#include "models/estimate_details_list_model.h"

namespace nv {

const models::ReadTable<EstimateDetailsListModel>& EstimateDetailsListModel::readTable()
{
    using namespace models;
    using R = EstimateDetailsListModel;
    // Text rows come first and decimal rows after them, and the helper follows the member's type:
    // text for QString, decimalText for double. The rows do not stand in the order of the write
    // table, so compare the two by key when adding a field. "total_igst" and "igst_rate" lead to
    // totaliGst and iGstRate, which are spelled unlike the other tax members.
    static const ReadTable<R> table{
        text("auth", &R::auth),
        text("estimate_id", &R::estimateID),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("customer_id", &R::customerId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("rack_code", &R::rackCode),
        text("estimate_date", &R::estimateDate),
        text("tax_preference", &R::taxPreference),
        text("tax_inclusive", &R::taxInclusive),
        decimalText("total_cost", &R::totalCost),
        decimalText("total_price", &R::totalPrice),
        decimalText("total_discount", &R::totalDiscount),
        decimalText("total_profit", &R::totalProfit),
        decimalText("total_vat", &R::totalVat),
        decimalText("total_gst", &R::totalGst),
        decimalText("total_igst", &R::totaliGst),
        decimalText("total_cess", &R::totalCess),
        decimalText("total_addl_cess", &R::totalAddlCess),
        decimalText("item_qty", &R::itemQty),
        decimalText("on_hand_qty", &R::onHandQty),
        decimalText("unit_cost", &R::unitCost),
        decimalText("unit_price", &R::unitPrice),
        decimalText("price_discount", &R::priceDiscount),
        decimalText("vat_rate", &R::vatRate),
        decimalText("gst_rate", &R::gstRate),
        decimalText("igst_rate", &R::iGstRate),
        decimalText("cgst_rate", &R::cgstRate),
        decimalText("sgst_rate", &R::sgstRate),
        decimalText("utgst_rate", &R::utgstRate),
        decimalText("cess_rate", &R::cessRate),
        decimalText("addl_cess_rate", &R::addlCessRate),
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)
    };
    return table;
}

EstimateDetailsListModel EstimateDetailsListModel::fromJson(const simdjson::dom::element& object)
{
    // Returns a new line by value. JSON strings are UTF-8 and QString holds UTF-16, so the text is
    // converted into the line's own storage and the line can outlive the parsed document.
    return models::readOne<EstimateDetailsListModel>(object);
}

const models::WriteTable<EstimateDetailsListModel>& EstimateDetailsListModel::writeTable()
{
    using R = EstimateDetailsListModel;
    // Values go out as the members hold them, and no total is worked out on the way. A line with
    // itemQty 2, unitPrice 50 and totalPrice still at 0.0 is written with a "total_price" of zero,
    // not 100, so whoever builds a line must set the totals before calling toJson.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"estimate_id", &R::estimateID},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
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
        {"estimate_date", &R::estimateDate},
        {"total_cost", &R::totalCost},
        {"total_price", &R::totalPrice},
        {"total_discount", &R::totalDiscount},
        {"total_profit", &R::totalProfit},
        {"total_vat", &R::totalVat},
        {"total_gst", &R::totalGst},
        {"total_igst", &R::totaliGst},
        {"total_cess", &R::totalCess},
        {"total_addl_cess", &R::totalAddlCess},
        {"tax_inclusive", &R::taxInclusive},
        {"tax_preference", &R::taxPreference}
    };
    return table;
}

json::Json EstimateDetailsListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
