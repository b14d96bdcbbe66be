/*
 * Converts stored sales invoice lines between JSON and records, singly or as a list. Reading runs
 * from fromJson through models::readOne; writing runs through toJson for one line and encodeToJson
 * for many. The write table holds every key of the read table except tax_system, so a record that
 * is written and read again loses its tax system.
 */
#include "models/sales_invoice_list_model.h"

namespace nv {

// Line values and invoice totals sit side by side under similar keys: rounding_off and
// loyalty_points belong to the line, total_rounding_off and total_loyalty_points to the invoice.
// These members are all double, so swapping two of them still compiles and shows up only as wrong
// figures.
const models::ReadTable<SalesInvoiceListModel>& SalesInvoiceListModel::readTable()
{
    using namespace models;
    using R = SalesInvoiceListModel;
    // Because totals repeat on each line, take them from one line and do not add them up: two
    // lines of an invoice with a bill_amount of 300 both carry 300, and a sum would give 600.
    // tax_system is the one entry with a third argument, the marker kUnlisted, which keeps a
    // listing that names no tax system apart from one that gives an empty text.
    static const ReadTable<R> table{
        text("auth", &R::auth),
        text("sales_id", &R::salesId),
        text("client_id", &R::clientId),
        text("user_display_name", &R::userDisplayName),
        text("user_id", &R::userId),
        text("business_id", &R::businessId),
        text("payment_method", &R::paymentMethod),
        text("invoice_no", &R::invoiceNo),
        text("customer_id", &R::customerId),
        text("product_id", &R::productId),
        text("product_image", &R::productImage),
        text("barcode", &R::barcode),
        text("item", &R::item),
        text("hsn_code", &R::hsnCode),
        text("sales_date", &R::salesDate),
        text("tax_preference", &R::taxPreference),
        text("tax_inclusive", &R::taxInclusive),
        text("tax_system", &R::taxSystem, R::kUnlisted),
        integerOr0("token_number", &R::tokenNumber),
        decimalText("total_cost", &R::totalCost),
        decimalText("total_price", &R::totalPrice),
        decimalText("total_discount", &R::totalDiscount),
        decimalText("total_profit", &R::totalProfit),
        decimalText("total_vat", &R::totalVat),
        decimalText("total_gst", &R::totalGst),
        decimalText("total_igst", &R::totaliGst),
        decimalText("total_cess", &R::totalCess),
        decimalText("total_addl_cess", &R::totalAddlCess),
        decimalText("total_loyalty_points", &R::totalLoyaltyPoints),
        decimalText("total_rounding_off", &R::totalRoundingOff),
        decimalText("item_qty", &R::itemQty),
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
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)};
    return table;
}

SalesInvoiceListModel SalesInvoiceListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<SalesInvoiceListModel>(object);
}

// Leaves out tax_system, so the marker "(unlisted)" never reaches the service as if it were a real
// tax system. For example, a line read with an empty tax system is written without the key, and
// reading that output back gives "(unlisted)" instead of the empty text.
const models::WriteTable<SalesInvoiceListModel>& SalesInvoiceListModel::writeTable()
{
    using R = SalesInvoiceListModel;
    // A key added here also becomes part of what toJson sends, so check it against what the
    // service accepts as well as against readTable.
    static const models::WriteTable<R> table{
        {"auth", &R::auth},
        {"sales_id", &R::salesId},
        {"client_id", &R::clientId},
        {"user_id", &R::userId},
        {"user_display_name", &R::userDisplayName},
        {"payment_method", &R::paymentMethod},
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
        {"total_cost", &R::totalCost},
        {"total_price", &R::totalPrice},
        {"total_discount", &R::totalDiscount},
        {"total_profit", &R::totalProfit},
        {"total_vat", &R::totalVat},
        {"total_gst", &R::totalGst},
        {"total_igst", &R::totaliGst},
        {"total_cess", &R::totalCess},
        {"total_addl_cess", &R::totalAddlCess},
        {"total_loyalty_points", &R::totalLoyaltyPoints},
        {"total_rounding_off", &R::totalRoundingOff},
        {"tax_preference", &R::taxPreference},
        {"tax_inclusive", &R::taxInclusive}};
    return table;
}

json::Json SalesInvoiceListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

// Static because it works on a whole list and not on one record. The list is taken by const
// reference, so the caller's records stay as they are and remain usable after encoding.
json::Json SalesInvoiceListModel::encodeToJson(const QList<SalesInvoiceListModel>& records)
{
    // Only the list is passed, so the element type is what leads encodeList to this record's way
    // of writing.
    return models::encodeList(records);
}

}  // namespace nv
