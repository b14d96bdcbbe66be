/*
 * Reads and writes the summary of a sales return, which carries an invoice number but no product
 * lines or tax rates. fromJson fills a record by way of the read table, and toJson uses a write
 * table with the same eight keys in another order.
 */
#include "models/returned_sales_list_model.h"

namespace nv {

const models::ReadTable<ReturnedSalesListModel>& ReturnedSalesListModel::readTable()
{
    using namespace models;
    using R = ReturnedSalesListModel;
    static const ReadTable<R> table{
        text("sales_id", &R::salesId),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("invoice_no", &R::invoiceNo),
        text("customer_id", &R::customerId),
        text("return_date", &R::returnDate),
        decimalText("rtnd_qty", &R::rtndQty),
        decimalText("refund_amount", &R::refundAmount)
    };
    return table;
}

// The element is a simdjson view into its parser's document, so that parser must stay alive and
// must not parse anything else until this call returns. The result is a separate record with its
// own members.
ReturnedSalesListModel ReturnedSalesListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<ReturnedSalesListModel>(object);
}

const models::WriteTable<ReturnedSalesListModel>& ReturnedSalesListModel::writeTable()
{
    using R = ReturnedSalesListModel;
    static const models::WriteTable<R> table{
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"invoice_no", &R::invoiceNo},
        {"customer_id", &R::customerId},
        {"return_date", &R::returnDate},
        {"sales_id", &R::salesId},
        {"rtnd_qty", &R::rtndQty},
        {"refund_amount", &R::refundAmount}
    };
    return table;
}

json::Json ReturnedSalesListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
