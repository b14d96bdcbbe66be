/*
 * Reads one receipt line from JSON and writes it back, with both directions driven by tables over
 * the same 34 keys. The read side is lenient about absence: a key that is missing or null gets a
 * stand-by value instead of failing the line. Types are still checked, and here amounts are read
 * as JSON numbers, where the purchase lists expect decimal texts.
 */
#include "models/receipt_print_model.h"

namespace nv {

const models::ReadTable<ReceiptPrintModel>& ReceiptPrintModel::readTable()
{
    using namespace models;
    using R = ReceiptPrintModel;
    // A text whose key is absent becomes empty unless its entry names another text, and an absent
    // token_number becomes 0, so a line stored without some of these keys still reads. Keys in the
    // JSON that have no entry here are skipped, so the stored form may carry more than the receipt
    // uses.
    static const ReadTable<R> table{
        text("auth", &R::auth),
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
        text("sales_date", &R::salesDate),
        text("tax_system", &R::taxSystem),
        text("tax_preference", &R::taxPreference),
        text("tax_inclusive", &R::taxInclusive),
        text("payment_method", &R::paymentMethod),
        integerOr0("token_number", &R::tokenNumber),
        numberOr0("item_qty", &R::itemQty),
        numberOr0("unit_cost", &R::unitCost),
        numberOr0("unit_price", &R::unitPrice),
        numberOr0("price_discount", &R::priceDiscount),
        numberOr0("vat_rate", &R::vatRate),
        numberOr0("gst_rate", &R::gstRate),
        numberOr0("igst_rate", &R::iGstRate),
        numberOr0("cgst_rate", &R::cgstRate),
        numberOr0("sgst_rate", &R::sgstRate),
        numberOr0("utgst_rate", &R::utgstRate),
        numberOr0("cess_rate", &R::cessRate),
        numberOr0("addl_cess_rate", &R::addlCessRate),
        numberOr0("loyalty_points", &R::loyaltyPoints),
        numberOr0("rounding_off", &R::roundingOff),
        numberOr0("paid_amount", &R::paidAmount),
        numberOr0("bill_amount", &R::billAmt),
        numberOr0("balance_amount", &R::balanceAmount)
    };
    return table;
}

ReceiptPrintModel ReceiptPrintModel::fromJson(const simdjson::dom::element& object)
{
    // The table reader throws a ReadError when the value is not an object or a member has the
    // wrong type, so a caller gets either a complete record or an exception.
    return models::readOne<ReceiptPrintModel>(object);
}

const models::WriteTable<ReceiptPrintModel>& ReceiptPrintModel::writeTable()
{
    using R = ReceiptPrintModel;
    // tokenNumber is a qint64 and is written as an integer without passing through a double, so a
    // value such as 9007199254740993, which a double would round, stays exact. integerOr0 in
    // readTable() expects that integer form.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"sales_id", &R::salesId},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"invoice_no", &R::invoiceNo},
        {"token_number", &R::tokenNumber},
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
        {"tax_inclusive", &R::taxInclusive},
        {"payment_method", &R::paymentMethod}
    };
    return table;
}

json::Json ReceiptPrintModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
