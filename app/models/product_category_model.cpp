/*
 * Ties a product category's JSON keys to its members through two tables, one for reading and one
 * for writing; a new field has to be entered in both to survive a round trip.
 */
#include "models/product_category_model.h"

namespace nv {

const models::ReadTable<ProductCategoryModel>& ProductCategoryModel::readTable()
{
    using namespace models;
    using R = ProductCategoryModel;
    // Made on the first call and shared by all later ones, so the returned reference stays valid
    // between calls.
    static const ReadTable<R> table{
        integerOr0("category_code", &R::categoryCode),
        text("category_id", &R::categoryId),
        text("category_name", &R::categoryName),
        text("category_color", &R::categoryColor)
    };
    return table;
}

ProductCategoryModel ProductCategoryModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<ProductCategoryModel>(object);
}

const models::WriteTable<ProductCategoryModel>& ProductCategoryModel::writeTable()
{
    using R = ProductCategoryModel;
    static const models::WriteTable<R> table{
        {"category_id", &R::categoryId},
        {"category_code", &R::categoryCode},
        {"category_name", &R::categoryName},
        {"category_color", &R::categoryColor}
    };
    return table;
}

json::Json ProductCategoryModel::toJson() const
{
    return models::writeRecord(writeTable(), this);
}

}  // namespace nv
