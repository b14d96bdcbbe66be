/*
 * Maps one sales return line from JSON into a record and back, using one table for reading and
 * another for writing. The two are deliberately not mirror images: price_discount is only read.
 * fromJson hands the record type to models::readOne, and toJson hands the write table and the
 * current record to models::writeRecord.
 */
#include "models/return_sales_invoice_model.h"

namespace nv {

// Returns a reference to a function-local static, so the table exists by the time a caller gets
// it, even during the start-up of other source files. The reference must not be used after static
// objects are destroyed at exit.
const models::ReadTable<ReturnSalesInvoiceModel>& ReturnSalesInvoiceModel::readTable()
{
    using namespace models;
    using R = ReturnSalesInvoiceModel;
    // The reader chosen for an entry goes with the member's type: text for QString, integerOr0 for
    // the qint64 token number, decimalText for double. Changing a member's type in the header
    // therefore means revisiting its entry here.
    static const ReadTable<R> table{
        text("sales_id", &R::salesId),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("invoice_no", &R::invoiceNo),
        text("customer_id", &R::customerId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("return_date", &R::returnDate),
        text("tax_preference", &R::taxPreference),
        text("tax_inclusive", &R::taxInclusive),
        integerOr0("token_number", &R::tokenNumber),
        decimalText("rtnd_qty", &R::rtndQty),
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
        decimalText("loyalty_points", &R::loyaltyPoints),
        decimalText("rounding_off", &R::roundingOff),
        decimalText("refund_amount", &R::refundAmount)};
    return table;
}

ReturnSalesInvoiceModel ReturnSalesInvoiceModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<ReturnSalesInvoiceModel>(object);
}

// Writes one key fewer than readTable reads. A line read with a price_discount of 5 keeps 5 in
// priceDiscount, but its toJson result has no such key, so the discount cannot be recovered from
// that output.
const models::WriteTable<ReturnSalesInvoiceModel>& ReturnSalesInvoiceModel::writeTable()
{
    using R = ReturnSalesInvoiceModel;
    static const models::WriteTable<R> table{
        {"sales_id", &R::salesId},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"invoice_no", &R::invoiceNo},
        {"token_number", &R::tokenNumber},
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
        {"cess_rate", &R::cessRate},
        {"addl_cess_rate", &R::addlCessRate},
        {"loyalty_points", &R::loyaltyPoints},
        {"rounding_off", &R::roundingOff},
        {"return_date", &R::returnDate},
        {"tax_preference", &R::taxPreference},
        {"tax_inclusive", &R::taxInclusive}};
    return table;
}

json::Json ReturnSalesInvoiceModel::toJson() const
{
    // Passing this from a const method lets the writer read the members without changing the
    // record.
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
