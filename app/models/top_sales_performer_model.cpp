/*
 * Carries a seller's sales figures from JSON into a TopSalesPerformerModel and back. Reading goes
 * through readTable and models::readOne, writing through writeTable and models::writeRecord. Both
 * tables list the same eleven keys, so a new field needs a row in each, or it is lost in one
 * direction.
 */
#include "models/top_sales_performer_model.h"

namespace nv {

const models::ReadTable<TopSalesPerformerModel>& TopSalesPerformerModel::readTable()
{
    using namespace models;
    using R = TopSalesPerformerModel;
    // The decimalText rows fill double members and the text rows fill QString ones; the kind of
    // row has to suit the member's type.
    static const ReadTable<R> table{
        text("_id", &R::id),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("seller_name", &R::sellerName),
        text("item", &R::item),
        decimalText("qty_sold", &R::qtySold),
        decimalText("price", &R::price),
        decimalText("cost", &R::cost),
        decimalText("discount", &R::discount),
        decimalText("total_price", &R::totalPrice),
        decimalText("profit", &R::profit)
    };
    return table;
}

TopSalesPerformerModel TopSalesPerformerModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<TopSalesPerformerModel>(object);
}

const models::WriteTable<TopSalesPerformerModel>& TopSalesPerformerModel::writeTable()
{
    using R = TopSalesPerformerModel;
    static const models::WriteTable<R> table{
        {"_id", &R::id},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
        {"seller_name", &R::sellerName},
        {"item", &R::item},
        {"qty_sold", &R::qtySold},
        {"price", &R::price},
        {"cost", &R::cost},
        {"discount", &R::discount},
        {"total_price", &R::totalPrice},
        {"profit", &R::profit}
    };
    return table;
}

json::Json TopSalesPerformerModel::toJson() const
{
    // writeRecord gets the record by address, as the table holds member pointers and no values.
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
