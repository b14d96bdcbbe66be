/*
 * Converts the header of a sale between JSON and a record: customer, biller, payment method, tax
 * settings and totals, but no product lines. fromJson reads through one static table and toJson
 * writes through another. Both name the same keys, so unlike the invoice line record this one also
 * writes its tax system back.
 */
#include "models/sales_list_model.h"

namespace nv {

// tax_system is read here without the marker that SalesInvoiceListModel supplies, so code that
// compares against kUnlisted must not be applied to these records.
const models::ReadTable<SalesListModel>& SalesListModel::readTable()
{
    using namespace models;
    using R = SalesListModel;
    // The rounding amount is keyed rounding_off, without the total_ prefix its neighbours have,
    // although the record describes a whole sale. SalesInvoiceListModel uses total_rounding_off
    // for the invoice and rounding_off for a line, so entries cannot be copied between the two
    // tables unchecked.
    static const ReadTable<R> table{
        text("sales_id", &R::salesId),
        text("client_id", &R::clientId),
        text("customer_id", &R::customerId),
        text("customer_name", &R::customerName),
        text("customer_address", &R::customerAddress),
        text("customer_contact_no", &R::customerContactNo),
        text("business_id", &R::businessId),
        text("invoice_no", &R::invoiceNo),
        text("biller_id", &R::billerId),
        text("biller_name", &R::billerName),
        text("payment_method", &R::paymentMethod),
        text("sales_date", &R::salesDate),
        text("tax_system", &R::taxSystem),
        text("tax_inclusive", &R::taxInclusive),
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
        decimalText("rounding_off", &R::roundingOff),
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)
    };
    return table;
}

SalesListModel SalesListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<SalesListModel>(object);
}

// Paid, bill and balance amounts are written from three separate members; nothing here derives one
// from the others. If code changes paidAmount from 100 to 150 on a bill of 200, it must also set
// balanceAmount, or the old balance goes out.
const models::WriteTable<SalesListModel>& SalesListModel::writeTable()
{
    using R = SalesListModel;
    // total_gst and total_igst differ by one letter and both bind to double members, so the
    // compiler will not notice if they are crossed.
    static const models::WriteTable<R> table{
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"invoice_no", &R::invoiceNo},
        {"token_number", &R::tokenNumber},
        {"biller_id", &R::billerId},
        {"biller_name", &R::billerName},
        {"payment_method", &R::paymentMethod},
        {"customer_id", &R::customerId},
        {"customer_name", &R::customerName},
        {"customer_address", &R::customerAddress},
        {"customer_contact_no", &R::customerContactNo},
        {"sales_date", &R::salesDate},
        {"tax_system", &R::taxSystem},
        {"tax_inclusive", &R::taxInclusive},
        {"sales_id", &R::salesId},
        {"total_cost", &R::totalCost},
        {"total_price", &R::totalPrice},
        {"total_discount", &R::totalDiscount},
        {"bill_amount", &R::billAmt},
        {"paid_amount", &R::paidAmount},
        {"balance_amount", &R::balanceAmount},
        {"total_profit", &R::totalProfit},
        {"total_vat", &R::totalVat},
        {"total_gst", &R::totalGst},
        {"total_igst", &R::totaliGst},
        {"total_cess", &R::totalCess},
        {"total_addl_cess", &R::totalAddlCess},
        {"total_loyalty_points", &R::totalLoyaltyPoints},
        {"rounding_off", &R::roundingOff}
    };
    return table;
}

json::Json SalesListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
