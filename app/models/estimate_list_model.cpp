/*
 * Reads and writes the summary record of an estimate, one object for the whole estimate. fromJson
 * and toJson each go through a table of their own over the same members. Compared with the record
 * of an estimate line, this one has no product, quantity or rate keys, but adds the tax system and
 * the customer's name, address and contact number.
 */
#include "models/estimate_list_model.h"

namespace nv {

const models::ReadTable<EstimateListModel>& EstimateListModel::readTable()
{
    using namespace models;
    using R = EstimateListModel;
    // Eleven text rows are followed by twelve decimal ones. The date is among the texts, so
    // nothing here parses or checks it. The tax totals cover GST and IGST but not CGST, SGST or
    // UTGST, whose rates are found only on the estimate's lines.
    static const ReadTable<R> table{
        text("estimate_id", &R::estimateID),
        text("client_id", &R::clientId),
        text("customer_name", &R::customerName),
        text("customer_address", &R::customerAddress),
        text("customer_contact_no", &R::customerContactNo),
        text("business_id", &R::businessId),
        text("customer_id", &R::customerId),
        text("estimate_date", &R::estimateDate),
        text("tax_system", &R::taxSystem),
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
        decimalText("paid_amount", &R::paidAmount),
        decimalText("bill_amount", &R::billAmt),
        decimalText("balance_amount", &R::balanceAmount)
    };
    return table;
}

EstimateListModel EstimateListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<EstimateListModel>(object);
}

const models::WriteTable<EstimateListModel>& EstimateListModel::writeTable()
{
    using R = EstimateListModel;
    // Holds the same 23 keys as the read table in another order: "bill_amount" stands before
    // "paid_amount" here and after it there. Both members are doubles, so pairing a key with the
    // wrong one still compiles and would swap the amounts without an error; check each row by its
    // key.
    static const models::WriteTable<R> table{
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"customer_id", &R::customerId},
        {"customer_name", &R::customerName},
        {"customer_address", &R::customerAddress},
        {"customer_contact_no", &R::customerContactNo},
        {"estimate_date", &R::estimateDate},
        {"tax_system", &R::taxSystem},
        {"tax_preference", &R::taxPreference},
        {"tax_inclusive", &R::taxInclusive},
        {"estimate_id", &R::estimateID},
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
        {"total_addl_cess", &R::totalAddlCess}
    };
    return table;
}

json::Json EstimateListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
