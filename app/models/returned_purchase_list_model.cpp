/*
 * Reads and writes the short form of a purchase return: its identifiers, date, returned quantity
 * and refund, without product or tax details. Both directions are driven by static tables over the
 * same seven keys, which fromJson and toJson use through the shared models helpers.
 */
#include "models/returned_purchase_list_model.h"

namespace nv {

const models::ReadTable<ReturnedPurchaseListModel>& ReturnedPurchaseListModel::readTable()
{
    using namespace models;
    using R = ReturnedPurchaseListModel;
    static const ReadTable<R> table{
        text("purchase_id", &R::purchaseID),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("customer_id", &R::customerId),
        text("return_date", &R::returnDate),
        decimalText("rtnd_qty", &R::rtndQty),
        decimalText("refund_amount", &R::refundAmount)
    };
    return table;
}

ReturnedPurchaseListModel ReturnedPurchaseListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<ReturnedPurchaseListModel>(object);
}

const models::WriteTable<ReturnedPurchaseListModel>& ReturnedPurchaseListModel::writeTable()
{
    using R = ReturnedPurchaseListModel;
    // The supplier or other party goes out under customer_id, as it came in. Renaming the C++
    // member would leave the JSON unchanged; only the quoted key decides the name on the wire.
    static const models::WriteTable<R> table{
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"customer_id", &R::customerId},
        {"return_date", &R::returnDate},
        {"purchase_id", &R::purchaseID},
        {"rtnd_qty", &R::rtndQty},
        {"refund_amount", &R::refundAmount}
    };
    return table;
}

json::Json ReturnedPurchaseListModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
