/*
 * Carries one offline sale line between its struct and JSON, so that it can be stored, read back
 * and uploaded. The read and write tables pair the same 36 keys with the same members, which keeps
 * a line whole through the queue. fromJson reads a single line, toJson writes one through
 * writeTable, and encodeToJson turns the whole list into one JSON value.
 */
#include "models/offline_sales_model.h"

namespace nv {

// Built once, on the first call. The rows are grouped by kind, while writeTable groups them by
// meaning, so check a new field by its key in both tables; a row in one alone loses the value on
// the way out or on the way back.
const models::ReadTable<OfflineSalesModel>& OfflineSalesModel::readTable()
{
    using namespace models;
    using R = OfflineSalesModel;
    // tokenNumber is the one whole number of the record, a qint64, and so has a row kind of its
    // own. The quantities, rates and amounts are doubles and go through numberOrText.
    static const ReadTable<R> table{
        text("auth", &R::auth),
        text("client_id", &R::clientId),
        text("user_id", &R::userId),
        text("user_display_name", &R::userDisplayName),
        text("sales_id", &R::salesId),
        text("business_id", &R::businessId),
        text("invoice_no", &R::invoiceNo),
        text("payment_method", &R::paymentMethod),
        text("customer_id", &R::customerId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("sales_date", &R::salesDate),
        text("tax_system", &R::taxSystem),
        text("tax_preference", &R::taxPreference),
        text("tax_inclusive", &R::taxInclusive),
        integerOr0("token_number", &R::tokenNumber),
        numberOrText("item_qty", &R::itemQty),
        numberOrText("unit_cost", &R::unitCost),
        numberOrText("unit_price", &R::unitPrice),
        numberOrText("price_discount", &R::priceDiscount),
        numberOrText("vat_rate", &R::vatRate),
        numberOrText("gst_rate", &R::gstRate),
        numberOrText("igst_rate", &R::iGstRate),
        numberOrText("cgst_rate", &R::cgstRate),
        numberOrText("sgst_rate", &R::sgstRate),
        numberOrText("utgst_rate", &R::utgstRate),
        numberOrText("cess_rate", &R::cessRate),
        numberOrText("addl_cess_rate", &R::addlCessRate),
        numberOrText("loyalty_points", &R::loyaltyPoints),
        numberOrText("rounding_off", &R::roundingOff),
        numberOrText("paid_amount", &R::paidAmount),
        numberOrText("bill_amount", &R::billAmt),
        numberOrText("balance_amount", &R::balanceAmount)
    };
    return table;
}

OfflineSalesModel OfflineSalesModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<OfflineSalesModel>(object);
}

// Also built once. Every member of the struct has a row, so a queued line keeps its user, customer
// and tax settings as well as its amounts.
const models::WriteTable<OfflineSalesModel>& OfflineSalesModel::writeTable()
{
    using R = OfflineSalesModel;
    // Two members go by names their keys don't show at once: billAmt is written as "bill_amount"
    // and iGstRate as "igst_rate". The spelling has to match readTable's, because what is written
    // here is later read with that table.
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
        {"item_qty", &R::itemQty},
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

// Works from the write table alone, so a member without a row there never reaches the JSON.
json::Json OfflineSalesModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

json::Json OfflineSalesModel::encodeToJson(const QList<OfflineSalesModel>& records)
{
    return models::encodeList(records);
}

}  // namespace nv
