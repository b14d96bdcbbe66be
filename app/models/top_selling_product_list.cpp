/*
 * Converts one row of a product ranking between JSON and TopSellingProductList. The two tables
 * mirror each other with the same ten keys, one for models::readOne and one for
 * models::writeRecord, and have to be changed together to keep the round trip whole.
 */
#include "models/top_selling_product_list.h"

namespace nv {

const models::ReadTable<TopSellingProductList>& TopSellingProductList::readTable()
{
    using namespace models;
    using R = TopSellingProductList;
    static const ReadTable<R> table{
        text("_id", &R::id),
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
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

TopSellingProductList TopSellingProductList::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<TopSellingProductList>(object);
}

const models::WriteTable<TopSellingProductList>& TopSellingProductList::writeTable()
{
    using R = TopSellingProductList;
    // A row here is just a key and a member: the doubles go in by their member's type, without a
    // mark such as decimalText on the reading side.
    static const models::WriteTable<R> table{
        {"_id", &R::id},
        {"client_id", &R::clientId},
        {"business_id", &R::businessId},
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

json::Json TopSellingProductList::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
